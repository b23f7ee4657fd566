// The spoken names of letters and the spoken forms of the game's texts.
#include "letter_names.h"
#include "spoken_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace pikoran::game {
namespace {

// Kana, the long-vowel mark, ASCII digits and spaces: what a Japanese voice reads as
// written. A name holding anything else (a kanji, a Latin letter, a symbol) is read
// in another language or not at all.
bool OnlySpeakable(std::string_view utf8) {
    // Walks the bytes itself instead of decoding the whole string, because only single ASCII bytes
    // and three-byte kana sequences are allowed.
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b == ' ' || (b >= '0' && b <= '9')) {
            ++i;
            continue;
        }
        // Every allowed kana code point lies in U+3000 to U+3FFF, whose UTF-8 form always starts
        // with 0xE3. Any other byte, or an 0xE3 without two more bytes after it, makes the name
        // unspeakable.
        if (b != 0xE3 || i + 2 >= utf8.size()) return false;
        // The lead 0xE3 fixes the top four bits to 3, and each continuation byte adds six bits.
        // For example, E3 81 8B gives (3<<12)|(1<<6)|0x0B = 0x304B.
        const unsigned cp = (0x3u << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu) << 6) |
                            (static_cast<unsigned char>(utf8[i + 2]) & 0x3Fu);
        // The katakana range stops at U+30FA, so the katakana middle dot U+30FB is refused while
        // the long-vowel mark U+30FC is accepted.
        if (!((cp >= 0x3041 && cp <= 0x3096) || (cp >= 0x30A1 && cp <= 0x30FA) || cp == 0x30FC)) return false;
        i += 3;
    }
    // An empty name never enters the loop and counts as unspeakable.
    return !utf8.empty();
}

// A strict less-than between neighbours proves both the order and that no code appears twice. The
// map then catches two codes sharing one name.
TEST(LetterNameTable, IsSortedAndEveryNameIsUniqueAndSpeakable) {
    ASSERT_GT(kLetterNameCount, 7000u);  // every letter of the code page that decodes
    std::map<std::string, std::uint16_t> owner;
    for (std::size_t i = 0; i < kLetterNameCount; ++i) {
        const LetterNameEntry& e = kLetterNames[i];
        if (i > 0) EXPECT_LT(kLetterNames[i - 1].code, e.code);
        EXPECT_TRUE(OnlySpeakable(e.name)) << std::hex << e.code << ": " << e.name;
        // emplace leaves an existing entry in place, so fresh is false on a repeated name and at
        // points to the code that held it first.
        const auto [at, fresh] = owner.emplace(e.name, e.code);
        EXPECT_TRUE(fresh) << std::hex << e.code << " and " << at->second << " are both " << e.name;
    }
}

// Adding each bool counts the entries whose kind is KanjiWord.
TEST(LetterNameTable, MostKanjiAreNamedByAWord) {
    std::size_t words = 0;
    for (std::size_t i = 0; i < kLetterNameCount; ++i)
        words += kLetterNames[i].kind == static_cast<std::uint8_t>(LetterNameKind::KanjiWord);
    EXPECT_GT(words, 1500u) << "were kanjidic and EDICT found at build time?";
}

struct NameCase {
    const char* label;
    std::string letter;  // code page 932
    std::string name;
};

// Lets Google Test print a case by its label rather than dumping its raw code page bytes.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

class SpokenLetterTest : public testing::TestWithParam<NameCase> {};

TEST_P(SpokenLetterTest, Names) { EXPECT_EQ(SpokenLetter(GetParam().letter), GetParam().name); }

// Bytes with no letter are read as もじ followed by their decimal value, one byte or lead times 256
// plus trail. For example, 0x85 0x40 gives 133*256+64 = 34112, and the symbol's second code 0xEE
// 0xF9 gives 61177 under きごう.
INSTANTIATE_TEST_SUITE_P(
    Letters, SpokenLetterTest,
    testing::Values(NameCase{"Hiragana", "\x82\xA0", "あ"}, NameCase{"SmallYo", "\x82\xE5", "ちいさい よ"},
                    NameCase{"SmallTsu", "\x82\xC1", "ちいさい つ"}, NameCase{"Wo", "\x82\xF0", "わをん の を"},
                    NameCase{"Katakana", "\x83\x41", "カタカナ ア"},
                    NameCase{"SmallKatakanaKa", "\x83\x95", "カタカナ ちいさい カ"},
                    NameCase{"LongVowelMark", "\x81\x5B", "のばす ぼう"},
                    NameCase{"HalfWidthKatakana", "\xB1", "はんかく カタカナ ア"},
                    NameCase{"LowerCase", "a", "エー"}, NameCase{"UpperCase", "A", "おおもじ エー"},
                    NameCase{"Digit", "7", "7"}, NameCase{"Space", " ", "スペース"},
                    NameCase{"FullWidthUpperCase", "\x82\x60", "ぜんかく おおもじ エー"},
                    NameCase{"FullWidthDigit", "\x82\x50", "ぜんかく 1"},
                    NameCase{"CircledDigit", "\x87\x40", "まる 1"},
                    // ¬ has a second code among the IBM extensions: that one goes by its code.
                    NameCase{"SecondCodeOfASymbol", "\xEE\xF9", "きごう 61177"},
                    NameCase{"ControlByte", "\x01", "もじ 1"},
                    NameCase{"LeadByteAtTheEnd", "\x82", "もじ 130"},
                    NameCase{"GapInTheCodePage", "\x85\x40", "もじ 34112"}),
    [](const testing::TestParamInfo<NameCase>& info) { return std::string(info.param.label); });

// 会 and 回 share a reading, so each is named by a different word ending in の かい. A kanji no word
// covers falls back to かんじ and its code, 0xED*256+0x95 = 60821.
TEST(SpokenLetter, NamesAKanjiByACommonWordThatHoldsIt) {
    const std::string kai = SpokenLetter("\x89\xEF");  // 会
    const std::string kai2 = SpokenLetter("\x89\xF1");  // 回
    EXPECT_TRUE(kai.ends_with(" の かい")) << kai;
    EXPECT_TRUE(kai2.ends_with(" の かい")) << kai2;
    EXPECT_NE(kai, kai2);
    EXPECT_EQ(SpokenLetterKind("\x89\xEF"), LetterNameKind::KanjiWord);
    EXPECT_EQ(SpokenLetterKind("\xED\x95"), LetterNameKind::Numbered);  // 﨑: no dictionary knows it
    EXPECT_EQ(SpokenLetter("\xED\x95"), "かんじ 60821");
}

struct TextCase {
    const char* label;
    std::string text;  // UTF-8
    std::string spoken;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.label; }

class SpokenTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(SpokenTextTest, Reads) { EXPECT_EQ(SpokenText(GetParam().text), GetParam().spoken); }

INSTANTIATE_TEST_SUITE_P(
    Texts, SpokenTextTest,
    testing::Values(TextCase{"Notice", "問題ファイルを選んでね", "もんだいファイルをえらんでね"},
                    TextCase{"LongestWordFirst", "最高記録", "さいこうきろく"},
                    TextCase{"KanaStays", "もんだいだすよー", "もんだいだすよー"},
                    TextCase{"Level", "???", "はてな みっつ"},
                    TextCase{"KeysAndRange", "1〜9, 0: 1〜10番目の文字をクリック\n",
                             "1 から 9, 0: 1 から 10ばんめのもじをクリック。"},
                    TextCase{"UnknownKanjiByName", "全問正解で会", "ぜんもんせいかいで " + SpokenLetter("\x89\xEF")},
                    TextCase{"PathSpelledOut", "ファイル /a.b を作成できません",
                             "ファイル スラッシュ エー ピリオド ビー をさくせいできません"},
                    TextCase{"NotInTheCodePage", "é", "もじ"}),
    [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.label); });

// Two-byte and one-byte letters are named alike, each followed by 、, and an empty string yields
// nothing.
TEST(SpokenLetters, NamesEachLetterInOrderWithAPause) {
    EXPECT_EQ(SpokenLetters("\x82\xB5\x82\xE5" "a"), "し、ちいさい よ、エー、");
    EXPECT_EQ(SpokenLetters(""), "");
}

}  // namespace
}  // namespace pikoran::game
