// Text files as lines: CR LF, lone CR and lone LF end a line; the bytes are kept as they are.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pikoran::game {

struct TextLines {
    std::vector<std::string> lines;
    bool finalBreak = false;  // the text ended in a line break
};

// Splits file contents into lines. A break at the very end adds no empty line,
// and empty contents give no lines at all.
[[nodiscard]] TextLines SplitLines(std::string_view bytes);

// Joins lines with CR LF, ending in CR LF only when `finalBreak` says so.
[[nodiscard]] std::string JoinLines(const TextLines& text);

}  // namespace pikoran::game
