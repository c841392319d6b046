// wsprintfW as user32 implements it, which is not the C library's swprintf:
// the output buffer is assumed to hold 1024 characters, the precision of a
// number counts its sign, and over-long output is cut, not refused.
#include "platform/native/OrvStrings.h"

namespace {

constexpr unsigned kBufferChars = 1024;  // including the terminator

enum class Kind { WideChar, NarrowChar, WideString, NarrowString, Signed, Unsigned, Hex, Unknown };

struct Conversion {
  bool leftAlign = false;
  bool hexPrefix = false;
  bool zeroPad = false;
  bool upper = false;
  bool wide64 = false;   // I64
  bool pointer = false;  // pointer-sized: %p and the I prefix
  unsigned width = 0;
  unsigned precision = 0;
  Kind kind = Kind::Unknown;
};

// Reads one conversion after its '%'. The flags are recognised only in the
// order '-', '#', '0', as user32 does. Returns the number of characters
// consumed; an unknown conversion character is not consumed, so it is then
// printed as ordinary text.
unsigned ParseConversion(LPCWSTR format, Conversion* conversion) {
  LPCWSTR p = format;
  bool isLong = false, isShort = false, isWide = false;
  if (*p == L'-') { conversion->leftAlign = true; ++p; }
  if (*p == L'#') { conversion->hexPrefix = true; ++p; }
  if (*p == L'0') { conversion->zeroPad = true; ++p; }
  while (*p >= L'0' && *p <= L'9') conversion->width = conversion->width * 10 + static_cast<unsigned>(*p++ - L'0');
  if (*p == L'.') {
    ++p;
    while (*p >= L'0' && *p <= L'9')
      conversion->precision = conversion->precision * 10 + static_cast<unsigned>(*p++ - L'0');
  }
  if (*p == L'l') { isLong = true; ++p; }
  else if (*p == L'h') { isShort = true; ++p; }
  else if (*p == L'w') { isWide = true; ++p; }
  else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') { conversion->wide64 = true; p += 3; }
  else if (p[0] == L'I' && p[1] == L'3' && p[2] == L'2') { p += 3; }
  else if (p[0] == L'I') { conversion->pointer = true; ++p; }
  switch (*p) {
    case L'c': conversion->kind = isShort ? Kind::NarrowChar : Kind::WideChar; break;
    case L'C': conversion->kind = (isLong || isWide) ? Kind::WideChar : Kind::NarrowChar; break;
    case L'd':
    case L'i': conversion->kind = Kind::Signed; break;
    case L'u': conversion->kind = Kind::Unsigned; break;
    case L's': conversion->kind = (isShort && !isWide) ? Kind::NarrowString : Kind::WideString; break;
    case L'S': conversion->kind = (isLong || isWide) ? Kind::WideString : Kind::NarrowString; break;
    case L'p':
      conversion->width = 2 * sizeof(void*);
      conversion->zeroPad = true;
      conversion->pointer = true;
      conversion->upper = true;
      conversion->kind = Kind::Hex;
      break;
    case L'X': conversion->upper = true; conversion->kind = Kind::Hex; break;
    case L'x': conversion->kind = Kind::Hex; break;
    default: conversion->kind = Kind::Unknown; return static_cast<unsigned>(p - format);
  }
  return static_cast<unsigned>(p - format) + 1;
}

// The argument of one conversion, fetched with Windows' sizes: a plain or
// 'l' number is 32 bits.
struct Argument {
  WCHAR ch = 0;
  LPCWSTR wide = nullptr;
  LPCSTR narrow = nullptr;
  LONGLONG number = 0;
};

Argument Fetch(const Conversion& conversion, va_list& args) {
  Argument a;
  switch (conversion.kind) {
    case Kind::WideChar: a.ch = static_cast<WCHAR>(va_arg(args, int)); break;
    case Kind::NarrowChar:
      a.ch = static_cast<WCHAR>(static_cast<unsigned char>(static_cast<char>(va_arg(args, int))));
      break;
    case Kind::WideString: a.wide = va_arg(args, LPCWSTR); break;
    case Kind::NarrowString: a.narrow = va_arg(args, LPCSTR); break;
    case Kind::Signed:
    case Kind::Unsigned:
    case Kind::Hex:
      if (conversion.pointer) {
        a.number = static_cast<LONGLONG>(va_arg(args, INT_PTR));
        if (sizeof(INT_PTR) == 4 && conversion.kind != Kind::Signed)
          a.number = static_cast<LONGLONG>(static_cast<UINT_PTR>(a.number));
      } else if (conversion.wide64) {
        a.number = va_arg(args, LONGLONG);
      } else {
        const int value = va_arg(args, int);
        a.number = conversion.kind == Kind::Signed ? value : static_cast<LONGLONG>(static_cast<unsigned>(value));
      }
      break;
    case Kind::Unknown: break;
  }
  return a;
}

// The digits of a number, with a leading '-' for a negative signed value.
unsigned FormatNumber(const Conversion& conversion, LONGLONG value, char (&digits)[24]) {
  const char* alphabet = conversion.upper ? "0123456789ABCDEF" : "0123456789abcdef";
  const unsigned base = conversion.kind == Kind::Hex ? 16 : 10;
  ULONGLONG magnitude = static_cast<ULONGLONG>(value);
  unsigned n = 0;
  if (conversion.kind == Kind::Signed && value < 0) {
    digits[n++] = '-';
    magnitude = 0 - magnitude;  // well defined for the most negative value too
  }
  char reversed[24];
  unsigned r = 0;
  do {
    reversed[r++] = alphabet[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  while (r > 0) digits[n++] = reversed[--r];
  digits[n] = 0;
  return n;
}

class Output {
 public:
  explicit Output(LPWSTR buffer) : buffer_(buffer) {}
  // Characters still allowed, the terminator included.
  unsigned room() const { return kBufferChars - used_; }
  void Put(WCHAR c) {
    if (used_ + 1 < kBufferChars) buffer_[used_++] = c;
  }
  void Repeat(WCHAR c, unsigned from, unsigned to) {
    for (unsigned i = from; i < to; ++i) Put(c);
  }
  // A full buffer (1023 characters, whether or not more was to come) is
  // reported as 1024, one more than was stored: that is what the user32 we
  // test against returns, and callers can only tell "full" from it.
  int Finish() {
    buffer_[used_] = 0;
    return used_ + 1 >= kBufferChars ? static_cast<int>(kBufferChars) : static_cast<int>(used_);
  }

 private:
  LPWSTR buffer_;
  unsigned used_ = 0;
};

}  // namespace

int WINAPI wvsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, va_list arglist) {
  static const WCHAR kNullWide[] = L"(null)";
  static const char kNullNarrow[] = "(null)";
  va_list args;
  va_copy(args, arglist);
  Output out(lpOut);
  LPCWSTR f = lpFmt;
  while (*f != 0 && out.room() > 1) {
    if (*f != L'%') {
      out.Put(*f++);
      continue;
    }
    ++f;
    if (*f == L'%') {
      out.Put(*f++);
      continue;
    }
    Conversion conversion;
    f += ParseConversion(f, &conversion);
    Argument arg = Fetch(conversion, args);

    // Everything that follows is measured against the room left, so a
    // conversion near the end of the buffer is shortened, padding first.
    const unsigned limit = out.room() - 1;
    if (conversion.leftAlign) conversion.zeroPad = false;
    if (conversion.width > limit) conversion.width = limit;
    char digits[24] = {};
    unsigned length = 0;
    unsigned prefix = 0;
    switch (conversion.kind) {
      case Kind::WideChar:
      case Kind::NarrowChar:
        length = conversion.precision = 1;
        break;
      case Kind::WideString:
        if (arg.wide == nullptr) arg.wide = kNullWide;
        while ((conversion.precision == 0 || length < conversion.precision) && arg.wide[length] != 0) ++length;
        if (length > limit) length = limit;
        conversion.precision = length;
        break;
      case Kind::NarrowString:
        if (arg.narrow == nullptr) arg.narrow = kNullNarrow;
        while ((conversion.precision == 0 || length < conversion.precision) && arg.narrow[length] != 0) ++length;
        if (length > limit) length = limit;
        conversion.precision = length;
        break;
      case Kind::Signed:
      case Kind::Unsigned:
      case Kind::Hex:
        length = FormatNumber(conversion, arg.number, digits);
        if (length > limit) length = limit;
        if (conversion.precision < length) conversion.precision = length;
        if (conversion.precision > limit) conversion.precision = limit;
        if (conversion.zeroPad && conversion.width > conversion.precision) conversion.precision = conversion.width;
        // The "0x" comes on top of the width ("%#6x" of 255 is "    0xff").
        if (conversion.hexPrefix && conversion.kind == Kind::Hex && limit > 2) prefix = 2;
        break;
      case Kind::Unknown:
        break;
    }
    if (!conversion.leftAlign) out.Repeat(L' ', conversion.precision, conversion.width);
    switch (conversion.kind) {
      case Kind::WideChar:
      case Kind::NarrowChar:
        out.Put(arg.ch);
        break;
      case Kind::WideString:
        for (unsigned i = 0; i < length; ++i) out.Put(arg.wide[i]);
        break;
      case Kind::NarrowString:
        // Latin-1 natively, like CP_ACP in MultiByteToWideChar.
        for (unsigned i = 0; i < length; ++i) out.Put(static_cast<unsigned char>(arg.narrow[i]));
        break;
      case Kind::Signed:
      case Kind::Unsigned:
      case Kind::Hex: {
        if (prefix != 0) {
          out.Put(L'0');
          out.Put(conversion.upper ? L'X' : L'x');
        }
        unsigned sign = 0;
        if (digits[0] == '-') {
          out.Put(L'-');
          sign = 1;
        }
        // The precision counts the sign: "%.4d" of -5 is "-005".
        out.Repeat(L'0', length, conversion.precision);
        for (unsigned i = sign; i < length; ++i) out.Put(static_cast<WCHAR>(digits[i]));
        break;
      }
      case Kind::Unknown:
        continue;
    }
    if (conversion.leftAlign) out.Repeat(L' ', conversion.precision, conversion.width);
  }
  va_end(args);
  return out.Finish();
}

int WINAPIV wsprintfW(LPWSTR lpOut, LPCWSTR lpFmt, ...) {
  va_list args;
  va_start(args, lpFmt);
  const int written = wvsprintfW(lpOut, lpFmt, args);
  va_end(args);
  return written;
}

int WINAPI lstrlenW(LPCWSTR lpString) {
  if (lpString == nullptr) return 0;
  int length = 0;
  while (lpString[length] != 0) ++length;
  return length;
}

LPWSTR WINAPI lstrcpynW(LPWSTR lpString1, LPCWSTR lpString2, int iMaxLength) {
  // The count is unsigned as in kernel32: a negative one means "no limit".
  auto room = static_cast<unsigned>(iMaxLength);
  LPWSTR d = lpString1;
  LPCWSTR s = lpString2;
  while (room > 1 && *s != 0) {
    *d++ = *s++;
    --room;
  }
  if (room != 0) *d = 0;
  return lpString1;
}
