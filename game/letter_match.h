// Typing the answer onto the board: which board letter a typed character brings in,
// and to which place. Letters are code points, as the window decodes them.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pikoran::game {

// A letter with the differences a typist doesn't make folded away: full-width
// Latin, digits and signs against their ASCII forms, half-width kana against
// full-width, capitals against small letters (Latin, Greek, Cyrillic), katakana
// against hiragana, circled numbers and Roman numerals against digits and letters,
// the code page's squared words and duplicate kanji against what they stand for.
// Voiced and small kana stay letters of their own.
[[nodiscard]] std::u32string LooseLetter(std::u32string_view letter);

// The slot, from `from` on, whose letter `typed` brings in: the first exact match,
// else the first that matches loosely; -1 when none does.
[[nodiscard]] int FindLetter(const std::vector<std::u32string>& board, int from, std::u32string_view typed);

// The row that typing builds at the front of the board, one question at a time.
// Each typed letter becomes clicks on the board, as a mouse would make them, so the
// game's own rules apply unchanged.
class TypedRow {
public:
    // How many letters at the front of `board` are still the ones typed there in
    // question `questionNo`: a move by mouse or by number that disturbs them
    // shortens the row to what is left, and a new question starts an empty row.
    int Arranged(const std::vector<std::u32string>& board, int questionNo);

    // Types `typed` on `board` while `picked` (a slot, or -1) is the picked one, by
    // clicking slots through `click`, in order. The picked letter is put back first;
    // typing its own letter does only that. Otherwise the first letter from the end
    // of the row on that `typed` brings in is clicked and then the end of the row,
    // and once those clicks are made the row has grown by it. Nothing more when no
    // such letter is left. A voicing mark (゛ ゜, as a kana keyboard types them after
    // the plain kana) turns the row's last letter into its marked form from further
    // on, when the board has one; a plain kana the board lacks waits for the mark
    // that follows it, and the two are typed as the marked letter. Else a mark is a
    // letter like any other.
    void Type(const std::vector<std::u32string>& board, int questionNo, int picked, std::u32string_view typed,
              const std::function<void(int slot)>& click);

    // Backspace: the row gives up its last letter (the board stays as it is).
    void TakeBack(const std::vector<std::u32string>& board, int questionNo);

private:
    std::vector<std::u32string> typed_;
    std::u32string pending_;  // a plain kana the board lacks, typed just before
    int question_ = -1;
};

}  // namespace pikoran::game
