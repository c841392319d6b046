// What VariantClear and VariantCopy own and free.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "CountingFakes.h"
#include "platform/OrvPlatform.h"

namespace {

using orv::test::CountingUnknown;

// VariantInit doesn't free what was there, so it may be used on a variant with indeterminate
// contents, as here. The type is set to VT_I4 first so that the change can be seen.
TEST(Variant, InitMakesItEmpty) {
  VARIANT v;
  v.vt = VT_I4;
  VariantInit(&v);
  EXPECT_EQ(V_VT(&v), VT_EMPTY);
}

TEST(Variant, ClearFreesTheBstr) {
  const long liveBefore = orv::platform::LiveBstrs();
  VARIANT v;
  VariantInit(&v);
  V_VT(&v) = VT_BSTR;
  V_BSTR(&v) = SysAllocString(L"owned");
  ASSERT_NE(v.bstrVal, nullptr);
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(orv::platform::LiveBstrs(), liveBefore);  // 0 == 0 on Windows
}

// The AddRef stands for the reference that the variant owns: the count goes from 1 to 2, and
// VariantClear brings it back to 1.
TEST(Variant, ClearReleasesTheInterface) {
  CountingUnknown unknown;
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_UNKNOWN;
  unknown.AddRef();
  V_UNKNOWN(&v) = &unknown;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
  EXPECT_EQ(unknown.refs(), 1);
}

// The type promises an interface but the pointer is null: VariantClear must skip the Release and
// still empty the variant.
TEST(Variant, ClearOfNullInterfaceIsFine) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = nullptr;
  EXPECT_EQ(VariantClear(&v), S_OK);
  EXPECT_EQ(v.vt, VT_EMPTY);
}

// With VT_BYREF the variant only points at a variable of the caller's. Clearing it resets the type
// and leaves the BSTR and the interface to their owners, which is why owned is freed by hand at
// the end.
TEST(Variant, ClearLeavesByrefDataAlone) {
  BSTR owned = SysAllocString(L"still mine");
  CountingUnknown unknown;
  IUnknown* unknownPointer = &unknown;

  VARIANT byrefBstr;
  VariantInit(&byrefBstr);
  byrefBstr.vt = VT_BYREF | VT_BSTR;
  V_BSTRREF(&byrefBstr) = &owned;
  EXPECT_EQ(VariantClear(&byrefBstr), S_OK);
  EXPECT_EQ(byrefBstr.vt, VT_EMPTY);
  EXPECT_EQ(std::wstring(owned), L"still mine");

  VARIANT byrefUnknown;
  VariantInit(&byrefUnknown);
  byrefUnknown.vt = VT_BYREF | VT_UNKNOWN;
  byrefUnknown.ppunkVal = &unknownPointer;
  EXPECT_EQ(VariantClear(&byrefUnknown), S_OK);
  // No reference was taken for this variant, so a Release by VariantClear would have brought the
  // count from 1 to 0.
  EXPECT_EQ(unknown.refs(), 1);
  SysFreeString(owned);
}

struct TypeCase {
  VARTYPE vt;
  HRESULT expected;
};

// The modifier bits matter as much as the base type: VT_I4 is accepted plain, by reference or as
// an array, but refused with VT_VECTOR or VT_RESERVED. VT_BYREF is refused with VT_EMPTY and
// VT_NULL, which have no data to refer to.
TEST(Variant, ClearValidatesTheType) {
  static const TypeCase kCases[] = {
      {VT_EMPTY, S_OK},
      {VT_NULL, S_OK},
      {VT_I4, S_OK},
      {VT_UINT, S_OK},
      {VT_BYREF | VT_I4, S_OK},
      {VT_CLSID, S_OK},
      {VT_DECIMAL, S_OK},
      {VT_ARRAY | VT_I4, S_OK},  // with a NULL array
      {15, DISP_E_BADVARTYPE},
      {VT_VOID, DISP_E_BADVARTYPE},
      {VT_HRESULT, DISP_E_BADVARTYPE},
      {VT_LPWSTR, DISP_E_BADVARTYPE},
      {0x7F, DISP_E_BADVARTYPE},
      {VT_VECTOR | VT_I4, DISP_E_BADVARTYPE},
      {VT_RESERVED | VT_I4, DISP_E_BADVARTYPE},
      {VT_BYREF | VT_EMPTY, DISP_E_BADVARTYPE},
      {VT_BYREF | VT_NULL, DISP_E_BADVARTYPE},
  };
  for (const TypeCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "vt=0x" << std::hex << c.vt);
    VARIANT v;
    // Zeroing makes the pointer members null, so that an accepted type that owns something, such
    // as the array, has nothing to free.
    std::memset(&v, 0, sizeof v);
    v.vt = c.vt;
    EXPECT_EQ(VariantClear(&v), c.expected);
    // A rejected variant is left as it was.
    EXPECT_EQ(v.vt, SUCCEEDED(c.expected) ? VARTYPE(VT_EMPTY) : c.vt);
  }
}

// The source array has no terminator, so the length can come only from the 3 given. A copy that
// looked for a NUL would keep just the 'x'; the memcmp covers all three characters.
TEST(Variant, CopyDuplicatesTheBstrWithItsEmbeddedNuls) {
  static const OLECHAR kText[] = {L'x', L'\0', L'y'};
  VARIANT src, dst;
  VariantInit(&src);
  VariantInit(&dst);
  src.vt = VT_BSTR;
  src.bstrVal = SysAllocStringLen(kText, 3);
  ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
  EXPECT_EQ(dst.vt, VT_BSTR);
  ASSERT_NE(dst.bstrVal, nullptr);
  // Two separate blocks are needed because both variants are cleared below; a shared one would be
  // freed twice.
  EXPECT_NE(dst.bstrVal, src.bstrVal);
  EXPECT_EQ(SysStringLen(dst.bstrVal), 3u);
  EXPECT_EQ(std::memcmp(dst.bstrVal, kText, sizeof kText), 0);
  EXPECT_EQ(VariantClear(&src), S_OK);
  EXPECT_EQ(VariantClear(&dst), S_OK);
}

// Three bytes are one and a half characters. A copy measured in characters would take 3 / 2 = 1 of
// them, two bytes, and lose the 'c', so the byte length has to be carried over.
TEST(Variant, CopyKeepsAnOddByteLength) {
  VARIANT src, dst;
  VariantInit(&src);
  VariantInit(&dst);
  src.vt = VT_BSTR;
  src.bstrVal = SysAllocStringByteLen("abc", 3);
  ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
  EXPECT_EQ(SysStringByteLen(dst.bstrVal), 3u);
  EXPECT_EQ(std::memcmp(dst.bstrVal, "abc", 3), 0);
  VariantClear(&src);
  VariantClear(&dst);
}

// A null BSTR stands for an empty string, but the copy gets a real block of length 0. The
// destination therefore has something to free, while the source has nothing.
TEST(Variant, CopyOfNullBstrGivesAnEmptyString) {
  VARIANT src, dst;
  VariantInit(&src);
  VariantInit(&dst);
  src.vt = VT_BSTR;
  src.bstrVal = nullptr;
  ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
  EXPECT_EQ(dst.vt, VT_BSTR);
  ASSERT_NE(dst.bstrVal, nullptr);
  EXPECT_EQ(SysStringLen(dst.bstrVal), 0u);
  VariantClear(&dst);
}

// The source goes from 1 to 2 for src's reference and to 3 for the one VariantCopy adds for dst.
// The previous object drops from 2 to 1 because dst's old value is released by the copy.
TEST(Variant, CopyAddRefsTheInterfaceAndClearsTheDestinationFirst) {
  CountingUnknown source, previous;
  VARIANT src, dst;
  VariantInit(&src);
  VariantInit(&dst);
  src.vt = VT_UNKNOWN;
  src.punkVal = &source;
  source.AddRef();
  dst.vt = VT_UNKNOWN;
  dst.punkVal = &previous;
  previous.AddRef();
  ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
  EXPECT_EQ(dst.punkVal, static_cast<IUnknown*>(&source));
  EXPECT_EQ(source.refs(), 3);
  EXPECT_EQ(previous.refs(), 1);
  VariantClear(&dst);
  VariantClear(&src);
  EXPECT_EQ(source.refs(), 1);
}

// Only the pointer is copied, so both variants refer to value and neither owns it; nothing needs
// clearing afterwards.
TEST(Variant, CopyOfByrefSharesTheReferencedData) {
  LONG value = 7;
  VARIANT src, dst;
  VariantInit(&src);
  VariantInit(&dst);
  src.vt = VT_BYREF | VT_I4;
  src.plVal = &value;
  ASSERT_EQ(VariantCopy(&dst, &src), S_OK);
  EXPECT_EQ(dst.vt, VT_BYREF | VT_I4);
  EXPECT_EQ(dst.plVal, &value);
}

// Clearing the destination first would free the source as well. The unchanged pointer shows that
// the string was neither freed nor reallocated.
TEST(Variant, CopyToItselfKeepsTheValue) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(L"same");
  BSTR before = v.bstrVal;
  EXPECT_EQ(VariantCopy(&v, &v), S_OK);
  EXPECT_EQ(v.bstrVal, before);
  VariantClear(&v);
}

// The source type is checked before the destination is cleared, so dst keeps its 99 after each
// refusal. VT_CLSID is in the list although VariantClear accepts it: the two functions don't allow
// the same types.
TEST(Variant, CopyRefusesABadType) {
  VARIANT src, dst;
  VariantInit(&dst);
  std::memset(&src, 0, sizeof src);
  dst.vt = VT_I4;
  dst.lVal = 99;
  for (VARTYPE bad : {VARTYPE(VT_CLSID), VARTYPE(15), VARTYPE(VT_VECTOR | VT_I4)}) {
    SCOPED_TRACE(bad);
    src.vt = bad;
    EXPECT_EQ(VariantCopy(&dst, &src), DISP_E_BADVARTYPE);
    EXPECT_EQ(dst.vt, VT_I4);
    EXPECT_EQ(dst.lVal, 99);
  }
}

}  // namespace
