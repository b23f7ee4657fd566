// The lines of a loaded problem file.
#include "problem_lines.h"

#include <algorithm>
#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pikoran {

namespace {

// Where lines break: CR LF, a lone CR or a lone LF. `onLine(begin, size)` is
// called for each line in order.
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
    // Sixteen bytes at a time: a mask of where CR and LF are, then one step per
    // break. Problem files run to a million short lines.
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

}  // namespace

ProblemLines ProblemLines::Cut(std::string bytes) {
    ProblemLines out;
    out.bytes_ = std::move(bytes);
    // A guess at the count keeps the span list from being copied as it grows:
    // problem lines are short.
    out.spans_.reserve(out.bytes_.size() / 16 + 1);
    ForEachLine(out.bytes_.data(), out.bytes_.size(),
                [&out](std::size_t begin, std::size_t size) { out.spans_.push_back({begin, size}); });
    return out;
}

ProblemLines::ProblemLines(const std::vector<std::string>& lines) {
    std::size_t total = 0;
    for (const auto& line : lines) total += line.size();
    bytes_.reserve(total);
    spans_.reserve(lines.size());
    for (const auto& line : lines) {
        spans_.push_back({bytes_.size(), line.size()});
        bytes_ += line;
    }
}

void ProblemLines::EraseEmpty() {
    std::erase_if(spans_, [](const Span& s) { return s.size == 0; });
}

std::vector<std::string> ProblemLines::ToVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
    return out;
}

}  // namespace pikoran
