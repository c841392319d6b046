// --state files: they name their log, still read as a plain number, refuse
// another log, say how to start over, follow symbolic links, and tell after
// a run that ended between its output and storing its place which events
// may have been written out already.
#include "CommandTestSupport.h"
#include "WholeFile.h"

#include <cstdio>
#include <fstream>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace orvlogtest;
using orvlog::kExitFailure;
using orvlog::kExitSuccess;

namespace {

// Runs list against real state files in the working directory, with ten events in the scripted
// log. The files are removed before and after each test, as anything left over would change where
// the next list begins.
class State : public CommandTest {
protected:
    void SetUp() override {
        Remove();
        log.PostMany(10);
    }
    void TearDown() override { Remove(); }
    void Remove() {
        // Removing a symbolic link leaves its target in place, so both names are listed. Files
        // that do not exist are simply passed over.
        for (const std::string& p : {kState, kState + ".tmp", kTarget, kTarget + ".tmp"}) {
            std::remove(p.c_str());
        }
    }
    // A successful run moves the stored place, so a second call lists only what was posted since.
    int List() { return Run({"list", "--state", kState, "--format", "json"}); }

    // The expected messages spell these names out, so a change here has to be made there too.
    const std::string kState = "orvlog-state-test";
    const std::string kTarget = "orvlog-state-test-target";
};

TEST_F(State, TheFileNamesItsLogAndAPlainNumberStillReads) {
    WriteWholeFile(kState, "5\n");
    EXPECT_EQ(kExitSuccess, List());
    EXPECT_EQ((Sequences{6, 7, 8, 9, 10}), JsonSequences(Out()));
    EXPECT_EQ("", Err());
    // The plain number is replaced by the newest event listed and the URL of the log, so the file
    // is bound to this log from then on.
    EXPECT_EQ("10\n/c1/EVENTLOGS/1\n", ReadWholeFile(kState));

    out.str("");
    log.PostMany(2);
    EXPECT_EQ(kExitSuccess, List());
    EXPECT_EQ((Sequences{11, 12}), JsonSequences(Out()));
    EXPECT_EQ("12\n/c1/EVENTLOGS/1\n", ReadWholeFile(kState));
}

// Three contents that must stop the run: the place of another log, a place beyond the newest event
// (500 when the log ends at 10), and a line too many.
TEST_F(State, RefusedProblems) {
    static const struct {
        std::string content;
        std::string err;
    } cases[] = {
        {"5\n/c1/EVENTLOGS/2\n",
         "orvlog: the state file \"orvlog-state-test\" keeps the place in /c1/EVENTLOGS/2, not "
         "in /c1/EVENTLOGS/1; give each log a state file of its own\n"},
        {"500\n/c1/EVENTLOGS/1\n",
         "orvlog: the state file \"orvlog-state-test\" holds 500, beyond the newest event of the "
         "log, 10: the log numbers its events from lower again (it was reset or replaced); "
         "remove \"orvlog-state-test\" to start over from its oldest event\n"},
        {"5\n/c1/EVENTLOGS/1\nmore\n",
         "orvlog: the state file \"orvlog-state-test\" does not hold a sequence number (0 to "
         "4294967295 on a line of its own, then the log's URL)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        WriteWholeFile(kState, c.content);
        out.str("");
        err.str("");
        EXPECT_EQ(kExitFailure, List());
        EXPECT_EQ("", Out());
        EXPECT_EQ(c.err, Err());
        // Keeping the content means that the next run meets the same problem instead of silently
        // starting from another place.
        EXPECT_EQ(c.content, ReadWholeFile(kState));  // left as it was
    }
}

// The stored place is 3, and the .tmp file says how far the run before may have written. With 6
// there, events 4 to 6 are named and the missing 4 and 5 are not called lost. With 4 there, only 4
// is covered, so 5 is reported as lost. The leftover of another log covers nothing, so 4 and 5 are
// both lost.
TEST_F(State, ARunThatEndedBeforeStoringItsPlaceIsNamed) {
    static const struct {
        const char* unconfirmed;
        std::string err;
    } cases[] = {
        // 4 and 5 are gone, but the run before had written them out.
        {"6\n/c1/EVENTLOGS/1\n",
         "orvlog: events 4 to 6 may have been written out already: the run before ended between "
         "writing them and storing its place in \"orvlog-state-test\"; they are listed again\n"},
        {"4\n/c1/EVENTLOGS/1\n",
         "orvlog: events 4 to 4 may have been written out already: the run before ended between "
         "writing them and storing its place in \"orvlog-state-test\"; they are listed again\n"
         "orvlog: 1 event lost: sequence number 5 is gone from the log\n"},
        // Another log's leftover says nothing about this one.
        {"6\n/c1/EVENTLOGS/2\n",
         "orvlog: 2 events lost: sequence numbers 4 to 5 are gone from the log\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.unconfirmed);
        // Room for five events, so ten posts push out 1 to 5 and the stored place 3 lies before
        // the oldest event left.
        log = ScriptedLog(5);
        log.PostMany(10);  // 6 .. 10 are left
        WriteWholeFile(kState, "3\n/c1/EVENTLOGS/1\n");
        WriteWholeFile(kState + ".tmp", c.unconfirmed);
        out.str("");
        err.str("");
        EXPECT_EQ(kExitSuccess, List());
        Sequences printed = JsonSequences(Out());
        // A leading 0 is dropped if there is one, so the comparison is about the events alone; the
        // loss itself is checked in the error output.
        if (!printed.empty() && printed.front() == 0) printed.erase(printed.begin());  // a gap
        EXPECT_EQ((Sequences{6, 7, 8, 9, 10}), printed);
        EXPECT_EQ(c.err, Err());
        EXPECT_EQ("10\n/c1/EVENTLOGS/1\n", ReadWholeFile(kState));
        // The leftover must be gone after a run that stored its place, or the next run would give
        // the same warning again.
        EXPECT_FALSE(std::ifstream(kState + ".tmp").good());
    }
}

#ifndef _WIN32
// A link without a target is not taken for a first run, which would list the whole log. Once the
// target exists, its 8 is read through the link and the new place is written to the target.
TEST_F(State, ALinkIsWrittenThroughAndALinkToNothingIsAnError) {
    ASSERT_EQ(0, symlink(kTarget.c_str(), kState.c_str()));
    EXPECT_EQ(kExitFailure, List());
    // The rest of the message is the system's reason, so only the beginning is compared.
    EXPECT_EQ(0u, Err().find("orvlog: the state file \"orvlog-state-test\" is a symbolic link to "
                             "\"orvlog-state-test-target\", which cannot be reached: "))
        << Err();
    EXPECT_EQ("", Out());

    WriteWholeFile(kTarget, "8\n");
    err.str("");
    EXPECT_EQ(kExitSuccess, List());
    EXPECT_EQ((Sequences{9, 10}), JsonSequences(Out()));
    struct stat status;
    // lstat looks at the link itself, where stat would follow it to the target. The check fails if
    // storing the place put a regular file where the link was.
    ASSERT_EQ(0, lstat(kState.c_str(), &status));
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ("10\n/c1/EVENTLOGS/1\n", ReadWholeFile(kTarget));
}
#endif

}  // namespace
