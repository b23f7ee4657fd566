// Memo1's buffer of lines: cut exactly like any other text file, and the deal's
// dropping of empty lines.
#include "problem_lines.h"
#include "text_lines.h"

#include <gtest/gtest.h>

namespace pikoran::game {
namespace {

TEST(ProblemLines, CutsLikeEveryOtherTextFile) {
    const std::string cases[] = {"",          "abc",          "a\r\n",         "a\rb\nc\r\nd",    "\r\n\r\n",
                                 "a\n\r",     "a\r\rb",       "x\0y\r\n",      "0123456789abcdef\r0123456789\n",
                                 "long line without any break at all, over eight bytes", std::string(1, '\n'),
                                 // A break across two blocks of sixteen bytes, and a lone CR at a block's end.
                                 "0123456789abcde\r\nx", "0123456789abcde\rx", "0123456789abcde\r",
                                 "0123456789abcdef\n\r\n\r\r"};
    for (const std::string& bytes : cases) {
        EXPECT_EQ(ProblemLines::Cut(bytes).ToVector(), SplitLines(bytes).lines) << bytes;
    }
}

TEST(ProblemLines, EraseEmptyKeepsLinesOfSpacesAndTheOrder) {
    ProblemLines lines = ProblemLines::Cut("\r\nab\r\n \r\n\r\n\r\ncd\r\n");
    ASSERT_EQ(lines.size(), 6u);
    lines.EraseEmpty();
    EXPECT_EQ(lines.ToVector(), (std::vector<std::string>{"ab", " ", "cd"}));
    EXPECT_EQ(lines[2], "cd");
    EXPECT_EQ(ProblemLines(std::vector<std::string>{"", "x", ""}).ToVector(), (std::vector<std::string>{"", "x", ""}));
}

// Lines are found from every sixteenth line's start: each line of a long file, with
// every kind of break and empty lines among them, comes out at its own number,
// before and after the empty ones are dropped.
TEST(ProblemLines, EveryLineOfALongFileIsFoundByItsNumber) {
    std::string bytes;
    std::vector<std::string> expected;
    const char* const breaks[] = {"\r\n", "\n", "\r"};
    for (int i = 0; i < 200; ++i) {
        const std::string line = i % 7 == 3 || i % 16 == 0 ? "" : "line" + std::to_string(i) + (i % 5 == 0 ? " " : "");
        expected.push_back(line);
        bytes += line;
        bytes += breaks[i % 3];
    }
    ASSERT_EQ(SplitLines(bytes).lines, expected);
    ProblemLines lines = ProblemLines::Cut(bytes);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i;

    std::erase(expected, "");
    lines.EraseEmpty();
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines.line(i), expected[i]) << "line " << i;
    EXPECT_EQ(lines.ToVector(), expected);
    lines.EraseEmpty();
    EXPECT_EQ(lines.size(), expected.size());
}

// What a loaded file costs stays within half its size again, however short its
// lines: a file of nothing but line ends is the most lines there can be.
TEST(ProblemLines, HoldTheTextOnceWithASmallTable) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"only LF", std::string(1 << 20, '\n')},
        {"only CR LF", [] {
             std::string s;
             for (int i = 0; i < (1 << 19); ++i) s += "\r\n";
             return s;
         }()},
        {"one letter a line", [] {
             std::string s;
             for (int i = 0; i < (1 << 19); ++i) s += "a\n";
             return s;
         }()},
    };
    for (const Case& c : cases) {
        const std::size_t size = c.bytes.size();
        const ProblemLines lines = ProblemLines::Cut(c.bytes);
        EXPECT_LE(lines.heldBytes(), size + size / 2) << c.name;
    }
}

}  // namespace
}  // namespace pikoran::game
