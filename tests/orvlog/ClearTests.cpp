// clear never clears and then fails: what it did goes to standard error,
// a backup never replaces a file unasked, and a backup that fails says so
// once and clears nothing.
#include "CommandTestSupport.h"
#include "WholeFile.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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

std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// As list does, the backup asks for the next batch before it writes the one
// it holds, and for nothing after the last one.
TEST_F(Clear, ABackupAsksForTheNextBatchBeforeItWritesThisOne) {
    log = ScriptedLog();
    log.PostMany(10);
    std::vector<std::size_t> linesAtRead;
    log.beforeRead = [&](int) { linesAtRead.push_back(Lines(ReadWholeFile(kBackup))); };
    EXPECT_EQ(kExitSuccess,
              Run({"clear", "--backup", kBackup, "--format", "json"}));
    // The controller's own batches: four events each here.
    EXPECT_EQ((std::vector<std::string>{"read LIFO 0 1", "read FIFO 0 -1", "read FIFO 4 -1",
                                        "read FIFO 8 -1", "read LIFO 0 1", "clear"}),
              log.calls);
    // The end of the log, then the first batch; the second is asked for as
    // the first arrives, the third as the second does; then the second
    // pass's look at the end, with all ten events written.
    EXPECT_EQ((std::vector<std::size_t>{0, 0, 0, 4, 10}), linesAtRead);
    EXPECT_EQ(10u, Lines(ReadWholeFile(kBackup)));
}

#ifndef _WIN32
// A backup whose file cannot be written (a full disk) ends with the request
// it sent ahead abandoned, says so once and clears nothing.
TEST_F(Clear, ABackupThatCannotBeWrittenAbandonsTheRequestItSentAhead) {
    log = ScriptedLog();
    log.PostMany(10);
    EXPECT_EQ(kExitFailure,
              Run({"clear", "--backup", "/dev/full", "--force", "--format", "json"}));
    EXPECT_EQ((std::vector<std::string>{"read LIFO 0 1", "read FIFO 0 -1", "read FIFO 4 -1",
                                        "abandon"}),
              log.calls);
    EXPECT_FALSE(Cleared(log));
    // One message, naming the backup.
    EXPECT_EQ(0u, Err().find("orvlog: the backup to \"/dev/full\" failed: ")) << Err();
    EXPECT_EQ(1u, Lines(Err())) << Err();
}
#endif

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
