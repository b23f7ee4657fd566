// The typing rule: loose letters, and the row typing builds.
#include "letter_match.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <utility>

namespace pikoran::game {

namespace {

// Half-width katakana U+FF66 … U+FF9D as full-width ones.
constexpr std::array<char32_t, 0xFF9D - 0xFF66 + 1> kHalfWidthKana = {
    U'ヲ', U'ァ', U'ィ', U'ゥ', U'ェ', U'ォ', U'ャ', U'ュ', U'ョ', U'ッ', U'ー', U'ア', U'イ', U'ウ', U'エ', U'オ',
    U'カ', U'キ', U'ク', U'ケ', U'コ', U'サ', U'シ', U'ス', U'セ', U'ソ', U'タ', U'チ', U'ツ', U'テ', U'ト', U'ナ',
    U'ニ', U'ヌ', U'ネ', U'ノ', U'ハ', U'ヒ', U'フ', U'ヘ', U'ホ', U'マ', U'ミ', U'ム', U'メ', U'モ', U'ヤ', U'ユ',
    U'ヨ', U'ラ', U'リ', U'ル', U'レ', U'ロ', U'ワ', U'ン'};

// The code page's other letters that stand for something simpler: units and words
// squared into one letter, doubled signs, circled kanji, the duplicates of kanji
// among the extensions. A typist writes what they stand for.
struct Compatible {
    char32_t letter;
    const char32_t* folded;
};
constexpr Compatible kCompatible[] = {
    {0x00A8, U" \u0308"}, {0x00B4, U" \u0301"}, {0x2025, U".."}, {0x2026, U"..."}, {0x2033, U"′′"}, {0x2103, U"°c"},
    {0x2116, U"no"}, {0x2121, U"tel"}, {0x212B, U"å"}, {0x222C, U"∫∫"}, {0x309B, U" \u3099"}, {0x309C, U" \u309A"},
    {0x3231, U"(株)"}, {0x3232, U"(有)"}, {0x3239, U"(代)"}, {0x32A4, U"上"}, {0x32A5, U"中"}, {0x32A6, U"下"},
    {0x32A7, U"左"}, {0x32A8, U"右"}, {0x3303, U"あーる"}, {0x330D, U"かろりー"}, {0x3314, U"きろ"}, {0x3318, U"ぐらむ"},
    {0x3322, U"せんち"}, {0x3323, U"せんと"}, {0x3326, U"どる"}, {0x3327, U"とん"}, {0x332B, U"ぱーせんと"}, {0x3336, U"へくたーる"},
    {0x333B, U"ぺーじ"}, {0x3349, U"みり"}, {0x334A, U"みりばーる"}, {0x334D, U"めーとる"}, {0x3351, U"りっとる"}, {0x3357, U"わっと"},
    {0x337B, U"平成"}, {0x337C, U"昭和"}, {0x337D, U"大正"}, {0x337E, U"明治"}, {0x338E, U"mg"}, {0x338F, U"kg"},
    {0x339C, U"mm"}, {0x339D, U"cm"}, {0x339E, U"km"}, {0x33A1, U"m2"}, {0x33C4, U"cc"}, {0x33CD, U"kk"},
    {0xF929, U"\u6717"}, {0xF9DC, U"\u9686"}, {0xFA10, U"\u585A"}, {0xFA12, U"\u6674"}, {0xFA15, U"\u51DE"},
    {0xFA16, U"\u732A"}, {0xFA17, U"\u76CA"}, {0xFA18, U"\u793C"}, {0xFA19, U"\u795E"}, {0xFA1A, U"\u7965"},
    {0xFA1B, U"\u798F"}, {0xFA1C, U"\u9756"}, {0xFA1D, U"\u7CBE"}, {0xFA1E, U"\u7FBD"}, {0xFA20, U"\u8612"},
    {0xFA22, U"\u8AF8"}, {0xFA25, U"\u9038"}, {0xFA26, U"\u90FD"}, {0xFA2A, U"\u98EF"}, {0xFA2B, U"\u98FC"},
    {0xFA2C, U"\u9928"}, {0xFA2D, U"\u9DB4"}, {0xFFE3, U" \u0304"}
};

constexpr std::array<const char32_t*, 10> kRoman = {U"i", U"ii", U"iii", U"iv", U"v",
                                                    U"vi", U"vii", U"viii", U"ix", U"x"};

// One code point, folded; appended to `out`.
void Fold(char32_t c, std::u32string& out) {
    const auto* compatible = std::lower_bound(std::begin(kCompatible), std::end(kCompatible), c,
                                              [](const Compatible& e, char32_t x) { return e.letter < x; });
    if (compatible != std::end(kCompatible) && compatible->letter == c) {
        out += compatible->folded;
        return;
    }
    // Widths first, so a full-width capital folds like a half-width one.
    if (c >= 0xFF01 && c <= 0xFF5E) c -= 0xFEE0;
    else if (c == 0x3000) c = U' ';
    else if (c >= 0xFF66 && c <= 0xFF9D) c = kHalfWidthKana[c - 0xFF66];
    else if (c == 0xFF61) c = U'。';
    else if (c == 0xFF62) c = U'「';
    else if (c == 0xFF63) c = U'」';
    else if (c == 0xFF64) c = U'、';
    else if (c == 0xFF65) c = U'・';
    else if (c == 0xFF9E) c = 0x3099;  // the voicing marks, as they combine
    else if (c == 0xFF9F) c = 0x309A;
    else if (c == 0xFFE0) c = 0xA2;    // ￠ ￡ ￢ ￤ ￥
    else if (c == 0xFFE1) c = 0xA3;
    else if (c == 0xFFE2) c = 0xAC;
    else if (c == 0xFFE4) c = 0xA6;
    else if (c == 0xFFE5) c = 0xA5;

    if (c >= 0x2460 && c <= 0x2473) {  // ① … ⑳
        const unsigned n = static_cast<unsigned>(c - 0x2460) + 1;
        if (n >= 10) out += static_cast<char32_t>(U'0' + n / 10);
        out += static_cast<char32_t>(U'0' + n % 10);
        return;
    }
    if ((c >= 0x2160 && c <= 0x2169) || (c >= 0x2170 && c <= 0x2179)) {  // Ⅰ … Ⅹ, ⅰ … ⅹ
        out += kRoman[static_cast<std::size_t>(c >= 0x2170 ? c - 0x2170 : c - 0x2160)];
        return;
    }
    if ((c >= U'A' && c <= U'Z') || (c >= 0x0391 && c <= 0x03A9) || (c >= 0x0410 && c <= 0x042F)) c += 0x20;
    else if (c == 0x0401) c = 0x0451;  // Ё
    else if (c >= 0x30A1 && c <= 0x30F6) c -= 0x60;  // katakana as hiragana
    out += c;
}

// A kana keyboard types a voiced kana as the plain one and then its mark (か ゛ for
// が, ひ ゜ for ぴ): the mark's kind, or 0 for any other letter.
enum Mark : int { kNoMark = 0, kVoiced = 1, kHalfVoiced = 2 };
Mark MarkOf(std::u32string_view typed) {
    if (typed.size() != 1) return kNoMark;
    switch (typed[0]) {
    case 0x309B: case 0x3099: case 0xFF9E: return kVoiced;
    case 0x309C: case 0x309A: case 0xFF9F: return kHalfVoiced;
    default: return kNoMark;
    }
}

// The hiragana that `plain` (loosely, so katakana too) becomes with the mark; empty
// when it takes none.
std::u32string Marked(std::u32string_view plain, Mark mark) {
    static constexpr std::u32string_view kPlain = U"かきくけこさしすせそたちつてとはひふへほう";
    static constexpr std::u32string_view kVoicedForm = U"がぎぐげござじずぜぞだぢづでどばびぶべぼゔ";
    static constexpr std::u32string_view kHalfVoicedForm = U"ぱぴぷぺぽ";
    const std::u32string loose = LooseLetter(plain);
    if (loose.size() != 1) return {};
    const std::size_t at = kPlain.find(loose[0]);
    if (at == std::u32string_view::npos) return {};
    if (mark == kVoiced) return std::u32string(1, kVoicedForm[at]);
    constexpr std::size_t kFirstHa = 15;  // は … ほ
    if (at < kFirstHa || at >= kFirstHa + kHalfVoicedForm.size()) return {};
    return std::u32string(1, kHalfVoicedForm[at - kFirstHa]);
}

}  // namespace

std::u32string LooseLetter(std::u32string_view letter) {
    std::u32string folded;
    for (const char32_t c : letter) Fold(c, folded);
    return folded;
}

int FindLetter(const std::vector<std::u32string>& board, int from, std::u32string_view typed) {
    const int n = static_cast<int>(board.size());
    for (int i = std::max(from, 0); i < n; ++i)
        if (board[static_cast<std::size_t>(i)] == typed) return i;
    const std::u32string loose = LooseLetter(typed);
    for (int i = std::max(from, 0); i < n; ++i)
        if (LooseLetter(board[static_cast<std::size_t>(i)]) == loose) return i;
    return -1;
}

int TypedRow::Arranged(const std::vector<std::u32string>& board, int questionNo) {
    if (questionNo != question_) {
        question_ = questionNo;
        typed_.clear();
        pending_.clear();
    }
    std::size_t n = 0;
    while (n < typed_.size() && n < board.size() && typed_[n] == board[n]) ++n;
    typed_.resize(n);
    return static_cast<int>(n);
}

void TypedRow::Type(const std::vector<std::u32string>& board, int questionNo, int picked, std::u32string_view typed,
                    const std::function<void(int slot)>& click) {
    const int place = Arranged(board, questionNo);
    // The picked panel's own letter puts it back, as a second click on it does; any
    // other letter puts it back first and then goes its own way.
    if (picked >= 0 && picked < static_cast<int>(board.size())) {
        click(picked);
        if (FindLetter({board[static_cast<std::size_t>(picked)]}, 0, typed) == 0) return;
    }
    const Mark mark = MarkOf(typed);
    const std::u32string pending = std::exchange(pending_, {});
    // A plain kana the board lacks waits for its mark: together they are one letter.
    if (mark != kNoMark && !pending.empty()) {
        if (const std::u32string marked = Marked(pending, mark); !marked.empty()) {
            Type(board, questionNo, -1, marked, click);
            return;
        }
    }
    // A mark after a letter that takes it brings in the marked letter in its place.
    if (mark != kNoMark && place > 0) {
        const std::size_t last = static_cast<std::size_t>(place - 1);
        const std::u32string marked = Marked(board[last], mark);
        const int from = marked.empty() ? -1 : FindLetter(board, place, marked);
        if (from >= 0) {
            click(from);
            click(place - 1);
            typed_.back() = board[static_cast<std::size_t>(from)];
            return;
        }
    }
    const int from = FindLetter(board, place, typed);
    if (from < 0) {
        if (!Marked(typed, kVoiced).empty()) pending_ = typed;
        return;
    }
    click(from);
    click(place);
    typed_.push_back(board[static_cast<std::size_t>(from)]);
}

void TypedRow::TakeBack(const std::vector<std::u32string>& board, int questionNo) {
    (void)Arranged(board, questionNo);
    if (!typed_.empty()) typed_.pop_back();
}

}  // namespace pikoran::game
