// Splitting problem lines: level marks, answers, letters and the two refusals.
#include "problem_line.h"

#include <gtest/gtest.h>

namespace pikoran::game {
namespace {

// Each case gives a raw line with the level marks, three answers and first-answer letters it
// should split into, plus the expected refusal, which defaults to none.
struct LineCase {
    const char* name;
    std::string line;
    std::string level;
    // Always three answers; any that are absent are empty strings, so "abc,bca" gives {"abc",
    // "bca", ""}.
    std::array<std::string, 3> answers;
    std::vector<std::string> letters;
    LineRefusal refusal = LineRefusal::None;
};

// Prints only the case name, so a failure message never shows the line's raw two-byte bytes.
std::ostream& operator<<(std::ostream& os, const LineCase& c) { return os << c.name; }

class ProblemLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(ProblemLineTest, Splits) {
    const LineCase& c = GetParam();
    const SplitLine s = SplitProblemLine(c.line);
    EXPECT_EQ(s.level, c.level);
    EXPECT_EQ(s.answers, c.answers);
    EXPECT_EQ(s.refusal, c.refusal);
    // Letters and letterCount are checked only for accepted lines; the refused cases list no
    // letters, and letterCount for a long line is covered by the last test.
    if (c.refusal == LineRefusal::None) {
        EXPECT_EQ(s.letters, c.letters);
        EXPECT_EQ(s.letterCount, static_cast<int>(c.letters.size()));
    }
}

// Two-byte letters used below (code page 932).
const std::string kA = "\x82\xa0";  // あ
const std::string kI = "\x82\xa2";  // い
const std::string kU = "\x82\xa4";  // う
// The trail byte 0x5C is a backslash, so a byte-by-byte scan would see an escape here; the
// splitter must step over two-byte letters whole.
const std::string kSo = "\x83\x5c";  // ソ: second byte is "\"
const std::string kBar = "\x81\x5b"; // ー: second byte is "["
// The full-width question mark is an ordinary letter and never counts as a level mark.
const std::string kFullQ = "\x81\x48"; // ？

INSTANTIATE_TEST_SUITE_P(
    Lines, ProblemLineTest,
    testing::Values(
        LineCase{"plain", "abc", "", {"abc", "", ""}, {"a", "b", "c"}},
        LineCase{"two_marks", "abc??", "??", {"abc", "", ""}, {"a", "b", "c"}},
        LineCase{"three_answers", "abc,bca,cab?", "?", {"abc", "bca", "cab"}, {"a", "b", "c"}},
        LineCase{"two_answers", "abc,bca", "", {"abc", "bca", ""}, {"a", "b", "c"}},
        LineCase{"trailing_comma", "abc,", "", {"abc", "", ""}, {"a", "b", "c"}},
        LineCase{"empty_second", "abc,,cab", "", {"abc", "", "cab"}, {"a", "b", "c"}},
        LineCase{"third_cut_to_first_length", "abc,bca,ca,xyz", "", {"abc", "bca", "ca,"}, {"a", "b", "c"}},
        LineCase{"third_cut_no_comma", "abc,bca,cabxyz", "", {"abc", "bca", "cab"}, {"a", "b", "c"}},
        LineCase{"ten_letters", "abcdefghij", "", {"abcdefghij", "", ""},
                 {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
        LineCase{"eleven_letters", "abcdefghijk", "", {"abcdefghijk", "", ""}, {}, LineRefusal::TooLong},
        LineCase{"ten_two_byte_letters", kA + kI + kU + kA + kI + kU + kA + kI + kU + kA, "",
                 {kA + kI + kU + kA + kI + kU + kA + kI + kU + kA, "", ""},
                 {kA, kI, kU, kA, kI, kU, kA, kI, kU, kA}},
        LineCase{"nine_marks", "?????????", "?????", {"", "", ""}, {}, LineRefusal::NoText},
        LineCase{"empty", "", "", {"", "", ""}, {}, LineRefusal::NoText},
        LineCase{"leading_comma", ",abc", "", {"", "abc", ""}, {}, LineRefusal::NoText},
        LineCase{"space_is_a_letter", "a b", "", {"a b", "", ""}, {"a", " ", "b"}},
        LineCase{"answer_cannot_end_in_mark", "what?", "?", {"what", "", ""}, {"w", "h", "a", "t"}},
        LineCase{"inner_mark_is_a_letter", "ab?,cd", "", {"ab?", "cd", ""}, {"a", "b", "?"}},
        LineCase{"space_before_marks", "abc ??", "??", {"abc ", "", ""}, {"a", "b", "c", " "}},
        LineCase{"space_after_marks", "abc?? ", "", {"abc?? ", "", ""}, {"a", "b", "c", "?", "?", " "}},
        LineCase{"kana", kA + kI + kU + "," + kU + kI + kA, "", {kA + kI + kU, kU + kI + kA, ""}, {kA, kI, kU}},
        LineCase{"mixed_widths", "a" + kA + "b", "", {"a" + kA + "b", "", ""}, {"a", kA, "b"}},
        LineCase{"second_byte_backslash_and_bracket", kSo + kBar + "?", "?", {kSo + kBar, "", ""}, {kSo, kBar}},
        LineCase{"full_width_question_mark_is_a_letter", kA + kFullQ, "", {kA + kFullQ, "", ""}, {kA, kFullQ}},
        // "\x81," is one two-byte letter: its comma is no separator.
        LineCase{"comma_behind_lead_byte", "a\x81,b", "", {"a\x81,b", "", ""}, {"a", "\x81,", "b"}},
        LineCase{"lone_lead_byte_ends_first_field", "ab\x82", "", {"ab\x82", "", ""}, {"a", "b", "\x82"}},
        LineCase{"six_marks_cap_at_five", "ab??????", "?????", {"ab", "", ""}, {"a", "b"}}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

// A line over ten letters is refused, but letterCount still stops at 10; an empty line gives 0.
TEST(ProblemLine, TooLongLeavesTenAsLetterCount) {
    EXPECT_EQ(SplitProblemLine("abcdefghijklmnop").letterCount, 10);
    EXPECT_EQ(SplitProblemLine("").letterCount, 0);
}

}  // namespace
}  // namespace pikoran::game
