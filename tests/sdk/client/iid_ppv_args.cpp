// A client that names the interfaces by type: IID_PPV_ARGS and __uuidof,
// which the header's uuid declarations make work. Each type's id must be
// the one the GUID library defines. With "local" it creates the accessor
// out of process (CLSCTX_LOCAL_SERVER), as a 64-bit client of the 32-bit
// component in the DLL surrogate does.
#include "OrvEventLog.h"
#include "OrvHolders.h"

#include <cstdio>
#include <cstring>

namespace {

unsigned long Hex(HRESULT hr) { return static_cast<unsigned long>(static_cast<ULONG>(hr)); }

bool EveryTypeHasItsId() {
    const struct {
        const char* name;
        const GUID& byType;
        const GUID& byName;
    } ids[] = {
        {"IOrvEventLog", __uuidof(IOrvEventLog), IID_IOrvEventLog},
        {"IOrvSubscribe", __uuidof(IOrvSubscribe), IID_IOrvSubscribe},
        {"IOrvHelperBase", __uuidof(IOrvHelperBase), IID_IOrvHelperBase},
        {"IEnumEvents", __uuidof(IEnumEvents), IID_IEnumEvents},
        {"IOrvEnumInternal", __uuidof(IOrvEnumInternal), IID_IOrvEnumInternal},
    };
    bool all = true;
    for (const auto& id : ids) {
        if (!IsEqualGUID(id.byType, id.byName)) {
            std::printf("__uuidof(%s) is not IID_%s\n", id.name, id.name);
            all = false;
        }
    }
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    const bool local = argc > 1 && std::strcmp(argv[1], "local") == 0;
    if (!EveryTypeHasItsId()) return 1;
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 1;
    HRESULT hr = S_OK;
    LONG count = -1;
    {
        OrvComPtr<IOrvEventLog> log;
        hr = CoCreateInstance(CLSID_OrvEventLog, nullptr,
                              local ? CLSCTX_LOCAL_SERVER : CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(log.put()));
        OrvBstr url = OrvBstr::Copy(L"/plant1/EVENTLOGS/1");
        if (SUCCEEDED(hr)) hr = log->Init(url.get());
        OrvComPtr<IOrvSubscribe> subscriptions;
        if (SUCCEEDED(hr)) hr = log->QueryInterface(IID_PPV_ARGS(subscriptions.put()));
        if (SUCCEEDED(hr)) hr = log->GetNumberOfEvents(nullptr, &count);
    }
    CoUninitialize();
    if (FAILED(hr)) {
        std::printf("failed with 0x%08lX\n", Hex(hr));
        return 1;
    }
    std::printf("IID_PPV_ARGS (%s): %ld events\n", local ? "local server" : "in-process",
                static_cast<long>(count));
    return 0;
}
