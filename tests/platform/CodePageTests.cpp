// MultiByteToWideChar / WideCharToMultiByte with Windows' size conventions.
#include <gtest/gtest.h>

#include <string>

#include "platform/OrvPlatform.h"

namespace {

// Runs both conversion functions over ANSI and UTF-8 text and checks the returned size, the text
// written and the last error. A source length of -1 means NUL-terminated input, and the terminator
// is then converted and counted; an explicit length converts just that much and adds no
// terminator. A null buffer of size 0 asks for the size needed, which several tests then allocate
// and fill. This value prefills output buffers, so that untouched units can be recognised.
constexpr WCHAR kUntouched = 0x2A2A;

TEST(CodePage, AnsiAsciiWithTerminator) {
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, nullptr, 0), 4);
  WCHAR out[8];
  std::fill(std::begin(out), std::end(out), kUntouched);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, out, 8), 4);
  EXPECT_EQ(std::wstring(out), L"abc");
}

TEST(CodePage, AnsiExplicitLengthDoesNotTerminate) {
  WCHAR out[8];
  std::fill(std::begin(out), std::end(out), kUntouched);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abcdef", 3, out, 8), 3);
  EXPECT_EQ(out[0], L'a');
  EXPECT_EQ(out[2], L'c');
  EXPECT_EQ(out[3], kUntouched);
}

TEST(CodePage, TooSmallBufferFails) {
  WCHAR out[2];
  // Presets a value the call would not report, so that an error left by an earlier call cannot
  // pass for this one.
  SetLastError(0xdeadbeef);
  // The text needs 4 units with its terminator and only 2 are offered; the result is 0, not a
  // partial count.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", -1, out, 2), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(CodePage, InvalidParameters) {
  WCHAR out[4];
  SetLastError(0xdeadbeef);
  // A source length of 0 is an error, not an empty text.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 0, out, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0xdeadbeef);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, nullptr, 3, out, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0xdeadbeef);
  // A null output buffer is accepted only with size 0, as a size query.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, nullptr, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// The input is passed with length -1, so it ends at its first NUL and cannot hold one itself.
struct Utf8Case {
  const char* input;
  std::wstring expected;  // UTF-16 code units, terminator excluded
};

TEST(CodePage, Utf8ToUtf16) {
  // The number of replacements depends on where decoding stops. A bad second byte goes with its
  // lead, so ED A0 80 gives 2 and F4 90 80 80 gives 3; C0 and F5 can never lead, so each of their
  // bytes counts alone, giving 2 and 4. A valid four-byte sequence becomes a surrogate pair:
  // U+1F600 less 0x10000 is 0xF600, which splits into D83D and DE00.
  const Utf8Case kCases[] = {
      {"plain", L"plain"},
      {"h\xC3\xA9llo", std::wstring{L'h', WCHAR(0xE9), L'l', L'l', L'o'}},
      {"\xE2\x82\xAC", std::wstring{WCHAR(0x20AC)}},
      {"\xF0\x9F\x98\x80", std::wstring{WCHAR(0xD83D), WCHAR(0xDE00)}},
      {"a\xFFz", std::wstring{L'a', WCHAR(0xFFFD), L'z'}},
      {"a\xC3", std::wstring{L'a', WCHAR(0xFFFD)}},
      {"a\xE2\x82", std::wstring{L'a', WCHAR(0xFFFD)}},  // cut short by the terminator
      {"\xE2\x28\xA1", std::wstring{WCHAR(0xFFFD), L'(', WCHAR(0xFFFD)}},
      {"\xED\xA0\x80", std::wstring(2, WCHAR(0xFFFD))},    // an encoded surrogate
      {"\xE0\x80\x80", std::wstring(2, WCHAR(0xFFFD))},    // overlong
      {"\xC0\xAF", std::wstring(2, WCHAR(0xFFFD))},        // overlong, invalid lead
      {"\xF4\x90\x80\x80", std::wstring(3, WCHAR(0xFFFD))},  // above U+10FFFF
      {"\xF5\x80\x80\x80", std::wstring(4, WCHAR(0xFFFD))},  // invalid lead
      {"\xED\x9F\xBF", std::wstring{WCHAR(0xD7FF)}},
      {"\xEF\xBF\xBF", std::wstring{WCHAR(0xFFFF)}},
      {"\xF4\x8F\xBF\xBF", std::wstring{WCHAR(0xDBFF), WCHAR(0xDFFF)}},
  };
  for (const Utf8Case& c : kCases) {
    SCOPED_TRACE(c.input);
    const int needed = MultiByteToWideChar(CP_UTF8, 0, c.input, -1, nullptr, 0);
    ASSERT_EQ(needed, static_cast<int>(c.expected.size()) + 1);
    std::wstring out(static_cast<size_t>(needed), kUntouched);
    ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.input, -1, &out[0], needed), needed);
    // The converted terminator is an ordinary element of the string here and must go before the
    // comparison.
    out.resize(out.size() - 1);
    EXPECT_EQ(out, c.expected);
  }
}

TEST(CodePage, Utf8SequenceCutByTheLengthIsOneReplacement) {
  WCHAR out[8];
  // The length leaves out the last of four bytes; the three that remain form one incomplete
  // sequence, hence one replacement and not three.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xF0\x9F\x98\x80", 3, out, 8), 1);
  EXPECT_EQ(out[0], WCHAR(0xFFFD));
}

TEST(CodePage, LoneSurrogateBecomesTheReplacementCharacter) {
  const WCHAR text[] = {L'a', WCHAR(0xD800), L'b', 0};
  char out[16];
  // One byte each for a and b, three for the replacement character and one for the terminator make
  // 6.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, out, 16, nullptr, nullptr), 6);
  // The literal is split because a hex escape takes every hex digit that follows, and b is one.
  EXPECT_EQ(std::string(out), "a\xEF\xBF\xBD" "b");
  SetLastError(0xdeadbeef);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, out, 16, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePage, Utf8StrictRejectsInvalidInput) {
  WCHAR out[8];
  SetLastError(0xdeadbeef);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xFFz", -1, out, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
}

TEST(CodePage, Utf16ToUtf8) {
  const WCHAR text[] = {L'h', WCHAR(0xE9), WCHAR(0xD83D), WCHAR(0xDE00), 0};
  const int needed = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  ASSERT_EQ(needed, 1 + 2 + 4 + 1);
  std::string out(static_cast<size_t>(needed), '*');
  ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], needed, nullptr, nullptr), needed);
  // The expected text is 7 bytes, 1 + 2 + 4, and the terminator is appended because the output
  // string still contains it.
  EXPECT_EQ(out, std::string("h\xC3\xA9\xF0\x9F\x98\x80", 7) + '\0');
}

#ifndef _WIN32
// Windows refuses a default character with CP_UTF8; Wine accepts it, so this
// holds natively only.
TEST(CodePage, Utf8RefusesADefaultCharacter) {
  char out[8];
  BOOL used = FALSE;
  SetLastError(0xdeadbeef);
  // The default character is null, so asking for the used flag is enough to be refused.
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, L"a", -1, out, 8, nullptr, &used), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}
#endif

TEST(CodePage, AnsiAsciiRoundTrip) {
  char out[8];
  // Starts as TRUE so that the call has to clear it.
  BOOL used = TRUE;
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, L"abc", -1, out, 8, nullptr, &used), 4);
  EXPECT_EQ(std::string(out), "abc");
  EXPECT_EQ(used, FALSE);
}

TEST(CodePage, AnsiUsesTheDefaultCharacterForWhatItCannotHold) {
  const WCHAR text[] = {L'a', WCHAR(0x4E2D), 0};  // a CJK character
  char out[8];
  BOOL used = FALSE;
  // The result counts the letter, the caller's "#" in place of the character the code page lacks,
  // and the terminator.
  EXPECT_EQ(WideCharToMultiByte(CP_ACP, 0, text, -1, out, 8, "#", &used), 3);
  EXPECT_EQ(std::string(out), "a#");
  EXPECT_EQ(used, TRUE);
}

}  // namespace
