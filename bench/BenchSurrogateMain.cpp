// orv_bench_surrogate: what the DLL surrogate costs a 64-bit client. The
// same reading loop (GetEnumEvents2 synchronous in FIFO batches of 1,000,
// RemNext of each batch, the frees of every copy) runs against two
// accessors in turn: the 32-bit OrvEventLog.dll and simulator in the
// system's surrogate, created with CLSCTX_LOCAL_SERVER and reached through
// the proxy DLLs, and this build's own x64 OrvEventLog.dll and simulator in
// this process. Every read is checked: the count, and sequence numbers that
// run 1, 2, ... without a gap. Afterwards, with everything released, the
// surrogate is watched to see whether it ends by itself.
//
//   orv_bench_surrogate [events] [watch seconds]     (default 100000 30)
//
// Both logs are filled by the simulator itself when it starts, from
// ORVSIM_HISTORY and ORVSIM_CAPACITY in this process's environment, which
// the surrogate that Wine starts from this process inherits. The x64 DLLs
// are loaded from this executable's folder, not through the registry: the
// 64-bit view holds only the proxies, so the local-server creation can only
// find the 32-bit registration.
#include "connection/OrvConnection.h"
#include "bench/BenchClock.h"
#include "bench/BenchFailure.h"
#include "bench/BenchFifoBatch.h"
#include "OrvHolders.h"
#include "OrvEventLog.h"
#include "tests/windows/ModuleExports.h"
#include "tests/windows/ModulePaths.h"
#include "tests/windows/OwnedHandle.h"
#include "tests/windows/SurrogateProcesses.h"


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using orvtest::ProgramFolder;
using orvtest::OwnedHandle;
using orvsurrogate::Surrogates;
using orvbench::Now;
using orvbench::Seconds;

constexpr LONG kBatch = 1000;
constexpr int kRounds = 5;
const OLECHAR kUrl[] = L"/BENCH/EVENTLOGS/Main";

int Fail(const char* what, HRESULT hr) { return orvbench::Fail("orv_bench_surrogate", what, hr); }

// The x64 DLL of this build, loaded from this folder; its class object.
HRESULT ClassObjectOf(const wchar_t* dll, REFCLSID clsid, IClassFactory** factory) {
    HMODULE module = LoadLibraryW((ProgramFolder() + dll).c_str());
    if (!module) return HRESULT_FROM_WIN32(GetLastError());
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    auto get = orvtest::ExportOf<GetClassObject>(module, "DllGetClassObject");
    if (!get) return HRESULT_FROM_WIN32(GetLastError());
    return get(clsid, IID_IClassFactory, reinterpret_cast<void**>(factory));
}

struct Read {
    double seconds = 0;
    ULONG events = 0, first = 0, last = 0;
    bool contiguous = true;
};

// The whole log, oldest first, as a client reads it.
HRESULT ReadAll(IOrvEventLog* log, Read* read) {
    std::vector<OrvElogMsg> copies(kBatch);
    OrvRetrievalParams params = {};
    const LARGE_INTEGER start = Now();
    for (;;) {
        ULONG fetched = 0;
        HRESULT hr = orvbench::ReadFifoBatch(log, &params, &copies, &fetched);
        if (FAILED(hr)) return hr;
        for (ULONG i = 0; i < fetched; ++i) {
            const ULONG sequence = copies[i].sequenceNumber;
            if (read->events == 0) read->first = sequence;
            else if (sequence != read->last + 1) read->contiguous = false;
            read->last = sequence;
            ++read->events;
            OrvFreeElogMsgContents(copies[i]);
        }
        if (fetched == 0 || params.bLast) break;
    }
    read->seconds = Seconds(start, Now());
    return S_OK;
}

bool Complete(const Read& read, ULONG events) {
    return read.events == events && read.first == 1 && read.last == events && read.contiguous;
}

struct Side {
    const char* name;
    OrvComPtr<IOrvEventLog> log;
    std::vector<double> seconds;
};

void Report(Side& side, ULONG events) {
    std::sort(side.seconds.begin(), side.seconds.end());
    const double median = side.seconds[side.seconds.size() / 2];
    const double best = side.seconds.front();
    const double worst = side.seconds.back();
    std::printf("  %-44s median %8.1f ms %10.0f events/s   best %8.1f ms %10.0f events/s   "
                "worst %8.1f ms\n",
                side.name, median * 1e3, events / median, best * 1e3, events / best, worst * 1e3);
}

// Waits up to `seconds` for the surrogate to end by itself; prints what
// happened and returns whether it ended.
bool WatchSurrogate(HANDLE surrogate, DWORD id, double seconds, const char* after) {
    const LARGE_INTEGER start = Now();
    const DWORD waited = WaitForSingleObject(surrogate, static_cast<DWORD>(seconds * 1000));
    if (waited == WAIT_OBJECT_0) {
        std::printf("  surrogate %lu ended %.1f s %s\n", static_cast<unsigned long>(id),
                    Seconds(start, Now()), after);
        return true;
    }
    std::printf("  surrogate %lu still running %.0f s %s\n", static_cast<unsigned long>(id),
                seconds, after);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    const ULONG events = argc > 1 ? static_cast<ULONG>(std::strtoul(argv[1], nullptr, 10)) : 100000;
    const double watch = argc > 2 ? std::strtod(argv[2], nullptr) : 30;
    wchar_t history[32] = {}, capacity[32] = {};
    GetEnvironmentVariableW(L"ORVSIM_HISTORY", history, 32);
    GetEnvironmentVariableW(L"ORVSIM_CAPACITY", capacity, 32);
    std::printf("Through the DLL surrogate: %lu events, FIFO batches of %ld, %d rounds of each side "
                "taking turns (ORVSIM_HISTORY=%ls ORVSIM_CAPACITY=%ls)\n",
                static_cast<unsigned long>(events), kBatch, kRounds, history, capacity);
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 3;
    int status = 0;
    DWORD surrogateId = 0;
    OwnedHandle surrogate;
    {
        OrvBstr url = OrvBstr::Copy(kUrl);

        // In-process: this build's simulator as the connection component of
        // this process, this build's component made by its class object.
        OrvComPtr<IClassFactory> simulator, component;
        HRESULT hr = ClassObjectOf(L"OrvControllerSim.dll", CLSID_OrvConnection, simulator.put());
        if (FAILED(hr)) return Fail("the x64 OrvControllerSim.dll's class object", hr);
        DWORD cookie = 0;
        hr = CoRegisterClassObject(CLSID_OrvConnection, simulator.get(), CLSCTX_INPROC_SERVER,
                                   REGCLS_MULTIPLEUSE, &cookie);
        if (FAILED(hr)) return Fail("CoRegisterClassObject of the x64 simulator", hr);
        hr = ClassObjectOf(L"OrvEventLog.dll", CLSID_OrvEventLog, component.put());
        if (FAILED(hr)) return Fail("the x64 OrvEventLog.dll's class object", hr);
        Side local{"in-process (x64 DLLs)", {}, {}};
        hr = component->CreateInstance(nullptr, IID_IOrvEventLog, local.log.put_void());
        if (FAILED(hr)) return Fail("CreateInstance of the x64 OrvEventLog", hr);
        LARGE_INTEGER start = Now();
        hr = local.log->Init(url.get());
        if (FAILED(hr)) return Fail("Init in-process", hr);
        std::printf("  in-process Init (the simulator making its history): %.2f s\n",
                    Seconds(start, Now()));

        // The surrogate: Wine starts one for this activation.
        const std::vector<DWORD> before = Surrogates();
        Side remote{"surrogate (x86 DLLs in dllhost.exe)", {}, {}};
        start = Now();
        hr = CoCreateInstance(CLSID_OrvEventLog, nullptr, CLSCTX_LOCAL_SERVER, IID_IOrvEventLog,
                              remote.log.put_void());
        if (FAILED(hr)) return Fail("CoCreateInstance CLSCTX_LOCAL_SERVER", hr);
        const double created = Seconds(start, Now());
        for (DWORD id : Surrogates()) {
            if (std::find(before.begin(), before.end(), id) == before.end()) surrogateId = id;
        }
        if (!surrogateId) return Fail("finding the surrogate that was started", E_FAIL);
        surrogate.reset(OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE |
                                        PROCESS_QUERY_LIMITED_INFORMATION,
                                    FALSE, surrogateId));
        BOOL wow64 = FALSE;
        if (!surrogate.get() || !IsWow64Process(surrogate.get(), &wow64)) {
            return Fail("opening the surrogate", HRESULT_FROM_WIN32(GetLastError()));
        }
        std::printf("  surrogate: dllhost.exe, process %lu, %s, created in %.2f s\n",
                    static_cast<unsigned long>(surrogateId), wow64 ? "32-bit" : "64-bit", created);
        if (!wow64) {
            std::printf("orv_bench_surrogate: the surrogate is not the 32-bit one\n");
            status = 1;
        }
        start = Now();
        hr = remote.log->Init(url.get());
        if (FAILED(hr)) return Fail("Init in the surrogate", hr);
        std::printf("  surrogate Init (the simulator making its history): %.2f s\n",
                    Seconds(start, Now()));

        for (Side* side : {&remote, &local}) {
            LONG count = -1, size = -1;
            hr = side->log->GetNumberOfEvents(nullptr, &count);
            if (FAILED(hr)) return Fail("GetNumberOfEvents", hr);
            hr = side->log->GetLogBufferSize(nullptr, &size);
            if (FAILED(hr)) return Fail("GetLogBufferSize", hr);
            std::printf("  %-44s GetNumberOfEvents %ld, GetLogBufferSize %ld\n", side->name, count,
                        size);
            if (count != static_cast<LONG>(events)) {
                std::printf("orv_bench_surrogate: the %s log holds %ld events, not %lu: the "
                            "simulator there did not see ORVSIM_HISTORY\n",
                            side->name, count, static_cast<unsigned long>(events));
                return 1;
            }
        }

        for (int round = 0; round < kRounds; ++round) {
            for (Side* side : {&remote, &local}) {
                Read read;
                hr = ReadAll(side->log.get(), &read);
                if (FAILED(hr)) return Fail(side->name, hr);
                if (!Complete(read, events)) {
                    std::printf("orv_bench_surrogate: %s read %lu events, #%lu to #%lu%s\n",
                                side->name, static_cast<unsigned long>(read.events),
                                static_cast<unsigned long>(read.first),
                                static_cast<unsigned long>(read.last),
                                read.contiguous ? "" : ", with gaps");
                    return 1;
                }
                side->seconds.push_back(read.seconds);
            }
        }
        std::printf("  every read: %lu records, #1 to #%lu without a gap\n",
                    static_cast<unsigned long>(events), static_cast<unsigned long>(events));
        Report(remote, events);
        Report(local, events);
        std::sort(remote.seconds.begin(), remote.seconds.end());
        std::sort(local.seconds.begin(), local.seconds.end());
        std::printf("  the surrogate's median against in-process: %.2f times the time\n",
                    remote.seconds[kRounds / 2] / local.seconds[kRounds / 2]);
        CoRevokeClassObject(cookie);
    }
    // Everything is released: the accessors, their enumerators, the class
    // objects. Does the surrogate end by itself?
    std::printf("Wine's surrogate after the last release:\n");
    if (!WatchSurrogate(surrogate.get(), surrogateId, watch, "after the last Release")) {
        CoUninitialize();
        if (!WatchSurrogate(surrogate.get(), surrogateId, 10, "after CoUninitialize as well")) {
            // It holds this process's standard handles: it goes with us.
            TerminateProcess(surrogate.get(), 0);
            WaitForSingleObject(surrogate.get(), 10000);
            std::printf("  surrogate %lu terminated by the benchmark\n",
                        static_cast<unsigned long>(surrogateId));
        }
        return status;
    }
    CoUninitialize();
    return status;
}
