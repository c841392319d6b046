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

// One number field: sign and digits, the magnitude saturated just beyond 32
// bits so that the callers can clamp.
const OLECHAR* ScanNumber(const OLECHAR* p, bool* negative, unsigned long long* magnitude) {
    if (!p) return nullptr;
    while (IsWideSpace(*p)) ++p;
    *negative = false;
    if (*p == L'+' || *p == L'-') {
        *negative = *p == L'-';
        ++p;
    }
    if (!IsDecimalDigit(*p)) return nullptr;
    unsigned long long n = 0;
    for (; IsDecimalDigit(*p); ++p) {
        n = n * 10u + static_cast<unsigned long long>(*p - L'0');
        if (n > kBeyond32Bits) n = kBeyond32Bits;
    }
    *magnitude = n;
    return p;
}

}  // namespace

const OLECHAR* MatchFormatLiteral(const OLECHAR* p, const OLECHAR* literal) {
    if (!p) return nullptr;
    for (; *literal; ++literal) {
        if (*literal == L' ') {
            while (IsWideSpace(*p)) ++p;
        } else if (*p == *literal) {
            ++p;
        } else {
            return nullptr;
        }
    }
    return p;
}

const OLECHAR* ScanLongField(const OLECHAR* p, LONG* value) {
    bool negative;
    unsigned long long magnitude;
    p = ScanNumber(p, &negative, &magnitude);
    if (!p) return nullptr;
    if (negative) {
        *value = magnitude >= 0x80000000ull ? static_cast<LONG>(-2147483647 - 1)
                                            : -static_cast<LONG>(magnitude);
    } else {
        *value = magnitude >= 0x7FFFFFFFull ? static_cast<LONG>(2147483647)
                                            : static_cast<LONG>(magnitude);
    }
    return p;
}

const OLECHAR* ScanUnsignedLongField(const OLECHAR* p, ULONG* value) {
    bool negative;
    unsigned long long magnitude;
    p = ScanNumber(p, &negative, &magnitude);
    if (!p) return nullptr;
    const ULONG clamped = magnitude > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<ULONG>(magnitude);
    *value = negative ? 0u - clamped : clamped;
    return p;
}

bool ScanKeyedLong(const OLECHAR* text, const OLECHAR* key, LONG* value) {
    return ScanLongField(MatchFormatLiteral(text, key), value) != nullptr;
}

bool ScanKeyedUnsignedLong(const OLECHAR* text, const OLECHAR* key, ULONG* value) {
    return ScanUnsignedLongField(MatchFormatLiteral(text, key), value) != nullptr;
}

}  // namespace orv
