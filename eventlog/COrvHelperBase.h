// The error-text interfaces on top of COrvObjectBase: one GetLastErrorInfo
// serves the object's own table, IOrvHelperBase and IOrvBase.
#pragma once

#include "connection/OrvConnection.h"
#include "eventlog/COrvObjectBase.h"
#include "OrvEventLog.h"

class COrvHelperBase : public COrvObjectBase, public IOrvHelperBase, public IOrvBase {
public:
    HRESULT STDMETHODCALLTYPE GetLastErrorInfo(BSTR* pErrorText) override;
    HRESULT STDMETHODCALLTYPE SetLastErrorInfo(VARIANT* pData) override;
};
