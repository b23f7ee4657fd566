// pikoran-check run as a program: verdicts, levels, answers and letters of tricky
// lines in --json, exit statuses, and the message for a file it can't read.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tool_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class CheckTool : public ToolTest {
protected:
    CheckTool() : ToolTest("pikoran_check") {}

    ToolRun Check(const std::vector<std::string>& args) {
        std::string command = ShellQuoted(PIKORAN_CHECK);
        for (const std::string& a : args) command += " " + ShellQuoted(a);
        return Run(command);
    }

    // The --json objects of one run: line objects by line number, and the file summaries.
    static std::pair<std::map<int, json>, std::vector<json>> Parse(const std::string& out) {
        std::map<int, json> lines;
        std::vector<json> summaries;
        std::istringstream in(out);
        for (std::string text; std::getline(in, text);) {
            json j = json::parse(text);
            if (j.contains("summary")) {
                summaries.push_back(j);
            } else {
                const int line = j.at("line").get<int>();
                lines.emplace(line, std::move(j));
            }
        }
        return {lines, summaries};
    }
};

// One line of the tricky file and what the tool must say about it (UTF-8 text;
// "" as error for a line that deals).
struct Tricky {
    std::string bytes;  // code page 932
    std::string error;
    std::string level;
    std::vector<std::string> answers;
    std::vector<std::string> letters;
};

const std::string kTooLong = "問題文が長すぎだよ";
const std::string kNoText = "問題文がないよ";

// Every example of the problem-line rules, plus bytes that must not break the output.
// An empty entry stands for an empty line: the game drops it, so the tool only counts it.
const std::vector<Tricky> kTricky = {
    {"abc", "", "", {"abc", "", ""}, {"a", "b", "c"}},
    {"abc??", "", "??", {"abc", "", ""}, {"a", "b", "c"}},
    {"abc,bca,cab?", "", "?", {"abc", "bca", "cab"}, {"a", "b", "c"}},
    {"abc,bca", "", "", {"abc", "bca", ""}, {"a", "b", "c"}},
    {"abc,", "", "", {"abc", "", ""}, {"a", "b", "c"}},
    {"abc,,cab", "", "", {"abc", "", "cab"}, {"a", "b", "c"}},
    {"abc,bca,ca,xyz", "", "", {"abc", "bca", "ca,"}, {"a", "b", "c"}},
    {"abc,bca,cabxyz", "", "", {"abc", "bca", "cab"}, {"a", "b", "c"}},
    {"abcdefghij", "", "", {"abcdefghij", "", ""}, {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
    {"abcdefghijk", kTooLong, "", {"abcdefghijk", "", ""}, {}},
    {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1", "", "",
     {"あいうえおかきくけこ", "", ""}, {"あ", "い", "う", "え", "お", "か", "き", "く", "け", "こ"}},
    {"\x82\xa0\x82\xa2\x82\xa4\x82\xa6\x82\xa8\x82\xa9\x82\xab\x82\xad\x82\xaf\x82\xb1\x82\xb3?", kTooLong, "?",
     {"あいうえおかきくけこさ", "", ""}, {}},
    {"?????????", kNoText, "?????", {"", "", ""}, {}},
    {"", "", "", {}, {}},
    {",abc", kNoText, "", {"", "abc", ""}, {}},
    {"a b", "", "", {"a b", "", ""}, {"a", " ", "b"}},
    {"what?", "", "?", {"what", "", ""}, {"w", "h", "a", "t"}},
    {"ab?,cd", "", "", {"ab?", "cd", ""}, {"a", "b", "?"}},
    {"abc ??", "", "??", {"abc ", "", ""}, {"a", "b", "c", " "}},
    {"abc?? ", "", "", {"abc?? ", "", ""}, {"a", "b", "c", "?", "?", " "}},
    {"\x82\xa0\x82\xa2\x82\xa4,\x82\xa4\x82\xa2\x82\xa0???", "", "???", {"あいう", "ういあ", ""}, {"あ", "い", "う"}},
    {"a\x8a\xbf" "b", "", "", {"a漢b", "", ""}, {"a", "漢", "b"}},
    {"\x83\x5c\x81\x5b\x83\x58", "", "", {"ソース", "", ""}, {"ソ", "ー", "ス"}},
    {"\x82\xa0\x81\x48", "", "", {"あ？", "", ""}, {"あ", "？"}},
    {"", "", "", {}, {}},
    // Bytes that are no code page 932 text, and a control character, show escaped.
    {"a\x81,b", "", "", {"a\\x81\\x2cb", "", ""}, {"a", "\\x81\\x2c", "b"}},
    {"ab\x82", "", "", {"ab\\x82", "", ""}, {"a", "b", "\\x82"}},
    {"a\x80\tb", "", "", {"a\\x80\\x09b", "", ""}, {"a", "\\x80", "\\x09", "b"}},
};

TEST_F(CheckTool, TrickyLinesInJson) {
    std::string cp932;
    for (const Tricky& t : kTricky) cp932 += t.bytes + "\r\n";
    const ToolRun run = Check({"--json", Write("tricky.txt", cp932).string()});
    EXPECT_EQ(run.status, 1);  // some lines are refused
    EXPECT_EQ(run.err, "");
    const auto [lines, summaries] = Parse(run.out);

    int empty = 0;
    int refused = 0;
    for (std::size_t i = 0; i < kTricky.size(); ++i) {
        const Tricky& t = kTricky[i];
        const int lineNo = static_cast<int>(i + 1);
        SCOPED_TRACE("line " + std::to_string(lineNo));
        if (t.bytes.empty()) {
            EXPECT_FALSE(lines.contains(lineNo)) << "an empty line is dropped, not shown";
            ++empty;
            continue;
        }
        ASSERT_TRUE(lines.contains(lineNo));
        const json& j = lines.at(lineNo);
        EXPECT_EQ(j.at("ok"), t.error.empty());
        EXPECT_EQ(j.at("error"), t.error.empty() ? json(nullptr) : json(t.error));
        EXPECT_EQ(j.at("level"), t.level);
        EXPECT_EQ(j.at("answers"), json(t.answers));
        EXPECT_EQ(j.at("letters"), json(t.letters));
        if (!t.error.empty()) ++refused;
    }
    EXPECT_EQ(lines.size(), kTricky.size() - static_cast<std::size_t>(empty));

    ASSERT_EQ(summaries.size(), 1u);
    const json& s = summaries[0].at("summary");
    EXPECT_EQ(s.at("lines"), kTricky.size());
    EXPECT_EQ(s.at("empty"), empty);
    EXPECT_EQ(s.at("refused"), refused);
    EXPECT_EQ(s.at("dealable"), static_cast<int>(kTricky.size()) - empty - refused);
    EXPECT_EQ(s.at("utf8"), false);
}

// A problem file saved as UTF-8 is checked as the game plays it: like its code page 932 twin.
TEST_F(CheckTool, Utf8FileReadsLikeItsCp932Twin) {
    const std::string cp932 = "\x82\xa0\x82\xa2\x82\xa4,\x82\xa4\x82\xa2\x82\xa0??\n\x83\x5c\x81\x5b\x83\x58\x81\x60\n"
                              "\x87\x40" "abc\n";
    const std::string utf8 = "あいう,ういあ??\nソース～\n①abc\n";

    const ToolRun a = Check({"--json", Write("twin.txt", cp932).string()});
    const ToolRun b = Check({"--json", Write("twin.txt", "\xEF\xBB\xBF" + utf8).string()});
    ASSERT_EQ(a.status, 0);
    ASSERT_EQ(b.status, 0);
    auto [linesA, summaryA] = Parse(a.out);
    auto [linesB, summaryB] = Parse(b.out);
    EXPECT_EQ(linesA, linesB);
    EXPECT_EQ(linesA.at(2).at("letters"), json({"ソ", "ー", "ス", "～"}));
    EXPECT_EQ(summaryA[0]["summary"]["utf8"], false);
    EXPECT_EQ(summaryB[0]["summary"]["utf8"], true);
}

// UTF-8 with a stray byte stays UTF-8: the good lines read as they are, and the bad
// one is named with its byte offset and counted as refused; in --json too.
TEST_F(CheckTool, Utf8WithABadByteNamesTheLine) {
    const std::string path = Write("stray.txt", "たまご??\nりんご?\n\xff\n").string();
    const ToolRun text = Check({path});
    EXPECT_EQ(text.status, 1);
    EXPECT_NE(text.out.find(path + ":1: ok  level \"??\""), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(path + ":3: not UTF-8 at byte offset 23: the game leaves the line out"), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("(read as UTF-8)"), std::string::npos) << text.out;

    const ToolRun run = Check({"--json", path});
    const auto [lines, summaries] = Parse(run.out);
    EXPECT_EQ(lines.at(2).at("answers").at(0), "りんご");
    EXPECT_EQ(lines.at(3).at("ok"), false);
    EXPECT_EQ(lines.at(3).at("offset"), 23);
    EXPECT_EQ(summaries.at(0).at("summary").at("refused"), 1);

    const ToolRun wide = Check({Write("wide32.txt", std::string("\xFF\xFE\0\0a\0\0\0", 8)).string()});
    EXPECT_EQ(wide.status, 2);
    EXPECT_EQ(wide.err, "ファイル " + (dir_ / "wide32.txt").string() + " は UTF-32 なので読めません\n");
}

// Exit status: 0 when every line deals, 1 when one is refused (a file with nothing
// left to draw is refused as the deal refuses it), 2 when a file can't be read.
TEST_F(CheckTool, ExitStatus) {
    struct Case {
        const char* name;
        std::string bytes;
        int status;
    };
    const std::vector<Case> cases = {
        {"all_deal", "listen,silent,enlist???\r\n\r\nabc\r\n", 0},
        {"one_too_long", "abc\nabcdefghijk\n", 1},
        {"one_without_text", "abc\n,abc\n", 1},
        {"only_empty_lines", "\n\r\n\r", 1},
        {"no_lines", "", 1},
        {"unreachable_answer_is_only_a_note", "abc,abd\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolRun run = Check({Write(std::string(c.name) + ".txt", c.bytes).string()});
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_EQ(run.err, "");
    }
}

TEST_F(CheckTool, NothingToDealIsReportedForTheWholeFile) {
    const ToolRun run = Check({"--json", Write("empty.txt", "\r\n\r\n").string()});
    EXPECT_EQ(run.status, 1);
    const auto [lines, summaries] = Parse(run.out);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines.begin()->first, 0);
    EXPECT_EQ(lines.begin()->second.at("error"), kNoText);
    EXPECT_EQ(summaries.at(0).at("summary").at("empty"), 2);
}

TEST_F(CheckTool, StrictFailsOnAnAnswerNoBoardCanShow) {
    // "abd" can't be laid out from a, b, c; the two-byte and one-byte letters of
    // "\x82\xa0" + "a" can be laid out either way round.
    const fs::path file = Write("notes.txt", "abc,abd,cba\n\x82\xa0" "a,a\x82\xa0\n");
    const ToolRun loose = Check({"--json", file.string()});
    const ToolRun strict = Check({"--strict", file.string()});
    EXPECT_EQ(loose.status, 0);
    EXPECT_EQ(strict.status, 1);
    const auto [lines, summaries] = Parse(loose.out);
    EXPECT_EQ(lines.at(1).at("notes"), json({"answer 2 can't be made from the letters"}));
    EXPECT_EQ(lines.at(2).at("notes"), json::array());
    EXPECT_NE(strict.out.find("note: answer 2"), std::string::npos) << strict.out;
}

TEST_F(CheckTool, UnreadableFileGivesTheGamesMessageAndExitTwo) {
    const std::string missing = (dir_ / "missing.txt").string();
    const fs::path good = Write("good.txt", "abc\n");
    const ToolRun run = Check({good.string(), missing, dir_.string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "ファイル " + missing + " は開けません\nファイル " + dir_.string() + " は開けません\n");
    EXPECT_NE(run.out.find(good.string() + ":1: ok"), std::string::npos) << "the readable file is still checked";
}

// File names are printed escaped: an ESC sequence never reaches the terminal and a
// newline never starts a report line of its own. With --json an unreadable file
// gets a record of its own.
TEST_F(CheckTool, FileNamesAreEscapedAndUnreadableFilesGetAJsonRecord) {
    const fs::path hostile = Write("a\x1b[2J\nb\xff.txt", "abc\n");
    const std::string shown = (dir_ / "a\\x1b[2J\\x0ab\\xff.txt").string();
    const ToolRun text = Check({hostile.string()});
    EXPECT_EQ(text.status, 0);
    EXPECT_EQ(text.out.find('\x1b'), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(shown + ":1: ok"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(shown + ": 1 lines"), std::string::npos) << text.out;

    const std::string missing = (dir_ / "gone\n.txt").string();
    const ToolRun json_ = Check({"--json", hostile.string(), missing});
    EXPECT_EQ(json_.status, 2);
    const std::string missingShown = (dir_ / "gone\\x0a.txt").string();
    EXPECT_EQ(json_.err, "ファイル " + missingShown + " は開けません\n");
    std::vector<json> records;
    std::istringstream in(json_.out);
    for (std::string line; std::getline(in, line);) records.push_back(json::parse(line));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].at("file"), (dir_ / "a\x1b[2J\nb\\xff.txt").string());  // JSON escapes the rest itself
    EXPECT_EQ(records[2].at("file"), missing);
    EXPECT_EQ(records[2].at("error"), "ファイル " + missingShown + " は開けません");
}

// Files over the game's limit are refused without being read (a sparse gigabyte,
// a link to /proc/self/pagemap); UTF-16 files are read as the game reads them.
TEST_F(CheckTool, HugeFilesAreRefusedAndUtf16IsConverted) {
    const fs::path huge = dir_ / "huge.txt";
    std::ofstream(huge).close();
    fs::resize_file(huge, std::uintmax_t{1} << 30);
    std::vector<std::string> args = {"--json", huge.string()};
    if (::access("/proc/self/pagemap", R_OK) == 0) {
        fs::create_symlink("/proc/self/pagemap", dir_ / "x.txt");
        args.push_back((dir_ / "x.txt").string());
    }
    const ToolRun run = Check(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("ファイル " + huge.string() + " は大きすぎて読めません (32 MB まで)"), std::string::npos);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), static_cast<long>(args.size() - 1));

    const std::string wide("\xFF\xFE" "a\0b\0c\0\n\0", 10);
    const ToolRun utf16 = Check({"--json", Write("wide.txt", wide).string()});
    EXPECT_EQ(utf16.status, 0);
    const auto [lines, summaries] = Parse(utf16.out);
    EXPECT_EQ(lines.at(1).at("letters"), json({"a", "b", "c"}));
    EXPECT_EQ(summaries.at(0).at("summary").at("utf16"), true);
    const ToolRun broken = Check({Write("broken.txt", std::string("\xFF\xFE\x00\xD8", 4)).string()});
    EXPECT_EQ(broken.status, 2);
    EXPECT_EQ(broken.err, "ファイル " + (dir_ / "broken.txt").string() + " の UTF-16 を変換できません\n");
}

// The chance that the shuffle deals a line already solved: the distinct orders of its
// letters that spell an accepted answer, over all distinct orders of them.
struct ChanceCase {
    const char* name;
    std::string line;  // code page 932
    std::uint64_t solved;
    std::uint64_t orders;
};

class DealChance : public CheckTool, public ::testing::WithParamInterface<ChanceCase> {};

TEST_P(DealChance, CountsTheOrdersThatSpellAnAnswer) {
    const ChanceCase& c = GetParam();
    const ToolRun run = Check({"--json", Write("chance.txt", c.line + "\n").string()});
    ASSERT_EQ(run.status, 0) << run.out;
    const auto [lines, summaries] = Parse(run.out);
    const json& j = lines.at(1);
    EXPECT_EQ(j.at("solved"), c.solved);
    EXPECT_EQ(j.at("orders"), c.orders);
    EXPECT_DOUBLE_EQ(j.at("chance").get<double>(), static_cast<double>(c.solved) / static_cast<double>(c.orders));
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DealChance,
    ::testing::Values(ChanceCase{"one_answer", "abc", 1, 6},
                      ChanceCase{"two_of_three_orders_solved", "add,dad", 2, 3},
                      ChanceCase{"repeated_letters_count_once", "aab", 1, 3},
                      ChanceCase{"three_answers", "abcd,dcba,badc???", 3, 24},
                      ChanceCase{"an_answer_given_twice_counts_once", "abc,abc", 1, 6},
                      ChanceCase{"an_answer_no_order_makes_counts_not", "abc,abd", 1, 6},
                      ChanceCase{"kana", "\x82\xa0\x82\xa2\x82\xa4,\x82\xa4\x82\xa2\x82\xa0", 2, 6},
                      ChanceCase{"one_and_two_byte_letters", "\x82\xa0" "a,a\x82\xa0", 2, 2},
                      ChanceCase{"ten_letters_stay_exact", "abcdefghij", 1, 3628800},
                      ChanceCase{"ten_letters_of_two_kinds", "aaaaabbbbb", 1, 252}),
    [](const ::testing::TestParamInfo<ChanceCase>& info) { return std::string(info.param.name); });

TEST_F(CheckTool, FileAverageOfTheChanceCountsDealableLinesOnly) {
    const fs::path file = Write("average.txt", "abc\nabcd?\nabcdefghijk\n");
    const ToolRun run = Check({"--json", file.string()});
    const auto [lines, summaries] = Parse(run.out);
    EXPECT_DOUBLE_EQ(summaries.at(0).at("summary").at("average_chance").get<double>(), (1.0 / 6 + 1.0 / 24) / 2);
    const ToolRun text = Check({file.string()});
    const std::string first = ":1: ok  level \"\"  answers \"abc\" \"\" \"\"  letters \"a\" \"b\" \"c\"  solved at the deal 1/6\n";
    EXPECT_NE(text.out.find(file.string() + first), std::string::npos)
        << text.out;
    EXPECT_NE(text.out.find("; solved at the deal 10.42% on average"), std::string::npos) << text.out;
}

// --exclude: an answer on the list, under a "word*" entry or holding a long enough
// entry gets a note, and so do letters that can be arranged into an entry. Short
// English entries are not looked for inside other words, kana from three and kanji
// from two letters are.
TEST_F(CheckTool, ExclusionListGivesNotes) {
    const fs::path list = Write("excluded.txt",
                                "# test words\nbadword\nnasty*\nrude\ngross\n\xE3\x81\x86\xE3\x82\x93\xE3\x81\xA1\n"
                                "\xE6\xBC\xA2\xE5\xAD\x97\n");
    struct Case {
        std::string line;  // code page 932
        std::vector<std::string> notes;
    };
    const std::vector<Case> cases = {
        {"abc", {}},
        {"badword", {"answer 1 is on the exclusion list"}},
        {"nastyone", {"answer 1 starts with the excluded \"nasty\""}},
        {"grossly", {"answer 1 holds the excluded \"gross\""}},
        {"dure", {"the letters can be arranged into the excluded \"rude\""}},
        {"crude,cured", {}},
        {"\x82\xa0\x82\xa4\x82\xf1\x82\xbf", {"answer 1 holds the excluded \"うんち\""}},
        {"\x91\xe5\x8a\xbf\x8e\x9a", {"answer 1 holds the excluded \"漢字\""}},
    };
    std::string text;
    for (const Case& c : cases) text += c.line + "\n";
    const fs::path file = Write("lines.txt", text);
    const ToolRun run = Check({"--json", "--exclude", list.string(), file.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    const auto [lines, summaries] = Parse(run.out);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].line);
        EXPECT_EQ(lines.at(static_cast<int>(i + 1)).at("notes"), json(cases[i].notes));
    }
    EXPECT_EQ(Check({"--strict", "--exclude", list.string(), file.string()}).status, 1);
    EXPECT_EQ(Check({"--strict", file.string()}).status, 0) << "without the list nothing is noted";
    EXPECT_EQ(Check({"--exclude", (dir_ / "missing").string(), file.string()}).status, 2);
    EXPECT_EQ(Check({file.string(), "--exclude"}).status, 2);
}

// A first answer cut in the middle of a two-byte character: dealt, but noted.
TEST_F(CheckTool, LoneLeadByteAtTheEndIsANote) {
    const ToolRun run = Check({"--json", Write("cut.txt", "ab\x82\nab\x82\xa0\n").string()});
    EXPECT_EQ(run.status, 0);
    const auto [lines, summaries] = Parse(run.out);
    ASSERT_EQ(lines.at(1).at("notes").size(), 1u);
    EXPECT_NE(lines.at(1).at("notes")[0].get<std::string>().find("lone lead byte"), std::string::npos);
    EXPECT_EQ(lines.at(2).at("notes"), json::array());
    EXPECT_EQ(Check({"--strict", (dir_ / "cut.txt").string()}).status, 1);
}

TEST_F(CheckTool, HelpAndBadUsage) {
    const ToolRun help = Check({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: pikoran-check", 0), 0u);
    // The help promises what the program does: 2 for a wrong line, UTF-16 read.
    EXPECT_NE(help.out.find("2 when a file cannot be read or the command line\nis wrong"), std::string::npos);
    EXPECT_NE(help.out.find("UTF-16"), std::string::npos);
    const ToolRun version = Check({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "pikoran-check " PIKORAN_TEST_VERSION "\n");
    EXPECT_EQ(Check({}).status, 2);
    EXPECT_EQ(Check({"--bogus", "x.txt"}).status, 2);
}

}  // namespace
