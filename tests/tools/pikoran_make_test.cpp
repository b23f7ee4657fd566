// pikoran-make: anagram groups, levels, the words it leaves out, and its files as the game reads them.
#include <unistd.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tool_run.h"

#include "problem_file.h"
#include "problem_line.h"
#include "problem_maker.h"
#include "utf8_cp932.h"

namespace {

namespace fs = std::filesystem;
using namespace pikoran::maker;
using testing::ElementsAre;
using testing::HasSubstr;

std::string Cp932(const std::string& utf8) { return pikoran::game::Utf8ToCp932(utf8).value(); }

// The lines of a set as they are written, in UTF-8 for readable expectations.
std::vector<std::string> Texts(const ProblemSet& set) {
    std::vector<std::string> texts;
    for (const Line& line : set.lines) texts.push_back(LineText(line.utf8, line.level));
    return texts;
}

ProblemSet Make(const std::string& list, Options options = {}, const std::string& excluded = "") {
    return MakeProblemSet(list, ParseExclusions(excluded), options);
}

// ---- anagram groups ------------------------------------------------------------------

struct GroupCase {
    const char* name;
    const char* list;
    bool smallerIsCommoner;
    std::vector<std::string> lines;
};

void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.name; }

class Groups : public testing::TestWithParam<GroupCase> {};

TEST_P(Groups, EveryWordOfTheSameLettersIsAnAnswer) {
    Options options;
    options.smallerIsCommoner = GetParam().smallerIsCommoner;
    EXPECT_EQ(Texts(Make(GetParam().list, options)), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Maker, Groups,
    testing::Values(
        // Without numbers the answers go in byte order and the level is the length's.
        GroupCase{"plain", "cat\ndog\nact\n", false, {"act,cat?", "dog?"}},
        GroupCase{"three_answers_by_count", "ate 5\neat 90\ntea 40\n", false, {"eat,tea,ate?"}},
        GroupCase{"three_answers_by_rank", "ate 5\neat 90\ntea 40\n", true, {"ate,tea,eat?"}},
        // Four words of the same letters can't all be accepted: the letters are left out.
        GroupCase{"four_is_too_many", "pots\nstop\ntops\nspot\ncat\n", false, {"cat?"}},
        GroupCase{"listed_twice_counts_once", "tea\ntea\neat\nate\n", false, {"ate,eat,tea?"}},
        GroupCase{"case_matters", "Act\ncat\n", false, {"Act?", "cat?"}},
        GroupCase{"kana", "\xEF\xBB\xBFねこ\r\nこね\r\n# a comment\n\nくるま\n", false,
                  {"くるま?", "こね,ねこ?"}},
        GroupCase{"kanji", "社会\n会社\n", false, {"会社,社会?"}}),
    [](const testing::TestParamInfo<GroupCase>& info) { return std::string(info.param.name); });

TEST(Maker, TooManyAnagramsIsOneNoteNamingTheWholeGroup) {
    const ProblemSet set = Make("pots\nstop\ntops\nspot\n");
    ASSERT_EQ(set.notes.size(), 1u);
    EXPECT_EQ(set.notes[0].why, LeftOut::TooManyAnagrams);
    EXPECT_EQ(set.notes[0].line, 1);
    EXPECT_THAT(set.notes[0].group, ElementsAre("pots", "stop", "tops", "spot"));
    EXPECT_EQ(set.leftOut[static_cast<std::size_t>(LeftOut::TooManyAnagrams)], 4);
}

TEST(Maker, AnagramsOnlyDropsWordsWithoutAPartner) {
    Options options;
    options.anagramsOnly = true;
    const ProblemSet set = Make("会社\n社会\n学校\n", options);
    EXPECT_THAT(Texts(set), ElementsAre("会社,社会?"));
    EXPECT_EQ(set.leftOut[static_cast<std::size_t>(LeftOut::NoAnagram)], 1);
}

// ---- levels ---------------------------------------------------------------------------

TEST(Maker, LevelFromLengthAndCommonness) {
    struct Case {
        int letters;
        std::optional<int> common;
        int level;
    };
    const Case cases[] = {
        {2, std::nullopt, 1}, {3, std::nullopt, 1}, {4, std::nullopt, 2}, {5, std::nullopt, 3},
        {6, std::nullopt, 4}, {7, std::nullopt, 5}, {10, std::nullopt, 5},
        {3, 0, 1},            {3, 1, 2},            {3, 4, 3},            {4, 0, 2},
        {5, 2, 3},            {7, 0, 3},            {7, 3, 5},            {10, 4, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LevelOf(c.letters, c.common), c.level)
            << c.letters << " letters, commonness " << (c.common ? std::to_string(*c.common) : "none");
    }
}

// The commonness step of each line's first answer, by that answer.
std::map<std::string, std::optional<int>> Steps(const ProblemSet& set) {
    std::map<std::string, std::optional<int>> steps;
    for (const Line& line : set.lines) steps[line.utf8[0]] = line.common;
    return steps;
}

TEST(Maker, CommonnessSteps) {
    Options rank;
    rank.smallerIsCommoner = true;
    using Steps_ = std::map<std::string, std::optional<int>>;
    // Like SCOWL's list sizes: four classes spread evenly over steps 0 to 4.
    EXPECT_EQ(Steps(Make("bed 35\nfig 50\nhut 70\nyew 80\n", rank)),
              (Steps_{{"bed", 0}, {"fig", 1}, {"hut", 3}, {"yew", 4}}));
    // One number for all: all equally common.
    EXPECT_EQ(Steps(Make("bed 7\nfig 7\n")), (Steps_{{"bed", 0}, {"fig", 0}}));
    // Ten different counts: cut into fifths by how many words are commoner; ties share a step.
    EXPECT_EQ(Steps(Make("bed 100\nfig 90\nhut 80\nyew 70\nmop 60\nrag 50\nsob 40\nwig 30\njab 20\nzit 10\nkin 100\n")),
              (Steps_{{"bed", 0}, {"kin", 0}, {"fig", 0}, {"hut", 1}, {"yew", 1}, {"mop", 2}, {"rag", 2},
                      {"sob", 3}, {"wig", 3}, {"jab", 4}, {"zit", 4}}));
    // A word without a number is the rarest; a list without any has no steps.
    EXPECT_EQ(Steps(Make("bed 35\nfig 50\nhut\n", rank)), (Steps_{{"bed", 0}, {"fig", 2}, {"hut", 4}}));
    EXPECT_EQ(Steps(Make("bed\nfig\n")), (Steps_{{"bed", std::nullopt}, {"fig", std::nullopt}}));
}

TEST(Maker, ALineTakesTheLevelOfItsCommonestWord) {
    // "ate" alone would be level 3 (the rarest fifth); with "eat" common the line is easy.
    const ProblemSet set = Make("eat 100\nate 1\nfig 90\nhut 80\nyew 70\nmop 60\nrag 50\n");
    ASSERT_FALSE(set.lines.empty());
    EXPECT_EQ(Texts(set)[0], "eat,ate?");
}

// ---- words left out ----------------------------------------------------------------

struct LeftOutCase {
    const char* name;
    std::string word;
    LeftOut why;
};

void PrintTo(const LeftOutCase& c, std::ostream* os) { *os << c.name; }

class LeftOutWords : public testing::TestWithParam<LeftOutCase> {};

TEST_P(LeftOutWords, AreNotedAndMakeNoLine) {
    Options options;
    options.minLetters = 3;
    const ProblemSet set = Make("cat\n" + GetParam().word + "\n", options);
    EXPECT_THAT(Texts(set), ElementsAre("cat?"));
    ASSERT_EQ(set.notes.size(), 1u);
    EXPECT_EQ(set.notes[0].why, GetParam().why);
    EXPECT_EQ(set.notes[0].line, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Maker, LeftOutWords,
    testing::Values(LeftOutCase{"eleven_letters", "abcdefghijk", LeftOut::TooLong},
                    LeftOutCase{"eleven_kana", "あいうえおかきくけこさ", LeftOut::TooLong},
                    LeftOutCase{"longer_than_any_board", std::string(100'000, 'a'), LeftOut::TooLong},
                    LeftOutCase{"long_and_malformed", std::string(100'000, '\xFF'), LeftOut::TooLong},
                    LeftOutCase{"two_letters_under_min", "ab", LeftOut::TooShort},
                    LeftOutCase{"korean", "한국어", LeftOut::NotCp932},
                    LeftOutCase{"emoji", "ねこ😀", LeftOut::NotCp932},
                    LeftOutCase{"accented", "café", LeftOut::NotCp932},
                    LeftOutCase{"malformed", "ab\xFF" "c", LeftOut::NotUtf8},
                    LeftOutCase{"comma", "a,bc", LeftOut::Separator},
                    LeftOutCase{"question_mark", "what?", LeftOut::Separator},
                    LeftOutCase{"control", "ab\x01" "c", LeftOut::Separator},
                    LeftOutCase{"not_a_number", "dog often", LeftOut::BadFrequency},
                    LeftOutCase{"three_columns", "dog 1 2", LeftOut::BadFrequency},
                    LeftOutCase{"one_kind_of_letter", "zzz", LeftOut::OneKindOfLetter}),
    [](const testing::TestParamInfo<LeftOutCase>& info) { return std::string(info.param.name); });

TEST(Maker, TenTwoByteLettersAreNotTooLong) {
    // The limit counts letters, not bytes: 20 bytes of kana deal.
    const ProblemSet set = Make("あいうえおかきくけこ\n");
    ASSERT_EQ(set.lines.size(), 1u);
    EXPECT_EQ(set.lines[0].answers[0].size(), 20u);
    EXPECT_TRUE(set.notes.empty());
}

TEST(Maker, AWordLongerThanAnyBoardIsNotedByItsStartAndCountedWhole) {
    std::string word;
    for (int i = 0; i < 100'000; ++i) word += "あい";
    const ProblemSet set = Make("cat\n" + word + "\n");
    EXPECT_THAT(Texts(set), ElementsAre("cat?"));
    ASSERT_EQ(set.notes.size(), 1u);
    EXPECT_EQ(set.notes[0].letters, 200'000);
    // The note keeps whole letters of the start, not the word.
    EXPECT_EQ(set.notes[0].word, "あいあいあいあいあいあいあ…");
    EXPECT_EQ(set.leftOut[static_cast<std::size_t>(LeftOut::TooLong)], 1);
}

TEST(Maker, AWordThatFailsDoesNotTakeItsNeighboursWithIt) {
    // The list is converted in one go; one bad word must cost only itself.
    std::string list;
    for (int i = 0; i < 40; ++i) list += std::string(1, static_cast<char>('a' + i % 26)) + "xy" + std::to_string(i) + "\n";
    list += "한\n";
    const ProblemSet set = Make(list);
    EXPECT_EQ(set.lines.size(), 40u);
    EXPECT_EQ(set.leftOut[static_cast<std::size_t>(LeftOut::NotCp932)], 1);
}

TEST(Maker, AnExcludedWordTakesEveryWordOfItsLettersWithIt) {
    const std::string exclusions = "# comment\ntab\nzo*\n";
    const ProblemSet set = Make("bat\ntab\ncat\nzoo\nzone\nlog\n", {}, exclusions);
    EXPECT_THAT(Texts(set), ElementsAre("cat?", "log?"));
    // "bat" is no excluded word, but its letters spell one.
    EXPECT_EQ(set.leftOut[static_cast<std::size_t>(LeftOut::Excluded)], 4);
    // The words themselves are never printed.
    EXPECT_TRUE(set.notes.empty());
    // An entry that the list lacks still keeps its letters out.
    EXPECT_TRUE(Texts(Make("tab\n", {}, "bta\n")).empty());
}

// ---- the program ------------------------------------------------------------------------

class MakeTool : public ToolTest {
protected:
    MakeTool() : ToolTest("pikoran_make") {}

    ToolRun Maker(const std::string& args) { return Run(ShellQuoted(PIKORAN_MAKE) + " " + args); }
};

TEST_F(MakeTool, Cp932FileIsDealtByTheGameAsMade) {
    const fs::path list = Write("words.txt", "ねこ 50\nこね 10\nくるま 20\nコーヒー 5\nあいうえおかきくけこさ 1\n");
    const fs::path out = dir_ / "set.txt";
    const ToolRun run = Maker("-o '" + out.string() + "' '" + list.string() + "'");
    EXPECT_EQ(run.status, 0) << run.err;

    const pikoran::game::ProblemFile file = pikoran::game::ReadProblemFile(Slurp(out));
    EXPECT_EQ(file.encoding, pikoran::game::ProblemFileEncoding::Cp932);
    ASSERT_EQ(file.lines.size(), 3u);
    // By level, then by first answer; the commonest word first.
    const pikoran::game::SplitLine cat = pikoran::game::SplitProblemLine(file.lines[0]);
    ASSERT_TRUE(cat.ok());
    EXPECT_EQ(cat.answers[0], Cp932("ねこ"));
    EXPECT_EQ(cat.answers[1], Cp932("こね"));
    EXPECT_EQ(cat.letterCount, 2);
    EXPECT_EQ(cat.level, "?");
    EXPECT_EQ(pikoran::game::SplitProblemLine(file.lines[2]).answers[0], Cp932("コーヒー"));

    EXPECT_THAT(run.err, HasSubstr(list.string() + ":5: あいうえおかきくけこさ: left out: too long (11 letters, at most 10)"));
    EXPECT_THAT(run.err, HasSubstr("3 lines from 5 words"));
}

TEST_F(MakeTool, NotesNameTheListAndLineOfTheWord) {
    // Two lists are read as one: a note still points into the list that holds the word.
    const fs::path first = Write("first.txt", "cat\ndog");
    const fs::path second = Write("second.txt", "bird\nabcdefghijk\n");
    const ToolRun run = Maker("'" + first.string() + "' '" + second.string() + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_THAT(run.err, HasSubstr(second.string() + ":2: abcdefghijk: left out: too long"));
    EXPECT_EQ(Maker("--quiet '" + second.string() + "'").err.find("abcdefghijk"), std::string::npos);
}

TEST_F(MakeTool, Utf8FileOfTwoByteLettersGetsAMarkSoTheGameReadsItAsUtf8) {
    // "αβ" is two two-byte sequences in UTF-8, which alone the game would take for code page 932.
    const fs::path list = Write("greek.txt", "αβγ\nγβα\n");
    const ToolRun run = Maker("--utf8 '" + list.string() + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "\xEF\xBB\xBF" "αβγ,γβα?\n");
    const pikoran::game::ProblemFile file = pikoran::game::ReadProblemFile(run.out);
    EXPECT_EQ(file.encoding, pikoran::game::ProblemFileEncoding::Utf8);
    ASSERT_EQ(file.lines.size(), 1u);
    EXPECT_EQ(pikoran::game::SplitProblemLine(file.lines[0]).answers[0], Cp932("αβγ"));

    // Kana are three bytes each in UTF-8: no mark is needed there.
    const fs::path kana = Write("kana.txt", "ねこ\n");
    EXPECT_EQ(Maker("--utf8 '" + kana.string() + "'").out, "ねこ?\n");
}

TEST_F(MakeTool, LevelFilesHoldOneLevelEach) {
    const fs::path list = Write("words.txt", "cat\nact\nlion\ntiger\n");
    const std::string prefix = (dir_ / "animals-").string();
    const ToolRun run = Maker("-o '" + (dir_ / "all.txt").string() + "' --level-files '" + prefix + "' '" + list.string() + "'");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Slurp(dir_ / "all.txt"), "act,cat?\nlion??\ntiger???\n");
    EXPECT_EQ(Slurp(prefix + "1.txt"), "act,cat?\n");
    EXPECT_EQ(Slurp(prefix + "2.txt"), "lion??\n");
    EXPECT_EQ(Slurp(prefix + "3.txt"), "tiger???\n");
    EXPECT_FALSE(fs::exists(prefix + "4.txt"));
}

// In a folder others may write to, a link planted where the maker used to write
// first must not lead it to overwrite the file the link points at.
TEST_F(MakeTool, APlantedLinkBesideTheTargetIsNeverFollowed) {
    const fs::path list = Write("words.txt", "cat\n");
    const fs::path victim = Write("profile", "mine\n");
    const fs::path out = dir_ / "set.txt";
    fs::create_symlink(victim, out.string() + ".part");
    const ToolRun run = Run("umask 022; " + ShellQuoted(PIKORAN_MAKE) + " -o " + ShellQuoted(out.string()) + " " +
                            ShellQuoted(list.string()));
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Slurp(out), "cat?\n");
    EXPECT_EQ(Slurp(victim), "mine\n");
    EXPECT_TRUE(fs::is_symlink(out.string() + ".part"));
    // Made as any other file of the player's, and nothing left beside it.
    EXPECT_EQ(fs::status(out).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
    EXPECT_THAT(names, testing::UnorderedElementsAre("words.txt", "profile", "set.txt", "set.txt.part", "stderr"));
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PIKORAN_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PIKORAN_SANITIZED 1
#endif
#endif

// One line of 200 MB once took 14 GB: a word is sized up as it is read, and one no
// board holds is counted and dropped, so the whole run fits well under 1 GB.
TEST_F(MakeTool, AListOfOneEnormousWordRunsInLittleMemory) {
#ifdef PIKORAN_SANITIZED
    GTEST_SKIP() << "a sanitizer reserves far more address space than the limit";
#else
    const fs::path list = dir_ / "huge.txt";
    {
        std::ofstream file(list, std::ios::binary);
        const std::string block(1 << 20, 'a');
        for (int i = 0; i < 200; ++i) file << block;
        file << "\n";
    }
    const ToolRun run = Run("ulimit -v 1048576; " + ShellQuoted(PIKORAN_MAKE) + " -o " +
                            ShellQuoted((dir_ / "out.txt").string()) + " " + ShellQuoted(list.string()));
    EXPECT_EQ(run.status, 1) << run.err.substr(0, 2000);
    EXPECT_THAT(run.err, HasSubstr(":1: aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa…: left out: too long (209715200 letters, at most 10)"));
    EXPECT_THAT(run.err, HasSubstr("1 too long"));
    EXPECT_LT(run.err.size(), 1000u);
    fs::remove(list);
#endif
}

TEST_F(MakeTool, ExitStatusAndHelpFollowTheChecker) {
    const fs::path good = Write("good.txt", "cat\n");
    const fs::path bad = Write("bad.txt", "abcdefghijklm\n");
    const fs::path out = dir_ / "out.txt";
    struct Case {
        std::string args;
        int status;
        const char* err;
    };
    const Case cases[] = {
        {"'" + good.string() + "'", 0, "1 lines from 1 words"},
        {"-o '" + out.string() + "' '" + bad.string() + "'", 1, "nothing written"},
        {"'" + (dir_ / "missing.txt").string() + "'", 2, "cannot be read"},
        {"--frobnicate '" + good.string() + "'", 2, "unknown option --frobnicate"},
        {"--max 11 '" + good.string() + "'", 2, "from 1 to 10"},
        {"--min 5 --max 4 '" + good.string() + "'", 2, "larger than --max"},
        {"-o '" + (dir_ / "no-such-folder" / "x.txt").string() + "' '" + good.string() + "'", 2, "cannot be written"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Maker(c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.err;
        EXPECT_THAT(run.err, HasSubstr(c.err)) << c.args;
    }
    // Nothing is left where no set could be made.
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(fs::exists(out.string() + ".part"));

    const ToolRun help = Maker("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_THAT(help.out, HasSubstr("Usage: pikoran-make"));
    EXPECT_THAT(help.out, HasSubstr("Exit status: 0"));
}

}  // namespace
