// The benchmarks of the hot paths, each measured beside its floor in turns
// (bench/BenchTurns.h), for every reply size.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace orvbench {

// The reply sizes, in records.
const std::vector<std::size_t>& ReplySizes();

// The realistic batch: the size the figures are headed by.
constexpr std::size_t kHeadlineRecords = 1000;

// No benchmark may come out under this share of its floor's time: a floor
// is the least work, so a lower ratio says that the floor does too much.
constexpr double kLeastRatio = 0.9;

// A target on a benchmark's ratio to its floor: at most `most`, at the reply
// size `records` (0: at every size).
struct RatioLimit {
    std::size_t records;
    double most;
};

// One benchmark and its floor: family names as they appear in the output
// ("<name>/<records>").
struct BenchPair {
    std::string name;
    std::string floorName;
    std::string floorText;  // what the floor does, for the summary
    bool perRecord;         // false: one call, whatever the size
    std::vector<RatioLimit> limits;
};
const std::vector<BenchPair>& BenchPairs();

// Measured for comparison only: the straightforward walk and parser, and
// the unpacking floor with a block for every argument array and string.
extern const char kStraightforwardName[];
extern const char kBlockwiseName[];

// Registers every group (a floor, its benchmark and what is compared with
// them) for every size with Google Benchmark, then the straightforward
// walk; repetitions and the least time per repetition of each member as
// given.
void RegisterBenchCases(int repetitions, double minSeconds);

}  // namespace orvbench
