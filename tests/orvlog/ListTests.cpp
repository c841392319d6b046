// list on a scripted log: the batches it asks for, the events it prints,
// and what it says about lost events, failures and its progress.
#include "CommandTestSupport.h"

using namespace orvlogtest;
using orvlog::kExitFailure;
using orvlog::kExitInterrupted;
using orvlog::kExitSuccess;

namespace {

using Calls = std::vector<std::string>;
Sequences Range(ULONG from, ULONG to) {
    Sequences s;
    if (from <= to) {
        for (ULONG n = from; n <= to; ++n) s.push_back(n);
    } else {
        for (ULONG n = from; n >= to; --n) s.push_back(n);
    }
    return s;
}

class List : public CommandTest {};

TEST_F(List, WalksTheLogInBatchesWithTheReturnedMark) {
    static const struct {
        std::vector<std::string> args;
        Calls calls;
        Sequences printed;
    } cases[] = {
        {{"list", "--batch", "4", "--format", "json"},
         {"read LIFO 0 1", "read FIFO 0 4", "read FIFO 4 4", "read FIFO 8 4"},
         Range(1, 10)},
        {{"list", "--format", "json"},  // RetrieveOptimal: 4 a batch here
         {"read LIFO 0 1", "read FIFO 0 -1", "read FIFO 4 -1", "read FIFO 8 -1"},
         Range(1, 10)},
        {{"list", "--lifo", "--batch", "3", "--format", "json"},
         {"read FIFO 0 1", "read LIFO 0 3", "read LIFO 8 3", "read LIFO 5 3", "read LIFO 2 3"},
         Range(10, 1)},
        {{"list", "--after", "6", "--batch", "10", "--format", "json"},
         {"read LIFO 0 1", "read FIFO 6 10"},
         Range(7, 10)},
        {{"list", "--lifo", "--after", "6", "--batch", "10", "--format", "json"},
         {"read FIFO 0 1", "read LIFO 6 10"},
         Range(5, 1)},
        // Nothing lies below 0, and a LIFO mark of 0 would mean the newest.
        {{"list", "--lifo", "--after", "0", "--format", "json"}, {"read FIFO 0 1"}, {}},
        // The last request asks only for what is still wanted.
        {{"list", "--batch", "4", "--max", "6", "--format", "json"},
         {"read LIFO 0 1", "read FIFO 0 4", "read FIFO 4 2"},
         Range(1, 6)},
        // A filter may drop any number of events: the batch size stays.
        {{"list", "--batch", "4", "--max", "2", "--type", "error", "--format", "json"},
         {"read LIFO 0 1", "read FIFO 0 4", "read FIFO 4 4"},
         {3, 6}},
        {{"list", "--type", "warning,state", "--format", "json"}, 
         {"read LIFO 0 1", "read FIFO 0 -1", "read FIFO 4 -1", "read FIFO 8 -1"},
         {1, 2, 4, 5, 7, 8, 10}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        log = ScriptedLog();
        log.PostMany(10);  // sequence numbers 1..10; 3, 6 and 9 are errors
        out.str("");
        err.str("");
        EXPECT_EQ(kExitSuccess, Run(c.args));
        EXPECT_EQ(c.calls, log.calls);
        EXPECT_EQ(c.printed, JsonSequences(Out()));
        EXPECT_EQ("", Err());
    }
}

TEST_F(List, AsksForTheNextBatchBeforeItPrintsThisOne) {
    log.PostMany(10);
    std::vector<Sequences> printedAtRead;
    log.beforeRead = [&](int) { printedAtRead.push_back(JsonSequences(Out())); };
    EXPECT_EQ(kExitSuccess, Run({"list", "--batch", "4", "--format", "json"}));
    // The end of the log, then the first batch; the second is asked for
    // as the first arrives, the third as the second does. The third is
    // the last: nothing more is asked for.
    EXPECT_EQ((std::vector<Sequences>{{}, {}, {}, Range(1, 4)}), printedAtRead);
    EXPECT_EQ((Calls{"read LIFO 0 1", "read FIFO 0 4", "read FIFO 4 4", "read FIFO 8 4"}),
              log.calls);
    EXPECT_EQ(Range(1, 10), JsonSequences(Out()));
}

TEST_F(List, ABatchAskedForAndNotReceivedIsAbandoned) {
    static const struct {
        const char* name;
        bool stop;  // else the output fails
        int status;
    } cases[] = {{"Ctrl-C", true, kExitInterrupted}, {"output fails", false, kExitFailure}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log = ScriptedLog();
        log.PostMany(10);
        out.clear();
        out.str("");
        stopFlag = false;
        log.beforeRead = [&](int read) {
            if (read != 2) return;  // sent before the first batch is printed
            if (c.stop) {
                stopFlag = true;
            } else {
                out.setstate(std::ios::badbit);
            }
        };
        EXPECT_EQ(c.status, Run({"list", "--batch", "4", "--format", "json"}));
        EXPECT_EQ((Calls{"read LIFO 0 1", "read FIFO 0 4", "read FIFO 4 4", "abandon"}),
                  log.calls);
    }
}

TEST_F(List, AnEmptyLogPrintsTheHeaderOnly) {
    EXPECT_EQ(kExitSuccess, Run({"list", "--format", "csv"}));
    EXPECT_EQ("time,type,sequence,domain,number,arg1,arg2,arg3,arg4,arg5\n", Out());
    EXPECT_EQ((Calls{"read LIFO 0 1"}), log.calls);
}

TEST_F(List, EventsOverwrittenBeforeTheMarkAreCounted) {
    log = ScriptedLog(5);
    log.PostMany(10);  // 6..10 are left
    EXPECT_EQ(kExitSuccess, Run({"list", "--after", "2", "--format", "json"}));
    EXPECT_EQ((Sequences{0, 6, 7, 8, 9, 10}), JsonSequences(Out()));
    EXPECT_EQ(0u, Out().find("{\"gap\":{\"lost\":3,\"first\":3,\"last\":5}}\n"));
    EXPECT_EQ("orvlog: 3 events lost: sequence numbers 3 to 5 are gone from the log\n", Err());
}

TEST_F(List, ALogClearedWhileItIsReadIsAGap) {
    log.PostMany(10);
    log.beforeRead = [this](int read) {
        if (read == 2) {  // after the first batch
            log.ClearEvents();
            log.PostMany(2);  // 11 and 12
        }
    };
    EXPECT_EQ(kExitSuccess, Run({"list", "--batch", "4", "--type", "error", "--format", "json"}));
    // Events dropped by the filter are not lost ones: only 5..10 are. The
    // walk ends at 10, the newest event when it started.
    EXPECT_EQ((Sequences{3, 0}), JsonSequences(Out()));
    EXPECT_EQ("orvlog: 6 events lost: sequence numbers 5 to 10 are gone from the log\n", Err());
}

TEST_F(List, AFailedReadStopsWithTheComponentsText) {
    log.PostMany(10);
    log.failingReads[2] = ControllerFailure("GetEnumEvents2");
    EXPECT_EQ(kExitFailure, Run({"list", "--batch", "4", "--format", "json"}));
    EXPECT_EQ(Range(1, 4), JsonSequences(Out()));
    EXPECT_EQ("orvlog: GetEnumEvents2 failed with 0x80040999: controller says no\n", Err());
}

TEST_F(List, AnEmptyBatchThatIsNotTheLastIsNoEndlessLoop) {
    log.PostMany(10);
    log.emptyUnfinishedRead = 2;
    EXPECT_EQ(kExitFailure, Run({"list", "--batch", "4", "--format", "json"}));
    EXPECT_EQ((Calls{"read LIFO 0 1", "read FIFO 0 4", "read FIFO 4 4"}), log.calls);
    EXPECT_EQ("orvlog: the controller sent an empty batch and announced more; the listing is "
              "incomplete\n",
              Err());
}

TEST_F(List, CtrlCStopsAfterTheCurrentBatch) {
    log.PostMany(10);
    log.beforeRead = [this](int read) {
        if (read == 1) stopFlag = true;
    };
    EXPECT_EQ(kExitInterrupted, Run({"list", "--batch", "4", "--format", "json"}));
    EXPECT_EQ(Range(1, 4), JsonSequences(Out()));
    EXPECT_EQ("orvlog: interrupted after 4 events\n", Err());
}

TEST_F(List, ProgressAndTotalOnATerminalOnly) {
    log.PostMany(10);
    errIsTerminal = true;
    EXPECT_EQ(kExitSuccess, Run({"list", "--batch", "4", "--format", "json"}));
    EXPECT_EQ("\rorvlog: 8 events read in 2 batches"
              "\rorvlog: 10 events read in 3 batches"
              "\rorvlog: 10 events listed, 10 read in 3 batches\n",
              Err());
    EXPECT_EQ(std::string::npos, Out().find('\r'));

    err.str("");
    errIsTerminal = false;
    EXPECT_EQ(kExitSuccess, Run({"list", "--batch", "4", "--format", "json"}));
    EXPECT_EQ("", Err());
}

TEST_F(List, OneBatchOnATerminalShowsOnlyTheTotal) {
    log.PostMany(1);
    errIsTerminal = true;
    EXPECT_EQ(kExitSuccess, Run({"list", "--type", "error"}));
    EXPECT_EQ("orvlog: 0 events listed, 1 read in 1 batch\n", Err());
}

TEST_F(List, TheProgressLineMakesWayForAGapMessage) {
    log = ScriptedLog(6);
    log.PostMany(6);
    log.beforeRead = [this](int read) {
        if (read == 3) log.PostMany(6);  // 7..12 overwrite 5 and 6
    };
    errIsTerminal = true;
    EXPECT_EQ(kExitSuccess, Run({"list", "--batch", "2", "--max", "6", "--format", "json"}));
    // 7 and 8 came after the start: the walk ends at 6, which has gone.
    EXPECT_EQ((Sequences{1, 2, 3, 4, 0}), JsonSequences(Out()));
    EXPECT_EQ("\rorvlog: 4 events read in 2 batches"
              "\r                                  \r"  // as wide as the line
              "orvlog: 2 events lost: sequence numbers 5 to 6 are gone from the log\n"
              "\rorvlog: 6 events read in 3 batches"
              "\rorvlog: 4 events listed, 6 read in 3 batches\n",
              Err());
}

}  // namespace

namespace {

// Both on one terminal: the events and the messages share its lines.
TEST_F(List, NoProgressLineWhereTheEventsAreShownToo) {
    log.PostMany(10);
    errIsTerminal = true;
    outIsTerminal = true;
    EXPECT_EQ(kExitSuccess, Run({"list", "--batch", "4", "--format", "json"}));
    EXPECT_EQ(Range(1, 10), JsonSequences(Out()));
    EXPECT_EQ("", Err());
}

}  // namespace
