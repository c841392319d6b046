// BSTR behaviour that callers depend on: the byte-length prefix, embedded
// NULs, NULL handling and reallocation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/OrvPlatform.h"

namespace {

// Checks the layout and lifetime rules of BSTRs through the Sys*String calls. A BSTR points at its
// first character and its byte length sits in the DWORD just before, which this helper reads by
// stepping one DWORD back, so it needs a non-null string. Most tests keep their string in a holder
// that frees it at scope exit. The reallocating calls get the address of the holder's field, so
// the holder owns whatever string they leave there.
DWORD Prefix(BSTR b) { return reinterpret_cast<const DWORD*>(b)[-1]; }

// Frees at scope exit, so that a failed assertion does not leak.
struct BstrHolder {
  // Starting from null lets a test hand the field to a reallocating call as "no string yet";
  // freeing null at scope exit does nothing.
  BSTR value = nullptr;
  ~BstrHolder() { SysFreeString(value); }
};

TEST(Bstr, PrefixHoldsTheByteLengthAndTheStringIsTerminated) {
  BstrHolder b{SysAllocString(L"abc")};
  ASSERT_NE(b.value, nullptr);
  EXPECT_EQ(SysStringLen(b.value), 3u);
  EXPECT_EQ(SysStringByteLen(b.value), 3u * sizeof(WCHAR));
  EXPECT_EQ(Prefix(b.value), 3u * sizeof(WCHAR));
  EXPECT_EQ(std::wstring(b.value), L"abc");
  EXPECT_EQ(b.value[3], L'\0');
}

TEST(Bstr, LengthCountsEmbeddedNuls) {
  static const OLECHAR kText[] = {L'a', L'\0', L'b', L'\0', L'c'};
  BstrHolder b{SysAllocStringLen(kText, 5)};
  ASSERT_NE(b.value, nullptr);
  EXPECT_EQ(SysStringLen(b.value), 5u);
  // lstrlenW stops at the first NUL and sees only "a", while the prefix still counts all 5
  // characters.
  EXPECT_EQ(lstrlenW(b.value), 1);
  EXPECT_EQ(std::memcmp(b.value, kText, sizeof kText), 0);
  EXPECT_EQ(b.value[5], L'\0');
}

TEST(Bstr, AllocStringLenWithoutSourceReservesRoomAndTerminates) {
  BstrHolder b{SysAllocStringLen(nullptr, 4)};
  ASSERT_NE(b.value, nullptr);
  EXPECT_EQ(SysStringLen(b.value), 4u);
  EXPECT_EQ(b.value[4], L'\0');
  for (int i = 0; i < 4; ++i) b.value[i] = L'x';  // the room is writable
  EXPECT_EQ(std::wstring(b.value), L"xxxx");
}

TEST(Bstr, EmptyStringIsNotNull) {
  BstrHolder b{SysAllocString(L"")};
  ASSERT_NE(b.value, nullptr);
  EXPECT_EQ(SysStringLen(b.value), 0u);
  EXPECT_EQ(b.value[0], L'\0');
}

TEST(Bstr, NullIsAcceptedEverywhere) {
  EXPECT_EQ(SysAllocString(nullptr), nullptr);
  EXPECT_EQ(SysStringLen(nullptr), 0u);
  EXPECT_EQ(SysStringByteLen(nullptr), 0u);
  SysFreeString(nullptr);
}

TEST(Bstr, ByteLenKeepsOddByteCounts) {
  BstrHolder b{SysAllocStringByteLen("abcde", 5)};
  ASSERT_NE(b.value, nullptr);
  EXPECT_EQ(SysStringByteLen(b.value), 5u);
  EXPECT_EQ(Prefix(b.value), 5u);
  // With two-byte WCHARs, 5 bytes make 2 whole characters: the division drops the odd byte, which
  // only the byte length still shows.
  EXPECT_EQ(SysStringLen(b.value), 5u / sizeof(WCHAR));
  EXPECT_EQ(std::memcmp(b.value, "abcde", 5), 0);
  EXPECT_EQ(reinterpret_cast<const char*>(b.value)[5], '\0');
}

TEST(Bstr, ByteLenWithoutSourceReservesRoom) {
  BstrHolder b{SysAllocStringByteLen(nullptr, 8)};
  ASSERT_NE(b.value, nullptr);
  EXPECT_EQ(SysStringByteLen(b.value), 8u);
}

TEST(Bstr, ReAllocStringReplacesTheContents) {
  BstrHolder b{SysAllocString(L"ab")};
  ASSERT_NE(b.value, nullptr);
  // The call replaces the pointer in the holder, so a copy of the old pointer must not be used
  // afterwards.
  EXPECT_EQ(SysReAllocString(&b.value, L"longer text"), TRUE);
  EXPECT_EQ(std::wstring(b.value), L"longer text");
  EXPECT_EQ(SysStringLen(b.value), 11u);
}

TEST(Bstr, ReAllocStringOfNullAllocates) {
  BstrHolder b;
  EXPECT_EQ(SysReAllocString(&b.value, L"new"), TRUE);
  ASSERT_NE(b.value, nullptr);
  EXPECT_EQ(std::wstring(b.value), L"new");
}

TEST(Bstr, ReAllocStringLenMayCopyFromItself) {
  BstrHolder b{SysAllocString(L"abcdef")};
  ASSERT_NE(b.value, nullptr);
  // The source lies inside the string being replaced, so its characters must be taken before the
  // old block goes away. Three characters from offset 2 of "abcdef" give "cde".
  EXPECT_EQ(SysReAllocStringLen(&b.value, b.value + 2, 3), TRUE);
  EXPECT_EQ(SysStringLen(b.value), 3u);
  EXPECT_EQ(std::wstring(b.value), L"cde");
}

TEST(Bstr, ReAllocStringLenWithoutSourceKeepsThePrefixThatFits) {
  BstrHolder b{SysAllocString(L"abcdef")};
  ASSERT_NE(b.value, nullptr);
  EXPECT_EQ(SysReAllocStringLen(&b.value, nullptr, 2), TRUE);
  EXPECT_EQ(SysStringLen(b.value), 2u);
  EXPECT_EQ(b.value[0], L'a');
  EXPECT_EQ(b.value[1], L'b');
  EXPECT_EQ(b.value[2], L'\0');
}

TEST(Bstr, ReAllocStringToNullFreesAndGivesNull) {
  BstrHolder b{SysAllocString(L"abcd")};
  // Success here means TRUE together with a null string, so a null result alone is no sign of
  // failure.
  EXPECT_EQ(SysReAllocString(&b.value, nullptr), TRUE);
  EXPECT_EQ(b.value, nullptr);
}

TEST(Bstr, ReAllocStringLenOfNullAllocates) {
  BstrHolder b;
  EXPECT_EQ(SysReAllocStringLen(&b.value, nullptr, 3), TRUE);
  ASSERT_NE(b.value, nullptr);
  EXPECT_EQ(SysStringLen(b.value), 3u);
}

TEST(Bstr, ReAllocWithoutTargetFails) {
  EXPECT_EQ(SysReAllocString(nullptr, L"x"), FALSE);
}

}  // namespace
