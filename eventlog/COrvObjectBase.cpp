#include "eventlog/COrvObjectBase.h"

#include "OrvHolders.h"

COrvObjectBase::COrvObjectBase() = default;

COrvObjectBase::~COrvObjectBase() { SysFreeString(errorText); }

HRESULT STDMETHODCALLTYPE COrvObjectBase::GetLastErrorInfo(BSTR* pErrorText) {
    if (!pErrorText) return E_POINTER;
    *pErrorText = nullptr;
    auto guard = errorLock.Lock();
    if (!errorText) return S_OK;
    BSTR copy = SysAllocStringLen(errorText, SysStringLen(errorText));
    if (!copy) return E_OUTOFMEMORY;
    *pErrorText = copy;
    return S_OK;
}

HRESULT COrvObjectBase::SetErrorText(const OLECHAR* text) {
    if (!text) {
        auto guard = errorLock.Lock();
        SysFreeString(errorText);
        errorText = nullptr;
        return S_OK;
    }
    OrvBstr copy = OrvBstr::Copy(text);
    if (!copy) return E_OUTOFMEMORY;
    auto guard = errorLock.Lock();
    SysFreeString(errorText);
    errorText = copy.release();
    return S_OK;
}

bool COrvObjectBase::ReplaceErrorText(const OLECHAR* head, UINT headLength, const OLECHAR* tail,
                                      UINT tailLength) {
    OrvBstr text(SysAllocStringLen(nullptr, headLength + tailLength));
    if (!text) return false;
    for (UINT i = 0; i < headLength; ++i) text.get()[i] = head[i];
    for (UINT i = 0; i < tailLength; ++i) text.get()[headLength + i] = tail[i];
    auto guard = errorLock.Lock();
    SysFreeString(errorText);
    errorText = text.release();
    return true;
}

bool COrvObjectBase::AppendErrorText(const OLECHAR* tail, UINT tailLength) {
    auto guard = errorLock.Lock();
    return ReplaceErrorText(errorText, SysStringLen(errorText), tail, tailLength);
}
