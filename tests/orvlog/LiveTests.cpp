// follow and gap reporting against the simulator: events posted from
// another thread while the backlog is read, the live generator, and events
// that the ring buffer overwrote.
#include "SimulatorFixture.h"
#include "TestHooks.h"

#include <regex>

#include "tools/orvlog/system/OrvlogText.h"

#include <chrono>
#include <set>
#include <thread>

using namespace orvlogtest;

namespace {

// follow says where it got to, and nothing else went wrong.
const std::regex kLastEventOnly("orvlog: last event [0-9]+\n");

class Live : public SimulatorTest {
protected:
    OrvBstr Url(const std::string& url) {
        const std::wstring w = orvlog::Wide(url);
        return OrvBstr::Copy(w.c_str(), static_cast<UINT>(w.size()));
    }
};

std::vector<ULONG> Range(ULONG from, ULONG to) {
    std::vector<ULONG> s;
    for (ULONG n = from; n <= to; ++n) s.push_back(n);
    return s;
}

TEST_F(Live, FollowPrintsABacklogAndThenALiveEvent) {
    const std::string url = "/live/EVENTLOGS/short";
    Empty(url);
    PostMany(url, 3);  // 301..303
    std::thread poster = WhenReached(orvlog::TestHookPoint::WaitBlocks, [&] {
        Post(url, ElogError, 4, 10404, 1000000100, {StringArg(L"door open")});
    });
    const OrvlogRun run = Orvlog({url, "follow", "--after", "301", "--count", "3", "--for", "60"});
    ClearTestHooks();
    poster.join();
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("TIME                  TYPE            SEQ  DOMAIN  NUMBER  ARGUMENTS\n"
              "2001-09-09T01:46:41Z  warning         302       1   10001  1\n"
              "2001-09-09T01:46:42Z  state           303       2   10002  2\n"
              "2001-09-09T01:48:20Z  error           304       4   10404  \"door open\"\n",
              run.out);
    EXPECT_TRUE(std::regex_match(run.err, kLastEventOnly)) << run.err;
}

// The switch from backlog to live: a long backlog read in small batches
// while another thread keeps posting. Each event comes out exactly once and
// in order, whichever batch or notification fetched it.
TEST_F(Live, EventsPostedWhileTheBacklogIsReadArePrintedExactlyOnce) {
    const std::string url = "/live/EVENTLOGS/switch";
    Empty(url);
    OrvBstr u = Url(url);
    ASSERT_EQ(S_OK, control->SetCapacity(u.get(), 10000));
    PostMany(url, 1500);  // 301..1800
    std::thread poster([&] {
        for (int i = 0; i < 300; ++i) {  // 1801..2100
            Post(url, ElogWarning, 1, 20000, 1000002000, {LongArg(i)});
            if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    const OrvlogRun run = Orvlog(
        {url, "follow", "--after", "300", "--batch", "7", "--count", "1800", "--for", "120",
         "--format", "json"});
    poster.join();
    EXPECT_EQ(0, run.status) << run.err;
    EXPECT_EQ(Range(301, 2100), JsonSequencesOf(run.out));
    EXPECT_TRUE(std::regex_match(run.err, kLastEventOnly)) << run.err;
}

TEST_F(Live, FollowTheGeneratorFromTheNewestEvent) {
    const std::string url = "/live/EVENTLOGS/generated";
    Empty(url);
    PostMany(url, 2);  // 301, 302: before the start, not printed
    OrvBstr u = Url(url);
    ASSERT_EQ(S_OK, control->StartGenerator(u.get(), 50));
    const OrvlogRun run = Orvlog({url, "follow", "--count", "20", "--for", "60", "--format", "json"});
    control->StopGenerator(u.get());
    EXPECT_EQ(0, run.status) << run.err;
    const std::vector<ULONG> printed = JsonSequencesOf(run.out);
    ASSERT_EQ(20u, printed.size());
    // The generator may have posted before follow found the newest event;
    // from there on the numbers are consecutive.
    EXPECT_GT(printed.front(), 302u);
    EXPECT_EQ(Range(printed.front(), printed.front() + 19), printed);
    EXPECT_TRUE(std::regex_match(run.err, kLastEventOnly)) << run.err;
}

// follow --simulate starts the simulator's generator for the run only.
TEST_F(Live, FollowWithSimulatedEvents) {
    const std::string url = "/live/EVENTLOGS/simulated";
    Empty(url);
    const OrvlogRun run =
        Orvlog({url, "follow", "--simulate", "100", "--count", "10", "--for", "60", "--format",
                "json"});
    EXPECT_EQ(0, run.status) << run.err;
    // follow starts at the newest event, which the generator may already
    // have posted.
    const std::vector<ULONG> printed = JsonSequencesOf(run.out);
    ASSERT_EQ(10u, printed.size());
    EXPECT_GE(printed.front(), 301u);
    EXPECT_EQ(Range(printed.front(), printed.front() + 9), printed);
    EXPECT_TRUE(std::regex_match(run.err, kLastEventOnly)) << run.err;

    // The generator stopped with the run.
    OrvBstr u = Url(url);
    ULONG before = 0;
    ULONG after = 0;
    ASSERT_EQ(S_OK, control->GetLogState(u.get(), nullptr, nullptr, nullptr, &before));
    // A generator left running would keep the simulator busy.
    ASSERT_EQ(S_OK, control->WaitUntilIdle(5000));
    ASSERT_EQ(S_OK, control->GetLogState(u.get(), nullptr, nullptr, nullptr, &after));
    EXPECT_EQ(before, after);
}

TEST_F(Live, OverwrittenEventsAreCountedInListAndFollow) {
    const std::string url = "/live/EVENTLOGS/ring";
    Empty(url);
    PostMany(url, 30);  // 301..330
    OrvBstr u = Url(url);
    ASSERT_EQ(S_OK, control->SetCapacity(u.get(), 10));  // 321..330 stay
    const char kLost[] = "orvlog: 15 events lost: sequence numbers 306 to 320 are gone from the log\n";

    OrvlogRun run = Orvlog({url, "list", "--after", "305", "--format", "json"});
    EXPECT_EQ(0, run.status);
    std::vector<ULONG> expected = {0};
    for (ULONG n = 321; n <= 330; ++n) expected.push_back(n);
    EXPECT_EQ(expected, JsonSequencesOf(run.out));
    EXPECT_EQ(0u, run.out.find("{\"gap\":{\"lost\":15,\"first\":306,\"last\":320}}\n"));
    EXPECT_EQ(kLost, run.err);

    run = Orvlog({url, "follow", "--after", "305", "--count", "10", "--for", "60", "--format",
                  "json"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ(expected, JsonSequencesOf(run.out));
    EXPECT_EQ(std::string(kLost) + "orvlog: last event 330\n", run.err);

    // A plain list of the whole log starts at the oldest event left: nothing
    // was asked for before it.
    run = Orvlog({url, "list", "--format", "csv"});
    EXPECT_EQ(0, run.status);
    EXPECT_EQ("", run.err);
}

TEST_F(Live, ALogClearedWhileFollowedIsAGap) {
    const std::string url = "/live/EVENTLOGS/cleared";
    Empty(url);
    PostMany(url, 5);  // 301..305
    // Once the backlog is out, and before follow can read again: on
    // follow's own thread, which goes on waiting once this is done.
    OnceAt(orvlog::TestHookPoint::WaitBlocks, [&] {
        Empty(url);
        PostMany(url, 1);  // 306
        Empty(url);
        PostMany(url, 1);  // 307
    });
    const OrvlogRun run =
        Orvlog({url, "follow", "--after", "303", "--count", "3", "--for", "60", "--format", "json"});
    ClearTestHooks();
    EXPECT_EQ(0, run.status);
    // 304 and 305 from the backlog; 306 went with the second clear.
    EXPECT_EQ((std::vector<ULONG>{304, 305, 0, 307}), JsonSequencesOf(run.out));
    EXPECT_EQ("orvlog: 1 event lost: sequence number 306 is gone from the log\n"
              "orvlog: last event 307\n",
              run.err);
}

TEST_F(Live, CtrlCEndsFollowAndTheSubscriptionGoes) {
    const std::string url = "/live/EVENTLOGS/stop";
    Empty(url);
    std::atomic<bool> stop{false};
    std::thread stopper = WhenReached(orvlog::TestHookPoint::WaitBlocks, [&] { stop = true; });
    const auto start = std::chrono::steady_clock::now();
    const OrvlogRun run = Orvlog({url, "follow", "--format", "csv"}, false, &stop);
    ClearTestHooks();
    stopper.join();
    EXPECT_EQ(0, run.status);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ("time,type,sequence,domain,number,arg1,arg2,arg3,arg4,arg5\n", run.out);
    EXPECT_TRUE(std::regex_match(run.err, kLastEventOnly)) << run.err;
}

}  // namespace
