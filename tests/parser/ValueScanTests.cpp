// The search for the end of a quoted value: the first quotation mark, tab or
// terminator, wherever it falls against the blocks the search tests at once
// (sixteen characters: two vectors of 2-byte characters on Windows, four of
// 4-byte ones natively), from every alignment a start can have, and never a
// read beyond the terminator. The texts end just before a page that cannot
// be read, so such a read faults on every build, under Wine too, and not
// only where AddressSanitizer watches.
#include "eventlog/OrvValueScan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#if !defined(_WIN32)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace {

constexpr std::size_t kBlockChars = 16;
constexpr std::size_t kVectorChars = 16 / sizeof(OLECHAR);
// Three blocks and a little: every end position inside a first, second and
// third block and on both sides of each boundary, and the tails shorter
// than a block that are tested one character at a time.
constexpr std::size_t kMaxLength = 3 * kBlockChars + 2;

// One readable page followed by one that cannot be read.
class PageBeforeGuard {
public:
    PageBeforeGuard() {
#if defined(_WIN32)
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        bytes_ = info.dwPageSize;
        base_ = VirtualAlloc(nullptr, 2 * bytes_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        DWORD old = 0;
        guarded_ = base_ && VirtualProtect(static_cast<char*>(base_) + bytes_, bytes_,
                                           PAGE_NOACCESS, &old);
#else
        bytes_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* map = mmap(nullptr, 2 * bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS,
                         -1, 0);
        base_ = map == MAP_FAILED ? nullptr : map;
        guarded_ = base_ && mprotect(static_cast<char*>(base_) + bytes_, bytes_, PROT_NONE) == 0;
#endif
    }
    ~PageBeforeGuard() {
        if (!base_) return;
#if defined(_WIN32)
        VirtualFree(base_, 0, MEM_RELEASE);
#else
        munmap(base_, 2 * bytes_);
#endif
    }
    PageBeforeGuard(const PageBeforeGuard&) = delete;
    PageBeforeGuard& operator=(const PageBeforeGuard&) = delete;

    bool Guarded() const { return guarded_; }
    OLECHAR* Begin() const { return static_cast<OLECHAR*>(base_); }
    // The first character that cannot be read.
    OLECHAR* End() const { return Begin() + bytes_ / sizeof(OLECHAR); }

private:
    void* base_ = nullptr;
    std::size_t bytes_ = 0;
    bool guarded_ = false;
};

// Where a text of length characters and its terminator go in the page: at
// misalignment characters past a 16-byte boundary, as close to the guard as
// that allows. For one misalignment of each length the terminator is the
// last readable character.
OLECHAR* PlaceText(const PageBeforeGuard& page, std::size_t length, std::size_t misalignment) {
    OLECHAR* start = page.End() - (length + 1);
    while ((reinterpret_cast<std::uintptr_t>(start) / sizeof(OLECHAR)) % kVectorChars !=
           misalignment) {
        --start;
    }
    return start;
}

TEST(ValueScan, StopsAtTheFirstQuoteTabOrTerminatorFromEveryAlignment) {
    PageBeforeGuard page;
    ASSERT_TRUE(page.Guarded());
    const OLECHAR enders[] = {L'"', L'\t', 0};
    std::size_t terminatorsAtTheGuard = 0;
    for (std::size_t length = 0; length <= kMaxLength; ++length) {
        for (std::size_t misalignment = 0; misalignment < kVectorChars; ++misalignment) {
            // Quotation marks all round: nothing before the start or behind
            // the terminator may be taken for the end.
            for (OLECHAR* c = page.Begin(); c != page.End(); ++c) *c = L'"';
            OLECHAR* const text = PlaceText(page, length, misalignment);
            for (std::size_t i = 0; i < length; ++i) text[i] = L'v';
            text[length] = 0;
            if (text + length + 1 == page.End()) ++terminatorsAtTheGuard;

            for (const OLECHAR ender : enders) {
                for (std::size_t at = 0; at <= length; ++at) {
                    if (at < length) {
                        text[at] = ender;
                        // A later ender must not be the one found.
                        if (at + 1 < length) text[at + 1] = L'"';
                    }
                    const OLECHAR* found = orv::FindQuotedValueEnd(text, text + length);
                    EXPECT_EQ(static_cast<std::ptrdiff_t>(at), found - text)
                        << "length " << length << ", misalignment " << misalignment
                        << ", ender " << static_cast<int>(ender);
                    if (at < length) text[at] = L'v';
                    if (at + 1 < length) text[at + 1] = L'v';
                }
            }
        }
    }
    // Every length had its terminator on the last readable character once.
    EXPECT_EQ(kMaxLength + 1, terminatorsAtTheGuard);
}

TEST(ValueScan, LookAlikesDoNotEndAValue) {
    // Neighbours of the three, and characters that share a byte with them.
    std::vector<OLECHAR> lookAlikes = {L'!', L'#', L'\x08', L'\x0A', L'\x01', L' ',
                                       OLECHAR(0x0122), OLECHAR(0x2200), OLECHAR(0x0900),
                                       OLECHAR(0x2209), OLECHAR(0xFF22), OLECHAR(0x0100)};
    if constexpr (sizeof(OLECHAR) == 4) {
        // Where characters have four bytes, also those whose low half is
        // one of the three.
        const std::uint32_t wide[] = {0x00220000u, 0x00090000u, 0x00010022u,
                                      0x00010009u, 0x00010000u, 0x7FFF0022u};
        for (const std::uint32_t c : wide) lookAlikes.push_back(static_cast<OLECHAR>(c));
    }
    PageBeforeGuard page;
    ASSERT_TRUE(page.Guarded());
    std::vector<OLECHAR> text;
    for (int round = 0; round < 5; ++round) {
        text.insert(text.end(), lookAlikes.begin(), lookAlikes.end());
    }
    OLECHAR* const end = page.End() - 1;
    OLECHAR* const first = end - text.size();
    std::copy(text.begin(), text.end(), first);
    *end = 0;
    for (const OLECHAR* start = first; start <= end; ++start) {
        EXPECT_EQ(end, orv::FindQuotedValueEnd(start, end)) << "from " << start - first;
    }
}

}  // namespace
