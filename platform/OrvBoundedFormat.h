// Wide printf-style formatting into a buffer of a given size, the same on
// every build. The platform's wide formatter (wvsprintfW) takes no size: it
// assumes a buffer of 1024 characters. Here it writes into one of exactly
// that size, and what fits of its result is copied out, so that nothing is
// ever written beyond the caller's buffer.
#pragma once

#include "platform/OrvPlatform.h"

#include <cstdarg>
#include <cstddef>

namespace orv {

// The most that the platform's formatter writes, its terminator included.
constexpr std::size_t kPlatformFormatCapacity = 1024;

// Formats into out, which holds capacity characters (at least 1) with the
// terminator. Returns the length of the text, or -1 when the whole text did
// not fit: out then holds as much of it as fits, terminated. A format the
// platform's formatter rejects leaves out empty and returns -1.
inline int FormatBoundedV(OLECHAR* out, std::size_t capacity, const OLECHAR* format,
                          va_list args) {
    OLECHAR whole[kPlatformFormatCapacity];
    if (wvsprintfW(whole, format, args) < 0) {
        out[0] = 0;
        return -1;
    }
    // The stored text counts, not the formatter's result: that is one more
    // than it stored when the text filled its buffer.
    std::size_t length = 0;
    while (whole[length]) ++length;
    const bool fits = length < capacity;
    const std::size_t kept = fits ? length : capacity - 1;
    for (std::size_t i = 0; i < kept; ++i) out[i] = whole[i];
    out[kept] = 0;
    return fits ? static_cast<int>(length) : -1;
}

inline int FormatBounded(OLECHAR* out, std::size_t capacity, const OLECHAR* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = FormatBoundedV(out, capacity, format, args);
    va_end(args);
    return length;
}

}  // namespace orv
