// The orvlog executable in the situations of long-running and scripted use,
// on both builds: an output that fails, a reader that goes away, a
// controller that fails, answers late or garbles its replies while
// follow runs, and a saved position across runs that are killed midway.
// The simulator in orvlog's process is set up through its environment
// (ORVSIM_HISTORY, ORVSIM_CAPACITY, ORVSIM_FAULTS).
#include "ChildProcess.h"
#include "WholeFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <thread>

using namespace orvlogtest;

namespace {

const std::string kOrvlog = ORVLOG_EXECUTABLE;
// The same with the tests' hooks (TestHooks.h), stopped at exact moments.
const std::string kOrvlogWithTestHooks = ORVLOG_WITH_TEST_HOOKS;
const std::string kUrl = "/robust/EVENTLOGS/1";

TEST(ProcessOutput, AFullDeviceIsAFailureWithAMessage) {
    const std::vector<std::vector<std::string>> commands = {
        {"list"},
        {"count"},
        {"info"},
        {"list", "--format", "json", "--tail", "5"},
        {"follow", "--simulate", "50", "--for", "20"},
    };
    for (const auto& command : commands) {
        std::vector<std::string> args = {kUrl};
        args.insert(args.end(), command.begin(), command.end());
        SCOPED_TRACE(command[0] + (command.size() > 1 ? " " + command[1] : ""));
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult r =
            RunProcess(kOrvlog, args, std::chrono::seconds(30), {}, ChildOutput::FullDevice);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
        EXPECT_EQ(1, r.status);
#ifdef _WIN32
        EXPECT_TRUE(std::regex_search(r.err, std::regex("^orvlog: writing the output failed: .+\n")))
            << r.err;
#else
        EXPECT_EQ(0u, r.err.find("orvlog: writing the output failed: No space left on device\n"))
            << r.err;
#endif
    }
}

TEST(ProcessOutput, AReaderThatHasGoneEndsAnyCommandAtOnceAndQuietly) {
    const std::vector<std::vector<std::string>> commands = {
        {"list"},
        {"count"},
        {"follow", "--simulate", "10", "--for", "25"},
        {"follow", "--simulate", "10", "--for", "25", "--no-header", "--format", "csv"},
    };
    for (const auto& command : commands) {
        std::vector<std::string> args = {kUrl};
        args.insert(args.end(), command.begin(), command.end());
        SCOPED_TRACE(command.size() > 4 ? "follow --no-header" : command[0]);
        const auto start = std::chrono::steady_clock::now();
        const ProcessResult r =
            RunProcess(kOrvlog, args, std::chrono::seconds(30), {}, ChildOutput::ClosedPipe);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        EXPECT_EQ(141, r.status);  // natively SIGPIPE, 128 + 13
        EXPECT_EQ("", r.err);
    }
}

TEST(ProcessOutput, LinesEndWithLineFeedsOnly) {
    const ProcessResult r = RunProcess(kOrvlog, {kUrl, "list", "--format", "csv", "--max", "3"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(4u, Lines(r.out).size());
    EXPECT_EQ(std::string::npos, r.raw.find('\r'));
    const ProcessResult e = RunProcess(kOrvlog, {"/robust/EVENTLOGS", "count"});
    EXPECT_EQ(1, e.status);
    EXPECT_EQ(std::string::npos, e.rawErr.find('\r')) << e.rawErr;
}

struct JsonLine {
    bool gap = false;
    unsigned long sequence = 0;    // of an event
    unsigned long first = 0, last = 0, lost = 0;  // of a gap
};

std::vector<JsonLine> ParseJsonLines(const std::string& out) {
    static const std::regex kEvent("^\\{\"time\":\"[^\"]+\",\"type\":\"[a-z]+\",\"sequence\":([0-9]+),.*\\}$");
    static const std::regex kGap("^\\{\"gap\":\\{\"lost\":([0-9]+),\"first\":([0-9]+),\"last\":([0-9]+)\\}\\}$");
    std::vector<JsonLine> lines;
    for (const std::string& line : Lines(out)) {
        std::smatch m;
        JsonLine parsed;
        if (std::regex_match(line, m, kEvent)) {
            parsed.sequence = std::stoul(m[1].str());
        } else if (std::regex_match(line, m, kGap)) {
            parsed.gap = true;
            parsed.lost = std::stoul(m[1].str());
            parsed.first = std::stoul(m[2].str());
            parsed.last = std::stoul(m[3].str());
        } else {
            ADD_FAILURE() << "not a line of orvlog's json: " << line;
            continue;
        }
        lines.push_back(parsed);
    }
    return lines;
}

// Through failed, late and garbled answers: every event once, in order,
// and every hole reported as a gap of exactly its size.
TEST(ProcessFollow, ItRidesOutAFaultPlanAndPrintsEveryEventOnce) {
    const ChildEnvironment environment = {
        {"ORVSIM_CAPACITY", "25"},
        {"ORVSIM_FAULTS",
         "item=Log,kind=fail,hr=0x80040998,after=3,times=2,text=controller link down;"
         "item=Log,kind=slow,ms=1500,after=15;"
         "item=Log,kind=malformed,after=30,text=garbage;"
         "item=Log,kind=reply,hr=0x80040999,after=45,times=3,text=controller busy"},
    };
    const ProcessResult r = RunProcess(
        kOrvlog,
        {kUrl, "follow", "--simulate", "40", "--count", "150", "--for", "40", "--format", "json",
         "--timeout", "400", "--retry-max", "1", "--poll", "1", "--batch", "10"},
        std::chrono::seconds(60), environment);
    EXPECT_EQ(0, r.status) << r.err;
    const std::vector<JsonLine> lines = ParseJsonLines(r.out);
    ASSERT_FALSE(lines.empty());
    // Consecutive from the first event to the last, each number either
    // printed once or inside exactly one gap.
    unsigned long next = 0, printed = 0, lost = 0, gaps = 0;
    for (const JsonLine& line : lines) {
        if (line.gap) {
            EXPECT_EQ(next, line.first);
            EXPECT_EQ(line.last - line.first + 1, line.lost);
            next = line.last + 1;
            lost += line.lost;
            ++gaps;
            continue;
        }
        if (next) {
            EXPECT_EQ(next, line.sequence);
        } else {
            EXPECT_GT(line.sequence, 300u);
        }
        next = line.sequence + 1;
        ++printed;
    }
    EXPECT_EQ(150u, printed);
    // Each failure said once, with what failed; the first read again said.
    const std::string err = r.err;
    for (const char* text :
         {"orvlog: GetEnumEvents2 failed with 0x80040998: controller link down",
          "orvlog: GetEnumEvents2 failed with 0x800705B4: OrvControllerSim: no answer within the "
          "time-out of 400 ms",
          "orvlog: UnpackEnumEvents failed with ",
          "orvlog: GetEnumEvents2 failed with 0x80040999: controller busy",
          "orvlog: reading again after 2 failed attempts\n"}) {
        EXPECT_NE(std::string::npos, err.find(text)) << text << "\n" << err;
    }
    // Standard error reports the same gaps as the output, with the same counts.
    static const std::regex kLost("orvlog: ([0-9]+) events? lost");
    unsigned long reportedLost = 0, reportedGaps = 0;
    for (std::sregex_iterator it(err.begin(), err.end(), kLost), end; it != end; ++it) {
        reportedLost += std::stoul((*it)[1].str());
        ++reportedGaps;
    }
    EXPECT_EQ(gaps, reportedGaps);
    EXPECT_EQ(lost, reportedLost);
    EXPECT_NE(std::string::npos, err.find("orvlog: last event " + std::to_string(next - 1) + "\n"))
        << err;
}

// The sequence numbers of the events of a json output, complete lines only
// (a run killed midway may leave half a line).
std::vector<unsigned long> SequencesOf(const std::string& out) {
    std::vector<unsigned long> sequences;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = out.find('\n', start);
        if (end == std::string::npos) break;
        const std::string line = out.substr(start, end - start);
        const std::size_t at = line.find("\"sequence\":");
        if (at != std::string::npos) sequences.push_back(std::stoul(line.substr(at + 11)));
        start = end + 1;
    }
    return sequences;
}

enum class Stop { Terminate, Kill };

// A first run with a log of 1000 events, stopped after `batches` batches of
// 50 were written; a second run after 250 more events arrived (a new
// process: a longer history of the same series). Together they list each
// event once, except that a hard kill between a batch's output and the
// rename of its position may have the second run list that batch again.
void CheckTwoRuns(const std::string& state, int batches, Stop stop) {
    SCOPED_TRACE(testing::Message() << (stop == Stop::Kill ? "killed" : "terminated")
                                    << " after " << batches << " batches");
    std::remove(state.c_str());
    std::remove((state + ".tmp").c_str());
    const std::vector<std::string> args = {kUrl, "list", "--state", state, "--batch", "50",
                                           "--format", "json"};
    ChildProcess first;
    ASSERT_TRUE(first.Start(kOrvlog, args, {{"ORVSIM_HISTORY", "1000"}, {"ORVSIM_CAPACITY", "2000"}}));
    const std::string mark = "\"sequence\":" + std::to_string(batches * 50) + ",";
    first.WaitForOutput(mark, std::chrono::seconds(30));
    if (stop == Stop::Kill) {
        first.Kill();
    } else {
        first.Terminate();
    }
    const ProcessResult one = first.Wait(std::chrono::seconds(30));
    const ProcessResult two =
        RunProcess(kOrvlog, args, std::chrono::seconds(30),
                   {{"ORVSIM_HISTORY", "1250"}, {"ORVSIM_CAPACITY", "2000"}});
    EXPECT_EQ(0, two.status) << two.err;

    std::vector<unsigned long> all = SequencesOf(one.out);
    const std::size_t fromFirst = all.size();
    const std::vector<unsigned long> second = SequencesOf(two.out);
    all.insert(all.end(), second.begin(), second.end());
    std::map<unsigned long, int> seen;
    for (unsigned long s : all) ++seen[s];
    // Nothing skipped.
    for (unsigned long s = 1; s <= 1250; ++s) EXPECT_EQ(1u, seen.count(s)) << "event " << s;
    EXPECT_EQ(1250u, seen.size());
    // Nothing repeated, but for the one batch a hard kill can repeat.
    std::vector<unsigned long> repeated;
    for (const auto& [s, n] : seen) {
        EXPECT_LE(n, 2) << "event " << s;
        if (n > 1) repeated.push_back(s);
    }
    if (stop == Stop::Terminate) {
        EXPECT_TRUE(repeated.empty()) << repeated.size() << " events repeated, from "
                                      << repeated.front();
    } else if (!repeated.empty()) {
        // The last batch of the first run, and nothing else.
        EXPECT_LE(repeated.size(), 50u);
        EXPECT_EQ(all[fromFirst - 1], repeated.back());
        EXPECT_EQ(repeated.back() - repeated.front() + 1, repeated.size());
    }
    std::remove(state.c_str());
}

std::string StatePath(const char* name) {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    return std::string("orvlog-state-") + test->name() + "-" + name;
}

#ifndef _WIN32
// Ctrl-C while a request waits for a late answer: orvlog answers it at once,
// not when the answer or the time-out comes.
TEST(ProcessInterrupt, CtrlCIsAnsweredWithin200Milliseconds) {
    static const struct {
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        {{kUrl, "list"}, 130, "orvlog: interrupted after 0 events\n"},
        {{kUrl, "follow", "--poll", "1"}, 0, "orvlog: last event 300\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const std::string awaited = "orvlog-awaited-" + c.args[1];
        std::remove(awaited.c_str());
        ChildProcess child;
        // The first read (of the newest event) is in time, every later one
        // takes 8 s; each request sent adds a line to the file `awaited`.
        ASSERT_TRUE(child.Start(kOrvlogWithTestHooks, c.args,
                                {{"ORVSIM_FAULTS", "item=Log,kind=slow,ms=8000,after=1,times=0"},
                                 {"ORVLOG_TEST_AWAITED_MARK", awaited}}));
        // The second request is the first late one.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (Lines(ReadWholeFile(awaited)).size() < 2 &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(2u, Lines(ReadWholeFile(awaited)).size());
        const auto asked = std::chrono::steady_clock::now();
        child.Interrupt();
        const ProcessResult r = child.Wait(std::chrono::seconds(10));
        const auto took = std::chrono::steady_clock::now() - asked;
        EXPECT_LT(took, std::chrono::milliseconds(200))
            << std::chrono::duration_cast<std::chrono::milliseconds>(took).count() << " ms";
        EXPECT_EQ(c.status, r.status);
        EXPECT_EQ(c.err, r.err);
        std::remove(awaited.c_str());
    }
}

TEST(ProcessState, TwoRunsAroundNewEventsListEachOnceWhereverTheFirstIsStopped) {
    for (int batches = 1; batches < 20; ++batches) {
        CheckTwoRuns(StatePath("term"), batches, Stop::Terminate);
    }
}
#endif

TEST(ProcessState, AHardKillAnywhereSkipsNothing) {
#ifdef _WIN32
    const std::vector<int> points = {1, 9, 18};  // each Wine process takes its time to start
#else
    std::vector<int> points;
    for (int batches = 1; batches < 20; ++batches) points.push_back(batches);
#endif
    for (int batches : points) CheckTwoRuns(StatePath("kill"), batches, Stop::Kill);
}

std::vector<unsigned long> Numbers(unsigned long from, unsigned long to) {
    std::vector<unsigned long> numbers;
    for (unsigned long n = from; n <= to; ++n) numbers.push_back(n);
    return numbers;
}

// Killed at the one moment where the position saved lags the output: the
// output of a batch is out, its position not yet renamed into place. The
// state file still holds the position before that batch, whole, and the
// next run lists that batch again, and nothing else twice.
TEST(ProcessState, AKillBetweenTheOutputAndTheRenameRepeatsThatBatchOnly) {
    const std::string state = StatePath("kill");
    const std::vector<std::string> args = {kUrl, "list", "--state", state, "--batch", "50",
                                           "--format", "json"};
    for (unsigned long batch : {1ul, 7ul, 19ul}) {
        SCOPED_TRACE(testing::Message() << "killed at batch " << batch);
        std::remove(state.c_str());
        std::remove((state + ".tmp").c_str());
        const ProcessResult first = RunProcess(
            kOrvlogWithTestHooks, args, std::chrono::seconds(30),
            {{"ORVSIM_HISTORY", "1000"}, {"ORVSIM_CAPACITY", "2000"},
             {"ORVLOG_TEST_KILL_AT_POSITION", std::to_string(batch)}});
#ifdef _WIN32
        EXPECT_EQ(255, first.status);  // TerminateProcess's code
#else
        EXPECT_EQ(128 + SIGKILL, first.status);
#endif
        EXPECT_EQ(Numbers(1, batch * 50), SequencesOf(first.out));
        // Each file names its log beside the number.
        const std::string log = std::string(kUrl) + "\n";
        EXPECT_EQ(std::to_string((batch - 1) * 50) + "\n" + log, ReadWholeFile(state));
        EXPECT_EQ(std::to_string(batch * 50) + "\n" + log, ReadWholeFile(state + ".tmp"));

        const ProcessResult second =
            RunProcess(kOrvlog, args, std::chrono::seconds(30),
                       {{"ORVSIM_HISTORY", "1250"}, {"ORVSIM_CAPACITY", "2000"}});
        EXPECT_EQ(0, second.status) << second.err;
        EXPECT_EQ(Numbers((batch - 1) * 50 + 1, 1250), SequencesOf(second.out));
        EXPECT_EQ("1250\n" + log, ReadWholeFile(state));
    }
    std::remove(state.c_str());
}

}  // namespace
