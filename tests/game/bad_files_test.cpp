// Problem files nobody meant to write: every one is loaded, dealt from and, when it
// gives a question, played to its end, with the messages and boards the rules ask for.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../fuzz/game_driver.h"
#include "game.h"
#include "problem_file.h"

namespace pikoran::game {
namespace {

using namespace std::string_literals;

struct BadFile {
    const char* name;
    std::string (*bytes)();               // made when the case runs: some are megabytes
    std::optional<Notice> refusal;      // the deal's message, or none when a question is dealt
    std::vector<std::string> letters;   // dealt letters in reading order (the first answer)
    std::string level;                  // Label14 after the deal
};

std::ostream& operator<<(std::ostream& os, const BadFile& c) { return os << c.name; }

std::string Repeat(const std::string& part, std::size_t times) {
    std::string out;
    out.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += part;
    return out;
}

constexpr std::size_t kTenMegabytes = 10u << 20;

class BadFileTest : public testing::TestWithParam<BadFile> {};

TEST_P(BadFileTest, DealsAsTheRulesSay) {
    const BadFile& c = GetParam();
    const std::vector<std::string> lines = ProblemFileLines(c.bytes());
    for (const std::string& line : lines) ASSERT_EQ(line.find_first_of("\r\n"), std::string::npos);

    driver::GameDriver play(7, "0\r\n");
    ASSERT_TRUE(play.started());
    play.Load(lines, "/games/bad.txt");
    play.Deal();
    const pikoran::game::Game& g = play.game();
    ASSERT_EQ(play.failure(), "");
    const pikoran::game::Effects& effects = play.lastEffects();
    const auto shows = [&](const Effect& e) { return std::find(effects.begin(), effects.end(), e) != effects.end(); };
    EXPECT_EQ(g.view().Label14, c.level);
    const auto memo = g.Memo1().ToVector();
    EXPECT_TRUE(std::none_of(memo.begin(), memo.end(), [](const std::string& l) { return l.empty(); }))
        << "a deal removes every empty line";

    if (c.refusal) {
        EXPECT_TRUE(shows(ShowMessage{*c.refusal}));
        EXPECT_FALSE(shows(PlayCue{Cue::Dealt}));
        EXPECT_EQ(g.fields().inPlay, 0);
        EXPECT_EQ(g.fields().questionNo, 0);
        EXPECT_EQ(g.fields().letterCount, *c.refusal == Notice::LineTooLong ? 10 : 0);
        for (const PanelView& p : g.view().panels) EXPECT_FALSE(p.visible);
        return;
    }
    ASSERT_EQ(g.fields().inPlay, 1);
    EXPECT_FALSE(shows(ShowMessage{Notice::NoText}) || shows(ShowMessage{Notice::LineTooLong}));
    EXPECT_TRUE(shows(PlayCue{Cue::Dealt}));
    EXPECT_EQ(g.view().Edit2.text, [&] {
        std::string word;
        for (const std::string& l : c.letters) word += l;
        return word;
    }());
    // The question is playable to its end: land, put the letters in order, judge.
    play.Land();
    play.Solve();
    ASSERT_EQ(play.failure(), "");
    EXPECT_EQ(g.fields().inPlay, 0);
    EXPECT_EQ(g.fields().correctCount, 1);
    for (std::size_t k = 0; k < c.letters.size(); ++k) EXPECT_EQ(g.view().panels[k].caption, c.letters[k]);
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadFileTest,
    testing::Values(
        BadFile{"empty_file", [] { return ""s; }, Notice::NoText, {}, ""},
        BadFile{"only_empty_lines", [] { return "\r\n\n\r\r\n\n"s; }, Notice::NoText, {}, ""},
        BadFile{"only_marks", [] { return "???\r\n???\r\n???"s; }, Notice::NoText, {}, "???"},
        BadFile{"nine_marks", [] { return "?????????\r\n"s; }, Notice::NoText, {}, "?????"},
        BadFile{"ten_megabyte_line", [] { return std::string(kTenMegabytes, 'a'); }, Notice::LineTooLong, {}, ""},
        BadFile{"ten_megabytes_of_marks", [] { return std::string(kTenMegabytes, '?') + "\n"; }, Notice::NoText, {},
                "?????"},
        BadFile{"ten_megabyte_second_answer", [] { return "abc," + std::string(kTenMegabytes, 'b') + "?"; },
                std::nullopt, {"a", "b", "c"}, "?"},
        // Half a million lines of a word between half a million empty ones.
        BadFile{"million_lines", [] { return Repeat("ab,ba\r\n\r\n", 500'000); }, std::nullopt, {"a", "b"}, ""},
        BadFile{"nul_bytes", [] { return "\0\0\0\n"s; }, std::nullopt, {"\0"s, "\0"s, "\0"s}, ""},
        BadFile{"nul_inside_a_word", [] { return "a\0b,b\0a\r\n"s; }, std::nullopt, {"a", "\0"s, "b"}, ""},
        BadFile{"lone_lead_byte", [] { return "\x82\r\n"s; }, std::nullopt, {"\x82"}, ""},
        BadFile{"lead_byte_ends_the_word", [] { return "ab\x82??"s; }, std::nullopt, {"a", "b", "\x82"}, "??"},
        // The comma is the second byte of the letter, so it separates nothing.
        BadFile{"lead_byte_before_comma", [] { return "\x82,ab"s; }, std::nullopt, {"\x82,", "a", "b"}, ""},
        BadFile{"lead_byte_before_first_comma_only", [] { return "\x82,ab,ba"s; }, std::nullopt,
                {"\x82,", "a", "b"}, ""},
        BadFile{"invalid_pairs", [] { return "\x81\x7f\x85\x40\xa0\xfd\xfe\xff"s; }, std::nullopt,
                {"\x81\x7f", "\x85\x40", "\xa0", "\xfd", "\xfe", "\xff"}, ""},
        BadFile{"lead_byte_and_line_end", [] { return "\x82\r\x82\r\n\x82\n"s; }, std::nullopt, {"\x82"}, ""},
        BadFile{"eleven_lead_bytes", [] { return std::string(11, '\x82') + "\r\n"; }, std::nullopt,
                {"\x82\x82", "\x82\x82", "\x82\x82", "\x82\x82", "\x82\x82", "\x82"}, ""},
        // Read as one line these would be thirteen letters and too long.
        BadFile{"cr_only_line_ends", [] { return "abcdef\rabcdef\r"s; }, std::nullopt,
                {"a", "b", "c", "d", "e", "f"}, ""},
        BadFile{"all_lines_too_long", [] { return "abcdefghijk\rabcdefghijkl\n"s; }, Notice::LineTooLong, {}, ""}),
    [](const testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pikoran::game
