// The words of each piece of news, as a screen reader says them.
#include "announcement.h"

#include <gtest/gtest.h>

#include "utf8_cp932.h"

namespace pikoran::game {
namespace {

// Each case names itself, gives one piece of news and the exact UTF-8 text that `NewsText` must
// make of it.
struct NewsCase {
    const char* name;
    News news;
    std::string text;
};

class NewsWords : public testing::TestWithParam<NewsCase> {};

// `NewsText` gets its CP932-to-UTF-8 conversion as a callback. The lambda captures one
// `Cp932ToUtf8` by reference, so every letter of a news item goes through the same decoder.
TEST_P(NewsWords, AreSaidAsWritten) {
    Cp932ToUtf8 decode;
    EXPECT_EQ(NewsText(GetParam().news, [&decode](std::string_view b) { return decode(b); }), GetParam().text);
}

// The kSo cases check that a letter whose trailing byte is also an ASCII character still comes out
// as one whole letter.
const std::string kSo = "\x83\x5c";  // ソ, whose second byte is a backslash

// The last argument names each instance by its `name` field, so every name must be unique and made
// only of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Each, NewsWords,
    testing::Values(NewsCase{"Remark", Remark{MascotState::Wrong}, "ちがうよー"},
                    NewsCase{"Deal", Dealt{1, {"Z", "X", "Y"}}, "もんだい 1: Z X Y"},
                    NewsCase{"DealOfTwoByteLetters", Dealt{10, {kSo, "\x81\x5b"}}, "もんだい 10: ソ ー"},
                    NewsCase{"Pick", Picked{"Z", 1, 3}, "Z 1 / 3 をえらんだ"},
                    NewsCase{"Move", Moved{"Z", 2, {"X", "Z", "Y"}}, "Z を 2 / 3 へ: X Z Y"},
                    NewsCase{"MoveOfATwoByteLetter", Moved{kSo, 1, {kSo, "a"}}, "ソ を 1 / 2 へ: ソ a"},
                    NewsCase{"PutBack", PutBack{"Z"}, "Z をもどした"},
                    NewsCase{"Answer", AnswerShown{"QRS"}, "こたえ QRS"},
                    NewsCase{"HalfTime", TimeLeft{TimeMark::Half}, "のこり時間 はんぶん"},
                    NewsCase{"TenthOfTheTime", TimeLeft{TimeMark::Tenth}, "のこり時間 あとすこし"},
                    NewsCase{"TimeUp", TimeUp{}, "のこり時間 なし"},
                    NewsCase{"DropEnded", DropEnded{}, "スタート"},
                    NewsCase{"FinalScore", FinalScore{15900}, "*ただいまの記録* 15900"},
                    NewsCase{"NewRecord", NewRecord{504000}, "新記録 504000"},
                    NewsCase{"RecordReset", RecordReset{}, "最高記録を 0 にした"},
                    NewsCase{"Hint", HintShown{"くだもの"}, "ヒント: くだもの"},
                    NewsCase{"Untimed", Remark{MascotState::DealtUntimed}, "とけいなしだよ"},
                    NewsCase{"CuesOff", Remark{MascotState::CuesOff}, "おとをけしたよ"}),
    [](const testing::TestParamInfo<NewsCase>& info) { return std::string(info.param.name); });

// ---- what the voice is given -----------------------------------------------------------

// The code points of well-formed UTF-8.
std::u32string CodePoints(const std::string& utf8) {
    // The lead byte gives the sequence length and its own payload bits. For "、" (E3 80 81): n is 3
    // and the mask 0x7F >> 3 = 0x0F keeps 3; then (3 << 6) | 0x00 = 0xC0, and (0xC0 << 6) | 0x01 =
    // 0x3001.
    std::u32string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x7Fu >> n);
        // The bound `i + k < utf8.size()` stops a cut-off sequence at the end of the string. `i +=
        // n` may then step past the end, and the outer loop ends there.
        for (std::size_t k = 1; k < n && i + k < utf8.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        out += c;
        i += n;
    }
    return out;
}

// Whether a Japanese voice reads every character of `utf8` as itself: kana, digits,
// spaces and the pauses "、" "。". A kanji, a Latin letter or a mark would be read
// by another name, or in another language.
bool VoiceReadsAsIs(const std::string& utf8) {
    for (char32_t c : CodePoints(utf8)) {
        // U+3041..U+3096 is hiragana and U+30A1..U+30FC is katakana up to the long mark "ー".
        // Digits and the space are accepted only in their ASCII forms, so full-width ones fail.
        const bool kana = (c >= U'\u3041' && c <= U'\u3096') || (c >= U'\u30A1' && c <= U'\u30FC');
        if (!(kana || (c >= U'0' && c <= U'9') || c == U' ' || c == U'、' || c == U'。')) return false;
    }
    return true;
}

// The two constants differ only in their second byte, so a spoken form has to say the small one
// differently.
const std::string kYo = "\x82\xe6", kSmallYo = "\x82\xe5";   // よ, ょ
const std::string kKai = "\x89\xef", kShaKanji = "\x8e\xd0";  // 会, 社

// There is no expected text here: each case only checks that the spoken form is not empty and uses
// nothing outside `VoiceReadsAsIs`.
struct SpokenCase {
    const char* name;
    News news;
};

class SpokenNewsForm : public testing::TestWithParam<SpokenCase> {};

TEST_P(SpokenNewsForm, HoldsOnlyWhatTheVoiceReadsAsIs) {
    const std::string spoken = SpokenNews(GetParam().news);
    EXPECT_FALSE(spoken.empty());
    EXPECT_TRUE(VoiceReadsAsIs(spoken)) << spoken;
}

// The inputs hold kanji, a Latin letter, a full-width letter, a small kana and the long mark.
// These are exactly what a voice would misread, so `SpokenNews` must put them into kana.
INSTANTIATE_TEST_SUITE_P(
    EachKind, SpokenNewsForm,
    testing::Values(SpokenCase{"Remark", Remark{MascotState::TimeUp}},
                    SpokenCase{"Deal", Dealt{10, {kKai, "Z", kSmallYo, "\x81\x5b"}}},
                    SpokenCase{"Pick", Picked{kShaKanji, 2, 3}}, SpokenCase{"Move", Moved{"x", 1, {"x", kKai}}},
                    SpokenCase{"PutBack", PutBack{"\x82\x60"}},  // full-width A
                    SpokenCase{"Answer", AnswerShown{kKai + kShaKanji}},
                    SpokenCase{"HalfTime", TimeLeft{TimeMark::Half}}, SpokenCase{"TimeUp", TimeUp{}},
                    SpokenCase{"DropEnded", DropEnded{}}, SpokenCase{"FinalScore", FinalScore{15900}},
                    SpokenCase{"NewRecord", NewRecord{504000}}, SpokenCase{"RecordReset", RecordReset{}}),
    [](const testing::TestParamInfo<SpokenCase>& info) { return std::string(info.param.name); });

TEST(SpokenNews, ADealStartsWithItsLettersAndAMoveSaysTheNewOrder) {
    // Every letter is followed by "、" and a small kana is said as "ちいさい" plus the kana. A move
    // names the letter and its 1-based place before the new order, and a pick says its place but
    // not the total.
    EXPECT_EQ(SpokenNews(Dealt{3, {kYo, kSmallYo}}), "よ、ちいさい よ、 もんだい 3");
    EXPECT_EQ(SpokenNews(Moved{kSmallYo, 1, {kSmallYo, kYo}}), "ちいさい よ を 1 ばんめ へ。 ちいさい よ、よ、");
    EXPECT_EQ(SpokenNews(Picked{kSmallYo, 2, 2}), "ちいさい よ、 2 ばんめ");
}

TEST(SpokenNews, LettersThatLookAlikeAreSaidApart) {
    // The two answers hold the same letters in a different order. Their spoken forms must differ,
    // so the order is kept.
    EXPECT_NE(SpokenNews(Picked{kYo, 1, 2}), SpokenNews(Picked{kSmallYo, 1, 2}));
    EXPECT_NE(SpokenNews(AnswerShown{kKai + kShaKanji}), SpokenNews(AnswerShown{kShaKanji + kKai}));
}

TEST(SpokenStatus, SaysTheBoardAndTheNextPlaceOnlyInPlay) {
    StatusReport status{true, 4, "???", 12, 3000, 9000, {kYo, kSmallYo}, 2};
    EXPECT_EQ(SpokenStatus(status),
              "もんだい 4、 レベル はてな みっつ。 のこり 12 びょう。 とくてん 3000、 さいこうきろく 9000。"
              " ボード よ、ちいさい よ、 つぎの もじ 2 ばんめ");
    // No pace: no clock, said so; every place typed: no next place; a line without
    // marks: no level.
    status.secondsLeft = -1;
    status.nextPlace = 0;
    status.level.clear();
    EXPECT_EQ(SpokenStatus(status), "もんだい 4。 とけいなし。 とくてん 3000、 さいこうきろく 9000。 ボード よ、ちいさい よ、");
    const StatusReport idle{false, 0, "?????", -1, 0, 9000, {}, 0};
    EXPECT_EQ(SpokenStatus(idle), "もんだい 0、 レベル はてな いつつ。 とくてん 0、 さいこうきろく 9000。");
    EXPECT_TRUE(VoiceReadsAsIs(SpokenStatus(idle)));
}

}  // namespace
}  // namespace pikoran::game
