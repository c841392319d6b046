// Ties a class to its class id. Nothing reads the id through it: the object
// map names each class's id itself.
#pragma once

#include "platform/OrvPlatform.h"

template <class T, const CLSID* pclsid>
class CComCoClass {};
