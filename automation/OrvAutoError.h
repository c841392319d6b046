// How every object of the automation layer fails: a COM error object with
// the HRESULT, the source "OrvEventLog.Reader" and a description, set for the
// calling thread (IErrorInfo) and handed to an IDispatch caller in its
// EXCEPINFO.
#pragma once

#include "OrvHolders.h"
#include "platform/OrvPlatform.h"

#include <string>

// The source that every error of this layer names.
extern const wchar_t kOrvAutoErrorSource[];

struct OrvAutoFailure {
    HRESULT hr = S_OK;
    std::wstring description;
    OrvComPtr<IErrorInfo> info;  // null when it could not be made
};

// Makes the error object of a failure of interface iid and sets it for the
// calling thread.
void OrvAutoSetError(REFIID iid, HRESULT hr, const std::wstring& description,
                     OrvAutoFailure* failure);

// Puts a failure into an IDispatch caller's EXCEPINFO, in place of whatever
// the type library's Invoke left there.
void OrvAutoFillExcepInfo(const OrvAutoFailure& failure, EXCEPINFO* excepInfo);

// "0x80004005", the way an error number is written in our texts.
std::wstring OrvAutoHexCode(HRESULT hr);
