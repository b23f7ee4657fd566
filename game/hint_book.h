// The hints beside a problem file: NAME.hints for NAME.txt, one question a line.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pikoran::game {

// A hints file is read whole, with the same limit as a problem file.
inline constexpr std::string_view kHintsSuffix = ".hints";

// The hints of one problem file. The file is UTF-8 (a byte-order mark is allowed):
// each line is a question's first answer as the problem file writes it, a tab, and
// the hint; CR LF, CR or LF end a line. A line without a tab, or with nothing on
// either side of it, is no hint, and so is an answer that code page 932 can't
// write (no question could have it). A file that is not UTF-8 gives no hints at
// all: a hint must never come out garbled. The first hint of an answer counts.
class HintBook {
public:
    HintBook() = default;
    // Never throws for bad bytes; an unusable file gives an empty book.
    [[nodiscard]] static HintBook Parse(std::string_view utf8);

    // The hint (UTF-8) of the question whose first answer is `answerCp932`, the
    // answer's bytes as the game holds them; nothing when there is none.
    [[nodiscard]] std::optional<std::string_view> find(std::string_view answerCp932) const;
    [[nodiscard]] std::size_t size() const noexcept { return hints_.size(); }
    [[nodiscard]] bool empty() const noexcept { return hints_.empty(); }

private:
    std::unordered_map<std::string, std::string> hints_;  // code page 932 answer -> UTF-8 hint
};

// NAME.hints for the problem file NAME.txt (any case of ".txt"); "" for a name
// without that ending.
[[nodiscard]] std::string HintsFileName(std::string_view problemFileName);

}  // namespace pikoran::game
