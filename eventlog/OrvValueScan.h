// Finding the end of a quoted value in a reply: the first quotation mark,
// tab or terminator. The values are the longest runs of a record that no
// fixed word can skip, so where the vector unit can be counted on (SSE2,
// which every x86-64 has) sixteen characters are tested at once; the 32-bit
// build, made for any i686, tests one at a time.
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
constexpr std::ptrdiff_t kBlock = 16;

// One bit per character of the kBlock at p, set where EndsQuotedValue.
inline unsigned EndsInBlock(const OLECHAR* p) {
    static_assert(sizeof(OLECHAR) == 4, "four characters per vector");
    const __m128i quote = _mm_set1_epi32(L'"');
    const __m128i tab = _mm_set1_epi32(L'\t');
    const __m128i zero = _mm_setzero_si128();
    auto ends = [&](int quarter) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 4 * quarter));
        return _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(v, quote), _mm_cmpeq_epi32(v, tab)),
                            _mm_cmpeq_epi32(v, zero));
    };
    // All-ones and zero lanes stay so through the saturating packs: sixteen
    // bytes in character order. (Named values, not an array, so that they
    // stay in registers.)
    const __m128i first = ends(0), second = ends(1), third = ends(2), fourth = ends(3);
    const __m128i bytes = _mm_packs_epi16(_mm_packs_epi32(first, second),
                                          _mm_packs_epi32(third, fourth));
    return static_cast<unsigned>(_mm_movemask_epi8(bytes));
}
#endif

}  // namespace value_scan_detail

// The first character at or after p that ends a quoted value. end is the
// text's terminator, where the search stops at the latest: nothing beyond
// it is read.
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
