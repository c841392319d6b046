/*
 * Scans reply texts the scanf way without calling the C library. The functions chain by position:
 * each takes a pointer into the text and gives back where it stopped. A null from one passes
 * through the next, so a keyed read needs only one check at its end.
 */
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

// One number field: sign and digits. The platform's 32-bit runtime keeps
// the digits' value modulo 2^32 and then applies the sign, for %ld and %lu
// alike; *bits receives that result.
const OLECHAR* ScanNumber(const OLECHAR* p, ULONG* bits) {
    if (!p) return nullptr;
    while (IsWideSpace(*p)) ++p;
    bool negative = false;
    if (*p == L'+' || *p == L'-') {
        negative = *p == L'-';
        ++p;
    }
    // A sign with no digit behind it is no number. *bits stays unwritten then, which is why the
    // callers copy it only after a non-null return.
    if (!IsDecimalDigit(*p)) return nullptr;
    ULONG n = 0;
    // Unsigned arithmetic wraps: 4294967297 ends as 1, and "-1" ends as 4294967295, which
    // ScanLongField stores as -1.
    for (; IsDecimalDigit(*p); ++p) n = n * 10u + static_cast<ULONG>(*p - L'0');
    *bits = negative ? 0u - n : n;
    return p;
}

}  // namespace

const OLECHAR* MatchFormatLiteral(const OLECHAR* p, const OLECHAR* literal) {
    if (!p) return nullptr;
    for (; *literal; ++literal) {
        // The terminator is not white space and equals no character of the literal, so a text that
        // ends early is never read past its end.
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
    ULONG bits;
    p = ScanNumber(p, &bits);
    if (p) *value = static_cast<LONG>(bits);
    return p;
}

const OLECHAR* ScanUnsignedLongField(const OLECHAR* p, ULONG* value) {
    ULONG bits;
    p = ScanNumber(p, &bits);
    if (p) *value = bits;
    return p;
}

bool ScanKeyedLong(const OLECHAR* text, const OLECHAR* key, LONG* value) {
    return ScanLongField(MatchFormatLiteral(text, key), value) != nullptr;
}

bool ScanKeyedUnsignedLong(const OLECHAR* text, const OLECHAR* key, ULONG* value) {
    return ScanUnsignedLongField(MatchFormatLiteral(text, key), value) != nullptr;
}

}  // namespace orv
