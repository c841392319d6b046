// The summary of one benchmark run: every benchmark beside its floor, its
// time per record and its ratio to the floor, and the targets checked
// against these figures, each printed as met or not met.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace orvbench {

// Shows every run as the console reporter does, and keeps the median real
// time of each benchmark ("<name>/<arg>") in nanoseconds per iteration.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override;
    const std::map<std::string, double>& Medians() const { return medians_; }

private:
    std::map<std::string, double> medians_;
};

// Prints the table of benchmarks, floors and ratios, then one line per
// target. Returns the number of targets not met.
int PrintSummary(const std::map<std::string, double>& medians);

}  // namespace orvbench
