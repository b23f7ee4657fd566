// Typing the answer: which board letter a typed character brings in, and to where.
#include "letter_match.h"

#include <gtest/gtest.h>

namespace pikoran::game {
namespace {

using Board = std::vector<std::u32string>;

struct FindCase {
    const char* name;
    Board board;
    int from;
    std::u32string typed;
    int slot;
};

class TypedLetter : public testing::TestWithParam<FindCase> {};

TEST_P(TypedLetter, FindsItsSlot) {
    const FindCase& c = GetParam();
    EXPECT_EQ(FindLetter(c.board, c.from, c.typed), c.slot);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, TypedLetter,
    testing::Values(
        FindCase{"Latin", {U"c", U"a", U"b"}, 0, U"a", 1},
        FindCase{"OnlyWhereNothingIsArrangedYet", {U"a", U"b", U"a"}, 1, U"a", 2},
        FindCase{"AnExactMatchFirst", {U"Ａ", U"a", U"A"}, 0, U"A", 2},
        FindCase{"CapitalOnTheBoard", {U"x", U"Q"}, 0, U"q", 1},
        FindCase{"FullWidthCapitalOnTheBoard", {U"x", U"Ｂ"}, 0, U"b", 1},
        FindCase{"FullWidthTyped", {U"x", U"b"}, 0, U"ｂ", 1},
        FindCase{"FullWidthDigitAndSign", {U"7", U"!"}, 0, U"！", 1},
        FindCase{"FullWidthTilde", {U"～"}, 0, U"~", 0},
        FindCase{"IdeographicSpace", {U"a", U" "}, 0, U"　", 1},
        FindCase{"HiraganaTypedKatakanaOnTheBoard", {U"ピ", U"コ"}, 0, U"こ", 1},
        FindCase{"KatakanaTypedHiraganaOnTheBoard", {U"ゔ", U"ぁ"}, 0, U"ァ", 1},
        FindCase{"HalfWidthKanaOnTheBoard", {U"x", U"ｶ"}, 0, U"カ", 1},
        FindCase{"HalfWidthKanaTyped", {U"ー", U"ン"}, 0, U"ﾝ", 1},
        FindCase{"HalfWidthLongMark", {U"ン", U"ー"}, 0, U"ｰ", 1},
        FindCase{"GreekAndCyrillicCapitals", {U"Ω", U"Ж", U"Ё"}, 0, U"ё", 2},
        FindCase{"CircledNumber", {U"x", U"③"}, 0, U"３", 1},
        FindCase{"RomanNumeral", {U"Ⅳ"}, 0, U"ⅳ", 0},
        FindCase{"Kanji", {U"漢", U"字"}, 0, U"字", 1},
        FindCase{"DuplicateKanjiOfTheExtensions", {U"a", U"\uFA1E"}, 0, U"\u7FBD", 1},
        FindCase{"BeyondTheBasicPlane", {U"a", U"𠮷"}, 0, U"𠮷", 1},
        FindCase{"VoicedKanaIsAnotherLetter", {U"か"}, 0, U"が", -1},
        FindCase{"SmallKanaIsAnotherLetter", {U"や"}, 0, U"ゃ", -1},
        FindCase{"AllOfThemArranged", {U"a", U"b"}, 1, U"a", -1},
        FindCase{"NotOnTheBoard", {U"a"}, 0, U"z", -1}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

// Clicks on `board` as the game takes them: a first click picks a letter (unless one
// is picked already), the second takes it out and puts it in at its own place.
void Click(Board& board, int picked, const std::vector<int>& clicks) {
    for (const int slot : clicks) {
        if (picked < 0) {
            picked = slot;
            continue;
        }
        std::u32string letter = board[static_cast<std::size_t>(picked)];
        board.erase(board.begin() + picked);
        board.insert(board.begin() + slot, letter);
        picked = -1;
    }
}

// The clicks typing `typed` makes; with a board, they are made on it.
std::vector<int> Type(TypedRow& row, Board* board, int picked, std::u32string_view typed, int questionNo = 1) {
    std::vector<int> clicks;
    row.Type(*board, questionNo, picked, typed, [&clicks](int slot) { clicks.push_back(slot); });
    Click(*board, picked, clicks);
    return clicks;
}

TEST(TypedRow, BuildsTheWordFromTheFront) {
    TypedRow row;
    Board board{U"t", U"a", U"c"};
    for (const char32_t* typed : {U"C", U"a", U"t"}) ASSERT_EQ(Type(row, &board, -1, typed).size(), 2u);
    EXPECT_EQ(board, (Board{U"c", U"a", U"t"}));
    EXPECT_EQ(row.Arranged(board, 1), 3);
    EXPECT_TRUE(Type(row, &board, -1, U"a").empty());  // nothing is left to arrange
}

TEST(TypedRow, AMoveThatDisturbsTheRowShortensItAndANewQuestionEmptiesIt) {
    TypedRow row;
    Board board{U"b", U"c", U"a"};
    (void)Type(row, &board, -1, U"a");
    (void)Type(row, &board, -1, U"b");
    ASSERT_EQ(board, (Board{U"a", U"b", U"c"}));
    Click(board, -1, {1, 2});  // the mouse takes b away: only a is left of the row
    EXPECT_EQ(row.Arranged(board, 1), 1);
    EXPECT_EQ(Type(row, &board, -1, U"c"), (std::vector<int>{1, 1}));  // c is already in place
    EXPECT_EQ(row.Arranged(board, 1), 2);
    row.TakeBack(board, 1);
    EXPECT_EQ(row.Arranged(board, 1), 1);
    EXPECT_EQ(row.Arranged(board, 2), 0);
}

TEST(TypedRow, APickedLetterIsPutBackFirst) {
    TypedRow row;
    // Its own letter (loosely) only puts it back; another goes its way after that.
    Board board{U"x", U"ア", U"y"};
    EXPECT_EQ(Type(row, &board, 1, U"あ"), (std::vector<int>{1}));
    EXPECT_EQ(Type(row, &board, 1, U"z"), (std::vector<int>{1}));
    EXPECT_EQ(Type(row, &board, 1, U"y"), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ(board, (Board{U"y", U"x", U"ア"}));
}

// A kana keyboard's voicing marks come after the plain kana they voice.
struct MarkCase {
    const char* name;
    Board board;
    std::vector<std::u32string> typed;
    Board arranged;  // the board afterwards
    int row;         // how many letters the row holds then
};

class KanaMark : public testing::TestWithParam<MarkCase> {};

TEST_P(KanaMark, VoicesTheLastLetter) {
    const MarkCase& c = GetParam();
    TypedRow row;
    Board board = c.board;
    for (const std::u32string& typed : c.typed) (void)Type(row, &board, -1, typed);
    EXPECT_EQ(board, c.arranged);
    EXPECT_EQ(row.Arranged(board, 1), c.row);
}

INSTANTIATE_TEST_SUITE_P(
    Rule, KanaMark,
    testing::Values(
        MarkCase{"VoicedFromFurtherOn", {U"x", U"か", U"が"}, {U"か", U"゛"}, {U"が", U"か", U"x"}, 1},
        MarkCase{"HalfVoicedKatakana", {U"ヒ", U"こ", U"ピ"}, {U"ひ", U"゜", U"こ"}, {U"ピ", U"こ", U"ヒ"}, 2},
        MarkCase{"CombiningAndHalfWidthMarks", {U"ば", U"ぐ", U"く", U"は"}, {U"く", U"\u3099", U"は", U"ﾞ"},
                 {U"ぐ", U"ば", U"は", U"く"}, 2},
        MarkCase{"NoMarkedLetterLeftTypesTheMarkItself", {U"゛", U"か"}, {U"か", U"゛"}, {U"か", U"゛"}, 2},
        MarkCase{"ALetterThatTakesNoHalfVoicing", {U"か", U"が"}, {U"か", U"゜"}, {U"か", U"が"}, 1},
        MarkCase{"APlainKanaTheBoardLacksWaitsForItsMark", {U"こ", U"ぴ"}, {U"ひ", U"゜", U"こ"}, {U"ぴ", U"こ"}, 2},
        MarkCase{"AWaitingKanaIsDroppedByAnotherLetter", {U"こ", U"ぴ"}, {U"ひ", U"こ", U"゜"}, {U"こ", U"ぴ"}, 1},
        MarkCase{"AMarkBeforeAnyLetter", {U"が", U"か"}, {U"゛"}, {U"が", U"か"}, 0}),
    [](const testing::TestParamInfo<MarkCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pikoran::game
