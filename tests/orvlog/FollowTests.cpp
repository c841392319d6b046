// follow on a scripted log: subscribe first, the backlog, the switch to
// live events without a loss or a repeat, and the ways it ends, each of
// which unsubscribes.
#include "CommandTestSupport.h"
#include "TestHooks.h"

#include <chrono>
#include <map>
#include <thread>

using namespace orvlogtest;
using orvlog::kExitFailure;
using orvlog::kExitSuccess;

namespace {

using Calls = std::vector<std::string>;
// The tests run follow against a scripted log that records the calls made to it, so that the order
// of subscribing, reading and unsubscribing can be compared as a list. beforeRead gets the number
// of the coming read, counted from 0, which is the LIFO read that looks up the newest event; the
// first FIFO read is number 1. Events posted there arrive at an exact point of the run, and
// failingReads uses the same numbers. Only what must happen during a wait comes from a helper
// thread.
class Follow : public CommandTest {
protected:
    // Notifies (or stops) from another thread once follow waits, as the
    // connection component does.
    void WhileItWaits(std::function<void()> action) {
        // The thread is kept, since its action uses the fixture and has to be finished before the
        // fixture goes.
        helpers_.push_back(WhenReached(orvlog::TestHookPoint::WaitBlocks, std::move(action)));
    }
    void TearDown() override {
        ClearTestHooks();
        // Destroying a std::thread that is still joinable would end the whole test program.
        for (std::thread& t : helpers_) t.join();
    }

private:
    std::vector<std::thread> helpers_;
};

TEST_F(Follow, EventsPostedWhileTheBacklogIsReadArePrintedOnce) {
    log.optimalBatch = 2;
    log.PostMany(5);
    // Read 1 gives 3 and 4. Before read 2 events 6 and 7 are posted, so it gives 5 and 6, and read
    // 3 gives 7. Event 8 is posted before read 4, which starts after 7. The notification sent
    // during read 2 concerns events the backlog reads also reach; they must not be printed twice.
    log.beforeRead = [this](int read) {
        if (read == 2 || read == 4) {
            // New events and their notification, in the middle of the
            // backlog and after it.
            log.PostMany(read == 2 ? 2 : 1);
            log.subscriber->Notify();
        }
    };
    EXPECT_EQ(kExitSuccess, Run({"follow", "--after", "2", "--count", "6", "--format", "json"}));
    EXPECT_EQ((Sequences{3, 4, 5, 6, 7, 8}), JsonSequences(Out()));
    // The newest event first: a mark beyond it would be an error.
    EXPECT_EQ((Calls{"subscribe", "read LIFO 0 1", "read FIFO 2 -1", "read FIFO 4 -1",
                     "read FIFO 6 -1", "read FIFO 7 -1", "unsubscribe 7"}),
              log.calls);
    EXPECT_EQ("orvlog: last event 8\n", Err());
}

TEST_F(Follow, WithoutAfterItStartsAtTheNewestEvent) {
    log.PostMany(5);
    // Read 0 has already set the mark to 5, so event 6 counts as new although it comes before the
    // first FIFO read. Events 1 to 5 stay unprinted.
    log.beforeRead = [this](int read) {
        if (read == 1) log.Post();
    };
    EXPECT_EQ(kExitSuccess, Run({"follow", "--count", "1", "--format", "json"}));
    EXPECT_EQ((Sequences{6}), JsonSequences(Out()));
    EXPECT_EQ((Calls{"subscribe", "read LIFO 0 1", "read FIFO 5 -1", "unsubscribe 7"}), log.calls);
}

TEST_F(Follow, AnEmptyLogFollowsFromWhateverComesFirst) {
    // Clearing removes the events but not the numbering: the next event is 301.
    log.PostMany(300);
    log.ClearEvents();
    log.beforeRead = [this](int read) {
        if (read == 2) log.Post();  // 301, after the notification below
    };
    // Reads 0 and 1 find nothing, so follow waits. The helper only notifies; the event is posted
    // as read 2 starts, which shows that a read from mark 0 still picks it up.
    WhileItWaits([this] { wakeup->Notify(); });
    EXPECT_EQ(kExitSuccess, Run({"follow", "--count", "1", "--format", "json"}));
    EXPECT_EQ((Sequences{301}), JsonSequences(Out()));
    EXPECT_EQ((Calls{"subscribe", "read LIFO 0 1", "read FIFO 0 -1", "read FIFO 0 -1",
                     "unsubscribe 7"}),
              log.calls);
    // Nothing was marked, so nothing is reported lost.
    EXPECT_EQ("orvlog: last event 301\n", Err());
}

TEST_F(Follow, LostEventsAreReported) {
    // The log keeps three events. After 2 the next should be 3, but the oldest left is 8, so 8 - 2
    // - 1 = 5 are lost.
    log = ScriptedLog(3);
    log.PostMany(10);  // 8..10 are left
    EXPECT_EQ(kExitSuccess, Run({"follow", "--after", "2", "--count", "3", "--format", "json"}));
    // The leading 0 is the JSON line for the gap, which has no sequence number of its own. It does
    // not use up --count 3: three events still follow.
    EXPECT_EQ((Sequences{0, 8, 9, 10}), JsonSequences(Out()));
    EXPECT_EQ("orvlog: 5 events lost: sequence numbers 3 to 7 are gone from the log\n"
              "orvlog: last event 10\n",
              Err());
}

TEST_F(Follow, AfterBeyondTheNewestEventIsAnError) {
    log.PostMany(5);
    // --for only bounds the run should the mark be accepted by mistake.
    EXPECT_EQ(kExitFailure, Run({"follow", "--after", "9", "--for", "1"}));
    EXPECT_EQ("", Out());
    EXPECT_EQ("orvlog: --after 9, beyond the newest event of the log, 5\n", Err());
    // The mark is checked after subscribing, so this way out has to unsubscribe too. No FIFO read
    // is made.
    EXPECT_EQ((Calls{"subscribe", "read LIFO 0 1", "unsubscribe 7"}), log.calls);
}

TEST_F(Follow, TailStartsWithTheNewestEvents) {
    log.PostMany(10);
    EXPECT_EQ(kExitSuccess, Run({"follow", "--tail", "3", "--count", "3", "--format", "json"}));
    // Of ten events the newest three are 8 to 10, printed oldest first; --count 3 then ends the
    // run without a wait.
    EXPECT_EQ((Sequences{8, 9, 10}), JsonSequences(Out()));
}

TEST_F(Follow, AFailedReadIsRetriedFromTheLastEventPrinted) {
    log.PostMany(3);
    // One failed read leaves both the mark and the subscription as they are: the retry again asks
    // for what follows 3, and the calls show no new binding.
    log.failingReads[1] = ControllerFailure("GetEnumEvents2");
    log.beforeRead = [this](int read) {
        if (read == 2) log.Post();  // 4, read by the retry
    };
    // The 20 seconds are a limit for a retry that never succeeds; a good run ends through --count.
    EXPECT_EQ(kExitSuccess, Run({"follow", "--count", "1", "--for", "20", "--format", "json"}));
    EXPECT_EQ((Sequences{4}), JsonSequences(Out()));
    EXPECT_EQ((Calls{"subscribe", "read LIFO 0 1", "read FIFO 3 -1", "read FIFO 3 -1",
                     "unsubscribe 7"}),
              log.calls);
    EXPECT_EQ("orvlog: GetEnumEvents2 failed with 0x80040999: controller says no; trying again, "
              "at most every 30 s\n"
              "orvlog: reading again after 1 failed attempt\n"
              "orvlog: last event 4\n",
              Err());
}

TEST_F(Follow, RepeatedFailuresBindAndSubscribeAfresh) {
    log.PostMany(3);
    log.failingReads[1] = ControllerFailure("GetEnumEvents2");
    log.failingReads[2] = ControllerFailure("GetEnumEvents2");
    // A second failure in a row makes follow unsubscribe and bind anew. The failed binding counts
    // as an attempt as well: two reads and one binding make the 3 in the message. Bindings do not
    // count as reads, so the next read is number 3.
    log.failingRebinds = 1;
    log.beforeRead = [this](int read) {
        if (read == 3) log.PostMany(2);
    };
    EXPECT_EQ(kExitSuccess, Run({"follow", "--count", "2", "--for", "20", "--format", "json"}));
    EXPECT_EQ((Sequences{4, 5}), JsonSequences(Out()));
    // The first new binding fails: one more attempt, then it holds.
    EXPECT_EQ((Calls{"subscribe", "read LIFO 0 1", "read FIFO 3 -1", "read FIFO 3 -1",
                     "unsubscribe 7", "rebind", "rebind", "subscribe",
                     "read FIFO 3 -1", "unsubscribe 7"}),
              log.calls);
    EXPECT_EQ("orvlog: GetEnumEvents2 failed with 0x80040999: controller says no; trying again, "
              "at most every 30 s\n"
              "orvlog: reading again after 3 failed attempts\n"
              "orvlog: last event 5\n",
              Err());
}

// The wait before each new attempt doubles from 250 ms up to --retry-max
// and no further, goes on doubling while new bindings fail, and starts
// again from 250 ms once a read has succeeded.
TEST_F(Follow, TheBackOffDoublesUpToItsCapUntilAReadSucceeds) {
    using Clock = std::chrono::steady_clock;
    log.PostMany(3);
    log.failingReads[1] = ControllerFailure("GetEnumEvents2");
    log.failingReads[2] = ControllerFailure("GetEnumEvents2");
    log.failingReads[4] = ControllerFailure("GetEnumEvents2");
    log.failingRebinds = 2;
    // The time at which a read starts, by its number. The steady clock is used because setting the
    // system time does not move it.
    std::map<int, Clock::time_point> readAt;
    log.beforeRead = [&](int read) {
        readAt[read] = Clock::now();
        if (read == 3 || read == 5) log.Post();  // 4, then 5
        // The notification brings on read 4 at once, the one that is set to fail, so that the
        // second back-off can be measured. It goes to the subscriber of the new subscription.
        if (read == 3) log.subscriber->Notify();
    };
    EXPECT_EQ(kExitSuccess, Run({"follow", "--count", "2", "--retry-max", "1", "--for", "20",
                                 "--format", "json"}));
    EXPECT_EQ((Sequences{4, 5}), JsonSequences(Out()));
    EXPECT_EQ((Calls{"subscribe", "read LIFO 0 1", "read FIFO 3 -1", "read FIFO 3 -1",
                     "unsubscribe 7", "rebind", "rebind", "rebind", "subscribe",
                     "read FIFO 3 -1", "read FIFO 4 -1", "read FIFO 4 -1", "unsubscribe 7"}),
              log.calls);
    // Milliseconds between two reads.
    const auto gap = [&](int from, int to) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(readAt[to] - readAt[from])
            .count();
    };
    // 250 ms after the first failure.
    EXPECT_GE(gap(1, 2), 250);
    // The upper bound lies below 1000 ms, the wait at the cap, and still leaves room for a slow
    // machine.
    EXPECT_LT(gap(1, 2), 900);
    // 500, 1000 and, at the cap, 1000 again around the two failed bindings;
    // 2000 in place of the last would be beyond the cap.
    EXPECT_GE(gap(2, 3), 2500);
    // With an uncapped last wait the sum would be 500 + 1000 + 2000 = 3500 ms, just beyond this
    // bound.
    EXPECT_LT(gap(2, 3), 3400);
    // A read succeeded: 250 ms again, not the 1000 reached before.
    EXPECT_GE(gap(4, 5), 250);
    EXPECT_LT(gap(4, 5), 900);
    const std::string retry = "orvlog: GetEnumEvents2 failed with 0x80040999: controller says no; "
                              "trying again, at most every 1 s\n";
    // The retry message comes once for a run of failures and not for every attempt: four failed
    // attempts, one message. After the success at read 3 the next failure is reported anew.
    EXPECT_EQ(retry + "orvlog: reading again after 4 failed attempts\n" + retry +
                  "orvlog: reading again after 1 failed attempt\n"
                  "orvlog: last event 5\n",
              Err());
}

TEST_F(Follow, ThePollTimerReadsWithoutANotification) {
    log.PostMany(3);
    log.beforeRead = [this](int read) {
        if (read == 1) log.Post();  // never told
    };
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kExitSuccess, Run({"follow", "--after", "3", "--poll", "1", "--count", "1", "--for",
                                 "20", "--format", "json"}));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ((Sequences{4}), JsonSequences(Out()));
}

TEST_F(Follow, TheTypeFilterAppliesToLiveEvents) {
    log.PostMany(2);
    // The type depends on the sequence number, and only 3 and 6 are errors here. --count counts
    // the events that pass the filter, so the run ends at 6 and not after the second event read.
    log.beforeRead = [this](int read) {
        if (read == 1) log.PostMany(6);  // 3..8: errors 3 and 6
    };
    EXPECT_EQ(kExitSuccess, Run({"follow", "--count", "2", "--type", "error", "--format", "json"}));
    EXPECT_EQ((Sequences{3, 6}), JsonSequences(Out()));
}

TEST_F(Follow, CtrlCEndsItAndUnsubscribes) {
    log.PostMany(3);
    // The helper sets only the flag and sends no notification, so the wait has to notice the flag
    // by itself.
    WhileItWaits([this] { stopFlag = true; });
    EXPECT_EQ(kExitSuccess, Run({"follow"}));
    // The table header is printed even when no event follows it.
    EXPECT_EQ("TIME                  TYPE            SEQ  DOMAIN  NUMBER  ARGUMENTS\n", Out());
    EXPECT_EQ((Calls{"subscribe", "read LIFO 0 1", "read FIFO 3 -1", "unsubscribe 7"}), log.calls);
    // After unsubscribing the log must not hold on to the subscriber.
    EXPECT_FALSE(log.subscriber);
}

TEST_F(Follow, ForSecondsEndsIt) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(kExitSuccess, Run({"follow", "--for", "1"}));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // The lower bound is exact, since follow must not end early; the upper one is generous to
    // allow for a busy machine.
    EXPECT_GE(elapsed, std::chrono::milliseconds(1000));
    EXPECT_LT(elapsed, std::chrono::milliseconds(5000));
    EXPECT_EQ("unsubscribe 7", log.calls.back());
}

TEST_F(Follow, AFailedSubscriptionReadsNothing) {
    log.failSubscribe = ControllerFailure("Subscribe");
    EXPECT_EQ(kExitFailure, Run({"follow"}));
    // Subscribing comes first, so a failure there ends the run before the newest event is looked
    // up. There is no subscription to give back, and no "last event" line.
    EXPECT_EQ((Calls{"subscribe"}), log.calls);
    EXPECT_EQ("orvlog: Subscribe failed with 0x80040999: controller says no\n", Err());
}

TEST_F(Follow, AFailedUnsubscribeFailsTheRun) {
    log.failUnsubscribe = ControllerFailure("Unsubscribe");
    // Stopping is a normal end, so the failing status comes from the unsubscribe alone.
    WhileItWaits([this] { wakeup->Stop(); });
    EXPECT_EQ(kExitFailure, Run({"follow"}));
    // The log is empty and nothing was printed, hence "last event 0". The line still comes after
    // an error, so that the user knows where to go on.
    EXPECT_EQ("orvlog: Unsubscribe failed with 0x80040999: controller says no\n"
              "orvlog: last event 0\n",
              Err());
}

}  // namespace
