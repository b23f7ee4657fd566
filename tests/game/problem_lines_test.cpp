// Memo1's buffer of lines: cut exactly like any other text file, and the deal's
// dropping of empty lines.
#include "problem_lines.h"
#include "text_lines.h"

#include <gtest/gtest.h>

namespace pikoran {
namespace {

TEST(ProblemLines, CutsLikeEveryOtherTextFile) {
    const std::string cases[] = {"",          "abc",          "a\r\n",         "a\rb\nc\r\nd",    "\r\n\r\n",
                                 "a\n\r",     "a\r\rb",       "x\0y\r\n",      "0123456789abcdef\r0123456789\n",
                                 "long line without any break at all, over eight bytes", std::string(1, '\n')};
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

}  // namespace
}  // namespace pikoran
