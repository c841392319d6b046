/*
 * Keeps the text of the last failure behind errorLock. Readers get a copy made under the lock;
 * writers build the new text first and then move it in, so a failed allocation leaves the old one.
 */
#include "eventlog/COrvObjectBase.h"

#include <utility>

COrvObjectBase::COrvObjectBase() = default;

HRESULT STDMETHODCALLTYPE COrvObjectBase::GetLastErrorInfo(BSTR* pErrorText) {
    if (!pErrorText) return E_POINTER;
    *pErrorText = nullptr;
    auto guard = errorLock.Lock();
    if (!errorText) return S_OK;
    OrvBstr copy = OrvBstr::Copy(errorText.get(), errorText.Length());
    if (!copy) return E_OUTOFMEMORY;
    *pErrorText = copy.release();
    return S_OK;
}

HRESULT COrvObjectBase::SetErrorText(const OLECHAR* text) {
    OrvBstr copy;
    if (text) {
        copy = OrvBstr::Copy(text);
        if (!copy) return E_OUTOFMEMORY;
    }
    auto guard = errorLock.Lock();
    errorText = std::move(copy);
    return S_OK;
}

bool COrvObjectBase::ReplaceErrorText(const OLECHAR* head, UINT headLength, const OLECHAR* tail,
                                      UINT tailLength) {
    OrvBstr text(SysAllocStringLen(nullptr, headLength + tailLength));
    if (!text) return false;
    for (UINT i = 0; i < headLength; ++i) text.get()[i] = head[i];
    for (UINT i = 0; i < tailLength; ++i) text.get()[headLength + i] = tail[i];
    // head may point into errorText, as in AppendErrorText, so the old text goes only after the
    // copying.
    auto guard = errorLock.Lock();
    errorText = std::move(text);
    return true;
}

bool COrvObjectBase::AppendErrorText(const OLECHAR* tail, UINT tailLength) {
    // Held across the call so that no other thread frees the text being read. ReplaceErrorText
    // locks again, so errorLock must let its owner re-enter.
    auto guard = errorLock.Lock();
    return ReplaceErrorText(errorText.get(), errorText.Length(), tail, tailLength);
}
