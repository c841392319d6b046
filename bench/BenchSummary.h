// The summary of one benchmark run: every benchmark beside its floor, its
// time per record and its ratio to the floor, and the targets checked
// against these figures, each printed as met or not met.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace orvbench {

// The name of the statistic that the summary reads: the least real time of
// a benchmark's repetitions (see RegisterBenchCases).
extern const char kLeastStatistic[];

// Shows every run as the console reporter does, and keeps the least real
// time of each benchmark's repetitions ("<name>/<arg>") in nanoseconds per
// iteration.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    const std::map<std::string, double>& Least() const { return least_; }

private:
    std::map<std::string, double> least_;
};

// Prints the table of benchmarks, floors and ratios, then one line per
// target. Returns the number of targets not met.
int PrintSummary(const std::map<std::string, double>& least);

}  // namespace orvbench
