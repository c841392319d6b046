// How the accessor records a failure: a message or the controller's or
// helper's own text, followed by where the failure was detected.
#include "eventlog/COrvEventLog.h"

#include "eventlog/OrvBufferCapacities.h"
#include "OrvHolders.h"
#include "platform/OrvBoundedFormat.h"

#include <cstdarg>

namespace {

constexpr UINT kLocationCapacity = static_cast<UINT>(orv::kLocationCapacity);

const OLECHAR kNoControllerText[] = L"Controller error, no errinfo available; ";

UINT TextLength(const OLECHAR* text) {
    UINT n = 0;
    while (text[n]) ++n;
    return n;
}

}  // namespace

const char* COrvEventLog::SourceFileName(const char* path) {
    // Our builds pass forward slashes in source paths, the platform's tools
    // backslashes: either ends the directory part.
    const char* name = path;
    for (const char* p = path; *p; ++p) {
        if (*p == '\\' || *p == '/') name = p + 1;
    }
    return name;
}

UINT COrvEventLog::FormatLocation(const char* path, int line, bool withColon, OLECHAR* out,
                                  UINT capacity) {
    OLECHAR file[MAX_PATH];
    if (MultiByteToWideChar(CP_ACP, 0, SourceFileName(path), -1, file, MAX_PATH) == 0) file[0] = 0;
    // The file name is cut to fit, so that the suffix never outgrows its
    // buffer whatever the name: the rest of it is never longer than its
    // frame.
    const UINT frame = static_cast<UINT>(orv::kLocationFrame);
    const UINT room = capacity - frame < MAX_PATH ? capacity - frame : MAX_PATH;
    file[room - 1] = 0;
    if (orv::FormatBounded(out, capacity, withColon ? L":%ls[%d]; " : L"%ls[%d]; ", file, line) <
        0) {
        out[0] = 0;
    }
    return static_cast<UINT>(lstrlenW(out));
}

HRESULT COrvEventLog::ReportError(HRESULT hr, const char* path, int line, const OLECHAR* format,
                                  ...) {
    OLECHAR message[orv::kMessageCapacity];
    va_list args;
    va_start(args, format);
    // A message longer than its buffer is kept as far as it fits.
    orv::FormatBoundedV(message, orv::kMessageCapacity, format, args);
    va_end(args);
    OLECHAR location[kLocationCapacity];
    const UINT locationLength = FormatLocation(path, line, true, location, kLocationCapacity);
    ReplaceErrorText(message, static_cast<UINT>(lstrlenW(message)), location, locationLength);
    return hr;
}

HRESULT COrvEventLog::CheckControllerError(OrvOutParams* reply, const char* path, int line) {
    if (reply->hr >= 0) return reply->hr;
    OLECHAR location[kLocationCapacity];
    const UINT locationLength = FormatLocation(path, line, false, location, kLocationCapacity);
    if (reply->data.vt == VT_BSTR) {
        BSTR text = reply->data.bstrVal;
        ReplaceErrorText(text, SysStringLen(text), location, locationLength);
    } else {
        ReplaceErrorText(kNoControllerText, TextLength(kNoControllerText), location,
                         locationLength);
    }
    return reply->hr;
}

void COrvEventLog::ReportHelperError(const char* path, int line) {
    OLECHAR location[kLocationCapacity];
    const UINT locationLength = FormatLocation(path, line, false, location, kLocationCapacity);
    OrvComPtr<IOrvBase> helperBase;
    if (pHelper) pHelper->QueryInterface(IID_IOrvBase, helperBase.put_void());
    auto guard = errorLock.Lock();
    errorText.reset();
    if (helperBase) helperBase->GetLastErrorInfo(errorText.put());
    AppendErrorText(location, locationLength);
}

void COrvEventLog::AppendErrorLocation(const char* path, int line) {
    OLECHAR location[kLocationCapacity];
    const UINT locationLength = FormatLocation(path, line, false, location, kLocationCapacity);
    AppendErrorText(location, locationLength);
}
