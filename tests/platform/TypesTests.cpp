// Sizes and HRESULT values that component code and its records rely on.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/OrvPlatform.h"

namespace {

// LONG, ULONG and DWORD must stay at 4 bytes even on a host whose own long has 8, or records built
// from them would change their layout.
TEST(PlatformTypes, IntegersHaveTheirWindowsSizes) {
  EXPECT_EQ(sizeof(LONG), 4u);
  EXPECT_EQ(sizeof(ULONG), 4u);
  EXPECT_EQ(sizeof(DWORD), 4u);
  EXPECT_EQ(sizeof(HRESULT), 4u);
  EXPECT_EQ(sizeof(BOOL), 4u);
  EXPECT_EQ(sizeof(WORD), 2u);
  EXPECT_EQ(sizeof(SHORT), 2u);
  EXPECT_EQ(sizeof(BYTE), 1u);
  EXPECT_EQ(sizeof(LONGLONG), 8u);
  EXPECT_EQ(sizeof(VARIANT_BOOL), 2u);
  EXPECT_EQ(sizeof(VARTYPE), 2u);
  EXPECT_EQ(sizeof(DATE), 8u);
  EXPECT_EQ(sizeof(FILETIME), 8u);
  EXPECT_EQ(sizeof(GUID), 16u);
#if defined(_WIN64)
  // Its largest member, a record and its IRecordInfo, is two pointers.
  EXPECT_EQ(sizeof(VARIANT), 24u);
#else
  // The type and three reserved words take 8 bytes and the union another 8. In a 64-bit build two
  // pointers make the union 16 bytes, hence 24.
  EXPECT_EQ(sizeof(VARIANT), 16u);
#endif
  EXPECT_EQ(sizeof(ULONG_PTR), sizeof(void*));
  // This pins both width and sign: -1 wraps to 2^32 - 1 only in an unsigned type of 32 bits.
  EXPECT_EQ(static_cast<ULONG>(-1), 4294967295u);
  // True is -1, all 16 bits set, so a VARIANT_BOOL must not be compared with TRUE, which is 1.
  EXPECT_EQ(VARIANT_TRUE, -1);
}

// The expected value is unsigned because a failure code such as 0x80004005 doesn't fit a signed
// 32-bit type.
struct HresultCase {
  const char* name;
  HRESULT value;
  uint32_t expected;
};

TEST(PlatformTypes, HresultsHaveTheirWindowsValues) {
  // The last rows check the macros' arithmetic. ERROR_TIMEOUT is 1460, or 0x5B4, and becomes
  // 0x800705B4, while ERROR_SUCCESS must stay 0 and not turn into 0x80070000. MAKE_HRESULT puts
  // the severity in bit 31 and the facility from bit 16 up: 0x80000000, 0x00040000 and 0x201 give
  // 0x80040201.
  static const HresultCase kCases[] = {
      {"S_OK", S_OK, 0x00000000u},
      {"S_FALSE", S_FALSE, 0x00000001u},
      {"E_UNEXPECTED", E_UNEXPECTED, 0x8000FFFFu},
      {"E_NOTIMPL", E_NOTIMPL, 0x80004001u},
      {"E_NOINTERFACE", E_NOINTERFACE, 0x80004002u},
      {"E_POINTER", E_POINTER, 0x80004003u},
      {"E_ABORT", E_ABORT, 0x80004004u},
      {"E_FAIL", E_FAIL, 0x80004005u},
      {"E_PENDING", E_PENDING, 0x8000000Au},
      {"E_ACCESSDENIED", E_ACCESSDENIED, 0x80070005u},
      {"E_OUTOFMEMORY", E_OUTOFMEMORY, 0x8007000Eu},
      {"E_INVALIDARG", E_INVALIDARG, 0x80070057u},
      {"CLASS_E_NOAGGREGATION", CLASS_E_NOAGGREGATION, 0x80040110u},
      {"CLASS_E_CLASSNOTAVAILABLE", CLASS_E_CLASSNOTAVAILABLE, 0x80040111u},
      {"REGDB_E_CLASSNOTREG", REGDB_E_CLASSNOTREG, 0x80040154u},
      {"CO_E_NOTINITIALIZED", CO_E_NOTINITIALIZED, 0x800401F0u},
      {"CO_E_CLASSSTRING", CO_E_CLASSSTRING, 0x800401F3u},
      {"CO_E_OBJNOTREG", CO_E_OBJNOTREG, 0x800401FBu},
      {"RPC_E_CHANGED_MODE", RPC_E_CHANGED_MODE, 0x80010106u},
      {"SELFREG_E_TYPELIB", SELFREG_E_TYPELIB, 0x80040200u},
      {"SELFREG_E_CLASS", SELFREG_E_CLASS, 0x80040201u},
      {"DISP_E_TYPEMISMATCH", DISP_E_TYPEMISMATCH, 0x80020005u},
      {"DISP_E_BADVARTYPE", DISP_E_BADVARTYPE, 0x80020008u},
      {"HRESULT_FROM_WIN32(ERROR_TIMEOUT)", HRESULT_FROM_WIN32(ERROR_TIMEOUT), 0x800705B4u},
      {"HRESULT_FROM_WIN32(ERROR_INVALID_DATA)", HRESULT_FROM_WIN32(ERROR_INVALID_DATA), 0x8007000Du},
      {"HRESULT_FROM_WIN32(ERROR_NOT_FOUND)", HRESULT_FROM_WIN32(ERROR_NOT_FOUND), 0x80070490u},
      {"HRESULT_FROM_WIN32(ERROR_SUCCESS)", HRESULT_FROM_WIN32(ERROR_SUCCESS), 0x00000000u},
      {"MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x201)",
       MAKE_HRESULT(SEVERITY_ERROR, FACILITY_ITF, 0x201), 0x80040201u},
      {"MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, 5)",
       MAKE_HRESULT(SEVERITY_ERROR, FACILITY_WIN32, 5), 0x80070005u},
  };
  for (const HresultCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(static_cast<uint32_t>(c.value), c.expected);
    // Bit 31 alone decides between failure and success, so S_FALSE, though not zero, counts as
    // success.
    EXPECT_EQ(FAILED(c.value), (c.expected & 0x80000000u) != 0);
    EXPECT_EQ(SUCCEEDED(c.value), (c.expected & 0x80000000u) == 0);
  }
}

// A HRESULT must be usable where a constant is required, as in the SDK.
TEST(PlatformTypes, HresultsAreConstantExpressions) {
  auto classify = [](HRESULT hr) {
    // The real check is made by the compiler: case labels must be distinct constant expressions,
    // so a macro that needed a run-time call would not build. The expectations below only confirm
    // the values.
    switch (hr) {
      case E_POINTER: return 1;
      case HRESULT_FROM_WIN32(ERROR_TIMEOUT): return 2;
      default: return 0;
    }
  };
  EXPECT_EQ(classify(E_POINTER), 1);
  EXPECT_EQ(classify(static_cast<HRESULT>(0x800705B4u)), 2);
  EXPECT_EQ(classify(E_FAIL), 0);
}

}  // namespace
