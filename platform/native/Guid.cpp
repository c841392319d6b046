/*
 * Formats GUIDs as 38-character braced text, parses that text back, and defines the null and basic
 * COM identifiers. Both parsing functions go through ParseBracedGuid, which walks the text with
 * one position that Expect and ReadHex advance only on a match, so the first mismatch ends the
 * parse. For null text both store the null identifier and succeed. For malformed text
 * CLSIDFromString stores the null identifier, while IIDFromString leaves the output as it was.
 */
#include <cstdio>

#include "platform/native/OrvGuid.h"

EXTERN_C const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
EXTERN_C const IID IID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
EXTERN_C const CLSID CLSID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
EXTERN_C const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
EXTERN_C const IID IID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

namespace {

// 38 characters of text and the terminator.
constexpr int kGuidChars = 39;

int HexValue(OLECHAR c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text[*pos]; false on a non-hex character.
bool ReadHex(LPCOLESTR text, int* pos, int digits, unsigned long* value) {
  unsigned long v = 0;
  for (int i = 0; i < digits; ++i) {
    const int d = HexValue(text[*pos + i]);
    // The terminating NUL is not a hex digit either, so short text stops here and nothing past its
    // end is read.
    if (d < 0) return false;
    // "1F" gives 1, then 1 * 16 + 15 = 31. Callers ask for at most 8 digits, which fit in 32 bits.
    v = v * 16 + static_cast<unsigned long>(d);
  }
  *pos += digits;
  *value = v;
  return true;
}

bool Expect(LPCOLESTR text, int* pos, OLECHAR c) {
  if (text[*pos] != c) return false;
  ++*pos;
  return true;
}

// Exactly "{8-4-4-4-12}" with nothing after the closing brace.
bool ParseBracedGuid(LPCOLESTR text, GUID* out) {
  int pos = 0;
  unsigned long v = 0;
  // Filled locally so that a failed parse leaves *out unchanged.
  GUID g{};
  if (!Expect(text, &pos, L'{') || !ReadHex(text, &pos, 8, &v)) return false;
  g.Data1 = static_cast<DWORD>(v);
  if (!Expect(text, &pos, L'-') || !ReadHex(text, &pos, 4, &v)) return false;
  g.Data2 = static_cast<WORD>(v);
  if (!Expect(text, &pos, L'-') || !ReadHex(text, &pos, 4, &v)) return false;
  g.Data3 = static_cast<WORD>(v);
  if (!Expect(text, &pos, L'-')) return false;
  for (int i = 0; i < 8; ++i) {
    // The last dash comes after two bytes of Data4, splitting it 4-12 in digits.
    if (i == 2 && !Expect(text, &pos, L'-')) return false;
    if (!ReadHex(text, &pos, 2, &v)) return false;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  if (!Expect(text, &pos, L'}') || text[pos] != 0) return false;
  *out = g;
  return true;
}

}  // namespace

int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
  if (lpsz == nullptr || cchMax < kGuidChars) return 0;
  char narrow[kGuidChars];
  std::snprintf(narrow, sizeof narrow, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(rguid.Data1), static_cast<unsigned>(rguid.Data2),
                static_cast<unsigned>(rguid.Data3), rguid.Data4[0], rguid.Data4[1], rguid.Data4[2],
                rguid.Data4[3], rguid.Data4[4], rguid.Data4[5], rguid.Data4[6], rguid.Data4[7]);
  // Copies the terminator too, which the returned count of 39 includes.
  for (int i = 0; i < kGuidChars; ++i) lpsz[i] = static_cast<unsigned char>(narrow[i]);
  return kGuidChars;
}

HRESULT WINAPI CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
  if (pclsid == nullptr) return E_INVALIDARG;
  if (lpsz == nullptr) {
    *pclsid = CLSID_NULL;
    return S_OK;
  }
  if (ParseBracedGuid(lpsz, pclsid)) return S_OK;
  *pclsid = CLSID_NULL;
  return CO_E_CLASSSTRING;
}

HRESULT WINAPI IIDFromString(LPCOLESTR lpsz, LPIID lpiid) {
  if (lpiid == nullptr) return E_INVALIDARG;
  if (lpsz == nullptr) {
    *lpiid = IID_NULL;
    return S_OK;
  }
  size_t length = 0;
  while (lpsz[length] != 0) ++length;
  // A wrong length is E_INVALIDARG; 38 characters in the wrong form give CO_E_IIDSTRING.
  if (length != kGuidChars - 1) return E_INVALIDARG;
  return ParseBracedGuid(lpsz, lpiid) ? S_OK : CO_E_IIDSTRING;
}
