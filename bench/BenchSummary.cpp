#include "bench/BenchSummary.h"

#include "bench/BenchCases.h"
#include "bench/BenchTurns.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace orvbench {

namespace {

std::string Key(const std::string& name, std::size_t records) {
    return name + "/" + std::to_string(records);
}

// Nanoseconds per record of a benchmark, or NaN when it did not run.
double PerRecord(const std::map<std::string, double>& least, const std::string& name,
                 std::size_t records, bool perRecord) {
    const auto it = least.find(Key(name, perRecord ? records : 1));
    if (it == least.end()) return std::nan("");
    return it->second / static_cast<double>(perRecord ? records : 1);
}

struct Target {
    std::string text;
    double value;
    double limit;
    std::string note;      // printed behind the verdict
    bool atLeast = false;  // the value must not fall below the limit
};

// A figure that is missing (a benchmark that failed its check or did not
// run) misses its target.
void PrintTarget(const Target& t, int* notMet) {
    const bool met =
        !std::isnan(t.value) && (t.atLeast ? t.value >= t.limit : t.value <= t.limit);
    if (!met) ++*notMet;
    std::printf("  %-66s %7.3f  (%s %.3f)  %-7s %s\n", t.text.c_str(), t.value,
                t.atLeast ? "at least" : "at most", t.limit, met ? "met" : "NOT MET",
                t.note.c_str());
}

std::string Thousands(std::size_t n) {
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) digits.insert(at, ",");
    return digits;
}

}  // namespace

void CollectingReporter::ReportRuns(const std::vector<Run>& runs) {
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration) continue;
        const std::string& group = run.run_name.function_name;
        const std::string& records = run.run_name.args;
        if (run.error_occurred) {
            std::printf("%s/%s: %s\n", group.c_str(), records.c_str(), run.error_message.c_str());
            for (const std::string& member : MembersOfGroup(group)) {
                failed_.insert(member + "/" + records);
            }
            continue;
        }
        for (const auto& [member, perCall] : run.counters) {
            times_[member + "/" + records].push_back(perCall.value);
        }
    }
}

std::map<std::string, double> CollectingReporter::Least() const {
    std::map<std::string, double> least;
    for (const auto& [key, times] : times_) {
        if (failed_.count(key) == 0) least[key] = *std::min_element(times.begin(), times.end());
    }
    return least;
}

void CollectingReporter::PrintRepetitions() const {
    std::printf("\nRepetitions (real time per call, microseconds)\n");
    std::printf("  %-40s %5s %12s %12s %12s\n", "benchmark", "runs", "least", "median", "most");
    for (const auto& [key, unsorted] : times_) {
        std::vector<double> times = unsorted;
        std::sort(times.begin(), times.end());
        std::printf("  %-40s %5zu %12.3f %12.3f %12.3f%s\n", key.c_str(), times.size(),
                    times.front() / 1e3, times[times.size() / 2] / 1e3, times.back() / 1e3,
                    failed_.count(key) ? "   (a repetition failed its check)" : "");
    }
}

int PrintSummary(const std::map<std::string, double>& least) {
    std::printf("\nBenchmarks beside their floors (least of the repetitions, real time)\n");
    std::printf("  %-20s %9s %14s %14s %8s\n", "benchmark", "records", "ns/record",
                "floor ns/rec", "ratio");
    for (const BenchPair& pair : BenchPairs()) {
        const std::vector<std::size_t> sizes =
            pair.perRecord ? ReplySizes() : std::vector<std::size_t>{1};
        for (std::size_t n : sizes) {
            const double t = PerRecord(least, pair.name, n, pair.perRecord);
            const double f = PerRecord(least, pair.floorName, n, pair.perRecord);
            std::printf("  %-20s %9zu %14.1f %14.1f %8.2f%s\n", pair.name.c_str(), n, t, f, t / f,
                        pair.perRecord && n == kHeadlineRecords ? "   (headline)" : "");
        }
    }
    std::printf("\nFor comparison: the straightforward walk and parser, kept as the reference\n");
    for (std::size_t n : ReplySizes()) {
        const double t = PerRecord(least, kStraightforwardName, n, true);
        const double f = PerRecord(least, "UnpackEnumEvents_floor", n, true);
        const double now = PerRecord(least, "UnpackEnumEvents", n, true);
        std::printf("  %-20s %9zu %14.1f %14.1f %8.2f   (%.1f times UnpackEnumEvents now)\n",
                    "straightforward", n, t, f, t / f, t / now);
    }
    std::printf("\nFor comparison: UnpackEnumEvents beside the unpacking floor with a block of its\n"
                "own for every argument array and string (as the records were kept before)\n");
    for (std::size_t n : ReplySizes()) {
        const double t = PerRecord(least, "UnpackEnumEvents", n, true);
        const double f = PerRecord(least, kBlockwiseName, n, true);
        std::printf("  %-20s %9zu %14.1f %14.1f %8.2f\n", "blockwise", n, t, f, t / f);
    }
    std::printf("\nFloors\n");
    for (const BenchPair& pair : BenchPairs()) {
        std::printf("  %-24s %s\n", pair.floorName.c_str(), pair.floorText.c_str());
    }
    std::printf("  %-24s %s\n", kBlockwiseName,
                "as UnpackEnumEvents_floor, with a block for every argument array and string");

    auto ratio = [&](const BenchPair& pair, std::size_t n) {
        return PerRecord(least, pair.name, n, pair.perRecord) /
               PerRecord(least, pair.floorName, n, pair.perRecord);
    };
    auto pairNamed = [&](const char* name) -> const BenchPair& {
        for (const BenchPair& pair : BenchPairs()) {
            if (pair.name == name) return pair;
        }
        std::abort();
    };
    // Time per record at 100,000 records over time per record at 1,000.
    const char* const kFloorGrowth = "(the limit: its floor's growth)";
    auto growth = [&](const std::string& name) {
        return PerRecord(least, name, 100000, true) / PerRecord(least, name, 1000, true);
    };
    std::printf("\nTargets (ratios of this run)\n");
    int notMet = 0;
    std::vector<Target> targets;
    for (const BenchPair& pair : BenchPairs()) {
        const std::vector<std::size_t> sizes =
            pair.perRecord ? ReplySizes() : std::vector<std::size_t>{1};
        for (std::size_t n : sizes) {
            const std::string at = pair.perRecord ? ", at " + Thousands(n) + " records" : "";
            for (const RatioLimit& limit : pair.limits) {
                if (limit.records != 0 && limit.records != n) continue;
                targets.push_back({pair.name + " / floor" + at, ratio(pair, n), limit.most, ""});
            }
        }
    }
    // The unpacking is held to the least work of making the records block
    // by block, as the contract had them before one block held a batch: its
    // parsing has to fit into what those allocations cost. (Against the
    // one-block floor, which does no parsing at all, only the floor check
    // below applies.)
    auto blockwise = [&](std::size_t n) {
        return PerRecord(least, "UnpackEnumEvents", n, true) /
               PerRecord(least, kBlockwiseName, n, true);
    };
    targets.push_back({"UnpackEnumEvents / blockwise floor, at 1,000 records", blockwise(1000),
                       1.3, ""});
    targets.push_back({"UnpackEnumEvents / blockwise floor, at 100,000 records",
                       blockwise(100000), 2.0, ""});
    // Linear scale is measured against the floor's own growth in the same
    // run: the floors grow too where the records outgrow the caches and the
    // allocator's work grows with the number of blocks, and no
    // implementation can grow less than the work the contract requires.
    for (const char* name : {"UnpackEnumEvents", "RemNext"}) {
        const BenchPair& pair = pairNamed(name);
        targets.push_back({pair.name + ": ns/record at 100,000 / at 1,000", growth(pair.name),
                           growth(pair.floorName), kFloorGrowth});
    }
    // A floor is the least work: an implementation under it means that the
    // floor does more than it must, never noise.
    for (const BenchPair& pair : BenchPairs()) {
        const std::vector<std::size_t> sizes =
            pair.perRecord ? ReplySizes() : std::vector<std::size_t>{1};
        for (std::size_t n : sizes) {
            const std::string at = pair.perRecord ? ", at " + Thousands(n) + " records" : "";
            targets.push_back({pair.name + " / floor" + at, ratio(pair, n), kLeastRatio,
                               "(under it: a floor defect)", true});
        }
    }
    for (const Target& t : targets) PrintTarget(t, &notMet);
    return notMet;
}

}  // namespace orvbench
