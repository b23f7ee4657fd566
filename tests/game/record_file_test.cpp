// The record file's number format and the line handling shared with problem files.
#include "record_file.h"
#include "text_lines.h"

#include <gtest/gtest.h>

namespace pikoran::game {
namespace {

// value is the expected result, or nullopt when the text must be refused.
struct IntCase {
    std::string text;
    std::optional<std::int32_t> value;
};

class ParseIntegerTest : public testing::TestWithParam<IntCase> {};

// Accepted forms follow from the cases: leading spaces but not tabs, one optional sign, decimal
// digits, or hex after "$" or "0x", with nothing after the number. For example, "-$10" reads as
// -16.
TEST_P(ParseIntegerTest, ReadsLikeTheRecordFileAlwaysWasRead) {
    EXPECT_EQ(ParseInteger(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Hex is bound by the same signed 32-bit range as decimal, so "$7FFFFFFF" reads but "$80000000" is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Values, ParseIntegerTest,
    testing::Values(IntCase{"0", 0}, IntCase{"1234", 1234}, IntCase{" 42", 42}, IntCase{"   -5", -5},
                    IntCase{"+7", 7}, IntCase{"007", 7}, IntCase{"$1F", 31}, IntCase{"0x1F", 31},
                    IntCase{"0X1f", 31}, IntCase{"-$10", -16}, IntCase{"2147483647", 2147483647},
                    IntCase{"-2147483648", INT32_MIN}, IntCase{"$7FFFFFFF", 2147483647},
                    // Refused: out of range, empty, blanks, trailing bytes, bare prefixes.
                    IntCase{"2147483648", std::nullopt}, IntCase{"-2147483649", std::nullopt},
                    IntCase{"99999999999999999999", std::nullopt}, IntCase{"$80000000", std::nullopt},
                    IntCase{"abc", std::nullopt}, IntCase{"", std::nullopt}, IntCase{" ", std::nullopt},
                    IntCase{"42 ", std::nullopt}, IntCase{"4 2", std::nullopt}, IntCase{"\t42", std::nullopt},
                    IntCase{"$", std::nullopt}, IntCase{"0x", std::nullopt}, IntCase{"-", std::nullopt},
                    IntCase{"+-1", std::nullopt}, IntCase{"1e3", std::nullopt}, IntCase{"$G", std::nullopt}));

// No padding or separators; negative numbers get a leading minus.
TEST(FormatDecimal, PlainDigits) {
    EXPECT_EQ(FormatDecimal(0), "0");
    EXPECT_EQ(FormatDecimal(17200), "17200");
    EXPECT_EQ(FormatDecimal(-5), "-5");
}

// finalBreak says whether the last line ended with a break; written is what JoinLines must give
// back.
struct LinesCase {
    std::string bytes;
    std::vector<std::string> lines;
    bool finalBreak;
    std::string written;  // JoinLines of what was read
};

class TextLinesTest : public testing::TestWithParam<LinesCase> {};

// Reading splits on CR LF, lone CR or lone LF, and writing rejoins with CR LF. For "a\n\r" the LF
// ends "a" and the lone CR ends an empty line, so the lines are {"a", ""}, finalBreak is true and
// the written form is "a\r\n\r\n".
TEST_P(TextLinesTest, SplitsAndJoinsWithCrLf) {
    const LinesCase& c = GetParam();
    const TextLines t = SplitLines(c.bytes);
    EXPECT_EQ(t.lines, c.lines);
    EXPECT_EQ(t.finalBreak, c.finalBreak);
    EXPECT_EQ(JoinLines(t), c.written);
}

// The last case is built with an explicit length, because a literal alone would stop at the NUL;
// the NUL must stay inside the line.
INSTANTIATE_TEST_SUITE_P(
    Files, TextLinesTest,
    testing::Values(LinesCase{"", {}, false, ""}, LinesCase{"123", {"123"}, false, "123"},
                    LinesCase{"0\r\n", {"0"}, true, "0\r\n"}, LinesCase{"0\n", {"0"}, true, "0\r\n"},
                    LinesCase{"a\rb\nc\r\nd", {"a", "b", "c", "d"}, false, "a\r\nb\r\nc\r\nd"},
                    LinesCase{"\r\n\r\n", {"", ""}, true, "\r\n\r\n"},
                    LinesCase{"a\n\r", {"a", ""}, true, "a\r\n\r\n"},
                    LinesCase{"a\r\rb", {"a", "", "b"}, false, "a\r\n\r\nb"},
                    LinesCase{std::string("x\0y\r\n", 5), {std::string("x\0y", 3)}, true, std::string("x\0y\r\n", 5)}));

}  // namespace
}  // namespace pikoran::game

namespace pikoran::game {
namespace {

// A save never makes the record unreadable: each line keeps its break, and a file
// at the limit loses empty lines at its end, then whole lines, never line 0.
struct Line0Case {
    // text is the record file before the save, line0 the new first line, and expected the exact
    // bytes after it.
    const char* name;
    std::string text;
    std::string line0;
    std::string expected;
};

class WithLine0Test : public testing::TestWithParam<Line0Case> {};

// Whatever is dropped, the output must fit kMaxRecordFileBytes and must read back, through
// RecordBest, as the number line0 parses to.
TEST_P(WithLine0Test, KeepsBreaksAndTheLimit) {
    const Line0Case& c = GetParam();
    const std::string out = WithLine0(c.text, c.line0);
    EXPECT_LE(out.size(), kMaxRecordFileBytes);
    EXPECT_EQ(RecordBest(out), ParseInteger(c.line0));
    EXPECT_EQ(out, c.expected);
}

// Its size is the limit minus 6, so with "0\r\n" in front the file is the limit minus 3. "12\r\n"
// in front gives the limit minus 2, which fits; "504000\r\n" gives the limit plus 2, so this line
// must go.
const std::string kUnderLimit = std::string(kMaxRecordFileBytes - 6 - 2, 'x') + "\r\n";  // 0 + CR LF + this = limit - 3

INSTANTIATE_TEST_SUITE_P(
    Files, WithLine0Test,
    testing::Values(Line0Case{"Empty", "", "0", "0"}, Line0Case{"LfKept", "0\nab\ncd", "504000", "504000\nab\ncd"},
                    Line0Case{"MixedKept", "7\r\na\rb\n\r\n", "8", "8\r\na\rb\n\r\n"},
                    Line0Case{"Lf65004", "0" + std::string(65000, '\n'), "504000", "504000" + std::string(65000, '\n')},
                    Line0Case{"UnderLimitStays", "0\r\n" + kUnderLimit, "12", "12\r\n" + kUnderLimit},
                    Line0Case{"UnderLimitLosesItsLastLine", "0\r\n" + kUnderLimit, "504000", "504000\r\n"},
                    Line0Case{"EmptyLinesGoFirst", "0\r\nkeep\r\n" + std::string(kMaxRecordFileBytes - 9, '\n'),
                              "504000", "504000\r\nkeep\r\n"}),
    [](const testing::TestParamInfo<Line0Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pikoran::game
