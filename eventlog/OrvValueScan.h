// Finding the end of a quoted value in a reply: the first quotation mark,
// tab or terminator. The values are the longest runs of a record that no
// fixed word can skip, so where the vector unit can be counted on (SSE2:
// every x86-64, and the baseline of the 32-bit build) sixteen characters
// are tested at once, in two vectors of eight 2-byte characters on Windows
// and in four vectors of four 4-byte characters natively. Without SSE2 the
// search tests one character at a time.
#pragma once
#include "platform/OrvPlatform.h"

#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orv {

inline bool EndsQuotedValue(OLECHAR c) { return c == L'"' || c == L'\t' || c == 0; }

namespace value_scan_detail {

#if defined(__SSE2__)
static_assert(sizeof(OLECHAR) == 2 || sizeof(OLECHAR) == 4,
              "a vector holds eight 2-byte or four 4-byte characters");

constexpr std::ptrdiff_t kBlock = 16;
constexpr std::ptrdiff_t kPerVector = 16 / sizeof(OLECHAR);

// All-ones in every lane of the vector at p whose character ends a value,
// zero in the others; the lanes are as wide as a character, so a character
// that merely shares a byte with one of the three never matches.
inline __m128i EndsInVector(const OLECHAR* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (sizeof(OLECHAR) == 2) {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(L'"')),
                                         _mm_cmpeq_epi16(v, _mm_set1_epi16(L'\t'))),
                            _mm_cmpeq_epi16(v, _mm_setzero_si128()));
    } else {
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(v, _mm_set1_epi32(L'"')),
                                         _mm_cmpeq_epi32(v, _mm_set1_epi32(L'\t'))),
                            _mm_cmpeq_epi32(v, _mm_setzero_si128()));
    }
}

// One bit per character of the kBlock at p, set where EndsQuotedValue.
// All-ones and zero lanes stay so through the saturating packs, which
// narrow the lanes to sixteen bytes in character order. (Named values, not
// an array, so that they stay in registers.)
inline unsigned EndsInBlock(const OLECHAR* p) {
    __m128i bytes;
    if constexpr (sizeof(OLECHAR) == 2) {
        bytes = _mm_packs_epi16(EndsInVector(p), EndsInVector(p + kPerVector));
    } else {
        const __m128i first = EndsInVector(p), second = EndsInVector(p + kPerVector),
                      third = EndsInVector(p + 2 * kPerVector),
                      fourth = EndsInVector(p + 3 * kPerVector);
        bytes = _mm_packs_epi16(_mm_packs_epi32(first, second), _mm_packs_epi32(third, fourth));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(bytes));
}
#endif

}  // namespace value_scan_detail

// The first character at or after p that ends a quoted value. end is the
// text's terminator, where the search stops at the latest: nothing beyond
// it is read. A block is tested only while it lies wholly before end; the
// characters from there to end are tested one by one.
inline const OLECHAR* FindQuotedValueEnd(const OLECHAR* p, const OLECHAR* end) {
#if defined(__SSE2__)
    using value_scan_detail::kBlock;
    for (; end - p >= kBlock; p += kBlock) {
        if (const unsigned ends = value_scan_detail::EndsInBlock(p)) {
            return p + __builtin_ctz(ends);
        }
    }
#else
    (void)end;
#endif
    while (!EndsQuotedValue(*p)) ++p;
    return p;
}

}  // namespace orv
