// The benchmarks of the hot paths, each beside its floor, registered in
// pairs (floor first) for every reply size.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvbench {

// The reply sizes, in records.
const std::vector<std::size_t>& ReplySizes();

// One benchmark and its floor: family names as they appear in the output
// ("<name>/<records>").
struct BenchPair {
    std::string name;
    std::string floorName;
    std::string floorText;  // what the floor does, for the summary
    bool perRecord;         // false: one call, whatever the size
};
const std::vector<BenchPair>& BenchPairs();

// The straightforward walk and parser, measured for comparison only.
extern const char kStraightforwardName[];

// Registers every pair for every size with Google Benchmark, then the
// straightforward walk; repetitions and minimum time per repetition as
// given.
void RegisterBenchCases(int repetitions, double minSeconds);

}  // namespace orvbench
