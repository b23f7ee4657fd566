// How a Japanese voice is to say the game's own texts: in kana, the words it would
// misread (kanji, Latin letters, symbols) put into words it reads as they are meant.
#pragma once

#include <string>
#include <string_view>

namespace pikoran::game {

// The spoken form of one of the game's texts (UTF-8), for the voice only; the text on
// screen stays as it is. The game's words are read by a table ("問題ファイルを選んでね"
// becomes "もんだいファイルをえらんでね", "F1" "エフ 1", "〜" "から"), a level text by
// how many marks it has ("???" is "はてな みっつ"), and any other letter that a voice
// would not read as itself by its SpokenLetter name, so a path or a quoted text in a
// message never makes the voice switch language. Kana, digits and spaces stay.
//
// A text that holds board letters is spoken part by part: its own words through
// SpokenText, the letters through SpokenLetters, never the whole through SpokenText
// (a board that reads 問題 is two letters to the player, not a word).
[[nodiscard]] std::string SpokenText(std::string_view utf8);

// The spoken names of a run of code page 932 board letters, in order, each followed by
// "、" so the voice pauses between letters.
[[nodiscard]] std::string SpokenLetters(std::string_view cp932);

}  // namespace pikoran::game
