// Text for a console: UTF-16 with every character whole, also one outside
// the BMP whose bytes come in two writes, and messages a line per write.
#include "tools/orvlog/system/OrvlogConsoleText.h"
#include "tools/orvlog/system/OrvlogText.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using orvlog::ConsoleText;

namespace {

// What the console was given, one entry a write, as UTF-16 code units.
struct RecordingConsole {
    std::vector<std::vector<unsigned>> writes;
    bool fail = false;

    ConsoleText::Writer Writer() {
        return [this](const std::wstring& text, unsigned long* error) {
            if (fail) {
                *error = 5;
                return false;
            }
            std::vector<unsigned> units;
            for (wchar_t c : text) units.push_back(static_cast<unsigned>(c));
            writes.push_back(units);
            return true;
        };
    }
};

std::vector<unsigned> Units(const std::string& utf8) {
    std::vector<unsigned> units;
    for (wchar_t c : orvlog::Wide(utf8)) units.push_back(static_cast<unsigned>(c));
    return units;
}

const std::string kEmoji = "\xF0\x9F\x98\x80";  // U+1F600

TEST(ConsoleText, ACharacterOutsideTheBmpIsOneSurrogatePair) {
    RecordingConsole console;
    {
        ConsoleText text(console.Writer(), ConsoleText::Buffering::Flushes);
        std::ostream out(&text);
        // Flushed with the character cut in two, as a full buffer may cut it.
        out << "a" << kEmoji.substr(0, 2) << std::flush;
        out << kEmoji.substr(2) << "b\n" << std::flush;
    }
    ASSERT_EQ(2u, console.writes.size());
    EXPECT_EQ((std::vector<unsigned>{'a'}), console.writes[0]);
    EXPECT_EQ((std::vector<unsigned>{0xD83D, 0xDE00, 'b', '\n'}), console.writes[1]);
}

TEST(ConsoleText, MessagesGoOutALineAtATime) {
    RecordingConsole console;
    {
        ConsoleText text(console.Writer(), ConsoleText::Buffering::Lines);
        std::ostream err(&text);
        err.setf(std::ios::unitbuf);  // as std::cerr: flushed after every insertion
        err << "orvlog: " << 4 << " events lost\n";
        err << "\rorvlog: 8 events read in 2 batches";  // rewritten in place: at once
        err << "\r" + std::string(34, ' ') + "\r";
        err << "orvlog: " << kEmoji << " and a line without its end";
        EXPECT_EQ(3u, console.writes.size());
    }
    // The rest goes when the text goes.
    ASSERT_EQ(4u, console.writes.size());
    EXPECT_EQ(Units("orvlog: 4 events lost\n"), console.writes[0]);
    EXPECT_EQ(Units("\rorvlog: 8 events read in 2 batches"), console.writes[1]);
    EXPECT_EQ(Units("\r" + std::string(34, ' ') + "\r"), console.writes[2]);
    EXPECT_EQ(Units("orvlog: " + kEmoji + " and a line without its end"), console.writes[3]);
}

TEST(ConsoleText, AFailedWriteFailsTheStream) {
    RecordingConsole console;
    console.fail = true;
    ConsoleText text(console.Writer(), ConsoleText::Buffering::Flushes);
    std::ostream out(&text);
    out << "event\n" << std::flush;
    EXPECT_TRUE(out.bad());
    EXPECT_FALSE(text.ReaderGone());
    EXPECT_FALSE(text.Cause().empty());
}

TEST(ConsoleText, CompleteUtf8Length) {
    static const struct {
        std::string bytes;
        std::size_t complete;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"a" + kEmoji, 5},
        {"a" + kEmoji.substr(0, 1), 1},
        {"a" + kEmoji.substr(0, 3), 1},
        {"\xC3\xA9", 2},      // é
        {"x\xC3", 1},
        {"\xE2\x82\xAC", 3},  // €
        {"\xE2\x82", 0},
        {"\x80\x80\x80\x80", 4},  // no lead byte: nothing to wait for
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        EXPECT_EQ(c.complete, orvlog::CompleteUtf8Length(c.bytes.data(), c.bytes.size()));
    }
}

}  // namespace
