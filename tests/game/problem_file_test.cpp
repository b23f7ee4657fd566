// Loading problem files: line breaks, and UTF-8 files played like their code page 932 twins.
#include "problem_file.h"

#include <gtest/gtest.h>

#include "cp932.h"
#include "utf8_cp932.h"

namespace pikoran::game {
namespace {

struct FileCase {
    const char* name;
    std::string bytes;
    std::vector<std::string> lines;  // code page 932
    bool fromUtf8 = false;
    ProblemFileEncoding encoding = fromUtf8 ? ProblemFileEncoding::Utf8 : ProblemFileEncoding::Cp932;
    bool refused = false;
};

std::ostream& operator<<(std::ostream& os, const FileCase& c) { return os << c.name; }

class ProblemFileTest : public testing::TestWithParam<FileCase> {};

TEST_P(ProblemFileTest, Lines) {
    const FileCase& c = GetParam();
    const ProblemFile file = ReadProblemFile(c.bytes);
    EXPECT_EQ(file.lines, c.lines);
    EXPECT_EQ(file.fromUtf8, c.fromUtf8);
    EXPECT_EQ(file.encoding, c.encoding);
    EXPECT_EQ(file.refused, c.refused);
    EXPECT_EQ(ProblemFileLines(c.bytes), c.lines);
    const std::optional<ProblemLines> loaded = LoadProblemFile(c.bytes);
    EXPECT_EQ(loaded.has_value(), !c.refused);
    if (loaded) EXPECT_EQ(loaded->ToVector(), c.lines);
}

// UTF-16 text as bytes, little- or big-endian, with its byte-order mark.
std::string Utf16(std::u16string_view text, bool bigEndian = false) {
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t u : text) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}
constexpr auto kU16 = ProblemFileEncoding::Utf16;

const std::string kBom = "\xEF\xBB\xBF";
// Code page 932 bytes of the letters below.
const std::string kA = "\x82\xa0";      // あ
const std::string kI = "\x82\xa2";      // い
const std::string kU = "\x82\xa4";      // う
const std::string kSo = "\x83\x5c";     // ソ: second byte "\"
const std::string kBar = "\x81\x5b";    // ー: second byte "["
const std::string kTilde = "\x81\x60";  // ～ (U+FF5E)
const std::string kMaru1 = "\x87\x40";  // ① (NEC special row)
const std::string kKan = "\x8a\xbf";    // 漢

INSTANTIATE_TEST_SUITE_P(
    Files, ProblemFileTest,
    testing::Values(
        // Line breaks, whatever the encoding.
        FileCase{"crlf_cr_lf_mixed", "abc\r\ndef\rghi\njkl", {"abc", "def", "ghi", "jkl"}},
        FileCase{"final_break_adds_no_line", "abc\r\n", {"abc"}},
        FileCase{"empty_lines_are_kept", "\r\n\r\nabc\n\n", {"", "", "abc", ""}},
        FileCase{"cr_cr_lf_is_two_breaks", "a\r\r\nb", {"a", "", "b"}},
        FileCase{"empty_file", "", {}},
        FileCase{"plain_ascii", "listen,silent,enlist???\n", {"listen,silent,enlist???"}},

        // UTF-8 files play like the same file saved in code page 932.
        FileCase{"utf8_kana", "あいう,ういあ??\r\nソース\r\n", {kA + kI + kU + "," + kU + kI + kA + "??", kSo + kBar + "\x83\x58"}, true},
        FileCase{"cp932_twin", kA + kI + kU + "," + kU + kI + kA + "??\r\n" + kSo + kBar + "\x83\x58\r\n",
                 {kA + kI + kU + "," + kU + kI + kA + "??", kSo + kBar + "\x83\x58"}},
        FileCase{"utf8_kanji_and_ascii", "a漢b\n", {"a" + kKan + "b"}, true},
        FileCase{"utf8_breaks_cr_lf_crlf", "あ\rい\nう\r\n", {kA, kI, kU}, true},
        FileCase{"utf8_full_width_tilde", "あ～\n", {kA + kTilde}, true},
        FileCase{"utf8_wave_dash_plays_as_tilde", "あ〜\n", {kA + kTilde}, true},
        FileCase{"utf8_circled_one", "①②\n", {kMaru1 + "\x87\x41"}, true},
        FileCase{"cp932_tilde_circled_one_so_bar_unchanged", kTilde + kMaru1 + kSo + kBar + "\n",
                 {kTilde + kMaru1 + kSo + kBar}},

        // The byte-order mark is dropped; a BOM alone gives no lines.
        FileCase{"bom_only", kBom, {}, true},
        FileCase{"bom_ascii", kBom + "abc\r\ndef\r\n", {"abc", "def"}, true},
        FileCase{"bom_kana", kBom + "あい\n", {kA + kI}, true},
        FileCase{"bom_two_byte_utf8_only", kBom + "αβ\n", {"\x83\xbf\x83\xc0"}, true},

        // A doubled mark (an editor adding its own) goes as well.
        FileCase{"bom_twice", kBom + kBom + "あい\n", {kA + kI}, true},
        FileCase{"utf16_bom_twice", Utf16(u"\uFEFFあい"), {kA + kI}, false, kU16},

        // UTF-8 with a character code page 932 lacks, or a few bad bytes, is still
        // UTF-8: only the lines that can't be converted come out empty.
        FileCase{"utf8_emoji_line_emptied", "あ😀\n", {""}, true},
        FileCase{"utf8_outside_bmp_line_emptied", "いう\n𠮷野家\n", {kI + kU, ""}, true},
        FileCase{"utf8_emptied_line_between_cr_and_lf", "あ\r😀\nい", {kA, "", kI}, true},
        FileCase{"utf8_bom_and_emoji_line_emptied", kBom + "あ😀\nい\n", {"", kI}, true},
        FileCase{"utf8_one_bad_byte", "たまご\nりんご\n\xff\n", {"\x82\xbd\x82\xdc\x82\xb2", "\x82\xe8\x82\xf1\x82\xb2", ""}, true},
        FileCase{"utf8_cut_inside_the_last_letter", "あいう\nいうあ\nうあい\r\nあ\xe3\x81", {kA + kI + kU, kI + kU + kA, kU + kA + kI}, true},

        // Anything else is taken byte for byte.
        FileCase{"bom_before_cp932_unchanged", kBom + kA + "\n", {kBom + kA}},
        FileCase{"cp932_with_a_stray_utf8_lookalike_unchanged", "\xe3\x81\x82" + kA + kI + kU + "\n", {"\xe3\x81\x82" + kA + kI + kU}},
        // Half-width katakana "ﾎｲ" is also well-formed UTF-8 ("β"): it stays code page 932.
        FileCase{"halfwidth_katakana_unchanged", "\xce\xb2\xce\xb3\n", {"\xce\xb2\xce\xb3"}},
        FileCase{"utf8_truncated_at_end_unchanged", "あい\xe3\x81", {"あい\xe3\x81"}},
        FileCase{"utf8_overlong_unchanged", "あ\xc0\xaf\n", {"あ\xc0\xaf"}},
        FileCase{"utf8_surrogate_unchanged", "あ\xed\xa0\x80\n", {"あ\xed\xa0\x80"}},
        FileCase{"utf8_above_max_unchanged", "あ\xf4\x90\x80\x80\n", {"あ\xf4\x90\x80\x80"}},

        // UTF-16 with its byte-order mark is converted like UTF-8, never dealt byte by
        // byte (its NULs would be letters); what can't be converted is refused.
        FileCase{"utf16le_kana", Utf16(u"あいう,ういあ??\r\nabc\n"), {kA + kI + kU + "," + kU + kI + kA + "??", "abc"}, false, kU16},
        FileCase{"utf16be_kanji", Utf16(u"a漢b\r\n～①", true), {"a" + kKan + "b", kTilde + kMaru1}, false, kU16},
        FileCase{"utf16_ascii_only", Utf16(u"listen,silent"), {"listen,silent"}, false, kU16},
        FileCase{"utf16_bom_only", Utf16(u""), {}, false, kU16},
        FileCase{"utf16_emoji_refused", Utf16(u"あ\U0001F600"), {}, false, kU16, true},
        FileCase{"utf16_odd_byte_refused", Utf16(u"abc") + "x", {}, false, kU16, true},
        FileCase{"utf16_lone_surrogate_refused", Utf16(u"a") + "\x00\xD8" + "b", {}, false, kU16, true},
        // UTF-32 looks like UTF-16 with a NUL in front: refused as what it is.
        FileCase{"utf32le_refused", std::string("\xFF\xFE\0\0a\0\0\0", 8), {}, false, ProblemFileEncoding::Utf32, true},
        FileCase{"utf32be_refused", std::string("\0\0\xFE\xFF\0\0\0a", 8), {}, false, ProblemFileEncoding::Utf32, true}),
    [](const testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// The lines of a UTF-8 file that came out empty are named with the offset of the
// byte that failed, counted from the start of the file (its marks included).
TEST(Utf8ProblemFile, NamesTheLinesItEmptied) {
    struct Case {
        std::string bytes;
        std::vector<Utf8LineFault> faults;
    };
    const Case cases[] = {
        {"たまご\nりんご\n\xff\n", {{3, 20, true}}},
        {kBom + "あいうえお\r\nい😀\r\nう\xe3\x81", {{2, 23, false}, {3, 32, true}}},
        {"あ\rい\r\nう\nえ\xc0\n", {{4, 16, true}}},
    };
    for (const Case& c : cases) {
        const ProblemFile file = ReadProblemFile(c.bytes);
        EXPECT_TRUE(file.fromUtf8);
        ASSERT_EQ(file.faults.size(), c.faults.size()) << c.bytes;
        for (std::size_t i = 0; i < c.faults.size(); ++i) {
            EXPECT_EQ(file.faults[i].line, c.faults[i].line) << c.bytes;
            EXPECT_EQ(file.faults[i].offset, c.faults[i].offset) << c.bytes;
            EXPECT_EQ(file.faults[i].malformed, c.faults[i].malformed) << c.bytes;
        }
    }
}

// Converting where the text lies: a text with one character that fails, however
// far in, is left exactly as it was, so it can still be taken byte for byte; one
// that converts shrinks to its code page 932 twin, marks in front skipped.
TEST(Utf8ToCp932InPlace, LeavesATextThatFailsAsItWas) {
    const std::string longKana = [] {
        std::string s;
        for (int i = 0; i < 1000; ++i) s += "あいう\r\n";
        return s;
    }();
    for (const std::string& bad : {longKana + "😀", longKana + "\xc0\xaf", std::string("あ\xe3\x81"), kBom + longKana + "\xff"}) {
        std::string text = bad;
        EXPECT_FALSE(Utf8ToCp932InPlace(text, text.starts_with(kBom) ? 3 : 0));
        EXPECT_EQ(text, bad);
    }
    std::string text = kBom + "あい\r\n漢";
    ASSERT_TRUE(Utf8ToCp932InPlace(text, 3));
    EXPECT_EQ(text, kA + kI + "\r\n" + kKan);
}

// Every character of the code page, written as UTF-8 in one file, comes back as the
// same characters: no two code points may get each other's codes on the way.
TEST(Utf8ToCp932, EveryCharacterOfTheCodePageRoundTrips) {
    Cp932ToUtf8 toUtf8;
    std::string utf8;
    int characters = 0;
    const auto add = [&](const std::string& cp932) {
        const std::string text = toUtf8(cp932);
        if (text.find("\\x") != std::string::npos) return;  // no character there
        utf8 += text;
        ++characters;
    };
    for (int b = 0x20; b <= 0xDF; ++b) {
        if (!IsLeadByte(static_cast<unsigned char>(b))) add(std::string(1, static_cast<char>(b)));
    }
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        if (!IsLeadByte(static_cast<unsigned char>(lead))) continue;
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail != 0x7F) add({static_cast<char>(lead), static_cast<char>(trail)});
        }
    }
    EXPECT_GT(characters, 9000);  // JIS X 0208, the NEC and IBM rows, the user area, half-width kana

    const std::optional<std::string> cp932 = Utf8ToCp932(utf8);
    ASSERT_TRUE(cp932.has_value());
    EXPECT_EQ(toUtf8(*cp932), utf8);
}

}  // namespace
}  // namespace pikoran::game
