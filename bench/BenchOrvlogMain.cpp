// orv_bench_orvlog: orvlog's listing and the component's in-place reading
// of the same log, measured in one process, turn by turn. The simulator
// makes its log (ORVSIM_HISTORY events of its history series) once, when
// the component first asks about it; then each round reads it through the
// component in place (FIFO batches of 1,000 through GetElems, every field
// looked at) and runs orvlog's `list --format json --batch 1000` over it,
// into a file and into the null device (each first in every other round),
// as the orvlog executable would:
// the same library, a fresh binding per run, the same output stream. No
// process start, no log making and no count to take away: each figure is
// the wall time of its own work, and the shares are taken round by round.
//
//   orv_bench_orvlog <events> <file> [rounds]
//
// Under Wine both servers must be registered in the prefix; natively they
// are linked in and registered in this process, as in the native orvlog.
#include "bench/BenchFailure.h"
#include "bench/BenchInPlace.h"
#include "tools/orvlog/cli/OrvlogMain.h"
#include "tools/orvlog/system/OrvlogOutput.h"

#ifndef _WIN32
#include "tools/orvlog/com/OrvlogInProcessServers.h"
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kDefaultRounds = 6;
const char kUrl[] = "/BENCH/EVENTLOGS/Main";
#ifdef _WIN32
const char kNullDevice[] = "NUL";
#else
const char kNullDevice[] = "/dev/null";
#endif

using Clock = std::chrono::steady_clock;

// One run of orvlog's list into path: its wall time, or a negative value
// after a failure, said on stdout.
double TimedList(const std::string& path) {
    orvlog::FileOutput file(path, true);
    if (file.Failed()) {
        std::printf("orv_bench_orvlog: %s cannot be written: %s\n", path.c_str(),
                    file.Cause().c_str());
        return -1;
    }
    std::ostream out(&file);
    std::ostringstream err;
    orvlog::Console console{out, err};
    const Clock::time_point start = Clock::now();
    const int status = orvlog::RunOrvlog({kUrl, "list", "--format", "json", "--batch", "1000"},
                                         console, nullptr);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (status != 0 || !err.str().empty()) {
        std::printf("orv_bench_orvlog: list ended with %d: %s\n", status, err.str().c_str());
        return -1;
    }
    return seconds;
}

std::size_t LinesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return static_cast<std::size_t>(
        std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

struct Spread {
    double min, median, max;
};

Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

int Measure(ULONG events, const std::string& path, int rounds) {
    // Held throughout, so that every round reads the one log that the
    // simulator of this process made here.
    OrvComPtr<IOrvEventLog> log;
    if (orvbench::OpenLog("orv_bench_orvlog", events, &log) != 0) return 1;
    std::vector<double> component, file, null, fileShare, nullShare;
    for (int round = 0; round < rounds; ++round) {
        double seconds = 0;
        unsigned long long looked = 0;
        const HRESULT hr = orvbench::ReadInPlace(log.get(), events, &seconds, &looked);
        if (FAILED(hr)) return orvbench::Fail("orv_bench_orvlog", "reading the log in place", hr);
        // The two listings take turns at going first: whichever came
        // second was the slower, by up to a tenth at a million events
        // under Wine, so that always listing to the file first made the
        // null device look slower than a file.
        double toFile = -1, toNull = -1;
        for (int listing = 0; listing < 2; ++listing) {
            const bool fileNow = (listing == 0) == (round % 2 == 0);
            if (fileNow) {
                toFile = TimedList(path);
                if (toFile < 0) return 1;
                const std::size_t lines = LinesOf(path);
                if (lines != events) {
                    std::printf("orv_bench_orvlog: orvlog listed %zu events, not %lu\n", lines,
                                static_cast<unsigned long>(events));
                    return 1;
                }
            } else {
                toNull = TimedList(kNullDevice);
                if (toNull < 0) return 1;
            }
        }
        std::printf("  round %d: component %8.1f ms, orvlog to a file %8.1f ms, to %s %8.1f ms\n",
                    round + 1, seconds * 1e3, toFile * 1e3, kNullDevice, toNull * 1e3);
        component.push_back(seconds);
        file.push_back(toFile);
        null.push_back(toNull);
        fileShare.push_back(seconds / toFile);
        nullShare.push_back(seconds / toNull);
    }
    const auto print = [&](const char* name, const Spread& s, double scale) {
        std::printf("ORVLOG_PAIR %s min=%.3f median=%.3f max=%.3f\n", name, s.min * scale,
                    s.median * scale, s.max * scale);
    };
    const double perEvent = 1e6 / events;
    print("component_us_per_event", SpreadOf(component), perEvent);
    print("file_us_per_event", SpreadOf(file), perEvent);
    print("null_us_per_event", SpreadOf(null), perEvent);
    print("file_share", SpreadOf(fileShare), 1);
    print("null_share", SpreadOf(nullShare), 1);
    std::vector<double> nullLess;
    for (std::size_t i = 0; i < file.size(); ++i) nullLess.push_back((null[i] - file[i]) / file[i]);
    print("null_less_file_share", SpreadOf(nullLess), 1);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::printf("usage: orv_bench_orvlog <events> <file> [rounds]\n");
        return 2;
    }
    const ULONG events = static_cast<ULONG>(std::strtoul(argv[1], nullptr, 10));
    const int rounds = argc > 3 ? std::atoi(argv[3]) : kDefaultRounds;
    if (events == 0 || rounds < 1) {
        std::printf("orv_bench_orvlog: needs a log of at least one event and one round\n");
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 3;
    int status = 0;
    {
#ifndef _WIN32
        orvlog::InProcessServers servers;
        const HRESULT hr = servers.Register();
        if (FAILED(hr)) return orvbench::Fail("orv_bench_orvlog", "registering the servers", hr);
#endif
        status = Measure(events, argv[2], rounds);
    }
    CoUninitialize();
    return status;
}
