// The allocation-fault sweep: run an operation once counting the allocations
// its own thread makes (task memory, BSTRs, COM objects and, natively,
// plain new: FaultSweepOperatorNew.cpp), then again once for every k, with
// the k-th of them failing. Each trial prepares with faults off, arms only around the call
// under test, and checks with faults off again; the sweep then waits for
// every string and task-memory block of the trial to be freed.
#pragma once

#include "platform/OrvAllocationFaults.h"
#include "simulator/IOrvSimControl.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace orvrel {

class Trial {
public:
    explicit Trial(unsigned long failAt) : failAt_(failAt) {}

    // Runs call with the trial's fault armed. call is one call of an
    // interface method: an exception out of it is a failure of the
    // component (and goes on to the test framework as well).
    template <class Call>
    auto Armed(Call&& call) {
        orv::platform::ResetAllocationCount();
        orv::platform::FailAllocationAfter(failAt_);
        struct Disarm {
            Trial* trial;
            ~Disarm() {
                trial->counted_ += orv::platform::CountedAllocations();
                orv::platform::FailAllocationAfter(0);
            }
        } disarm{this};
        try {
            return call();
        } catch (...) {
            ADD_FAILURE() << "an exception crossed an interface";
            throw;
        }
    }

    // 0 when nothing is made to fail (the counting run).
    unsigned long FailAt() const { return failAt_; }
    // Allocations counted while armed, and whether the fault was reached.
    unsigned long Counted() const { return counted_; }
    bool Fired() const { return failAt_ != 0 && counted_ >= failAt_; }

private:
    unsigned long failAt_;
    unsigned long counted_ = 0;
};

struct SweepFigure {
    std::string operation;
    unsigned long allocations = 0;  // of one run without a fault
    unsigned long faultPoints = 0;  // runs whose fault was reached
};

// Sweeps one operation: a warm-up run (so that state made once, such as a
// simulated log, is there before counting), the counting run, then one run
// per allocation. Adds its figure to *figures. Every run must free what it
// allocated: checked with the live-block counters once simulator, which
// delivers and frees the asynchronous answers on its own threads, has
// settled. The first run that leaks ends the sweep.
void SweepOperation(const std::string& name, const std::function<void(Trial&)>& trial,
                    std::vector<SweepFigure>* figures, IOrvSimControl* simulator);

// Prints the figures as a table, with the total of fault points tried.
void PrintSweepFigures(const std::vector<SweepFigure>& figures);

}  // namespace orvrel
