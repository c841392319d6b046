// Binding an accessor to a log, counting its events and reading its buffer
// size, moving the binding to another log of the same controller, and
// reading the error text after a failure.
#include "OrvHolders.h"
#include "OrvEventLog.h"

#include <cstdio>
#include <string>

namespace {

// The accessor's description of its last failure, as UTF-8.
std::string LastError(const OrvComPtr<IOrvEventLog>& log) {
    OrvComPtr<IOrvHelperBase> errors;
    OrvBstr text;
    if (FAILED(log.As(IID_IOrvHelperBase, &errors)) ||
        FAILED(errors->GetLastErrorInfo(text.put())) || !text) {
        return "";
    }
    char utf8[2048] = "";
    WideCharToMultiByte(CP_UTF8, 0, text.get(), static_cast<int>(text.Length()), utf8,
                        sizeof utf8 - 1, nullptr, nullptr);
    return utf8;
}

unsigned long Hex(HRESULT hr) { return static_cast<unsigned long>(static_cast<ULONG>(hr)); }

int Run() {
    OrvComPtr<IOrvEventLog> log;
    HRESULT hr = CoCreateInstance(CLSID_OrvEventLog, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IOrvEventLog, log.put_void());
    if (FAILED(hr)) {
        std::printf("CoCreateInstance failed with 0x%08lX\n", Hex(hr));
        return 1;
    }

    // A URL without a log name is refused; the object stays unbound.
    OrvBstr noLog = OrvBstr::Copy(L"/plant1/EVENTLOGS");
    hr = log->Init(noLog.get());
    std::printf("Init /plant1/EVENTLOGS: 0x%08lX %s\n", Hex(hr), LastError(log).c_str());

    OrvBstr first = OrvBstr::Copy(L"/plant1/EVENTLOGS/1");
    hr = log->Init(first.get());
    if (FAILED(hr)) {
        std::printf("Init failed with 0x%08lX: %s\n", Hex(hr), LastError(log).c_str());
        return 1;
    }

    // A null in-params pointer makes a call synchronous: the answer comes
    // back through the out-parameter.
    LONG count = 0;
    LONG size = 0;
    hr = log->GetNumberOfEvents(nullptr, &count);
    if (SUCCEEDED(hr)) hr = log->GetLogBufferSize(nullptr, &size);
    if (FAILED(hr)) {
        std::printf("request failed with 0x%08lX: %s\n", Hex(hr), LastError(log).c_str());
        return 1;
    }
    std::printf("/plant1/EVENTLOGS/1: %ld events, buffer size %ld\n", static_cast<long>(count),
                static_cast<long>(size));

    // Another log of the same controller: the binding moves, the
    // connection to the controller stays.
    OrvBstr second = OrvBstr::Copy(L"/plant1/EVENTLOGS/2");
    hr = log->Init(second.get());
    if (SUCCEEDED(hr)) hr = log->GetNumberOfEvents(nullptr, &count);
    if (FAILED(hr)) {
        std::printf("second log failed with 0x%08lX: %s\n", Hex(hr), LastError(log).c_str());
        return 1;
    }
    std::printf("/plant1/EVENTLOGS/2: %ld events\n", static_cast<long>(count));

    // Another controller needs an accessor of its own.
    OrvBstr otherController = OrvBstr::Copy(L"/plant2/EVENTLOGS/1");
    hr = log->Init(otherController.get());
    std::printf("Init /plant2/EVENTLOGS/1: 0x%08lX %s\n", Hex(hr), LastError(log).c_str());
    return hr == E_INVALIDARG ? 0 : 1;
}

}  // namespace

int main() {
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
    const int status = Run();
    CoUninitialize();
    return status;
}
