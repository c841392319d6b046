/*
 * Turns numbers into decimal text in stack buffers, then appends it to a string or copies it to a
 * pointer. The integer functions share DigitsBefore, which fills a buffer from its end backwards,
 * so that the number of digits need not be known first; its callers copy from the returned start,
 * after any sign or padding. AppendFloat relies on std::to_chars instead.
 */
#include "tools/orvlog/system/OrvlogNumberText.h"

#include <charconv>
#include <cstring>

namespace orvlog {

namespace {

// Two digits at a time: half the divisions of one at a time.
const char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes value's digits so that they end at end; returns where they start.
char* DigitsBefore(char* end, unsigned long long value) {
    // For 1234 the loop writes 34 and leaves 12, which goes out as a pair below; 507 writes 07 and
    // leaves the single digit 5. A value of 0 still gives one digit.
    while (value >= 100) {
        const unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        *--end = kDigitPairs[pair + 1];
        *--end = kDigitPairs[pair];
    }
    if (value >= 10) {
        const unsigned pair = static_cast<unsigned>(value) * 2;
        *--end = kDigitPairs[pair + 1];
        *--end = kDigitPairs[pair];
    } else {
        *--end = static_cast<char>('0' + value);
    }
    return end;
}

constexpr std::size_t kMaxDigits = kMostDigits;

}  // namespace

char* WriteUnsigned(char* to, unsigned long long value) {
    char digits[kMaxDigits];
    char* const end = digits + kMaxDigits;
    const char* start = DigitsBefore(end, value);
    const std::size_t length = static_cast<std::size_t>(end - start);
    std::memcpy(to, start, length);
    return to + length;
}

void AppendUnsigned(std::string* out, unsigned long long value) {
    char digits[kMaxDigits];
    char* const end = digits + kMaxDigits;
    const char* start = DigitsBefore(end, value);
    out->append(start, static_cast<std::size_t>(end - start));
}

void AppendSigned(std::string* out, long long value) {
    if (value < 0) {
        // The sign goes out first and the magnitude follows: for -5, 0 minus the wrapped value
        // gives 5.
        out->push_back('-');
        // Through unsigned arithmetic, so that the most negative value works.
        AppendUnsigned(out, 0ull - static_cast<unsigned long long>(value));
    } else {
        AppendUnsigned(out, static_cast<unsigned long long>(value));
    }
}

void AppendUnsignedRight(std::string* out, unsigned long long value, std::size_t width) {
    char digits[kMaxDigits];
    char* const end = digits + kMaxDigits;
    const char* start = DigitsBefore(end, value);
    const std::size_t length = static_cast<std::size_t>(end - start);
    if (length < width) out->append(width - length, ' ');
    out->append(start, length);
}

void AppendZeroPadded(std::string* out, unsigned long long value, unsigned digits) {
    char text[kMaxDigits];
    char* const end = text + kMaxDigits;
    const char* start = DigitsBefore(end, value);
    const std::size_t length = static_cast<std::size_t>(end - start);
    // This only pads and never cuts: 7 with 2 digits gives 07, while 123 with 2 digits stays 123.
    if (length < digits) out->append(digits - length, '0');
    out->append(start, length);
}

void AppendFloat(std::string* out, float value) {
    // The shortest round-trip digits come from the library's conversion,
    // written straight into a stack buffer.
    char text[32];
    // No terminating null is written, so the length comes from r.ptr; a long result such as
    // -1.1754944e-38 fits well within the buffer.
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    out->append(text, static_cast<std::size_t>(r.ptr - text));
}

}  // namespace orvlog
