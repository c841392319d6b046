/*
 * Records a failure in two places, the caller's OrvAutoFailure and the thread's error object, and
 * later copies the former into an EXCEPINFO.
 */
#include "automation/OrvAutoError.h"

#include <cwchar>

const wchar_t kOrvAutoErrorSource[] = L"OrvEventLog.Reader";

void OrvAutoSetError(REFIID iid, HRESULT hr, const std::wstring& description,
                     OrvAutoFailure* failure) {
    failure->hr = hr;
    failure->description = description;
    failure->info.reset();
    OrvComPtr<ICreateErrorInfo> creator;
    if (FAILED(CreateErrorInfo(creator.put()))) {
        // Clears the thread's error object, so that one from an earlier failure is not taken for
        // this one. The description stays in failure and still reaches an EXCEPINFO.
        SetErrorInfo(0, nullptr);
        return;
    }
    creator->SetGUID(iid);
    creator->SetSource(const_cast<LPOLESTR>(kOrvAutoErrorSource));
    creator->SetDescription(const_cast<LPOLESTR>(description.c_str()));
    if (FAILED(creator.As(IID_IErrorInfo, &failure->info))) failure->info.reset();
    SetErrorInfo(0, failure->info.get());
}

void OrvAutoFillExcepInfo(const OrvAutoFailure& failure, EXCEPINFO* excepInfo) {
    if (!excepInfo) return;
    // The structure owns these strings, so they are freed before it is overwritten; SysFreeString
    // accepts null.
    SysFreeString(excepInfo->bstrSource);
    SysFreeString(excepInfo->bstrDescription);
    SysFreeString(excepInfo->bstrHelpFile);
    *excepInfo = EXCEPINFO{};
    excepInfo->scode = failure.hr;
    excepInfo->bstrSource = SysAllocString(kOrvAutoErrorSource);
    excepInfo->bstrDescription = SysAllocStringLen(
        failure.description.c_str(), static_cast<UINT>(failure.description.size()));
}

std::wstring OrvAutoHexCode(HRESULT hr) {
    wchar_t text[16] = {};
    std::swprintf(text, 16, L"0x%08lX", static_cast<unsigned long>(hr));
    return text;
}
