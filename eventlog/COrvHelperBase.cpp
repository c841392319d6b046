/*
 * Forwards reads of the error text to COrvObjectBase; setting it succeeds only from a VT_BSTR
 * variant, other types ending in a failure code.
 */
#include "eventlog/COrvHelperBase.h"

HRESULT STDMETHODCALLTYPE COrvHelperBase::GetLastErrorInfo(BSTR* pErrorText) {
    return COrvObjectBase::GetLastErrorInfo(pErrorText);
}

HRESULT STDMETHODCALLTYPE COrvHelperBase::SetLastErrorInfo(VARIANT* pData) {
    if (!pData) return E_POINTER;
    if (pData->vt == VT_BSTR) return SetErrorText(pData->bstrVal);
    const HRESULT hr = SetErrorText(L"");
    return FAILED(hr) ? hr : E_FAIL;
}
