// wsprintfW is user32's formatter, not swprintf: these cases pin its
// behaviour down on both builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <string>

#include "platform/OrvPlatform.h"

namespace {

// The limit of wsprintfW's output in characters, terminator included. The function isn't told the
// buffer's size, so a buffer for text of unknown length must have at least this many.
constexpr int kBufferChars = 1024;
constexpr WCHAR kUntouched = 0x2A2A;  // a character the formatter never writes

// One call of the formatter with its result. The call is kept as a function pointer because the
// arguments differ in number and type from case to case, and the line number tells which entry
// failed.
struct FormatCase {
  int line;
  const wchar_t* expected;
  int (*format)(LPWSTR out);
};

// The lambda captures nothing, which lets it convert to the plain function pointer in FormatCase.
// Its arguments are therefore limited to constants and literals.
#define FORMAT_CASE(expected, ...) \
  { __LINE__, expected, [](LPWSTR out) { return wsprintfW(out, __VA_ARGS__); } }

// Each case into a buffer of characters that the formatter never writes: the
// text it wrote, and the count it returned.
template <std::size_t N>
void ExpectFormatted(const FormatCase (&cases)[N]) {
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    WCHAR out[kBufferChars + 8];
    std::fill(std::begin(out), std::end(out), kUntouched);
    const int written = c.format(out);
    EXPECT_EQ(std::wstring(out), std::wstring(c.expected));
    // The count leaves out the terminator: "42" gives 2.
    EXPECT_EQ(written, static_cast<int>(std::wstring(c.expected).size()));
  }
}

// Width counts the sign, so -42 under %05d is "-0042", and '-' overrides '0'. Precision is applied
// before width: 7 under %5.3d becomes "007" and then gets two blanks. %S and %C take narrow
// arguments in this wide formatter unless an l makes them wide. Strings are padded with blanks
// even under '0', and the "(null)" printed for a null pointer is cut by the precision like other
// text.
const FormatCase kFormatCases[] = {
    FORMAT_CASE(L"plain text", L"plain text"),
    FORMAT_CASE(L"100%", L"100%%"),
    FORMAT_CASE(L"42", L"%d", 42),
    FORMAT_CASE(L"-42", L"%i", -42),
    FORMAT_CASE(L"-2147483648", L"%d", INT_MIN),
    FORMAT_CASE(L"2147483647", L"%d", INT_MAX),
    FORMAT_CASE(L"4294967295", L"%u", 4294967295u),
    FORMAT_CASE(L"4294967295", L"%lu", static_cast<ULONG>(4294967295u)),
    FORMAT_CASE(L"-1", L"%ld", static_cast<LONG>(-1)),
    FORMAT_CASE(L"4294967295", L"%u", -1),
    FORMAT_CASE(L"ff", L"%x", 255),
    FORMAT_CASE(L"ABCDEF", L"%X", 0xABCDEF),
    FORMAT_CASE(L"ffffffff", L"%lx", static_cast<LONG>(-1)),
    FORMAT_CASE(L"0xff", L"%#x", 255),
    FORMAT_CASE(L"0XFF", L"%#X", 255),
    FORMAT_CASE(L"000000ff", L"%08x", 255),
    FORMAT_CASE(L"   42", L"%5d", 42),
    FORMAT_CASE(L"42   |", L"%-5d|", 42),
    FORMAT_CASE(L"00042", L"%05d", 42),
    FORMAT_CASE(L"-0042", L"%05d", -42),
    FORMAT_CASE(L"42   |", L"%-05d|", 42),
    FORMAT_CASE(L"00042", L"%.5d", 42),
    FORMAT_CASE(L"-0042", L"%.5d", -42),
    FORMAT_CASE(L"  007", L"%5.3d", 7),
    FORMAT_CASE(L"0", L"%d", 0),
    FORMAT_CASE(L"-9223372036854775808", L"%I64d", LLONG_MIN),
    FORMAT_CASE(L"18446744073709551615", L"%I64u", ULLONG_MAX),
    FORMAT_CASE(L"123456789abcdef0", L"%I64x", 0x123456789abcdef0ULL),
    FORMAT_CASE(L"wide", L"%s", L"wide"),
    FORMAT_CASE(L"wide", L"%ls", L"wide"),
    FORMAT_CASE(L"wide", L"%ws", L"wide"),
    FORMAT_CASE(L"narrow", L"%hs", "narrow"),
    FORMAT_CASE(L"narrow", L"%S", "narrow"),
    FORMAT_CASE(L"  nar|", L"%5.3hs|", "narrow"),
    FORMAT_CASE(L"wide", L"%lS", L"wide"),
    FORMAT_CASE(L"(null)", L"%s", static_cast<LPCWSTR>(nullptr)),
    FORMAT_CASE(L"(null)", L"%hs", static_cast<LPCSTR>(nullptr)),
    FORMAT_CASE(L"(nu", L"%.3s", static_cast<LPCWSTR>(nullptr)),
    FORMAT_CASE(L"abc", L"%.3s", L"abcdef"),
    FORMAT_CASE(L"    ab", L"%6s", L"ab"),
    FORMAT_CASE(L"ab    |", L"%-6s|", L"ab"),
    FORMAT_CASE(L"    ab", L"%06s", L"ab"),
    FORMAT_CASE(L"   ab", L"%5.2s", L"abcdef"),
    FORMAT_CASE(L"A", L"%c", L'A'),
    FORMAT_CASE(L"b", L"%C", 'b'),
    FORMAT_CASE(L"b", L"%hc", 'b'),
    FORMAT_CASE(L"  A", L"%3c", L'A'),
    FORMAT_CASE(L"[7] x=-3 name=id", L"[%u] x=%d name=%ls", 7u, -3, L"id"),
};

TEST(WideFormat, FormatsLikeUser32) { ExpectFormatted(kFormatCases); }

// Where user32 differs from the C library, pinned because texts built with
// it depend on the difference.
const FormatCase kUnusualCases[] = {
    FORMAT_CASE(L"q", L"%q"),                // unknown conversion: printed as text
    FORMAT_CASE(L"     q", L"%5q"),          // ... after the padding of its width
    FORMAT_CASE(L"a", L"a%"),                // a lone '%' at the end vanishes
    FORMAT_CASE(L"    ", L"%4%"),            // so does a '%' that follows a conversion
    FORMAT_CASE(L"+d", L"%+d", 5),           // no '+', ' ' or '*'
    FORMAT_CASE(L" d", L"% d", 5),
    FORMAT_CASE(L"*d", L"%*d", 5),
    FORMAT_CASE(L"e", L"%e", 1.5),           // no floating point
    FORMAT_CASE(L"ld", L"%lld", 7LL),        // no ll: use I64
    FORMAT_CASE(L"7", L"%I32d", 7),
    FORMAT_CASE(L"-5", L"%Id", static_cast<INT_PTR>(-5)),
    FORMAT_CASE(L"    0xff", L"%#6x", 255),  // "0x" comes on top of the width
    FORMAT_CASE(L"0x000000ff", L"%#08x", 255),
    FORMAT_CASE(L"0xff    |", L"%-#6x|", 255),
    FORMAT_CASE(L"0x0", L"%#x", 0),
    FORMAT_CASE(L"42      |", L"%-08d|", 42),
    FORMAT_CASE(L"-8d|", L"%0-8d|", 42),     // flags only in the order - # 0
    FORMAT_CASE(L"65537", L"%hd", 65537),    // h does not narrow a number
    FORMAT_CASE(L"65537", L"%hu", 65537),
    FORMAT_CASE(L"10001", L"%hx", 65537),
    FORMAT_CASE(L"0", L"%.0d", 0),
    FORMAT_CASE(L"z", L"%hC", 'z'),
    FORMAT_CASE(L"y", L"%lc", L'y'),
    FORMAT_CASE(L"y", L"%wc", L'y'),
};

// The width covers the digits only when '#' is given: 255 under %#6x is four blanks, "0x" and
// "ff", eight characters in all. An unknown conversion prints its own letter and the rest follows
// as text: in %lld the first l is taken as a size, the second is unknown, and "ld" comes out. The
// same happens to %0-8d, where '-' after '0' is no longer a flag.
TEST(WideFormat, UnusualConversions) { ExpectFormatted(kUnusualCases); }

// A full buffer holds 1023 characters and the terminator, and the count
// returned is then 1024: one more than was stored.
void ExpectTruncatedTo1023(const WCHAR* out, int written) {
  // Callers must fill the buffer with kUntouched beforehand and make it longer than 1024
  // characters, since the last check here reads the one at index 1024.
  EXPECT_EQ(written, kBufferChars);
  EXPECT_EQ(out[kBufferChars - 1], L'\0');
  EXPECT_EQ(out[kBufferChars], kUntouched);  // nothing past the 1024 characters
}

TEST(WideFormat, LongStringArgumentIsCutAt1023Characters) {
  const std::wstring longText(2000, L'x');
  WCHAR out[kBufferChars + 8];
  std::fill(std::begin(out), std::end(out), kUntouched);
  const int written = wsprintfW(out, L"%ls", longText.c_str());
  ExpectTruncatedTo1023(out, written);
  EXPECT_EQ(std::wstring(out), std::wstring(kBufferChars - 1, L'x'));
}

// Plain format text takes no part in a conversion, so the limit has to hold there too. The text
// has no '%' and can be passed as the format itself.
TEST(WideFormat, LongFormatTextIsCutAt1023Characters) {
  const std::wstring longFormat(1500, L'y');
  WCHAR out[kBufferChars + 8];
  std::fill(std::begin(out), std::end(out), kUntouched);
  const int written = wsprintfW(out, longFormat.c_str());
  ExpectTruncatedTo1023(out, written);
  EXPECT_EQ(std::wstring(out), std::wstring(kBufferChars - 1, L'y'));
}

// All 1023 characters fit here and nothing is lost, yet the count is 1024, as it is for cut text.
// A caller can't tell the two apart by the return value.
TEST(WideFormat, OutputOfExactly1023CharactersCountsAsFull) {
  const std::wstring text(kBufferChars - 1, L'z');
  WCHAR out[kBufferChars + 8];
  std::fill(std::begin(out), std::end(out), kUntouched);
  const int written = wsprintfW(out, L"%ls", text.c_str());
  ExpectTruncatedTo1023(out, written);
  EXPECT_EQ(std::wstring(out), text);
}

// One character below the limit the count is the true length again, so 1022 is the largest exact
// count.
TEST(WideFormat, OutputOf1022CharactersIsCountedExactly) {
  const std::wstring text(kBufferChars - 2, L'z');
  WCHAR out[kBufferChars + 8];
  EXPECT_EQ(wsprintfW(out, L"%ls", text.c_str()), kBufferChars - 2);
  EXPECT_EQ(std::wstring(out), text);
}

// Near the end a conversion is fitted into the room left: the width first,
// then the value, so padding goes before digits.
struct TailCase {
  // The fill and the tail together make 1023 characters in each entry, such as 1019 + 4 or 1022 +
  // 1, so the buffer always ends up full.
  int line;
  int fill;  // characters written before the conversion
  const wchar_t* tail;
  int (*format)(LPWSTR out, LPCWSTR fill);
};
// The entries' arguments use f, which is the lambda's own parameter: the fill text, printed by the
// leading %ls.
#define TAIL_CASE(fill, tail, ...) \
  { __LINE__, fill, tail, [](LPWSTR out, LPCWSTR f) { return wsprintfW(out, __VA_ARGS__); } }

// After 1019 characters 4 are left. For %10d the width is cut from 10 to 4, and 42 gets two blanks
// instead of eight; a plain %d of 1234567 keeps its leading digits, "1234". With 2 left, %5s has
// its width cut to 2, so "ab" gets no padding at all. Text after the conversion, like the '|'
// behind %-10d, no longer fits.
TEST(WideFormat, ConversionNearTheEndIsFittedIntoTheRoomLeft) {
  static const TailCase kCases[] = {
      TAIL_CASE(1019, L"  42", L"%ls%10d", f, 42),
      TAIL_CASE(1019, L"1234", L"%ls%d", f, 1234567),
      TAIL_CASE(1019, L"42  ", L"%ls%-10d|", f, 42),
      TAIL_CASE(1019, L"0042", L"%ls%010d", f, 42),
      TAIL_CASE(1019, L"abcd", L"%ls%ls", f, L"abcdefgh"),
      TAIL_CASE(1021, L"ab", L"%ls%5s", f, L"ab"),
      TAIL_CASE(1021, L"AB", L"%ls%c%c", f, L'A', L'B'),
      TAIL_CASE(1022, L"4", L"%ls%d", f, 42),
      TAIL_CASE(1022, L"a", L"%lsab", f),
  };
  for (const TailCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "case at line " << c.line);
    const std::wstring fill(static_cast<size_t>(c.fill), L'p');
    WCHAR out[kBufferChars + 8];
    std::fill(std::begin(out), std::end(out), kUntouched);
    const int written = c.format(out, fill.c_str());
    ExpectTruncatedTo1023(out, written);
    // The fill is compared separately from the tail, so a conversion that reached back into
    // earlier text would show up here.
    EXPECT_EQ(std::wstring(out).substr(0, fill.size()), fill);
    EXPECT_EQ(std::wstring(out + fill.size()), std::wstring(c.tail));
  }
}

// A va_list can only be started inside a variadic function. C++ has no local functions, so a
// static member of a local struct takes that part.
TEST(WideFormat, VaListVariantMatches) {
  struct Local {
    static int Call(LPWSTR out, LPCWSTR format, ...) {
      va_list args;
      va_start(args, format);
      const int written = wvsprintfW(out, format, args);
      va_end(args);
      return written;
    }
  };
  WCHAR out[kBufferChars];
  EXPECT_EQ(Local::Call(out, L"%ls=%d", L"n", 5), 3);
  EXPECT_EQ(std::wstring(out), L"n=5");
}

TEST(WideString, LstrlenW) {
  EXPECT_EQ(lstrlenW(L"four"), 4);
  EXPECT_EQ(lstrlenW(L""), 0);
  // A null pointer counts as an empty string, where the C library's wcslen would have undefined
  // behaviour.
  EXPECT_EQ(lstrlenW(nullptr), 0);
}

// The maximum counts the terminator, so at most max - 1 characters are copied.
struct CopyCase {
  int max;
  const wchar_t* expected;
};

// "abcdef" has six letters: 7 is the smallest maximum that keeps them all, 6 leaves "abcde", and 1
// leaves room for the terminator alone.
TEST(WideString, LstrcpynWAlwaysTerminates) {
  static const CopyCase kCases[] = {
      {10, L"abcdef"}, {7, L"abcdef"}, {6, L"abcde"}, {2, L"a"}, {1, L""},
  };
  for (const CopyCase& c : kCases) {
    SCOPED_TRACE(c.max);
    WCHAR out[16];
    std::fill(std::begin(out), std::end(out), kUntouched);
    EXPECT_EQ(lstrcpynW(out, L"abcdef", c.max), out);
    EXPECT_EQ(std::wstring(out), std::wstring(c.expected));
  }
  // With a maximum of 0 there is no room even for the terminator, so nothing may be written, and
  // the first character must still be the fill value.
  WCHAR untouched[4] = {kUntouched, kUntouched, 0, 0};
  lstrcpynW(untouched, L"abc", 0);
  EXPECT_EQ(untouched[0], kUntouched);
}

}  // namespace
