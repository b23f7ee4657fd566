// UTF-8 by the bytes: where a well-formed sequence ends, and text made safe to print.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pikoran::game {

// Size of the well-formed UTF-8 sequence at p (p < end) by table 3-7 of the Unicode
// standard: no overlong forms, no surrogates, nothing above U+10FFFF; 0 when the
// bytes there are malformed. Inline: the scans of whole files call it per letter.
[[nodiscard]] inline std::size_t Utf8SequenceSize(const unsigned char* p, const unsigned char* end) noexcept {
    const unsigned char b = *p;
    if (b < 0x80) return 1;
    std::size_t size = 0;
    unsigned char lo = 0x80;
    unsigned char hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        size = 2;
    } else if (b == 0xE0) {
        size = 3;
        lo = 0xA0;
    } else if (b == 0xED) {
        size = 3;
        hi = 0x9F;
    } else if (b >= 0xE1 && b <= 0xEF) {
        size = 3;
    } else if (b == 0xF0) {
        size = 4;
        lo = 0x90;
    } else if (b >= 0xF1 && b <= 0xF3) {
        size = 4;
    } else if (b == 0xF4) {
        size = 4;
        hi = 0x8F;
    } else {
        return 0;
    }
    if (static_cast<std::size_t>(end - p) < size) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (std::size_t k = 2; k < size; ++k) {
        if ((p[k] & 0xC0) != 0x80) return 0;
    }
    return size;
}

// Whether all of `bytes` is well-formed UTF-8.
[[nodiscard]] bool IsUtf8(std::string_view bytes) noexcept;

// Appends "\xNN" for byte b, in lower-case hex.
void AppendHexByte(std::string& out, unsigned char b);

// Mostly-UTF-8 text (a file name, a word of a list) as it may be printed on a
// terminal: malformed bytes, control characters (C0, DEL, C1) and the marks that
// turn the direction of text come out as "\xNN" per byte, so nothing can move the
// cursor, colour the terminal, start a line of its own or reorder what follows.
[[nodiscard]] std::string PrintableText(std::string_view bytes);
// The same for a writer that escapes control characters itself (JSON): only the
// bytes that are no UTF-8 come out as "\xNN", so the result is always well-formed.
[[nodiscard]] std::string WellFormedText(std::string_view bytes);

}  // namespace pikoran::game
