// The ring buffer of one log: sequence numbers, dropping the oldest, clearing
// and the buffer size.
#include "simulator/OrvSimLog.h"

#include <gtest/gtest.h>

namespace {

using orvsim::Event;
using orvsim::EventLog;

// Sets only the type and the number, so the other fields keep Event's own defaults; the record
// text expected further down shows them as "-Domain 0" and "-TimeStamp 0".
Event Plain(ULONG number) {
    Event e;
    e.type = ElogWarning;
    e.number = number;
    return e;
}

ULONG PostOne(EventLog& log, ULONG number = 1) {
    // Starts with a value no test expects, so a Post that returned S_OK without writing the number
    // would show up in the caller's comparison.
    ULONG seq = 0xdeadbeef;
    EXPECT_EQ(S_OK, log.Post(Plain(number), &seq, nullptr));
    return seq;
}

TEST(SimLog, NumbersStartAtOneAndGrowByOne) {
    EventLog log(10);
    EXPECT_EQ(0u, log.Count());
    EXPECT_EQ(0u, log.Oldest());
    EXPECT_EQ(1u, log.NextSequence());
    EXPECT_EQ(1u, PostOne(log));
    EXPECT_EQ(2u, PostOne(log));
    EXPECT_EQ(3u, PostOne(log, 77));
    EXPECT_EQ(3u, log.Count());
    EXPECT_EQ(1u, log.Oldest());
    EXPECT_EQ(3u, log.LastPosted());
    // Record takes a sequence number, not a position: 3 is the third post, the one made with
    // number 77.
    EXPECT_EQ(L"-Type \"Warning\" -SQN 3 -Domain 0 -Number 77 -TimeStamp 0", log.Record(3));
}

TEST(SimLog, AFullBufferDropsTheOldestAndNumbersKeepGrowing) {
    EventLog log(3);
    // Five posts into room for three: 1 and 2 are dropped, 3 to 5 stay, and the next number is 6.
    for (int i = 0; i < 5; ++i) PostOne(log);
    EXPECT_EQ(3u, log.Count());
    EXPECT_EQ(3u, log.Capacity());
    EXPECT_EQ(3u, log.Oldest());
    EXPECT_EQ(6u, log.NextSequence());
    // The space after the number belongs to the match; without it "-SQN 3" would also be found in
    // "-SQN 30".
    EXPECT_NE(std::wstring::npos, log.Record(3).find(L"-SQN 3 "));
    EXPECT_NE(std::wstring::npos, log.Record(5).find(L"-SQN 5 "));
}

TEST(SimLog, ClearingEmptiesWithoutResettingNumbers) {
    EventLog log(10);
    for (int i = 0; i < 4; ++i) PostOne(log);
    log.Clear();
    EXPECT_EQ(0u, log.Count());
    // Oldest gives 0 for an empty log, which cannot be mistaken for an event here because
    // numbering starts at 1.
    EXPECT_EQ(0u, log.Oldest());
    EXPECT_EQ(5u, log.NextSequence());
    EXPECT_EQ(4u, log.LastPosted());
    EXPECT_EQ(5u, PostOne(log));
    EXPECT_EQ(5u, log.Oldest());
    EXPECT_EQ(1u, log.Count());
}

TEST(SimLog, ShrinkingDropsTheOldestAndBadSizesAreRefused) {
    EventLog log(10);
    for (int i = 0; i < 8; ++i) PostOne(log);
    std::wstring why;
    ASSERT_EQ(S_OK, log.SetCapacity(5, &why));
    EXPECT_EQ(5u, log.Count());
    // Of 1 to 8 the newest five remain, so the oldest is 8 - 5 + 1 = 4.
    EXPECT_EQ(4u, log.Oldest());
    ASSERT_EQ(S_OK, log.SetCapacity(20, &why));
    EXPECT_EQ(5u, log.Count());

    static const ULONG bad[] = {0, orvsim::kMaxCapacity + 1, 4294967295u};
    for (ULONG capacity : bad) {
        SCOPED_TRACE(capacity);
        EXPECT_EQ(E_INVALIDARG, log.SetCapacity(capacity, &why));
        EXPECT_EQ(L"OrvControllerSim: capacity " + std::to_wstring(capacity) +
                      L" is outside 1 .. 1000000",
                  why);
        EXPECT_EQ(20u, log.Capacity());
    }
}

TEST(SimLog, RunsOutOfNumbersAfterTheLastOne) {
    EventLog log(2, 4294967294u);
    EXPECT_EQ(4294967294u, PostOne(log));
    EXPECT_EQ(4294967295u, PostOne(log));
    ULONG seq = 0xdeadbeef;
    std::wstring why;
    EXPECT_EQ(E_FAIL, log.Post(Plain(1), &seq, &why));
    // A refused Post leaves the caller's number alone. It also drops nothing, although the buffer
    // of two is full: both events are still there below.
    EXPECT_EQ(0xdeadbeefu, seq);
    EXPECT_EQ(L"OrvControllerSim: the log has used up its sequence numbers", why);
    EXPECT_EQ(2u, log.Count());
    EXPECT_EQ(4294967294u, log.Oldest());
}

}  // namespace
