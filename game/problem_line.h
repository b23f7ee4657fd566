// Problem lines: level marks, up to three accepted answers and the letters of the first.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace pikoran::game {

inline constexpr int kMaxLetters = 10;

enum class LineRefusal { None, TooLong, NoText };

struct SplitLine {
    std::string level;                   // "" or one to five "?"
    std::array<std::string, 3> answers;  // Edit2, Edit3, Edit4
    std::vector<std::string> letters;    // letters of the first answer in reading order (at most 10)
    int letterCount = 0;                 // letters found; 10 after a too-long refusal, 0 for no text
    LineRefusal refusal = LineRefusal::None;

    [[nodiscard]] bool ok() const noexcept { return refusal == LineRefusal::None; }
};

// Splits one problem line (code page 932 bytes, no line break). Never fails on any
// bytes: a line the game can't deal comes back with its refusal set.
[[nodiscard]] SplitLine SplitProblemLine(std::string_view line);

// Level text for a number of trailing "?" marks: "" for 0, at most "?????".
[[nodiscard]] std::string LevelText(std::size_t marks);

}  // namespace pikoran::game
