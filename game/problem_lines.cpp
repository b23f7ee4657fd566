// The lines of a loaded problem file.
#include "problem_lines.h"

#include <bit>
#include <cassert>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "line_breaks.h"

namespace pikoran::game {

ProblemLines ProblemLines::Cut(std::string bytes) {
    assert(bytes.size() <= UINT32_MAX);
    ProblemLines out;
    out.bytes_ = std::move(bytes);
    out.Index();
    return out;
}

ProblemLines::ProblemLines(const std::vector<std::string>& lines) {
    std::size_t total = 0;
    for (const auto& line : lines) total += line.size() + 1;
    bytes_.reserve(total);
    for (const auto& line : lines) {
        assert(line.find_first_of("\r\n") == std::string::npos);
        bytes_ += line;
        bytes_ += '\n';
    }
    Index();
}

namespace {

// Where the LFs and CRs of a block of sixteen bytes are, bit i for byte i.
struct BreakMasks {
    unsigned lf;
    unsigned cr;
};

BreakMasks MasksAt(const char* p) noexcept {
#if defined(__SSE2__)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return {static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\n')))),
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r'))))};
#else
    BreakMasks m{0, 0};
    for (unsigned i = 0; i < 16; ++i) {
        m.lf |= static_cast<unsigned>(p[i] == '\n') << i;
        m.cr |= static_cast<unsigned>(p[i] == '\r') << i;
    }
    return m;
#endif
}

// Set bits of a 16-bit mask, without the library call std::popcount becomes on
// processors that may lack the instruction.
unsigned Bits16(unsigned x) noexcept {
    x = x - ((x >> 1) & 0x5555u);
    x = (x & 0x3333u) + ((x >> 2) & 0x3333u);
    x = (x + (x >> 4)) & 0x0F0Fu;
    return (x + (x >> 8)) & 0x1Fu;
}

}  // namespace

// Sixteen bytes at a time, and no step per line: a line starts behind each LF, so
// the lines of a block are the bits of a mask, counted at once; only every
// kStride-th line is looked for one by one.
void ProblemLines::Index() {
    char* const data = bytes_.data();
    const std::size_t n = bytes_.size();
    std::size_t count = 0;
    std::size_t empties = 0;
    std::size_t next = 0;  // the number of the next line whose start is kept
    std::vector<std::uint32_t> starts;
    std::vector<std::uint32_t> emptyBefore;
    unsigned carry = n > 0 ? 1 : 0;  // a line starts at the first byte of the block
    for (std::size_t base = 0; base < n; base += 16) {
        const std::size_t valid = n - base < 16 ? n - base : 16;
        const unsigned inText = valid == 16 ? 0xFFFFu : (1u << valid) - 1;
        BreakMasks m{0, 0};
        if (valid == 16) {
            m = MasksAt(data + base);
        } else {
            char tail[16] = {};  // NULs break nothing
            std::memcpy(tail, data + base, valid);
            m = MasksAt(tail);
        }
        // A CR with no LF behind it becomes an LF, so that every line ends at an LF.
        const unsigned lfAfter = m.lf >> 1 | (valid == 16 && base + 16 < n && data[base + 16] == '\n' ? 0x8000u : 0);
        const unsigned lone = m.cr & ~lfAfter & inText;
        if (lone != 0) {
            for (unsigned bits = lone; bits != 0; bits &= bits - 1) {
                data[base + static_cast<unsigned>(std::countr_zero(bits))] = '\n';
            }
            m.lf |= lone;
            m.cr &= ~lone;
        }
        const unsigned lineStarts = (m.lf << 1 | carry) & inText;
        carry = m.lf >> 15 & 1;
        // An empty line starts at its own break: an LF, or the CR of a CR LF.
        const unsigned emptyStarts = lineStarts & (m.lf | m.cr);
        const std::size_t k = Bits16(lineStarts);
        if (count + k > next) {
            // Line `next` starts in this block: the lines before it here are passed over.
            unsigned rest = lineStarts;
            for (std::size_t line = count; line < count + k; ++line, rest &= rest - 1) {
                if (line != next) continue;
                const auto at = static_cast<unsigned>(std::countr_zero(rest));
                starts.push_back(static_cast<std::uint32_t>(base + at));
                emptyBefore.push_back(static_cast<std::uint32_t>(empties + Bits16(emptyStarts & ((1u << at) - 1))));
                next += kStride;
            }
        }
        count += k;
        empties += Bits16(emptyStarts);
    }
    starts.shrink_to_fit();
    emptyBefore.shrink_to_fit();
    starts_ = std::move(starts);
    emptyBefore_ = std::move(emptyBefore);
    count_ = count;
    emptyCount_ = empties;
}

std::string_view ProblemLines::line(std::size_t i) const noexcept {
    assert(i < size());
    std::size_t group = i / kStride;
    std::size_t skip = i % kStride;
    if (emptyDropped_) {
        // The last group with at most i lines before it that are not empty: group g
        // has g kStride - emptyBefore[g] of them.
        std::size_t lo = 0;
        std::size_t hi = starts_.size();
        while (hi - lo > 1) {
            const std::size_t mid = lo + (hi - lo) / 2;
            if (mid * kStride - emptyBefore_[mid] <= i) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        group = lo;
        skip = i - (group * kStride - emptyBefore_[group]);
    }
    const char* p = bytes_.data() + starts_[group];
    const char* const end = bytes_.data() + bytes_.size();
    for (;;) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = lf != nullptr ? lf : end;
        const char* textEnd = stop > p && stop[-1] == '\r' ? stop - 1 : stop;
        const bool counts = !(emptyDropped_ && textEnd == p);
        if (counts && skip == 0) return {p, static_cast<std::size_t>(textEnd - p)};
        if (counts) --skip;
        p = stop + 1;  // there is a next line, so there was an LF
    }
}

std::vector<std::string> ProblemLines::ToVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    detail::ForEachLine(bytes_.data(), bytes_.size(), [&](std::size_t begin, std::size_t size) {
        if (size > 0 || !emptyDropped_) out.emplace_back(bytes_.data() + begin, size);
    });
    return out;
}

}  // namespace pikoran::game
