// Spoken letter names: a look-up in the table made from the dictionaries.
#include "letter_names.h"

#include <algorithm>

#include "cp932.h"

namespace pikoran::game {

namespace {

// The binary search depends on kLetterNames being sorted by code. A code missing from the table
// gives nullptr.
const LetterNameEntry* Find(std::uint16_t code) noexcept {
    const LetterNameEntry* end = kLetterNames + kLetterNameCount;
    const LetterNameEntry* at =
        std::lower_bound(kLetterNames, end, code, [](const LetterNameEntry& e, std::uint16_t c) { return e.code < c; });
    return (at != end && at->code == code) ? at : nullptr;
}

}  // namespace

std::uint16_t LetterCode(std::string_view letter) noexcept {
    if (letter.empty()) return 0;
    const auto lead = static_cast<unsigned char>(letter[0]);
    if (LetterSizeAt(letter, 0) == 1) return lead;
    // Two-byte letters are packed as lead * 256 + trail, so the bytes 0x82 0xA0 give the code
    // 0x82A0.
    return static_cast<std::uint16_t>(lead << 8 | static_cast<unsigned char>(letter[1]));
}

std::string SpokenLetter(std::string_view letter) {
    const std::uint16_t code = LetterCode(letter);
    if (const LetterNameEntry* e = Find(code)) return e->name;
    return "もじ " + std::to_string(code);
}

LetterNameKind SpokenLetterKind(std::string_view letter) noexcept {
    const LetterNameEntry* e = Find(LetterCode(letter));
    // A code missing from the table reports Numbered, which matches the "もじ" name that
    // SpokenLetter falls back to.
    return e ? static_cast<LetterNameKind>(e->kind) : LetterNameKind::Numbered;
}

}  // namespace pikoran::game
