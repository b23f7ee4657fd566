// Where text lines break: CR LF, a lone CR or a lone LF. One cutter for every
// text file the game reads; problem files run to a million short lines.
#pragma once

#include <bit>
#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pikoran::detail {

// Calls `onLine(begin, size)` for each line of data[0, n) in order, without its
// break. A break at the very end adds no empty line; empty text has no lines.
template <typename OnLine>
void ForEachLine(const char* const data, const std::size_t n, OnLine onLine) {
    std::size_t lineStart = 0;
    std::size_t skip = static_cast<std::size_t>(-1);  // the LF of a CR LF already taken
    const auto breakAt = [&](std::size_t i) {
        if (i == skip) return;
        onLine(lineStart, i - lineStart);
        if (data[i] == '\r' && i + 1 < n && data[i + 1] == '\n') {
            skip = i + 1;
            lineStart = i + 2;
        } else {
            lineStart = i + 1;
        }
    };
    std::size_t base = 0;
#if defined(__SSE2__)
    // Sixteen bytes at a time: a mask of where CR and LF are, then one step per break.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; base + 16 <= n; base += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + base));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, lf), _mm_cmpeq_epi8(block, cr))));
        while (mask != 0) {
            breakAt(base + static_cast<std::size_t>(std::countr_zero(mask)));
            mask &= mask - 1;
        }
    }
#endif
    for (std::size_t i = base; i < n; ++i) {
        if (data[i] == '\r' || data[i] == '\n') breakAt(i);
    }
    if (lineStart < n) onLine(lineStart, n - lineStart);
}

}  // namespace pikoran::detail
