// Finding line breaks fast: problem files run to a million short lines.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace pikoran::detail {

inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighs = 0x8080808080808080u;

// The first CR or LF at or after p, or end. Eight bytes at a time: a byte equal
// to CR or LF turns into a zero byte under the XOR, and the lowest zero byte is
// found exactly.
inline const char* FindBreak(const char* p, const char* const end) noexcept {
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

// Where the next line starts, given the break at q that ends this one.
inline const char* AfterBreak(const char* q, const char* const end) noexcept {
    if (*q == '\r' && q + 1 < end && q[1] == '\n') ++q;
    return q + 1;
}

}  // namespace pikoran::detail
