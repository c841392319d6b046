#include "eventlog/OrvWideText.h"

namespace orv {

bool IsWideSpace(OLECHAR c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
        case 0xA0: case 0x1680: case 0x2028: case 0x2029:
        case 0x202F: case 0x205F: case 0x3000:
            return true;
        default:
            return c >= 0x2000 && c <= 0x200A;
    }
}

namespace {

constexpr unsigned long long kBeyond32Bits = 0x100000000ull;

// The scan up to and including the number's digits; *magnitude holds the
// digits' value, saturated just beyond 32 bits.
bool ScanKeyedNumber(const OLECHAR* text, const OLECHAR* key, bool* negative,
                     unsigned long long* magnitude) {
    if (!text) return false;
    const OLECHAR* p = text;
    for (; *key; ++key, ++p) {
        if (*key == L' ') {
            while (IsWideSpace(*p)) ++p;
            --p;  // the loop's ++p
            continue;
        }
        if (*p != *key) return false;
    }
    // The blank between key and number, and the conversion's own skip.
    while (IsWideSpace(*p)) ++p;
    *negative = false;
    if (*p == L'+' || *p == L'-') {
        *negative = *p == L'-';
        ++p;
    }
    if (!IsDecimalDigit(*p)) return false;
    unsigned long long n = 0;
    for (; IsDecimalDigit(*p); ++p) {
        n = n * 10u + static_cast<unsigned long long>(*p - L'0');
        if (n > kBeyond32Bits) n = kBeyond32Bits;
    }
    *magnitude = n;
    return true;
}

}  // namespace

bool ScanKeyedLong(const OLECHAR* text, const OLECHAR* key, LONG* value) {
    bool negative;
    unsigned long long magnitude;
    if (!ScanKeyedNumber(text, key, &negative, &magnitude)) return false;
    if (negative) {
        *value = magnitude >= 0x80000000ull ? static_cast<LONG>(-2147483647 - 1)
                                            : -static_cast<LONG>(magnitude);
    } else {
        *value = magnitude >= 0x7FFFFFFFull ? static_cast<LONG>(2147483647)
                                            : static_cast<LONG>(magnitude);
    }
    return true;
}

bool ScanKeyedUnsignedLong(const OLECHAR* text, const OLECHAR* key, ULONG* value) {
    bool negative;
    unsigned long long magnitude;
    if (!ScanKeyedNumber(text, key, &negative, &magnitude)) return false;
    const ULONG clamped = magnitude > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(magnitude);
    *value = negative ? 0u - clamped : clamped;
    return true;
}

}  // namespace orv
