// The summary of one benchmark run: every benchmark beside its floor, its
// time per record and its ratio to the floor, and the targets checked
// against these figures, each printed as met or not met.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace orvbench {

// Keeps the real time per call of every repetition of each benchmark
// ("<name>/<records>"), in nanoseconds, from the counters of its group's
// runs, and prints only the runs that failed a check; the machine's
// description comes first, as the console reporter prints it.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;

    // The least time of each benchmark's repetitions. A benchmark of which
    // any repetition failed its check has none.
    std::map<std::string, double> Least() const;

    // Per benchmark: its repetitions, and the least, median and most time
    // per call of them.
    void PrintRepetitions() const;

private:
    std::map<std::string, std::vector<double>> times_;
    std::set<std::string> failed_;
};

// Prints the table of benchmarks, floors and ratios, then one line per
// target. Returns the number of targets not met.
int PrintSummary(const std::map<std::string, double>& least);

}  // namespace orvbench
