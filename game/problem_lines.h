// The lines of a loaded problem file (Memo1), kept in the file's own buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pikoran::game {

// One buffer holding the text, and for every 32nd line where it starts and how
// many lines before it are empty: a million-line file is one allocation, not a
// million, and the tables beside the text cost at most a quarter of its size,
// whatever the lines are like. A line is found from the start before it, at most
// 31 lines on (more once empty lines are dropped, which are passed over).
class ProblemLines {
public:
    ProblemLines() = default;
    // Cuts file contents into lines: CR LF, CR or LF end a line, a break at the
    // very end adds no empty line, the bytes of the lines are kept as they are.
    // The buffer is taken over, not copied (a lone CR becomes an LF in it).
    // Texts of 4 GiB or more are not for this table (problem files stop at 32 MiB).
    [[nodiscard]] static ProblemLines Cut(std::string bytes);
    // Lines given one by one (tests, tools); none holds a CR or an LF.
    explicit ProblemLines(const std::vector<std::string>& lines);

    [[nodiscard]] std::size_t size() const noexcept { return emptyDropped_ ? count_ - emptyCount_ : count_; }
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }
    // Line i (0-based, i < size()), without its break; valid until the lines change.
    [[nodiscard]] std::string_view line(std::size_t i) const noexcept;
    [[nodiscard]] std::string_view operator[](std::size_t i) const noexcept { return line(i); }
    // Drops the lines that are exactly empty; a line of spaces stays. At once: the
    // buffer stays as it is, and the lines are counted without the empty ones.
    void EraseEmpty() noexcept { emptyDropped_ = true; }
    [[nodiscard]] std::vector<std::string> ToVector() const;
    // Memory held for the lines: the buffer and the table.
    [[nodiscard]] std::size_t heldBytes() const noexcept {
        return bytes_.capacity() + (starts_.capacity() + emptyBefore_.capacity()) * sizeof(std::uint32_t);
    }

private:
    static constexpr std::size_t kStride = 32;
    // Counts the lines and the empty ones, and notes for every kStride-th line where
    // it starts and how many empty lines come before it.
    void Index();

    std::string bytes_;                       // every break an LF; a CR LF keeps its CR
    std::vector<std::uint32_t> starts_;       // offset of line 0, kStride, 2 kStride, ...
    std::vector<std::uint32_t> emptyBefore_;  // empty lines before each of those
    std::size_t count_ = 0;                   // lines, the empty ones among them
    std::size_t emptyCount_ = 0;
    bool emptyDropped_ = false;  // empty lines are still in the buffer, but no longer lines
};

}  // namespace pikoran::game
