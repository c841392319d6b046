// Decimal conversions of event record values, with the results that the
// 32-bit Windows C runtime gives, on every build. Natively `long` is 64 bits
// and wchar_t 32 bits, so the host's wcstol/wcstoul/swscanf would clamp and
// classify differently; these small converters are used on both builds
// instead, and a differential test under Wine holds them to the runtime's.
#pragma once

#include "eventlog/OrvWideText.h"

#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace orv {

// IsWideSpace, answered inline for the printable ASCII characters that make
// up nearly every record text.
inline bool IsWideSpaceQuick(OLECHAR c) {
    if (c == L' ') return true;
    if (c > L' ' && c < 0x7F) return false;
    return IsWideSpace(c);
}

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
    // Below the first zero of another script only ASCII digits count; that
    // is nearly every character a record holds.
    if (u < kZeros[1]) return (u >= 0x30 && u < 0x3A) ? static_cast<int>(u - 0x30) : -1;
    for (unsigned long zero : kZeros) {
        if (u >= zero && u < zero + 10) return static_cast<int>(u - zero);
    }
    return -1;
}

// Sign and magnitude of a string-to-number field: white space skipped, one
// optional sign, then digits. No digits gives a zero magnitude. Reading
// stops at limit as at a terminator (limit null: only the terminator).
struct WideNumber {
    bool negative = false;
    unsigned long long magnitude = 0;  // saturated at kBeyond32Bits
};

inline WideNumber ReadWideNumber(const OLECHAR* p, const OLECHAR* limit = nullptr) {
    WideNumber n;
    if (!p) return n;
    while (p != limit && IsWideSpaceQuick(*p)) ++p;
    if (p != limit && (*p == L'+' || *p == L'-')) {
        n.negative = *p == L'-';
        ++p;
    }
    // Nine ASCII digits cannot pass 32 bits: they need no saturation.
    for (int i = 0; i < 9 && p != limit; ++i, ++p) {
        const unsigned d =
            static_cast<unsigned>(static_cast<std::make_unsigned_t<OLECHAR>>(*p)) - 0x30u;
        if (d > 9) break;
        n.magnitude = n.magnitude * 10u + d;
    }
    for (int d; p != limit && (d = WideDigitValue(*p)) >= 0; ++p) {
        n.magnitude = n.magnitude * 10u + static_cast<unsigned>(d);
        if (n.magnitude > kBeyond32Bits) n.magnitude = kBeyond32Bits;
    }
    return n;
}

}  // namespace decimal_detail

// A sign and magnitude as wcstoul(text, nullptr, 10) makes them a value on
// 32-bit Windows: a magnitude beyond 32 bits is 4294967295, and a minus sign
// then negates modulo 2^32 ("-5" is 4294967291, "-4294967296" is 1).
inline ULONG UnsignedFromNumber(const decimal_detail::WideNumber& n) {
    const ULONG magnitude =
        n.magnitude > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(n.magnitude);
    return n.negative ? 0u - magnitude : magnitude;
}

// A sign and magnitude as wcstol(text, nullptr, 10) makes them a value on
// 32-bit Windows: clamped to 2147483647 and -2147483648.
inline LONG SignedFromNumber(const decimal_detail::WideNumber& n) {
    if (n.negative) {
        return n.magnitude >= 0x80000000ull ? static_cast<LONG>(-2147483647 - 1)
                                            : -static_cast<LONG>(n.magnitude);
    }
    return n.magnitude >= 0x7FFFFFFFull ? static_cast<LONG>(2147483647)
                                        : static_cast<LONG>(n.magnitude);
}

// text as wcstoul(text, nullptr, 10) reads it on 32-bit Windows. No digits
// give 0. The characters before limit are read as if limit held the
// terminator.
inline ULONG ReadUnsignedDecimal(const OLECHAR* text, const OLECHAR* limit = nullptr) {
    return UnsignedFromNumber(decimal_detail::ReadWideNumber(text, limit));
}

// text as wcstol(text, nullptr, 10) reads it on 32-bit Windows. No digits
// give 0.
inline LONG ReadSignedDecimal(const OLECHAR* text, const OLECHAR* limit = nullptr) {
    return SignedFromNumber(decimal_detail::ReadWideNumber(text, limit));
}

// text as the runtime's swscanf(text, L"%ld", value) reads it: white space,
// one optional sign and at least one ASCII digit; the number is kept modulo
// 2^32, as the 32-bit runtime accumulates it. Returns false, with *value 0,
// when no number is there.
inline bool ScanLongDecimal(const OLECHAR* text, LONG* value) {
    *value = 0;
    if (!text) return false;
    const OLECHAR* p = text;
    while (IsWideSpaceQuick(*p)) ++p;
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

namespace decimal_detail {

// Integers up to 2^53 are doubles as they stand.
constexpr unsigned long long kExactInDouble = 1ull << 53;

// 5^k for k = 0 .. 27, the powers of five that fit 64 bits.
constexpr unsigned long long kPowersOfFive[] = {
    1ull, 5ull, 25ull, 125ull, 625ull, 3125ull, 15625ull, 78125ull, 390625ull, 1953125ull,
    9765625ull, 48828125ull, 244140625ull, 1220703125ull, 6103515625ull, 30517578125ull,
    152587890625ull, 762939453125ull, 3814697265625ull, 19073486328125ull, 95367431640625ull,
    476837158203125ull, 2384185791015625ull, 11920928955078125ull, 59604644775390625ull,
    298023223876953125ull, 1490116119384765625ull, 7450580596923828125ull};
constexpr long long kMaxPowerOfFive = 27;

// 10^k for k = 0 .. 22, each exactly a double.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr long long kMaxPowerOfTen = 22;

// The double nearest to digits * 10^exponent, the value strtod gives for
// that number, where it can be had without strtod; false otherwise. Two
// cases are exact on every floating-point unit, the x87 with its wider
// registers included: an integer up to 2^53, and a quotient by a power of
// ten that is a dyadic fraction (5^k divides the digits), which is a
// double divided by a power of two. Where arithmetic is done in double
// itself (FLT_EVAL_METHOD 0), one correctly rounded multiplication or
// division of two exact doubles is also the nearest double.
inline bool ExactDecimalToDouble(unsigned long long digits, long long exponent, double* d) {
    if (digits == 0) {
        *d = 0.0;
        return true;
    }
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
    // Tried first where it applies: it covers the two exact cases below
    // (whose results are doubles, so the rounding leaves them as they are)
    // without an integer division.
    if (digits <= kExactInDouble && exponent >= -kMaxPowerOfTen && exponent <= kMaxPowerOfTen) {
        // Nearly every value has fewer than ten digits: a 32-bit x86 turns
        // those into a double in one instruction, a 64-bit integer only
        // through the x87 unit or a library call. Both are exact.
        const double exact = digits <= static_cast<unsigned long long>(INT32_MAX)
                                 ? static_cast<double>(static_cast<std::int32_t>(digits))
                                 : static_cast<double>(digits);
        *d = exponent < 0 ? exact / kPowersOfTen[-exponent] : exact * kPowersOfTen[exponent];
        return true;
    }
#endif
    if (exponent >= 0) {
        // digits is at least 1, so this ends within 16 steps whatever the
        // exponent.
        unsigned long long integer = digits;
        long long e = 0;
        for (; e < exponent && integer <= kExactInDouble / 10; ++e) integer *= 10;
        if (e == exponent && integer <= kExactInDouble) {
            *d = static_cast<double>(integer);
            return true;
        }
    } else if (exponent >= -kMaxPowerOfFive) {
        const unsigned long long five = kPowersOfFive[-exponent];
        if (digits % five == 0 && digits / five <= kExactInDouble) {
            *d = static_cast<double>(digits / five) /
                 static_cast<double>(1ull << static_cast<unsigned>(-exponent));
            return true;
        }
    }
    return false;
}

// The significant digits of a float text that are kept as an integer for
// ExactDecimalToDouble: 19 always fit 64 bits.
constexpr int kMaxIntegerDigits = 19;

// A double rounded to float as the runtime stores it. Beyond the float
// range by hand: converting an unrepresentable double is undefined. The
// halfway point between FLT_MAX and 2^128 rounds to even, which is
// infinity.
inline float RoundToFloat(double d) {
    constexpr double kFloatOverflow = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
    if (d >= kFloatOverflow) return std::numeric_limits<float>::infinity();
    if (d <= -kFloatOverflow) return -std::numeric_limits<float>::infinity();
    if (d > FLT_MAX) return FLT_MAX;
    if (d < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(d);
}

// The common float text, read without the scanner's bookkeeping: one
// optional sign, then at most kMaxIntegerDigits ASCII digits with at most
// one decimal point among them, and no exponent. For such a text the scanner
// keeps every digit in its integer and counts one step of exponent per digit
// behind the point, so where ExactDecimalToDouble has the value, it is the
// scanner's. False for any other text, and where ExactDecimalToDouble has no
// value: the scanner then reads the text itself.
inline bool ReadPlainDecimal(const OLECHAR* p, double* d) {
    bool negative = false;
    if (*p == L'+' || *p == L'-') {
        negative = *p == L'-';
        ++p;
    }
    // The first nine digits are summed in 32 bits, which never overflow
    // there and cost a 32-bit x86 a third of a 64-bit step; any further
    // digits go on in 64 bits. Wraps beyond kMaxIntegerDigits digits, which
    // are refused anyway.
    constexpr int kDigitsIn32Bits = 9;
    std::uint32_t head = 0;
    unsigned long long integer = 0;
    int exponent = 0;
    int count = 0;
    auto take = [&](OLECHAR c) {
        const auto digit = static_cast<std::uint32_t>(c - L'0');
        if (count < kDigitsIn32Bits) {
            head = head * 10u + digit;
        } else {
            integer = (count == kDigitsIn32Bits ? head : integer) * 10u + digit;
        }
        ++count;
    };
    for (; IsDecimalDigit(*p); ++p) take(*p);
    if (*p == L'.') {
        for (++p; IsDecimalDigit(*p); ++p, --exponent) take(*p);
    }
    if (count == 0 || count > kMaxIntegerDigits || *p == L'e' || *p == L'E') return false;
    if (count <= kDigitsIn32Bits) integer = head;
    if (!ExactDecimalToDouble(integer, exponent, d)) return false;
    if (negative) *d = -*d;
    return true;
}
}  // namespace decimal_detail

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
    while (IsWideSpaceQuick(*p)) ++p;
    double plain;
    if (decimal_detail::ReadPlainDecimal(p, &plain)) {
        *value = decimal_detail::RoundToFloat(plain);
        return true;
    }

    // Numbers of up to 19 significant digits are kept as an integer too,
    // for ExactDecimalToDouble. Any other number is handed to strtod as
    // "<sign><digits>e<exponent>", which has no decimal point and so cannot
    // depend on the C locale.
    // More significant digits than a double can ever need are cut; a sticky
    // "1" in place of the cut ones keeps the rounding direction.
    constexpr int kMaxDigits = 800;
    using decimal_detail::kMaxIntegerDigits;
    // sign, digits, sticky digit, "e", exponent sign, exponent, terminator
    char narrow[1 + kMaxDigits + 1 + 1 + 1 + 7 + 1];
    int length = 0;
    bool negative = false;
    if (*p == L'+' || *p == L'-') {
        negative = *p == L'-';
        if (negative) narrow[length++] = '-';
        ++p;
    }
    long long exponent = 0;  // of the last digit kept
    int digits = 0;          // significant digits kept
    unsigned long long integer = 0;  // the first kMaxIntegerDigits of them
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
            if (digits < kMaxIntegerDigits) {
                integer = integer * 10u + static_cast<unsigned>(c - L'0');
            }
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

    double d;
    if (digits <= kMaxIntegerDigits &&
        decimal_detail::ExactDecimalToDouble(integer, exponent, &d)) {
        if (negative) d = -d;
    } else {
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
        d = std::strtod(narrow, nullptr);
    }

    *value = decimal_detail::RoundToFloat(d);
    return true;
}

}  // namespace orv
