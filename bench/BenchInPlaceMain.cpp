// orv_bench_in_place: natively, the component's figure beside which
// bench/run-bench-orvlog.sh sets the native orvlog. The component and the
// simulator are linked in and their class objects registered in this
// process, as the native orvlog does, so both read the same log the same
// way.
//
//   orv_bench_in_place [events]   (default 100000; ORVSIM_HISTORY sets the log)
#include "bench/BenchFailure.h"
#include "bench/BenchInPlace.h"
#include "tools/orvlog/com/OrvlogInProcessServers.h"

#include <cstdio>
#include <cstdlib>

namespace {
constexpr int kRounds = 5;
}  // namespace

int main(int argc, char** argv) {
    const ULONG events = argc > 1 ? static_cast<ULONG>(std::strtoul(argv[1], nullptr, 10)) : 100000;
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 3;
    int status = 0;
    {
        orvlog::InProcessServers servers;
        const HRESULT hr = servers.Register();
        if (FAILED(hr)) {
            status = orvbench::Fail("orv_bench_in_place", "registering the servers", hr);
        } else {
            status = orvbench::MeasureInPlace("orv_bench_in_place", events, kRounds);
        }
    }
    CoUninitialize();
    return status;
}
