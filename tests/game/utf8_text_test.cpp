// UTF-8 checked by the bytes, and text made safe to print on a terminal.
#include <string>

#include <gtest/gtest.h>

#include "utf8_text.h"

namespace {

// utf8 is IsUtf8's expected answer, and shown is PrintableText's expected output.
struct PrintableCase {
    const char* name;
    std::string bytes;
    bool utf8;
    std::string shown;
};

// Names a case by its name only, so gtest never prints the control bytes under test to the
// terminal.
void PrintTo(const PrintableCase& c, std::ostream* os) { *os << c.name; }

class Printable : public testing::TestWithParam<PrintableCase> {};

TEST_P(Printable, ShowsWhatCannotHarmATerminal) {
    EXPECT_EQ(pikoran::game::IsUtf8(GetParam().bytes), GetParam().utf8);
    EXPECT_EQ(pikoran::game::PrintableText(GetParam().bytes), GetParam().shown);
}

// Each byte of a control character, DEL, C1 control or bidirectional override, isolate or mark is
// shown as a \x escape, while U+00A0 and U+2028 pass through. Every byte of malformed input is
// escaped, as in "ab\xff" shown as "ab\\xff". U+10FFFF is the highest code point accepted.
INSTANTIATE_TEST_SUITE_P(
    Utf8Text, Printable,
    testing::Values(
        PrintableCase{"plain", "cat ねこ 😀", true, "cat ねこ 😀"},
        PrintableCase{"escape_sequence", "a\x1b[2J\nb", true, "a\\x1b[2J\\x0ab"},
        PrintableCase{"delete", "a\x7f", true, "a\\x7f"},
        PrintableCase{"c1_control", "a\xc2\x85" "b\xc2\xa0", true, "a\\xc2\\x85b\xc2\xa0"},
        PrintableCase{"right_to_left_override", "a\u202etxt", true, "a\\xe2\\x80\\xaetxt"},
        PrintableCase{"isolates_and_marks", "\u2066\u2069\u200e\u200f\u2028", true,
                      "\\xe2\\x81\\xa6\\xe2\\x81\\xa9\\xe2\\x80\\x8e\\xe2\\x80\\x8f\u2028"},
        PrintableCase{"stray_byte", "ab\xff", false, "ab\\xff"},
        PrintableCase{"code_page_932", "\x82\xa0", false, "\\x82\\xa0"},
        PrintableCase{"overlong_slash", "\xc0\xaf", false, "\\xc0\\xaf"},
        PrintableCase{"surrogate", "\xed\xa0\x80", false, "\\xed\\xa0\\x80"},
        PrintableCase{"above_u10ffff", "\xf4\x90\x80\x80", false, "\\xf4\\x90\\x80\\x80"},
        PrintableCase{"cut_at_the_end", "a\xe3\x81", false, "a\\xe3\\x81"},
        PrintableCase{"highest", "\xf4\x8f\xbf\xbf", true, "\xf4\x8f\xbf\xbf"}),
    [](const testing::TestParamInfo<PrintableCase>& info) { return std::string(info.param.name); });

}  // namespace
