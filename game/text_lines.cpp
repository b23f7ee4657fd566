// Text files as lines.
#include "text_lines.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace pikoran {

namespace {

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighs = 0x8080808080808080u;

// The first CR or LF at or after p, or end. Problem files run to a million short
// lines, so look at eight bytes at a time: a byte equal to CR or LF turns into a
// zero byte under the XOR, and the lowest zero byte is found exactly.
const char* FindBreak(const char* p, const char* const end) noexcept {
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        const std::uint64_t lf = word ^ (kOnes * '\n');
        const std::uint64_t cr = word ^ (kOnes * '\r');
        const std::uint64_t zeros = ((lf - kOnes) & ~lf & kHighs) | ((cr - kOnes) & ~cr & kHighs);
        if (zeros != 0) {
            if constexpr (std::endian::native == std::endian::little) return p + (std::countr_zero(zeros) >> 3);
            break;  // the byte loop below finds it
        }
        p += 8;
    }
    while (p < end && *p != '\r' && *p != '\n') ++p;
    return p;
}

// Where the next line starts, given the break that ends this one.
const char* AfterBreak(const char* q, const char* const end) noexcept {
    if (*q == '\r' && q + 1 < end && q[1] == '\n') ++q;
    return q + 1;
}

}  // namespace

TextLines SplitLines(std::string_view bytes) {
    TextLines out;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();

    // Count first, so the million strings of a large file are placed once and
    // never moved while the vector grows.
    std::size_t count = 0;
    for (const char* p = begin; p < end; ++count) {
        const char* const q = FindBreak(p, end);
        if (q == end) break;
        p = AfterBreak(q, end);
    }
    out.lines.reserve(count + 1);

    const char* p = begin;
    while (p < end) {
        const char* const q = FindBreak(p, end);
        out.lines.emplace_back(p, q);
        if (q == end) {
            out.finalBreak = false;
            return out;
        }
        p = AfterBreak(q, end);
        out.finalBreak = true;
    }
    return out;
}

std::string JoinLines(const TextLines& text) {
    std::size_t size = 0;
    for (const auto& line : text.lines) size += line.size() + 2;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        if (i > 0) out += "\r\n";
        out += text.lines[i];
    }
    if (text.finalBreak && !text.lines.empty()) out += "\r\n";
    return out;
}

}  // namespace pikoran
