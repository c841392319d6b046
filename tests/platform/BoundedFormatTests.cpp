// Formatting into a buffer of a given size: a text that fits exactly, and
// one that is one character too long, around the terminator's place. A
// guard character after the buffer shows any write beyond it on every
// build; under AddressSanitizer the buffer is also a heap block of exactly
// its size.
#include "platform/OrvBoundedFormat.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr OLECHAR kGuard = 0x2A2A;

TEST(BoundedFormat, ATextOfExactlyTheCapacityIsCutAndTerminated) {
    static const struct {
        std::size_t capacity;
        std::size_t length;  // of the formatted text
        int result;
        std::size_t kept;
    } cases[] = {
        {1, 0, 0, 0},          // only the terminator, and it fits
        {1, 1, -1, 0},
        {8, 7, 7, 7},          // exact fit
        {8, 8, -1, 7},         // one over
        {8, 9, -1, 7},
        {1023, 1022, 1022, 1022},
        {1023, 1023, -1, 1022},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "capacity " << c.capacity << ", text of " << c.length);
        const std::wstring text(c.length, L'a');
        std::vector<OLECHAR> argument(text.begin(), text.end());
        argument.push_back(0);
        std::unique_ptr<OLECHAR[]> exact(new OLECHAR[c.capacity]);
        std::vector<OLECHAR> guarded(c.capacity + 1, kGuard);
        for (OLECHAR* out : {exact.get(), guarded.data()}) {
            EXPECT_EQ(c.result, orv::FormatBounded(out, c.capacity, L"%ls", argument.data()));
            EXPECT_EQ(0, out[c.kept]);
            EXPECT_EQ(std::wstring(c.kept, L'a'), std::wstring(out, out + c.kept));
        }
        EXPECT_EQ(kGuard, guarded[c.capacity]);
    }
}

}  // namespace
