// Gap detection: which jumps in the sequence numbers count as lost events,
// how many, and what the user is told.
#include "tools/orvlog/format/OrvlogSequence.h"

#include <gtest/gtest.h>

using namespace orvlog;

namespace {

// What one call of See should answer. When lost is 0, lowest is not looked at.
struct Step {
    ULONG sequenceNumber;
    ULONG lost;  // 0: no gap before it
    ULONG lowest;
};

// The tracker is one copy for the whole list, so each step is judged against the steps before it.
void Walk(SequenceTracker tracker, const std::vector<Step>& steps) {
    for (const Step& step : steps) {
        SCOPED_TRACE(step.sequenceNumber);
        const std::optional<Gap> gap = tracker.See(step.sequenceNumber);
        if (step.lost == 0) {
            EXPECT_FALSE(gap);
            continue;
        }
        EXPECT_TRUE(gap);
        // The check above does not end the test, so an absent gap must not be dereferenced; the
        // later steps still run.
        if (gap) {
            EXPECT_EQ(step.lost, gap->Lost());
            EXPECT_EQ(step.lowest, gap->Lowest());
            // Both ends belong to the gap: 3 lost from 12 end at 14.
            EXPECT_EQ(step.lowest + step.lost - 1, gap->Highest());
        }
    }
}

TEST(Sequence, FifoAfterAMark) {
    Walk(SequenceTracker(EventLogRetrievalMode_FIFO, 10u),
         {{11, 0, 0}, {15, 3, 12}, {16, 0, 0}, {18, 1, 17}});
}

// The mark counts as the event seen last, so 15 after 10 lacks 11 to 14. A mark of 0 is a real
// mark: 301 after it lacks 1 to 300.
TEST(Sequence, FifoFirstEventAfterTheMarkIsChecked) {
    Walk(SequenceTracker(EventLogRetrievalMode_FIFO, 10u), {{15, 4, 11}});
    Walk(SequenceTracker(EventLogRetrievalMode_FIFO, 0u), {{301, 300, 1}});
}

TEST(Sequence, FifoWithoutMarkStartsAnywhere) {
    Walk(SequenceTracker(EventLogRetrievalMode_FIFO, std::nullopt), {{301, 0, 0}, {303, 1, 302}});
}

// The highest number must neither wrap nor overflow the count: from 1 to 4294967295, the numbers 2
// to 4294967294 are missing.
TEST(Sequence, FifoAtTheTopOfTheNumbers) {
    Walk(SequenceTracker(EventLogRetrievalMode_FIFO, 4294967293u),
         {{4294967294u, 0, 0}, {4294967295u, 0, 0}});
    Walk(SequenceTracker(EventLogRetrievalMode_FIFO, 1u), {{4294967295u, 4294967293u, 2}});
}

// A repeated or lower number gives no gap but becomes the new base: after 5, 6 follows on and 9
// lacks 7 and 8.
TEST(Sequence, NumbersGoingBackAreNoCountableLoss) {
    Walk(SequenceTracker(EventLogRetrievalMode_FIFO, 10u), {{10, 0, 0}, {5, 0, 0}, {6, 0, 0}, {9, 2, 7}});
}

TEST(Sequence, LifoChecksOnlyWithinTheWalk) {
    // Below a mark beyond the newest event nothing is missing.
    Walk(SequenceTracker(EventLogRetrievalMode_LIFO, 100u),
         {{50, 0, 0}, {49, 0, 0}, {45, 3, 46}, {46, 0, 0}});
}

// A gap is given by the two events around it, in either order.
TEST(Sequence, Messages) {
    EXPECT_EQ("orvlog: 1 event lost: sequence number 1031 is gone from the log",
              GapMessage(Gap{1030, 1032}));
    EXPECT_EQ("orvlog: 4 events lost: sequence numbers 1031 to 1034 are gone from the log",
              GapMessage(Gap{1030, 1035}));
    EXPECT_EQ("orvlog: 4 events lost: sequence numbers 1031 to 1034 are gone from the log",
              GapMessage(Gap{1035, 1030}));
}

}  // namespace
