// A controller that numbers its events wrongly, or counts what cannot be:
// orvlog prints each event once, in the order of reading and never at or
// before the mark, names every fault in a warning, keeps its count of lost
// events true, and ends a walk that the controller does not take on.
#include "CommandTestSupport.h"

using namespace orvlogtest;
using orvlog::kExitFailure;
using orvlog::kExitSuccess;

namespace {

// Runs orvlog's commands against a ScriptedLog whose replies can be replaced one read at a time.
// The log counts its reads from 0; an entry in answers replaces the reply to that read, and reads
// without an entry see the posted events. An Answer holds the sequence numbers sent and whether
// the log ends there; false announces more. The tests compare three things: the events printed,
// the exact warnings, and the exit code, which is a failure only where the command could not
// finish or had nothing to show.
class Numbering : public CommandTest {
protected:
    // The events are numbered 1 to 300, which the expected numbers in the tests rely on.
    void SetUp() override { log.PostMany(300); }
};

TEST_F(Numbering, FaultyBatchesAfterAMark) {
    // Reading stands at 298 in each row. For {250, 300} the 250 is dropped, the gap before 300 is
    // reported as one lost event, and the 0 in the printed list is the line for that loss. A
    // refused number alone, as in {0}, reports no loss.
    static const struct {
        Sequences answer;
        Sequences printed;
        std::string err;
    } cases[] = {
        {{299, 299},
         {299},
         "orvlog: the controller sent sequence number 299 more than once; it is printed once\n"},
        {{300, 299},
         {299, 300},
         "orvlog: the controller sent sequence number 299 after 300, out of order; the batch is "
         "printed in order\n"},
        {{250, 300},
         {0, 300},
         "orvlog: the controller sent sequence number 250, at or before 298 where reading "
         "stands; it is not printed\n"
         "orvlog: 1 event lost: sequence number 299 is gone from the log\n"},
        {{0},
         {},
         "orvlog: the controller sent sequence number 0, at or before 298 where reading "
         "stands; it is not printed\n"},
        {{300, 299, 299, 301},  // 301 came after the start: left to the next run
         {299, 300},
         "orvlog: the controller sent sequence number 299 after 300, out of order; the batch is "
         "printed in order\n"
         "orvlog: the controller sent sequence number 299 more than once; it is printed once\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.answer));
        // A new log starts its count of reads at 0 again, so that answers[1] meets the right read.
        // It is also empty, hence the second PostMany.
        log = ScriptedLog();
        log.PostMany(300);
        log.answers[1] = ScriptedLog::Answer{c.answer, true};  // read 0 finds the newest
        out.str("");
        err.str("");
        EXPECT_EQ(kExitSuccess, Run({"list", "--after", "298", "--format", "json"}));
        EXPECT_EQ(c.printed, JsonSequences(Out()));
        EXPECT_EQ(c.err, Err());
    }
}

TEST_F(Numbering, NewestFirstIsPutInItsOwnOrder) {
    // Sorted for this direction the batch is 300, 299, 298. The second 300 is named as a repeat
    // only, not as out of order again.
    log.answers[1] = ScriptedLog::Answer{{298, 300, 299, 300}, false};  // the mark: 300
    // 297 is printed and becomes the mark, while 299 is refused because 298 is already out. The
    // batch still ends at 299, so the next request is for the events below 299.
    log.answers[2] = ScriptedLog::Answer{{297, 299}, false};
    // This answer ends where its request began, so the walk would never get on; it stops with a
    // failure.
    log.answers[3] = ScriptedLog::Answer{{299}, false};
    EXPECT_EQ(kExitFailure, Run({"list", "--lifo", "--format", "json"}));
    EXPECT_EQ((Sequences{300, 299, 298, 297}), JsonSequences(Out()));
    EXPECT_EQ("orvlog: the controller sent sequence number 300 after 298, out of order; the batch "
              "is printed in order\n"
              "orvlog: the controller sent sequence number 300 more than once; it is printed "
              "once\n"
              "orvlog: the controller sent sequence number 299, at or above 298 where reading "
              "stands; it is not printed\n"
              "orvlog: the controller sent sequence number 299, at or above 297 where reading "
              "stands; it is not printed\n"
              "orvlog: the controller answered the request for the events below 299 with a batch "
              "that ends at 299; the listing stops here, incomplete\n",
              Err());
}

TEST_F(Numbering, ABatchThatDoesNotMoveTheMarkEndsTheList) {
    // Every request is answered with event 1, and more is announced.
    log.answerFrom = std::make_pair(1, ScriptedLog::Answer{{1}, false});
    EXPECT_EQ(kExitFailure, Run({"list", "--format", "json"}));
    EXPECT_EQ((Sequences{1}), JsonSequences(Out()));
    EXPECT_EQ("orvlog: the controller sent sequence number 1, at or before 1 where reading "
              "stands; it is not printed\n"
              "orvlog: the controller answered the request for the events after 1 with a batch "
              "that ends at 1; the listing stops here, incomplete\n",
              Err());
    // One read finds the newest event, one brings event 1, and the third brings it again and ends
    // the list.
    EXPECT_EQ(3u, log.calls.size());
}

TEST_F(Numbering, FollowReadsOnFromTheLastEventPrinted) {
    // The repeated 296 is printed once and counts once towards --count 3, so 297 and 298 are still
    // to come.
    log.answers[1] = ScriptedLog::Answer{{296, 296}, false};
    log.answers[2] = ScriptedLog::Answer{{290}, false};
    log.beforeRead = [this](int read) {
        // The notification is already waiting when read 2 turns out to bring nothing new, so
        // follow reads again at once.
        if (read == 2 && log.subscriber) log.subscriber->Notify();  // no wait for the poll
    };
    EXPECT_EQ(kExitSuccess,
              Run({"follow", "--after", "295", "--count", "3", "--format", "json"}));
    EXPECT_EQ((Sequences{296, 297, 298}), JsonSequences(Out()));
    EXPECT_NE(std::string::npos,
              Err().find("orvlog: the controller answered the request for the events after 296 "
                         "with a batch that ends at 290; reading again later\n"))
        << Err();
    // The third FIFO read asks after 296, the last event printed, and not after 290, where the bad
    // batch ended. The subscription comes before the first read.
    EXPECT_EQ((std::vector<std::string>{"subscribe", "read LIFO 0 1", "read FIFO 295 -1",
                                        "read FIFO 296 -1", "read FIFO 296 -1", "unsubscribe 7"}),
              log.calls);
}

// A value that cannot be true is shown as "-", and fill goes with it because it needs both
// numbers. A count above the buffer size discredits the count, not the size.
TEST_F(Numbering, CountsThatCannotBeTrueAreWarnings) {
    static const struct {
        LONG count, size;
        std::string out, err;
    } cases[] = {
        {-5, 1000,
         "events:      -\nbuffer size: 1000\nfill:        -\n",
         "orvlog: the controller reports -5 events, which cannot be; events and fill are not "
         "shown\n"},
        {1215752191, 1000,
         "events:      -\nbuffer size: 1000\nfill:        -\n",
         "orvlog: the controller reports 1215752191 events in a buffer of 1000, which cannot be; "
         "events and fill are not shown\n"},
        {300, -1,
         "events:      300\nbuffer size: -\nfill:        -\n",
         "orvlog: the controller reports a buffer size of -1, which cannot be; buffer size and "
         "fill are not shown\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.err);
        log = ScriptedLog();
        log.PostMany(300);
        log.reportedCount = c.count;
        log.reportedSize = c.size;
        out.str("");
        err.str("");
        EXPECT_EQ(kExitSuccess, Run({"info"}));
        // Oldest and newest stay right in each row, whatever count and size are reported.
        EXPECT_EQ(c.out + "oldest:      1\nnewest:      300\n", Out());
        EXPECT_EQ(c.err, Err());
    }
    // The size is still -1 from the last row, yet the complaint is about the count alone. Unlike
    // info, count has nothing else to show and therefore fails.
    log.reportedCount = -5;
    out.str("");
    err.str("");
    EXPECT_EQ(kExitFailure, Run({"count"}));
    EXPECT_EQ("", Out());
    EXPECT_EQ("orvlog: the controller reports -5 events, which cannot be; no count to show\n",
              Err());
    log.reportedSize = -1;
    err.str("");
    EXPECT_EQ(kExitFailure, Run({"size"}));
    EXPECT_EQ("orvlog: the controller reports a buffer size of -1, which cannot be; no size to "
              "show\n",
              Err());
}

}  // namespace
