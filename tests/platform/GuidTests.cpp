// GUID text forms and comparisons.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/OrvPlatform.h"

namespace {

// Checks writing GUIDs as text, reading them back and comparing them. StringFromGUID2 returns the
// number of characters written, terminator included, or 0 if the buffer is too short.
// CLSIDFromString and IIDFromString both read the braced form but report malformed text
// differently. Parse targets start out as a sentinel, so a match shows that the call really stored
// a value.
constexpr int kGuidChars = 39;  // 38 characters and the terminator

// The first three fields print as numbers, the last eight bytes in order, with the first two of
// them forming the fourth group: 0x01, 0x23 become 0123.
const GUID kSample = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
const GUID kSentinel = {0xdeadbeef, 0xbeef, 0xbeef, {0xde, 0xad, 0xbe, 0xef, 0xde, 0xad, 0xbe, 0xef}};

TEST(Guid, WellKnownInterfaceIds) {
  WCHAR text[kGuidChars];
  ASSERT_EQ(StringFromGUID2(IID_IUnknown, text, kGuidChars), 39);
  EXPECT_EQ(std::wstring(text), L"{00000000-0000-0000-C000-000000000046}");
  ASSERT_EQ(StringFromGUID2(IID_IClassFactory, text, kGuidChars), 39);
  EXPECT_EQ(std::wstring(text), L"{00000001-0000-0000-C000-000000000046}");
  EXPECT_TRUE(IsEqualGUID(__uuidof(IUnknown), IID_IUnknown));
  EXPECT_TRUE(IsEqualGUID(__uuidof(IClassFactory), IID_IClassFactory));
}

TEST(Guid, StringFromGuidIsUpperCaseAndBraced) {
  WCHAR text[64];
  EXPECT_EQ(StringFromGUID2(kSample, text, 64), 39);
  EXPECT_EQ(std::wstring(text), L"{12345678-9ABC-DEF0-0123-456789ABCDEF}");
}

TEST(Guid, StringFromGuidNeedsRoomForTheTerminator) {
  WCHAR text[kGuidChars];
  // 38 units would hold the visible characters but not the terminator, so the call fails instead
  // of cutting the text.
  EXPECT_EQ(StringFromGUID2(kSample, text, kGuidChars - 1), 0);
}

TEST(Guid, RoundTripThroughText) {
  WCHAR text[kGuidChars];
  ASSERT_EQ(StringFromGUID2(kSample, text, kGuidChars), 39);
  CLSID parsed = kSentinel;
  EXPECT_EQ(CLSIDFromString(text, &parsed), S_OK);
  EXPECT_TRUE(IsEqualCLSID(parsed, kSample));
  IID parsedIid = kSentinel;
  EXPECT_EQ(IIDFromString(text, &parsedIid), S_OK);
  EXPECT_TRUE(parsedIid == kSample);
}

TEST(Guid, ParsingAcceptsLowerCase) {
  CLSID parsed = kSentinel;
  EXPECT_EQ(CLSIDFromString(L"{12345678-9abc-def0-0123-456789abcdef}", &parsed), S_OK);
  EXPECT_TRUE(parsed == kSample);
}

TEST(Guid, NullTextIsTheNullGuid) {
  CLSID parsed = kSentinel;
  // Null text is not malformed: it succeeds and gives the all-zero GUID, unlike the empty string
  // tested below.
  EXPECT_EQ(CLSIDFromString(nullptr, &parsed), S_OK);
  EXPECT_TRUE(parsed == GUID_NULL);
  IID parsedIid = kSentinel;
  EXPECT_EQ(IIDFromString(nullptr, &parsedIid), S_OK);
  EXPECT_TRUE(parsedIid == IID_NULL);
}

TEST(Guid, MalformedClassIdText) {
  // Each text breaks the form in one way: nothing at all, no braces, no closing brace, a G among
  // the hex digits, a plus for a dash, and a character after the closing brace.
  static const wchar_t* const kMalformed[] = {
      L"",
      L"12345678-9ABC-DEF0-0123-456789ABCDEF",
      L"{12345678-9ABC-DEF0-0123-456789ABCDEF",
      L"{12345678-9ABC-DEF0-0123-456789ABCDEG}",
      L"{12345678+9ABC-DEF0-0123-456789ABCDEF}",
      L"{12345678-9ABC-DEF0-0123-456789ABCDEF}x",
  };
  for (size_t i = 0; i < sizeof kMalformed / sizeof kMalformed[0]; ++i) {
    SCOPED_TRACE(testing::Message() << "malformed text #" << i);
    CLSID parsed = kSentinel;
    EXPECT_EQ(CLSIDFromString(kMalformed[i], &parsed), CO_E_CLASSSTRING);
  }
}

struct IidCase {
  const wchar_t* text;
  HRESULT expected;
};

TEST(Guid, MalformedInterfaceIdText) {
  // The length decides the error: text that is not 38 characters long gives E_INVALIDARG, while
  // text of the right length with a bad character or wrong brackets gives CO_E_IIDSTRING.
  static const IidCase kCases[] = {
      {L"", E_INVALIDARG},
      {L"12345678-9ABC-DEF0-0123-456789ABCDEF", E_INVALIDARG},  // not 38 characters
      {L"{12345678-9ABC-DEF0-0123-456789ABCDEG}", CO_E_IIDSTRING},
      {L"(12345678-9ABC-DEF0-0123-456789ABCDEF)", CO_E_IIDSTRING},
  };
  for (const IidCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "length " << lstrlenW(c.text));
    IID parsed = kSentinel;
    EXPECT_EQ(IIDFromString(c.text, &parsed), c.expected);
  }
}

TEST(Guid, ComparisonOperators) {
  GUID copy = kSample;
  EXPECT_TRUE(copy == kSample);
  EXPECT_FALSE(copy != kSample);
  // Changes one bit of the very last byte, 0xEF to 0xEE, so a comparison that stopped early would
  // still report equality.
  copy.Data4[7] ^= 1;
  EXPECT_TRUE(copy != kSample);
  EXPECT_FALSE(IsEqualIID(copy, kSample));
  EXPECT_FALSE(IsEqualGUID(GUID_NULL, IID_IUnknown));
}

}  // namespace
