// Code page 932 letters: how the game cuts byte strings into one- and two-byte letters.
#pragma once

#include <cstddef>
#include <string_view>

namespace pikoran::game {

// A lead byte starts a two-byte letter (0x81-0x9F, 0xE0-0xFC).
[[nodiscard]] constexpr bool IsLeadByte(unsigned char b) noexcept {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// Size of the letter that starts at `pos` (pos < text.size()): 2 for a lead byte
// that has a byte behind it, else 1. A lead byte at the very end is a letter of its own.
[[nodiscard]] constexpr std::size_t LetterSizeAt(std::string_view text, std::size_t pos) noexcept {
    return (IsLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size()) ? 2 : 1;
}

// Position of the first one-byte comma, stepping letter by letter, so the second byte
// of a two-byte letter is never taken for a separator. npos when there is none.
[[nodiscard]] constexpr std::size_t FindComma(std::string_view text) noexcept {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ',') return pos;
        pos += LetterSizeAt(text, pos);
    }
    return std::string_view::npos;
}

}  // namespace pikoran::game
