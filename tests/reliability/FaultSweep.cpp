#include "tests/reliability/FaultSweep.h"

#include "tests/reliability/RecordChecks.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace orvrel {

namespace {

// Asynchronous answers are delivered, and freed, on the simulator's threads.
bool WaitForBlocks(const orvcheck::LiveBlocks& expected) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (orvcheck::LiveBlocks::Now() != expected) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void RunChecked(const std::function<void(Trial&)>& trial, Trial& t) {
    const orvcheck::LiveBlocks before = orvcheck::LiveBlocks::Now();
    trial(t);
    EXPECT_TRUE(WaitForBlocks(before))
        << "allocation " << t.FailAt() << " failing: " << orvcheck::LiveBlocks::Now().bstrs - before.bstrs
        << " strings and " << orvcheck::LiveBlocks::Now().taskMemory - before.taskMemory
        << " task-memory blocks left";
}

}  // namespace

void SweepOperation(const std::string& name, const std::function<void(Trial&)>& trial,
                    std::vector<SweepFigure>* figures) {
    SCOPED_TRACE(name);
    SweepFigure figure;
    figure.operation = name;
    {
        Trial warmUp(0);
        RunChecked(trial, warmUp);
    }
    Trial counting(0);
    RunChecked(trial, counting);
    figure.allocations = counting.Counted();
    for (unsigned long k = 1; k <= figure.allocations; ++k) {
        SCOPED_TRACE(testing::Message() << "allocation " << k << " of " << figure.allocations
                                        << " fails");
        Trial t(k);
        RunChecked(trial, t);
        // The operation takes the same path up to its k-th allocation.
        EXPECT_TRUE(t.Fired()) << "only " << t.Counted() << " allocations were made";
        if (t.Fired()) ++figure.faultPoints;
        if (testing::Test::HasFatalFailure()) break;
    }
    figures->push_back(figure);
}

void PrintSweepFigures(const std::vector<SweepFigure>& figures) {
    unsigned long total = 0;
    std::printf("allocation-fault sweep\n");
    std::printf("  %-52s %11s %12s\n", "operation", "allocations", "fault points");
    for (const SweepFigure& f : figures) {
        std::printf("  %-52s %11lu %12lu\n", f.operation.c_str(), f.allocations, f.faultPoints);
        total += f.faultPoints;
    }
    std::printf("fault points tried: %lu in %zu operations\n", total, figures.size());
}

}  // namespace orvrel
