// The search for the end of a quoted value: the first quotation mark, tab or
// terminator, wherever it falls against the blocks the search tests at once,
// and never a read beyond the terminator (each text below is a heap block
// of exactly its characters and terminator, so AddressSanitizer would see
// one).
#include "eventlog/OrvValueScan.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

TEST(ValueScan, StopsAtTheFirstQuoteTabOrTerminator) {
    for (std::size_t length = 0; length <= 40; ++length) {
        for (const OLECHAR ender : {OLECHAR(L'"'), OLECHAR(L'\t'), OLECHAR(0)}) {
            for (std::size_t at = 0; at <= length; ++at) {
                std::vector<OLECHAR> text(length + 1, L'v');
                text[length] = 0;
                if (at < length) {
                    text[at] = ender;
                    // A later ender must not be the one found.
                    if (at + 1 < length) text[at + 1] = L'"';
                }
                const OLECHAR* found = orv::FindQuotedValueEnd(text.data(), text.data() + length);
                EXPECT_EQ(static_cast<std::ptrdiff_t>(at), found - text.data())
                    << "length " << length << ", ender " << static_cast<int>(ender);
            }
        }
    }
}

TEST(ValueScan, LookAlikesDoNotEndAValue) {
    // Neighbours of the three, and characters that share a byte with them.
    const OLECHAR lookAlikes[] = {L'!', L'#', L'\x08', L'\x0A', L'\x01', L' ',
                                  OLECHAR(0x0122), OLECHAR(0x2200), OLECHAR(0x0900),
                                  OLECHAR(0x2209), OLECHAR(0xFF22), OLECHAR(0x0100)};
    std::vector<OLECHAR> text;
    for (int round = 0; round < 5; ++round) {
        for (OLECHAR c : lookAlikes) text.push_back(c);
    }
    const std::size_t length = text.size();
    text.push_back(0);
    EXPECT_EQ(static_cast<std::ptrdiff_t>(length),
              orv::FindQuotedValueEnd(text.data(), text.data() + length) - text.data());
}

}  // namespace
