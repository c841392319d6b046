#include "platform/native/OrvStrings.h"
#include "platform/native/OrvThreading.h"

namespace {

constexpr unsigned kReplacement = 0xFFFD;

bool IsAnsiCodePage(UINT codePage) {
  return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP;
}

int Fail(DWORD error) {
  SetLastError(error);
  return 0;
}

// Counts what would be written and writes while there is room; Windows
// reports a too small buffer only after converting what fits.
template <typename Unit>
struct Sink {
  Unit* out;
  int capacity;  // 0 = measure only
  int written = 0;
  bool overflow = false;
  void Put(Unit u) {
    if (capacity != 0) {
      if (written >= capacity) {
        overflow = true;
        return;
      }
      out[written] = u;
    }
    ++written;
  }
};

void PutUtf16(Sink<WCHAR>& sink, unsigned cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    sink.Put(static_cast<WCHAR>(0xD800 + (cp >> 10)));
    sink.Put(static_cast<WCHAR>(0xDC00 + (cp & 0x3FF)));
  } else {
    sink.Put(static_cast<WCHAR>(cp));
  }
}

// Decodes one UTF-8 sequence at s[*i]. Returns false for an ill-formed one,
// which then stands for one U+FFFD, having consumed the lead byte and the
// continuation bytes that followed it. A continuation byte that makes the
// sequence overlong, a surrogate or too large is consumed with it (so
// "\xED\xA0\x80" is two replacement characters, not three), which is what
// the Windows runtime we test against does.
bool DecodeUtf8(const unsigned char* s, int length, int* i, unsigned* cp) {
  const unsigned lead = s[(*i)++];
  if (lead < 0x80) {
    *cp = lead;
    return true;
  }
  int continuation = 0;
  unsigned low = 0x80, high = 0xBF, value = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    continuation = 1;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    continuation = 2;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;  // no encoded surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    continuation = 3;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return false;
  }
  for (int k = 0; k < continuation; ++k) {
    if (*i >= length) return false;
    const unsigned b = s[*i];
    if (b < 0x80 || b > 0xBF) return false;
    if (b < low || b > high) {
      ++*i;
      return false;
    }
    low = 0x80;
    high = 0xBF;
    value = (value << 6) | (b & 0x3F);
    ++*i;
  }
  *cp = value;
  return true;
}

void PutUtf8(Sink<CHAR>& sink, unsigned cp) {
  auto put = [&sink](unsigned b) { sink.Put(static_cast<CHAR>(static_cast<unsigned char>(b))); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

}  // namespace

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar) {
  if (lpMultiByteStr == nullptr || cbMultiByte == 0 || cchWideChar < 0 ||
      (cchWideChar != 0 && lpWideCharStr == nullptr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  int length = cbMultiByte;
  if (length < 0) {
    length = 0;
    while (lpMultiByteStr[length] != 0) ++length;
    ++length;  // the terminator is converted too
  }
  const auto* s = reinterpret_cast<const unsigned char*>(lpMultiByteStr);
  Sink<WCHAR> sink{lpWideCharStr, cchWideChar};
  if (CodePage == CP_UTF8) {
    if (dwFlags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS);
    for (int i = 0; i < length;) {
      unsigned cp = 0;
      if (!DecodeUtf8(s, length, &i, &cp)) {
        if (dwFlags & MB_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        cp = kReplacement;
      }
      PutUtf16(sink, cp);
    }
  } else if (IsAnsiCodePage(CodePage)) {
    for (int i = 0; i < length; ++i) sink.Put(static_cast<WCHAR>(s[i]));  // Latin-1
  } else {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (sink.overflow) return Fail(ERROR_INSUFFICIENT_BUFFER);
  return sink.written;
}

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                               LPBOOL lpUsedDefaultChar) {
  if (lpWideCharStr == nullptr || cchWideChar == 0 || cbMultiByte < 0 ||
      (cbMultiByte != 0 && lpMultiByteStr == nullptr)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  int length = cchWideChar;
  if (length < 0) length = lstrlenW(lpWideCharStr) + 1;
  Sink<CHAR> sink{lpMultiByteStr, cbMultiByte};
  if (CodePage == CP_UTF8) {
    // UTF-8 has no default character: Windows refuses the parameters.
    if (lpDefaultChar != nullptr || lpUsedDefaultChar != nullptr) return Fail(ERROR_INVALID_PARAMETER);
    if (dwFlags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) return Fail(ERROR_INVALID_FLAGS);
    for (int i = 0; i < length; ++i) {
      unsigned cp = static_cast<unsigned>(lpWideCharStr[i]);
      bool valid = cp <= 0x10FFFF;  // natively a wchar_t may hold a whole code point
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < length) {
        const unsigned next = static_cast<unsigned>(lpWideCharStr[i + 1]);
        if (next >= 0xDC00 && next <= 0xDFFF) {
          cp = 0x10000 + ((cp - 0xD800) << 10) + (next - 0xDC00);
          ++i;
        } else {
          valid = false;
        }
      } else if (cp >= 0xD800 && cp <= 0xDFFF) {
        valid = false;
      }
      if (!valid) {
        if (dwFlags & WC_ERR_INVALID_CHARS) return Fail(ERROR_NO_UNICODE_TRANSLATION);
        cp = kReplacement;
      }
      PutUtf8(sink, cp);
    }
  } else if (IsAnsiCodePage(CodePage)) {
    const CHAR fallback = lpDefaultChar != nullptr ? *lpDefaultChar : '?';
    if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = FALSE;
    for (int i = 0; i < length; ++i) {
      const unsigned cp = static_cast<unsigned>(lpWideCharStr[i]);
      if (cp <= 0xFF) {
        sink.Put(static_cast<CHAR>(static_cast<unsigned char>(cp)));
      } else {
        sink.Put(fallback);
        if (lpUsedDefaultChar != nullptr) *lpUsedDefaultChar = TRUE;
      }
    }
  } else {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (sink.overflow) return Fail(ERROR_INSUFFICIENT_BUFFER);
  return sink.written;
}
