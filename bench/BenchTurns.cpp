#include "bench/BenchTurns.h"

#include <chrono>
#include <memory>
#include <sstream>

namespace orvbench {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A member's turn is as many of its calls as take about this long: at
// 100,000 records one call (tens of milliseconds), at 10 records tens of
// thousands, so that reading the clock costs nothing beside a turn, and
// the members still take turns within a fraction of a repetition.
constexpr double kTurnSeconds = 0.001;

// Calls until a tenth of a turn has passed; each call of a case before its
// first timed turn also leaves the heap as its own work leaves it. Returns
// the calls of one turn, or 0 when a call failed.
std::size_t CallsPerTurn(BenchCase& c) {
    std::size_t calls = 0;
    const Clock::time_point start = Clock::now();
    double seconds = 0;
    do {
        if (!c.Step()) return 0;
        ++calls;
        seconds = SecondsSince(start);
    } while (seconds < kTurnSeconds / 10);
    const auto perTurn =
        static_cast<std::size_t>(static_cast<double>(calls) * kTurnSeconds / seconds);
    return perTurn > 0 ? perTurn : 1;
}

}  // namespace

std::string GroupName(const std::vector<BenchMember>& members) {
    std::string name;
    for (const BenchMember& m : members) {
        if (!name.empty()) name += '+';
        name += m.name;
    }
    return name;
}

std::vector<std::string> MembersOfGroup(const std::string& groupName) {
    std::vector<std::string> names;
    std::istringstream in(groupName);
    for (std::string name; std::getline(in, name, '+');) names.push_back(name);
    return names;
}

void MeasureInTurns(benchmark::State& state, const std::vector<BenchMember>* members) {
    const auto records = static_cast<std::size_t>(state.range(0));
    std::vector<std::unique_ptr<BenchCase>> cases;
    std::vector<std::size_t> calls;
    for (const BenchMember& m : *members) {
        cases.push_back(m.make(records));
        if (cases.back()->Refusal()) {
            state.SkipWithError(cases.back()->Refusal());
            return;
        }
    }
    for (const auto& c : cases) {
        calls.push_back(CallsPerTurn(*c));
        if (calls.back() == 0) {
            state.SkipWithError(c->Failure());
            return;
        }
    }

    // A call at 100,000 records takes its time from memory far beyond the
    // caches, and what the rest of the machine does at that moment moves it
    // by a third and more, from one tenth of a second to the next. Turn by
    // turn the members meet the same moments, and each finds the heap as
    // a call of the same size left it. The first turn moves on by one
    // member every iteration, so that none always follows the same one.
    std::vector<double> seconds(cases.size(), 0.0);
    std::size_t first = 0;
    const char* failure = nullptr;
    for (auto _ : state) {
        double iteration = 0;
        for (std::size_t k = 0; k < cases.size() && !failure; ++k) {
            const std::size_t i = (first + k) % cases.size();
            BenchCase& c = *cases[i];
            const Clock::time_point start = Clock::now();
            for (std::size_t n = 0; n < calls[i] && !failure; ++n) {
                if (!c.Step()) failure = c.Failure();
            }
            const double turn = SecondsSince(start);
            seconds[i] += turn;
            iteration += turn;
        }
        if (failure) {
            state.SkipWithError(failure);
            break;
        }
        state.SetIterationTime(iteration);
        first = (first + 1) % cases.size();
    }
    if (failure) return;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const double turns = static_cast<double>(state.iterations());
        const double perCall = seconds[i] * 1e9 / (turns * static_cast<double>(calls[i]));
        state.counters[(*members)[i].name] = benchmark::Counter(perCall);
    }
}

}  // namespace orvbench
