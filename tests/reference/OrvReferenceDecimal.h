// The straightforward decimal conversions of event record values, kept as
// the yardstick of the fast ones in eventlog/OrvDecimal.h: each digit looked
// up in the table of digit scripts, and every float handed to strtod as a
// narrow text. Compiled only into the sameness tests and the differential
// fuzz target, never into the component.
#pragma once

#include "eventlog/OrvWideText.h"

#include <cfloat>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace orv::reference {

namespace decimal_detail {

// Saturation point of a magnitude: anything beyond 32 bits is out of range
// for every conversion here, so counting further is pointless.
constexpr unsigned long long kBeyond32Bits = 0x100000000ull;

// The runtime's wide string-to-number functions read the decimal digits of
// these scripts as well as ASCII ones: each entry is the zero of a run of
// ten (Arabic-Indic, extended Arabic-Indic, Devanagari, Bengali, Gurmukhi,
// Gujarati, Oriya, Telugu, Kannada, Malayalam, Thai, Lao, Tibetan, Myanmar,
// Khmer, Mongolian, fullwidth).
inline int WideDigitValue(OLECHAR c) {
    static constexpr unsigned long kZeros[] = {
        0x0030, 0x0660, 0x06F0, 0x0966, 0x09E6, 0x0A66, 0x0AE6, 0x0B66, 0x0C66,
        0x0CE6, 0x0D66, 0x0E50, 0x0ED0, 0x0F20, 0x1040, 0x17E0, 0x1810, 0xFF10};
    // wchar_t is signed on some hosts; a negative value becomes a large
    // one here, which is no digit.
    const unsigned long u = static_cast<std::make_unsigned_t<OLECHAR>>(c);
    for (unsigned long zero : kZeros) {
        if (u >= zero && u < zero + 10) return static_cast<int>(u - zero);
    }
    return -1;
}

// Sign and magnitude of a string-to-number field: white space skipped, one
// optional sign, then digits. No digits gives a zero magnitude.
struct WideNumber {
    bool negative = false;
    unsigned long long magnitude = 0;  // saturated at kBeyond32Bits
};

inline WideNumber ReadWideNumber(const OLECHAR* p) {
    WideNumber n;
    if (!p) return n;
    while (IsWideSpace(*p)) ++p;
    if (*p == L'+' || *p == L'-') {
        n.negative = *p == L'-';
        ++p;
    }
    for (int d; (d = WideDigitValue(*p)) >= 0; ++p) {
        n.magnitude = n.magnitude * 10u + static_cast<unsigned>(d);
        if (n.magnitude > kBeyond32Bits) n.magnitude = kBeyond32Bits;
    }
    return n;
}

}  // namespace decimal_detail

// text as wcstoul(text, nullptr, 10) reads it on 32-bit Windows: a magnitude
// beyond 32 bits is 4294967295, and a minus sign then negates modulo 2^32
// ("-5" is 4294967291, "-4294967296" is 1). No digits give 0.
inline ULONG ReadUnsignedDecimal(const OLECHAR* text) {
    const decimal_detail::WideNumber n = decimal_detail::ReadWideNumber(text);
    const ULONG magnitude =
        n.magnitude > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(n.magnitude);
    return n.negative ? 0u - magnitude : magnitude;
}

// text as wcstol(text, nullptr, 10) reads it on 32-bit Windows: clamped to
// 2147483647 and -2147483648. No digits give 0.
inline LONG ReadSignedDecimal(const OLECHAR* text) {
    const decimal_detail::WideNumber n = decimal_detail::ReadWideNumber(text);
    if (n.negative) {
        return n.magnitude >= 0x80000000ull ? static_cast<LONG>(-2147483647 - 1)
                                            : -static_cast<LONG>(n.magnitude);
    }
    return n.magnitude >= 0x7FFFFFFFull ? static_cast<LONG>(2147483647)
                                        : static_cast<LONG>(n.magnitude);
}

// text as the runtime's swscanf(text, L"%ld", value) reads it: white space,
// one optional sign and at least one ASCII digit; the number is kept modulo
// 2^32, as the 32-bit runtime accumulates it. Returns false, with *value 0,
// when no number is there.
inline bool ScanLongDecimal(const OLECHAR* text, LONG* value) {
    *value = 0;
    if (!text) return false;
    const OLECHAR* p = text;
    while (IsWideSpace(*p)) ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-') {
        negative = *p == L'-';
        ++p;
    }
    if (!IsDecimalDigit(*p)) return false;
    ULONG bits = 0;  // unsigned, so that the wrap-around is defined
    for (; IsDecimalDigit(*p); ++p) bits = bits * 10u + static_cast<ULONG>(*p - L'0');
    if (negative) bits = 0u - bits;
    *value = static_cast<LONG>(bits);
    return true;
}

// text as the runtime's swscanf(text, L"%f", value) reads it: white space,
// one optional sign, ASCII digits with at most one decimal point (at least
// one digit), then optionally an exponent letter, sign and digits; a letter
// without digits behind it makes the whole field fail. No infinity, NaN or
// hexadecimal forms. The number is rounded to double and then to float, as
// the runtime stores it. Returns false, with *value 0.0f, when no number is
// there.
inline bool ScanFloatDecimal(const OLECHAR* text, float* value) {
    *value = 0.0f;
    if (!text) return false;
    const OLECHAR* p = text;
    while (IsWideSpace(*p)) ++p;

    // The number is handed to strtod as "<sign><digits>e<exponent>", which
    // has no decimal point and so cannot depend on the C locale.
    // More significant digits than a double can ever need are cut; a sticky
    // "1" in place of the cut ones keeps the rounding direction.
    constexpr int kMaxDigits = 800;
    // sign, digits, sticky digit, "e", exponent sign, exponent, terminator
    char narrow[1 + kMaxDigits + 1 + 1 + 1 + 7 + 1];
    int length = 0;
    if (*p == L'+' || *p == L'-') {
        if (*p == L'-') narrow[length++] = '-';
        ++p;
    }
    long long exponent = 0;  // of the last digit kept
    int digits = 0;          // significant digits kept
    bool sawDigit = false;
    bool cutNonZero = false;
    auto take = [&](OLECHAR c, bool fraction) {
        sawDigit = true;
        if (digits == 0 && c == L'0') {
            if (fraction) --exponent;
            return;
        }
        if (digits < kMaxDigits) {
            narrow[length++] = static_cast<char>('0' + (c - L'0'));
            ++digits;
            if (fraction) --exponent;
        } else {
            cutNonZero = cutNonZero || c != L'0';
            if (!fraction) ++exponent;
        }
    };
    for (; IsDecimalDigit(*p); ++p) take(*p, false);
    if (*p == L'.') {
        ++p;
        for (; IsDecimalDigit(*p); ++p) take(*p, true);
    }
    if (!sawDigit) return false;
    if (digits == 0) narrow[length++] = '0';
    if (cutNonZero) {
        narrow[length++] = '1';
        --exponent;
    }

    if (*p == L'e' || *p == L'E') {
        const OLECHAR* q = p + 1;
        bool negativeExponent = false;
        if (*q == L'+' || *q == L'-') {
            negativeExponent = *q == L'-';
            ++q;
        }
        // "1e" is only the start of a number, so the field as a whole does
        // not match: the C library reads the longest text that could begin
        // a number, and fails when that text is not one.
        if (!IsDecimalDigit(*q)) return false;
        // Far beyond any double; saturating keeps the sum in range.
        long long written = 0;
        for (; IsDecimalDigit(*q); ++q) {
            written = written * 10 + (*q - L'0');
            if (written > 100000) written = 100000;
        }
        exponent += negativeExponent ? -written : written;
    }

    // Beyond these the result is 0 or infinity whatever the digits.
    if (exponent > 1000000) exponent = 1000000;
    if (exponent < -1000000) exponent = -1000000;
    narrow[length++] = 'e';
    if (exponent < 0) {
        narrow[length++] = '-';
        exponent = -exponent;
    }
    char reversed[8];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + exponent % 10);
        exponent /= 10;
    } while (exponent != 0);
    while (n > 0) narrow[length++] = reversed[--n];
    narrow[length] = '\0';

    const double d = std::strtod(narrow, nullptr);
    // Rounding to float by hand beyond its range: converting an
    // unrepresentable double is undefined. The halfway point between
    // FLT_MAX and 2^128 rounds to even, which is infinity.
    constexpr double kFloatOverflow = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
    if (d >= kFloatOverflow) {
        *value = std::numeric_limits<float>::infinity();
    } else if (d <= -kFloatOverflow) {
        *value = -std::numeric_limits<float>::infinity();
    } else if (d > FLT_MAX) {
        *value = FLT_MAX;
    } else if (d < -FLT_MAX) {
        *value = -FLT_MAX;
    } else {
        *value = static_cast<float>(d);
    }
    return true;
}

}  // namespace orv::reference
