// The lines of a loaded problem file (Memo1), kept in the file's own buffer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pikoran {

// One buffer and where each line lies in it: a million-line file is one
// allocation, not a million, and freeing it is just as cheap.
class ProblemLines {
public:
    ProblemLines() = default;
    // Cuts file contents into lines: CR LF, CR or LF end a line, a break at the
    // very end adds no empty line, the bytes are kept as they are.
    [[nodiscard]] static ProblemLines Cut(std::string bytes);
    // Lines given one by one (tests, tools).
    explicit ProblemLines(const std::vector<std::string>& lines);

    [[nodiscard]] std::size_t size() const noexcept { return spans_.size(); }
    [[nodiscard]] bool empty() const noexcept { return spans_.empty(); }
    // Line i (0-based), without its break; valid until the lines change.
    [[nodiscard]] std::string_view operator[](std::size_t i) const noexcept {
        return {bytes_.data() + spans_[i].begin, spans_[i].size};
    }
    // Drops the lines that are exactly empty; a line of spaces stays. Linear.
    void EraseEmpty();
    [[nodiscard]] std::vector<std::string> ToVector() const;

private:
    struct Span {
        std::size_t begin;
        std::size_t size;
    };
    std::string bytes_;
    std::vector<Span> spans_;
};

}  // namespace pikoran
