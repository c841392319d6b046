#include "tests/reliability/FaultSweep.h"

#include "tests/reliability/RecordChecks.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace orvrel {

namespace {

// False, having said why, when the run left something allocated.
bool RunChecked(const std::function<void(Trial&)>& trial, Trial& t, IOrvSimControl* simulator) {
    const orvcheck::LiveBlocks before = orvcheck::LiveBlocks::Now();
    trial(t);
    // Asynchronous answers are delivered, and freed, on the simulator's
    // threads.
    EXPECT_EQ(S_OK, simulator->WaitUntilIdle(5000)) << "the simulator did not settle";
    const orvcheck::LiveBlocks after = orvcheck::LiveBlocks::Now();
    EXPECT_TRUE(after == before) << "allocation " << t.FailAt() << " failing: "
                                 << after.bstrs - before.bstrs << " strings and "
                                 << after.taskMemory - before.taskMemory
                                 << " task-memory blocks left";
    return after == before;
}

}  // namespace

void SweepOperation(const std::string& name, const std::function<void(Trial&)>& trial,
                    std::vector<SweepFigure>* figures, IOrvSimControl* simulator) {
    SCOPED_TRACE(name);
    SweepFigure figure;
    figure.operation = name;
    {
        Trial warmUp(0);
        RunChecked(trial, warmUp, simulator);
    }
    Trial counting(0);
    RunChecked(trial, counting, simulator);
    figure.allocations = counting.Counted();
    for (unsigned long k = 1; k <= figure.allocations; ++k) {
        SCOPED_TRACE(testing::Message() << "allocation " << k << " of " << figure.allocations
                                        << " fails");
        Trial t(k);
        const bool freed = RunChecked(trial, t, simulator);
        // The operation takes the same path up to its k-th allocation.
        EXPECT_TRUE(t.Fired()) << "only " << t.Counted() << " allocations were made";
        if (t.Fired()) ++figure.faultPoints;
        // A leak at one fault point is most likely one at every later one.
        if (!freed || testing::Test::HasFatalFailure()) break;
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
