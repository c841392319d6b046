// info, count, size and clear on a scripted log.
#include "CommandTestSupport.h"

using namespace orvlogtest;
using orvlog::kExitFailure;
using orvlog::kExitSuccess;

namespace {

using Calls = std::vector<std::string>;

class Scalars : public CommandTest {};

TEST_F(Scalars, Info) {
    log = ScriptedLog(1000);
    log.PostMany(310);
    // Clearing empties the log but does not restart the numbering, so the next event is 311, not
    // 1.
    log.ClearEvents();
    log.PostMany(12);  // 311..322
    EXPECT_EQ(kExitSuccess, Run({"info"}));
    EXPECT_EQ("events:      12\n"
              "buffer size: 1000\n"
              "fill:        1.2%\n"
              "oldest:      311\n"
              "newest:      322\n",
              Out());
    // Read twice: two reads that agree are a snapshot.
    EXPECT_EQ((Calls{"count", "size", "read FIFO 0 1", "read LIFO 0 1", "count", "size",
                     "read FIFO 0 1", "read LIFO 0 1"}),
              log.calls);
    EXPECT_EQ("", Err());
}

TEST_F(Scalars, InfoReadsAgainUntilTwoReadsAgree) {
    log.PostMany(10);
    // An event arrives during each of the first two reads (at their
    // newest-event request); the third and fourth agree.
    log.beforeRead = [this](int read) {
        // Event reads are counted from 0, two to a round: 1 and 3 are the newest-event reads of
        // rounds one and two. The rounds see counts of 10, 11, 12 and 12, and newest events 11,
        // 12, 12 and 12, so only the last two agree.
        if (read == 1 || read == 3) log.Post();
    };
    EXPECT_EQ(kExitSuccess, Run({"info"}));
    EXPECT_EQ("events:      12\n"
              "buffer size: 1000\n"
              "fill:        1.2%\n"
              "oldest:      1\n"
              "newest:      12\n",
              Out());
    // Four rounds of four calls: count, size, oldest, newest.
    EXPECT_EQ(16u, log.calls.size());
}

TEST_F(Scalars, InfoOfALogThatNeverStandsStill) {
    log.PostMany(10);
    // A new event before every read moves the newest number on in each round, so no two rounds
    // agree; info gives up and prints no figures rather than mixed ones.
    log.beforeRead = [this](int) { log.Post(); };
    EXPECT_EQ(kExitFailure, Run({"info"}));
    EXPECT_EQ("", Out());
    EXPECT_EQ("orvlog: the log changed during each of 5 reads; no consistent figures to show\n",
              Err());
}

TEST_F(Scalars, InfoOfAnEmptyLog) {
    EXPECT_EQ(kExitSuccess, Run({"info"}));
    EXPECT_EQ("events:      0\n"
              "buffer size: 1000\n"
              "fill:        0.0%\n"
              "oldest:      -\n"
              "newest:      -\n",
              Out());
}

TEST_F(Scalars, InfoStopsAtTheFirstFailure) {
    log.PostMany(3);
    // Read 1 is the newest-event request, made after count, size and oldest have been answered.
    // Standard output must still be empty: the figures appear only once all of them are known.
    log.failingReads[1] = ControllerFailure("GetEnumEvents2");
    EXPECT_EQ(kExitFailure, Run({"info"}));
    EXPECT_EQ("", Out());
    EXPECT_EQ("orvlog: GetEnumEvents2 failed with 0x80040999: controller says no\n", Err());
}

TEST_F(Scalars, CountSizeAndClear) {
    static const struct {
        std::vector<std::string> args;
        const char* out;
        const char* err;
        Calls calls;
    } cases[] = {
        {{"count"}, "7\n", "", {"count"}},
        {{"size", "--timeout", "20"}, "1000\n", "", {"size"}},
        // What clear did is a diagnostic: standard output stays for events.
        {{"clear"}, "", "cleared /c1/EVENTLOGS/1\n", {"clear"}},
        {{"clear", "--all"}, "", "cleared every log of controller c1\n", {"clear all"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.args));
        // Each case gets a new log, since clear empties it and the expected calls are those of one
        // command only.
        log = ScriptedLog();
        log.PostMany(7);
        out.str("");
        err.str("");
        EXPECT_EQ(kExitSuccess, Run(c.args));
        EXPECT_EQ(c.out, Out());
        EXPECT_EQ(c.err, Err());
        EXPECT_EQ(c.calls, log.calls);
    }
}

}  // namespace
