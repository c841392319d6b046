// The measurement of a group of cases that are to be compared: each takes
// its turn in every iteration, one right after the other.
#pragma once

#include "bench/BenchCase.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace orvbench {

// The Google Benchmark name of a group: its members' names joined by '+',
// so that a failed run names every figure it took with it.
std::string GroupName(const std::vector<BenchMember>& members);
std::vector<std::string> MembersOfGroup(const std::string& groupName);

// The body of a group's benchmark, with state.range(0) records: per member
// a counter under its name, its real time per call in nanoseconds over the
// iterations of this run. The iteration time (manual) is the members'
// turns together.
void MeasureInTurns(benchmark::State& state, const std::vector<BenchMember>* members);

}  // namespace orvbench
