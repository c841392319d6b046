// The orvlog executable as users run it: its own process, its exit status,
// its two output streams, Ctrl-C. Natively the program registers the
// component and the simulator in-process; under Wine it finds them in the
// registry. A new process gets a new simulator, whose logs start with
// their default history of 300 events.
#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <regex>

#ifndef _WIN32
#include <unistd.h>
#endif
#include <sstream>

using namespace orvlogtest;

namespace {

// Set by the build: the full path natively; under Wine the program lies
// beside the test, in its working folder.
const std::string kOrvlog = ORVLOG_EXECUTABLE;
const std::string kUrl = "/proc/EVENTLOGS/1";
// The complete first line of the text output with its line feed, so it can be compared with a
// whole output that holds no events.
const char kHeader[] = "TIME                  TYPE            SEQ  DOMAIN  NUMBER  ARGUMENTS\n";

TEST(Process, HelpAndBadUsage) {
    ProcessResult r = RunProcess(kOrvlog, {"--help"});
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(0u, r.out.find("usage: orvlog URL COMMAND [OPTIONS]\n"));
    EXPECT_EQ("", r.err);

    r = RunProcess(kOrvlog, {kUrl, "list", "--bogus"});
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("", r.out);
    // Position 0 demands that the message opens the error output. The usage after it is the one
    // for list, the command given, not the general one of --help.
    EXPECT_EQ(0u, r.err.find("orvlog: unknown option \"--bogus\"\n\nusage: orvlog URL list "));
}

TEST(Process, InfoOfTheDefaultHistory) {
    const ProcessResult r = RunProcess(kOrvlog, {kUrl, "info"});
    EXPECT_EQ(0, r.status);
    // The fill is 300 of 1000, or 30.0%. The buffer is not full, so event 1 is still there as the
    // oldest.
    EXPECT_EQ("events:      300\n"
              "buffer size: 1000\n"
              "fill:        30.0%\n"
              "oldest:      1\n"
              "newest:      300\n",
              r.out);
    EXPECT_EQ("", r.err);
}

TEST(Process, NewestEventsAsCsv) {
    const ProcessResult r = RunProcess(kOrvlog, {kUrl, "list", "--lifo", "--max", "3", "--format", "csv"});
    EXPECT_EQ(0, r.status);
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("time,type,sequence,domain,number,arg1,arg2,arg3,arg4,arg5", lines[0]);
    // Group 1 is the type and group 2 the sequence number. The last group demands five argument
    // columns, which may be empty but not left out.
    static const std::regex kRow(
        "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z,(error|warning|state),"
        "([0-9]+),[0-9]+,[0-9]+(,[^,]*){5}");
    const char* const kSequences[] = {"300", "299", "298"};
    for (int i = 0; i < 3; ++i) {
        std::smatch m;
        EXPECT_TRUE(std::regex_match(lines[i + 1], m, kRow)) << lines[i + 1];
        // A failed match leaves m empty, while a successful one holds four entries, the whole row
        // and three groups. The number is therefore compared only for a row that matched.
        if (m.size() > 2) {
            EXPECT_EQ(kSequences[i], m[2].str());
        }
    }
    EXPECT_EQ("", r.err);
}

TEST(Process, AFailureSaysWhyAndExitsWithOne) {
    // This URL stops before the log's own part, so Init refuses it.
    const ProcessResult r = RunProcess(kOrvlog, {"/proc/EVENTLOGS", "count"});
    EXPECT_EQ(1, r.status);
    EXPECT_EQ("", r.out);
    // regex_match has to cover all of standard error, so any additional line fails the test. Only
    // the source line in the brackets is left open, as it moves with edits to that source.
    EXPECT_TRUE(std::regex_match(
        r.err, std::regex("orvlog: Init failed with 0x80070057: OrvEventLog::Init - Bad "
                          "Url \\(at OrvEventLogImpl\\.cpp\\[[0-9]+\\]\\); a log's URL has the "
                          "form /CONTROLLER/EVENTLOGS/LOG\n")))
        << r.err;
}

TEST(Process, FollowForASecond) {
    // Taken before the process starts, so its start-up counts too. A slow machine can only
    // lengthen the time, which leaves the lower bound of one second valid.
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = RunProcess(kOrvlog, {kUrl, "follow", "--for", "1"});
    EXPECT_EQ(0, r.status);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    // Without --simulate no event arrives, so the header stands alone and the last event is still
    // 300, the newest of the history.
    EXPECT_EQ(kHeader, r.out);
    EXPECT_EQ("orvlog: last event 300\n", r.err);
}

TEST(Process, FollowSimulatedEvents) {
    // The count of 5 is what should end the run; the 30 seconds only bound it if too few events
    // come.
    const ProcessResult r = RunProcess(kOrvlog, {kUrl, "follow", "--simulate", "20", "--count",
                                                 "5", "--for", "30", "--format", "csv"});
    EXPECT_EQ(0, r.status) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    // The header and five events. It also guarantees that sequences is not empty when front() and
    // back() are called below.
    ASSERT_EQ(6u, lines.size()) << r.out;
    // Consecutive numbers after the default history.
    std::vector<unsigned long> sequences;
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // Only the first three columns are split off, as the sequence number is the third.
        std::istringstream fields(lines[i]);
        std::string time, type, sequence;
        std::getline(fields, time, ',');
        std::getline(fields, type, ',');
        std::getline(fields, sequence, ',');
        sequences.push_back(std::stoul(sequence));
    }
    // The first number only has to lie beyond the history; the loop then fixes the others relative
    // to it. If the first is 304, the rest must be 305 to 308.
    EXPECT_GT(sequences.front(), 300u);
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        EXPECT_EQ(sequences.front() + i, sequences[i]);
    }
    // Comparing the whole of standard error also rules out a report of lost events or of a failed
    // read.
    EXPECT_EQ("orvlog: last event " + std::to_string(sequences.back()) + "\n", r.err);
}

#ifndef _WIN32
TEST(Process, CtrlCEndsFollowCleanly) {
    ChildProcess child;
    ASSERT_TRUE(child.Start(kOrvlog, {kUrl, "follow"}));
    // The header shows that follow is up and writing. An interrupt sent without this wait could
    // hit the process while it is still starting, and the test would then check something else.
    ASSERT_TRUE(child.WaitForOutput(kHeader, std::chrono::seconds(30)));
    child.Interrupt();
    const ProcessResult r = child.Wait(std::chrono::seconds(10));
    // For follow an interrupt is a normal end, so the status is 0 and not one that stands for a
    // signal.
    EXPECT_EQ(0, r.status);
    EXPECT_EQ(kHeader, r.out);
    EXPECT_EQ("orvlog: last event 300\n", r.err);
}

// Through the shell, for its redirections and pipes.
ProcessResult Shell(const std::string& command) {
    // The status returned is the shell's own, which is that of the last command it ran. The shell
    // splits the text into words, so the program's path must hold no blanks.
    return RunProcess("/bin/sh", {"-c", command}, std::chrono::seconds(30));
}

TEST(Process, AFullDeviceIsAFailure) {
    // Opening /dev/full succeeds and writing to it fails with ENOSPC, so the program can notice
    // the failure only when it writes or flushes. Standard error is not redirected and still
    // reaches the test.
    for (const char* command : {"list", "count", "info"}) {
        SCOPED_TRACE(command);
        const ProcessResult r = Shell(kOrvlog + " " + kUrl + " " + command + " > /dev/full");
        EXPECT_EQ(1, r.status);
        EXPECT_EQ("orvlog: writing the output failed: No space left on device\n", r.err);
    }
    const ProcessResult r =
        Shell(kOrvlog + " " + kUrl + " follow --simulate 50 --for 20 > /dev/full");
    EXPECT_EQ(1, r.status);
    // Only the beginning is compared here, so follow may write further lines after the message.
    EXPECT_EQ(0u, r.err.find("orvlog: writing the output failed: No space left on device\n"))
        << r.err;
}

// clear says what it did on standard error: a full standard output
// cannot make a clear that happened look failed.
TEST(Process, ClearToAFullDeviceSucceeds) {
    const ProcessResult r = Shell(kOrvlog + " /proc/EVENTLOGS/cleared clear > /dev/full");
    EXPECT_EQ(0, r.status);
    EXPECT_EQ("cleared /proc/EVENTLOGS/cleared\n", r.err);
}

TEST(Process, FollowEndsWhenTheReaderOfItsPipeGoes) {
    const auto start = std::chrono::steady_clock::now();
    const ProcessResult r = Shell(kOrvlog + " " + kUrl +
                                  " follow --simulate 10 --for 25 --no-header | head -1; "
                                  "echo \"status ${PIPESTATUS:-}\"");
    // The limit lies well below the 25 seconds of --for, so a run that merely reached its own time
    // limit would fail here.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    EXPECT_EQ(0, r.status);
    // One line feed comes from the single line head passes on, the other from echo.
    EXPECT_EQ(2u, std::count(r.out.begin(), r.out.end(), '\n')) << r.out;
    EXPECT_EQ("", r.err);
}

TEST(Process, TwoRunsWithAStateFileListEachEventOnce) {
    // The process id keeps test processes that run at the same time apart. Removing the file first
    // matters because ids are reused, and an old position would hide events from the first run.
    const std::string state = "/tmp/orvlog-state-" + std::to_string(getpid());
    std::remove(state.c_str());
    ProcessResult first = RunProcess(kOrvlog, {kUrl, "list", "--state", state, "--format",
                                               "csv", "--no-header"});
    EXPECT_EQ(0, first.status) << first.err;
    // With --no-header each line is an event, so the lines can be counted directly.
    EXPECT_EQ(300u, Lines(first.out).size());
    // Each run is a new simulator with the same 300 events: nothing is new.
    ProcessResult second = RunProcess(kOrvlog, {kUrl, "list", "--state", state});
    EXPECT_EQ(0, second.status) << second.err;
    // The first run saved position 300, and the new simulator numbers its events 1 to 300 again,
    // so only the header is left to print.
    EXPECT_EQ(kHeader, second.out);
    std::remove(state.c_str());
}
#endif

}  // namespace
