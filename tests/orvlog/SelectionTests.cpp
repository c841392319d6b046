// What list prints of a scripted log with the selecting options (--since,
// --until, --domain, --number, --tail, --local), the loss that a
// newest-first walk finds at its end, and clear --backup with the backups
// that fail and clear nothing.
#include "CommandTestSupport.h"
#include "WholeFile.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace orvlogtest;
using orvlog::kExitFailure;
using orvlog::kExitSuccess;

namespace {

// The types repeat in threes as well: the filter cases below count on 1, 4, 7 and 10 being
// warnings. A case added here has to keep to that pattern.
class Selection : public CommandTest {
protected:
    // Events 1 .. 10, event n stamped n seconds after 1970-01-01T00:00:00Z,
    // of domain 1 and number 10000 + n; 3, 6 and 9 are errors.
    void SetUp() override { log.PostMany(10); }
};

// Listing takes nothing out of the log, so the cases share the ten events and may stand in any
// order. Both time bounds include their own second: since 5 keeps event 5, until 3 keeps event 3.
// An offset is taken off first, so 01:00:03+01:00 is 00:00:03Z and selects from event 3.
TEST_F(Selection, TheSelectingOptions) {
    static const struct {
        std::vector<std::string> options;
        Sequences printed;
    } cases[] = {
        {{"--since", "1970-01-01T00:00:05Z"}, {5, 6, 7, 8, 9, 10}},
        {{"--until", "1970-01-01T00:00:03Z"}, {1, 2, 3}},
        {{"--since", "1970-01-01T01:00:03+01:00", "--until", "1970-01-01T00:00:04Z"}, {3, 4}},
        {{"--since", "-2h"}, {}},  // everything is from 1970
        {{"--number", "10002,10005-10007"}, {2, 5, 6, 7}},
        {{"--domain", "1"}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {{"--domain", "0,2-5"}, {}},
        {{"--number", "10001-10010", "--type", "error", "--since", "1970-01-01T00:00:04Z"}, {6, 9}},
        {{"--tail", "3"}, {8, 9, 10}},
        {{"--tail", "3", "--batch", "2"}, {8, 9, 10}},
        {{"--tail", "30"}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        // The newest that pass the filters, as --max counts them.
        {{"--tail", "2", "--type", "error"}, {6, 9}},
        {{"--tail", "3", "--type", "warning", "--batch", "2"}, {4, 7, 10}},
        {{"--tail", "2", "--number", "10001-10005"}, {4, 5}},
        {{"--tail", "5", "--type", "error"}, {3, 6, 9}},  // fewer pass than asked for
        {{"--tail", "2", "--type", "error", "--max", "1"}, {6}},
        {{"--type", "none"}, {}},
    };
    // With --tail 2, --type error and --max 1 together, the tail first picks 6 and 9, and the
    // maximum then keeps the earlier one, 6.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.options));
        std::vector<std::string> args = {"list", "--format", "json"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        // Both streams belong to the fixture and outlive a case, so they are emptied for each one
        // to be judged on its own output.
        out.str("");
        err.str("");
        EXPECT_EQ(kExitSuccess, Run(args));
        EXPECT_EQ(c.printed, JsonSequences(Out()));
        // Events that a filter skips are not lost events: printing 6 and then 9 must not produce a
        // message about 7 and 8.
        EXPECT_EQ("", Err());
    }
}

// The last two events of the log are 9 and 10, and only 9 is an error. Getting 6 as well shows
// that follow filters before it counts its tail. The --count 2 lets the run end without a stop
// from outside.
TEST_F(Selection, FollowTailCountsWhatPassesTheFilters) {
    EXPECT_EQ(kExitSuccess, Run({"follow", "--tail", "2", "--type", "error", "--count", "2",
                                 "--format", "json"}));
    EXPECT_EQ((Sequences{6, 9}), JsonSequences(Out()));
}

#ifndef _WIN32
TEST_F(Selection, LocalTimeInText) {
    const char* old = std::getenv("TZ");
    // The value is copied because setenv may invalidate the string that getenv returned. From here
    // on the old pointer is only compared with null.
    const std::string saved = old ? old : "";
    // POSIX counts the offset westward, so the minus sign puts the zone ahead of UTC.
    setenv("TZ", "ORV-3", 1);  // three hours east of UTC, no summer time
    tzset();
    EXPECT_EQ(kExitSuccess, Run({"list", "--local", "--max", "1", "--no-header"}));
    // Event 1 is stamped one second after midnight UTC, which is 03:00:01 in this zone. With the
    // header left out, it must be the very start of the output.
    EXPECT_EQ(0u, Out().find("1970-01-01T03:00:01+03:00  warning"));
    if (old) {
        setenv("TZ", saved.c_str(), 1);
    } else {
        // An empty TZ is not the same as none, so a variable that was not there before is removed
        // rather than set to the empty saved string.
        unsetenv("TZ");
    }
    tzset();
}
#endif

// Read 0 gives 10, 9, 8 and read 1 gives 7, 6, 5. The four events posted before read 2 leave 5 to
// 14 in the buffer, so nothing below 5 remains, and the walk must report 1 to 4 as lost although
// no later event reveals the jump.
TEST_F(Selection, ANewestFirstWalkReportsTheOldestEventsGoneBeforeItGotThere) {
    // While the walk reads, new events push the oldest out of a buffer of 10.
    log = ScriptedLog(10);
    log.PostMany(10);
    // The hook is a member of the log, so it has to be set after the assignment above, which would
    // otherwise replace it.
    log.beforeRead = [&](int read) {
        if (read == 2) log.PostMany(4);  // 1 .. 4 drop out
    };
    EXPECT_EQ(kExitSuccess, Run({"list", "--lifo", "--batch", "3", "--format", "json"}));
    // The closing 0 stands for the gap line. Events 11 to 14 do not appear, since the walk only
    // goes down from where it began.
    EXPECT_EQ((Sequences{10, 9, 8, 7, 6, 5, 0}), JsonSequences(Out()));
    EXPECT_NE(std::string::npos, Out().find("{\"gap\":{\"lost\":4,\"first\":1,\"last\":4}}\n"));
    EXPECT_EQ("orvlog: 4 events lost: sequence numbers 1 to 4 are gone from the log\n", Err());
}

// Events that arrive while the backup is being read must be in the file too, because the clear
// that follows removes them from the log.
TEST_F(Selection, ClearWithABackup) {
    const std::string path = "orvlog-backup-test.csv";
    // A file left by an earlier run must not be able to satisfy the checks below.
    std::remove(path.c_str());
    log.beforeRead = [&](int read) {
        if (read == 1) log.PostMany(2);  // arrives during the backup: 11, 12
    };
    EXPECT_EQ(kExitSuccess, Run({"clear", "--backup", path, "--format", "csv"}));
    EXPECT_EQ("", Out());
    EXPECT_EQ("saved 12 events to " + path + "\ncleared /c1/EVENTLOGS/1\n", Err());
    const std::string saved = ReadWholeFile(path);
    // Scripted events carry no arguments, so the five argument columns are empty but their commas
    // are still written.
    EXPECT_EQ(0u, saved.find("time,type,sequence,domain,number,arg1,arg2,arg3,arg4,arg5\n"
                             "1970-01-01T00:00:01Z,warning,1,1,10001,,,,,\n"));
    EXPECT_NE(std::string::npos, saved.find("1970-01-01T00:00:12Z,error,12,1,10012,,,,,\n"));
    // The clear has to come after the last read; any read after it would show up here as the last
    // call.
    EXPECT_EQ("clear", log.calls.back());
    std::remove(path.c_str());
}

TEST_F(Selection, ABackupThatFailsClearsNothing) {
    const std::string path = "orvlog-backup-failing.txt";
    static const struct {
        const char* name;
        std::string file;
        // Read 1 is the second one, so the failure comes when part of the log has already been
        // read.
        int failingRead;  // -1: none
        std::string err;
    } cases[] = {
        {"a read fails", path, 1,
         "orvlog: the backup to \"" + path + "\" failed: GetEnumEvents2 failed with 0x80040999: "
         "controller says no; nothing was cleared\n"},
        {"the file cannot be made", "no-such-folder/backup.txt", -1,
         "orvlog: the backup to \"no-such-folder/backup.txt\" failed: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new log also drops the recorded calls, the read count and the failing reads of the
        // case before, so the failure is set after this.
        log = ScriptedLog();
        log.PostMany(10);
        if (c.failingRead >= 0) log.failingReads[c.failingRead] = ControllerFailure("GetEnumEvents2");
        out.str("");
        err.str("");
        EXPECT_EQ(kExitFailure, Run({"clear", "--backup", c.file}));
        // Only the start is compared, because the system's reason for a file that cannot be made
        // differs between platforms.
        EXPECT_EQ(0u, Err().find(c.err)) << Err();
        EXPECT_NE(std::string::npos, Err().find("; nothing was cleared\n")) << Err();
        for (const std::string& call : log.calls) EXPECT_NE("clear", call);
        EXPECT_EQ("", Out());
        std::remove(path.c_str());
    }
}

}  // namespace
