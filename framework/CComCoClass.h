// Ties a class to its class id.
#pragma once

#include "platform/OrvPlatform.h"

template <class T, const CLSID* pclsid>
class CComCoClass {
public:
    static const CLSID& GetObjectCLSID() { return *pclsid; }
};
