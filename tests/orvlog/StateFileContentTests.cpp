// The --state file read directly: what it must hold to be read back, and
// how a stored position reads back.
#include "WholeFile.h"
#include "tools/orvlog/system/OrvlogStateFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using orvlog::StateFile;

const std::string kLog = "/c1/EVENTLOGS/1";

// The path contains the test's name, so the tests of this class do not touch each other's files.
// SetUp removes what a broken-off run left, as it would be read as a stored position.
class StateFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = std::string("orvlog-state-file-") +
               testing::UnitTest::GetInstance()->current_test_info()->name();
        std::remove(path.c_str());
    }
    void TearDown() override {
        std::remove(path.c_str());
        std::remove((path + ".tmp").c_str());
    }
    void Write(const std::string& content) { orvlogtest::WriteWholeFile(path, content); }
    std::string path;
};

// Accepted are digits alone, up to 4294967295, with at most one line end, LF or CRLF; leading
// zeros do not matter. 4294967296 is one too many and is refused, not wrapped to 0. An empty file
// is an error, unlike a missing one.
TEST_F(StateFileTest, OnlyASequenceNumberOnALineOfItsOwnIsRead) {
    static const struct {
        const char* content;
        bool read;
        ULONG position;
    } cases[] = {
        {"", false, 0},
        {"\n", false, 0},
        {"\r\n", false, 0},
        {"abc\n", false, 0},
        {"-\n", false, 0},
        {"+1\n", false, 0},
        {" 1\n", false, 0},
        {"1 \n", false, 0},
        {"1\n\n", false, 0},
        {"4294967296\n", false, 0},
        {"12345678901\n", false, 0},
        {"0\n", true, 0},
        {"12", true, 12},
        {"12\n", true, 12},
        {"12\r\n", true, 12},
        {"0000000042\n", true, 42},
        {"4294967295\n", true, 4294967295u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << c.content << "\"");
        Write(c.content);
        orvlog::SavedPlace place;
        // A value that no case expects, so Load must visibly overwrite it on success and reset it
        // on failure.
        place.position = 0xdeadbeefu;
        std::string why;
        EXPECT_EQ(c.read, StateFile(path, kLog).Load(&place, &why));
        if (c.read) {
            EXPECT_EQ(c.position, place.position);
            EXPECT_EQ("", why);
        } else {
            EXPECT_FALSE(place.position);  // no part of a number is taken
            EXPECT_EQ("the state file \"" + path +
                          "\" does not hold a sequence number (0 to 4294967295 on a line of its "
                          "own, then the log's URL)",
                      why);
        }
    }
}

// The preset 7 must be gone after loading a missing file: Load succeeds, but without a position,
// which differs from a stored 0.
TEST_F(StateFileTest, AMissingFileIsAFirstRunAndAStoredPositionReadsBack) {
    orvlog::SavedPlace place;
    place.position = 7u;
    std::string why;
    ASSERT_TRUE(StateFile(path, kLog).Load(&place, &why)) << why;
    EXPECT_FALSE(place.position);

    // Each step uses a StateFile object of its own, so 301 can only come back through the file.
    ASSERT_TRUE(StateFile(path, kLog).Store(301, &why)) << why;
    ASSERT_TRUE(StateFile(path, kLog).Load(&place, &why)) << why;
    EXPECT_EQ(301u, place.position);
    // Store must not leave its temporary file behind, since that is the sign of a run that did not
    // finish.
    std::ifstream temporary(path + ".tmp");
    EXPECT_FALSE(temporary.good());
}

}  // namespace
