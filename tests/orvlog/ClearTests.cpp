// clear never clears and then fails: what it did goes to standard error,
// a backup never replaces a file unasked, and a backup that fails says so
// once and clears nothing.
#include "CommandTestSupport.h"
#include "WholeFile.h"

#include <cstdio>

using namespace orvlogtest;
using orvlog::kExitFailure;
using orvlog::kExitSuccess;

namespace {

bool Cleared(const ScriptedLog& log) {
    for (const std::string& call : log.calls) {
        if (call == "clear") return true;
    }
    return false;
}

class Clear : public CommandTest {
protected:
    void SetUp() override { log.PostMany(3); }
    void TearDown() override { std::remove(kBackup); }
    static constexpr const char* kBackup = "orvlog-clear-test-backup.txt";
};

TEST_F(Clear, AnOutputThatCannotBeWrittenDoesNotFailAClearThatHappened) {
    out.setstate(std::ios::badbit);  // as a full disk behind standard output
    EXPECT_EQ(kExitSuccess, Run({"clear"}));
    EXPECT_TRUE(Cleared(log));
    EXPECT_EQ("cleared /c1/EVENTLOGS/1\n", Err());
}

TEST_F(Clear, ABackupReplacesAFileOnlyWithForce) {
    WriteWholeFile(kBackup, "what was there\n");
    EXPECT_EQ(kExitFailure, Run({"clear", "--backup", kBackup}));
    EXPECT_EQ(std::string("orvlog: the backup to \"") + kBackup +
                  "\" failed: the file exists; --force replaces it; nothing was cleared\n",
              Err());
    EXPECT_FALSE(Cleared(log));
    EXPECT_EQ("what was there\n", ReadWholeFile(kBackup));

    err.str("");
    EXPECT_EQ(kExitSuccess, Run({"clear", "--backup", kBackup, "--force", "--format", "csv"}));
    EXPECT_TRUE(Cleared(log));
    EXPECT_EQ(0u, ReadWholeFile(kBackup).find("time,type,sequence,"));
    EXPECT_EQ(std::string("saved 3 events to ") + kBackup + "\ncleared /c1/EVENTLOGS/1\n", Err());
}

TEST_F(Clear, AFailedBackupIsOneMessage) {
    log.failingReads[2] = ControllerFailure("GetEnumEvents2");
    EXPECT_EQ(kExitFailure, Run({"clear", "--backup", kBackup}));
    EXPECT_EQ(std::string("orvlog: the backup to \"") + kBackup +
                  "\" failed: GetEnumEvents2 failed with 0x80040999: controller says no; nothing "
                  "was cleared\n",
              Err());
    EXPECT_FALSE(Cleared(log));
}

}  // namespace

namespace {

TEST_F(Clear, ABackupThatTheControllerDoesNotTakeOnClearsNothing) {
    log.answerFrom = std::make_pair(1, ScriptedLog::Answer{{1}, false});  // event 1, for ever
    EXPECT_EQ(kExitFailure, Run({"clear", "--backup", kBackup}));
    EXPECT_FALSE(Cleared(log));
    EXPECT_NE(std::string::npos,
              Err().find(std::string("orvlog: the backup to \"") + kBackup +
                         "\" failed: the controller answered the request for the events after 1 "
                         "with a batch that ends at 1; nothing was cleared\n"))
        << Err();
}

}  // namespace
