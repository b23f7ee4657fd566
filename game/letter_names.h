// How a Japanese voice is to say one board letter, so each letter is heard as itself.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "letter_names_table.h"

namespace pikoran::game {

// The code a code page 932 letter goes by in the name table: a one-byte letter as its
// byte, a two-byte letter as lead * 256 + trail. `letter` is one letter as the game
// cuts them (one or two bytes; anything longer counts by its first letter).
[[nodiscard]] std::uint16_t LetterCode(std::string_view letter) noexcept;

// The spoken name of one code page 932 letter, in UTF-8 kana (with the letter itself
// where a voice reads it as itself): "あ", "ちいさい よ", "カタカナ ア", "のばす ぼう",
// "エー", "おおもじ エー", "ぜんかく 1", "かいしゃ の かい". No two letters share a
// name, and none leads a Japanese voice into another language. A letter outside the
// table (a control byte, a code page 932 gap) is named by its code: "もじ 127".
[[nodiscard]] std::string SpokenLetter(std::string_view letter);

// Where the name of `letter` came from.
[[nodiscard]] LetterNameKind SpokenLetterKind(std::string_view letter) noexcept;

}  // namespace pikoran::game
