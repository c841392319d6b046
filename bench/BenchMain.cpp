// orv_bench: the hot paths of the component beside their floors, in one
// run, with the summary of ratios and targets. Exits 1 when a target is not
// met (a benchmark whose check failed has no figure and misses its targets).
//
//   orv_bench [--repetitions=<n>] [--min-seconds=<s>] [Google Benchmark flags]
#include "bench/BenchCases.h"
#include "bench/BenchInputs.h"
#include "bench/BenchSummary.h"
#include "platform/OrvPlatform.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Many short repetitions rather than a few long ones: the summary takes
// the least of them, and the more of them there are, spread over the whole
// run, the surer each benchmark meets a quiet moment of the machine.
constexpr int kDefaultRepetitions = 15;
constexpr double kDefaultMinSeconds = 0.05;

// The same allocator for every benchmark, whatever ran before it. The C
// library's allocator gives freed memory back to the system once enough of
// it lies at the top of the heap, and moves that limit by what it has seen
// freed: a benchmark of 100,000 records then found its blocks either still
// there or gone, to be faulted in page by page again, depending on the ones
// before it (its floor took 200 or 270 ns per record from run to run).
// Fixed limits keep freed memory in the heap, as in a client that reads
// batch after batch.
void SteadyAllocator() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024 * 1024);
#endif
}

// Takes our own options out of argv before Google Benchmark sees it.
void TakeOptions(int* argc, char** argv, int* repetitions, double* minSeconds) {
    int kept = 1;
    for (int i = 1; i < *argc; ++i) {
        if (std::strncmp(argv[i], "--repetitions=", 14) == 0) {
            *repetitions = std::atoi(argv[i] + 14);
        } else if (std::strncmp(argv[i], "--min-seconds=", 14) == 0) {
            *minSeconds = std::atof(argv[i] + 14);
        } else {
            argv[kept++] = argv[i];
        }
    }
    *argc = kept;
    if (*repetitions < 1) *repetitions = 1;
    if (*minSeconds <= 0) *minSeconds = kDefaultMinSeconds;
}

}  // namespace

int main(int argc, char** argv) {
    int repetitions = kDefaultRepetitions;
    double minSeconds = kDefaultMinSeconds;
    TakeOptions(&argc, argv, &repetitions, &minSeconds);
    SteadyAllocator();
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) return 3;

    // Each repetition of every group runs at a random place among all of
    // them, so that no benchmark meets only one stretch of a shared
    // machine; within a repetition the members of a group take turns. A
    // --benchmark_enable_random_interleaving given on the command line
    // comes later and wins.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    argc = static_cast<int>(arguments.size());
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Every input is made before the first measurement, so that no
    // benchmark's first repetition pays for building a reply.
    for (std::size_t n : orvbench::ReplySizes()) orvbench::InputFor(n);
    orvbench::RegisterBenchCases(repetitions, minSeconds);

    orvbench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRepetitions();
    const int notMet = orvbench::PrintSummary(reporter.Least());
    std::printf("\n%s\n",
                notMet == 0 ? "All targets met." : "Some targets are not met (see above).");
    benchmark::Shutdown();

    orvbench::ReleaseInputs();
    CoUninitialize();
    return notMet == 0 ? 0 : 1;
}
