// The hints beside a problem file: which lines give a hint, and which files give none.
#include "hint_book.h"

#include <gtest/gtest.h>

#include <string>

#include "utf8_cp932.h"

namespace pikoran::game {
namespace {

// Converts a UTF-8 answer to the code page 932 bytes that find takes; the file itself is parsed as
// UTF-8, so the Kana case only matches after this conversion.
std::string Cp932(std::string_view utf8) { return Utf8ToCp932(utf8).value(); }

struct HintCase {
    const char* name;
    std::string file;       // UTF-8 bytes of NAME.hints
    std::string answer;     // UTF-8; looked up as code page 932
    const char* expected;   // nullptr: no hint
};

class HintBookTest : public testing::TestWithParam<HintCase> {};

TEST_P(HintBookTest, FindsTheHintOfTheFirstAnswer) {
    const HintCase& c = GetParam();
    const HintBook book = HintBook::Parse(c.file);
    const auto hint = book.find(Cp932(c.answer));
    if (c.expected == nullptr) {
        // Google Test builds the streamed message only when the expectation fails, that is, only
        // when a hint was found, so dereferencing it here prints the unexpected hint.
        EXPECT_FALSE(hint.has_value()) << *hint;
    } else {
        ASSERT_TRUE(hint.has_value());
        EXPECT_EQ(*hint, c.expected);
    }
}

// A tab splits the answer from its hint, and lines may end in LF, CRLF or CR. A leading byte order
// mark is skipped, and the first line for an answer wins. A line with no tab or an empty hint
// gives nothing, and so does a file that is not valid UTF-8, even for an earlier good line. Each
// case name becomes the test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    Lines, HintBookTest,
    testing::Values(
        HintCase{"Plain", "listen\tto hear on purpose\n", "listen", "to hear on purpose"},
        HintCase{"Kana", "たまご\tにわとりが うむ\r\nさかな\tうみに いる\r\n", "さかな", "うみに いる"},
        HintCase{"LastLineWithoutBreak", "a\tx\nlisten\tear", "listen", "ear"},
        HintCase{"OldMacBreaks", "a\tx\rlisten\tear\r", "listen", "ear"},
        HintCase{"ByteOrderMark", "\xEF\xBB\xBFlisten\tear\n", "listen", "ear"},
        HintCase{"HintKeepsLaterTabs", "listen\tear\tand mind\n", "listen", "ear\tand mind"},
        HintCase{"HintOutsideCodePage932", "cafe\tcoffee, café ☕\n", "cafe", "coffee, café ☕"},
        HintCase{"FirstOfTwoCounts", "listen\tone\nlisten\ttwo\n", "listen", "one"},
        HintCase{"ExactBytesOnly", "Listen\tear\n", "listen", nullptr},
        HintCase{"NoTab", "listen ear\n", "listen", nullptr},
        HintCase{"EmptyHint", "listen\t\n", "listen", nullptr},
        HintCase{"UnknownAnswer", "silent\tquiet\n", "listen", nullptr},
        HintCase{"EmptyFile", "", "listen", nullptr},
        HintCase{"NotUtf8", "listen\tear\n\xff\xfe\n", "listen", nullptr},
        HintCase{"Cp932File", Cp932("たまご\tにわとり\n"), "たまご", nullptr}),
    [](const testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

// A .txt ending, in either case, is replaced by .hints. A path that is only the extension, or has
// another one, gives an empty name.
TEST(HintsFileName, SitsBesideTheProblemFile) {
    EXPECT_EQ(HintsFileName("/games/english-1.txt"), "/games/english-1.hints");
    EXPECT_EQ(HintsFileName("/games/KANA.TXT"), "/games/KANA.hints");
    EXPECT_EQ(HintsFileName(".txt"), "");
    EXPECT_EQ(HintsFileName("notes.md"), "");
}

}  // namespace
}  // namespace pikoran::game
