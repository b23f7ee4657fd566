// Spoken forms of the game's texts: a table of its words, and letter names for the rest.
#include "spoken_text.h"

#include <array>
#include <utility>

#include "cp932.h"
#include "letter_names.h"
#include "utf8_cp932.h"
#include "utf8_text.h"

namespace pikoran::game {

namespace {

using Reading = std::pair<std::string_view, std::string_view>;

// Every word of the game's texts that a voice misreads, with how it is read. Matched
// longest first, so "最高記録" wins over "記録".
constexpr std::array kWords{
    Reading{"全問正解", "ぜんもんせいかい"}, Reading{"最高記録", "さいこうきろく"},
    Reading{"正解数", "せいかいすう"},       Reading{"制作室", "せいさくしつ"},
    Reading{"保存中", "ほぞんちゅう"},       Reading{"書き込み", "かきこみ"},
    Reading{"読み込め", "よみこめ"},         Reading{"書きこめる", "かきこめる"},
    Reading{"大きすぎ", "おおきすぎ"},       Reading{"長すぎ", "ながすぎ"},
    Reading{"確かめ", "たしかめ"},           Reading{"決まり", "きまり"},
    Reading{"選んで", "えらんで"},           Reading{"入って", "はいって"},
    Reading{"使え", "つかえ"},               Reading{"作り", "つくり"},
    Reading{"読め", "よめ"},                 Reading{"開け", "ひらけ"},
    Reading{"打つ", "うつ"},                 Reading{"多い", "おおい"},
    Reading{"一つ", "ひとつ"},               Reading{"一度", "いちど"},
    Reading{"一覧", "いちらん"},             Reading{"問題", "もんだい"},
    Reading{"難問", "なんもん"},             Reading{"記録", "きろく"},
    Reading{"成績", "せいせき"},             Reading{"番目", "ばんめ"},
    Reading{"文字", "もじ"},                 Reading{"先頭", "せんとう"},
    Reading{"時間", "じかん"},               Reading{"画面", "がめん"},
    Reading{"絶対", "ぜったい"},             Reading{"整数", "せいすう"},
    Reading{"変換", "へんかん"},             Reading{"保存", "ほぞん"},
    Reading{"作成", "さくせい"},             Reading{"移動", "いどう"},
    Reading{"開始", "かいし"},               Reading{"正解", "せいかい"},
    Reading{"問", "もん"},                   Reading{"文", "ぶん"},
    Reading{"点", "てん"},                   Reading{"目", "め"},
    Reading{"人", "ひと"},                   Reading{"秒", "びょう"},
    Reading{"〜", " から "},                 Reading{"(C)", "コピーライト"},
    Reading{"WAYLAND_DISPLAY", "ウェイランド ディスプレイ"},
    Reading{"DISPLAY", "ディスプレイ"},      Reading{"HOME", "ホーム"},
    Reading{"UTF-16", "ユーティーエフ 16"},  Reading{"UTF-32", "ユーティーエフ 32"},
    Reading{"BackSpace", "バックスペース"},  Reading{"Ctrl", "コントロール"},
    Reading{"Shift", "シフト"},              Reading{"Delete", "デリート"},
    Reading{"Space", "スペース"},            Reading{"Enter", "エンター"},
    Reading{"Esc", "エスケープ"},            Reading{"Tab", "タブ"},
    Reading{"F1", "エフ 1"},                 Reading{"F2", "エフ 2"},
    Reading{"F3", "エフ 3"},                 Reading{"F4", "エフ 4"},
    Reading{"F5", "エフ 5"},                 Reading{"F6", "エフ 6"},
    Reading{"F7", "エフ 7"},                 Reading{"半分", "はんぶん"},
    Reading{"消す", "けす"},                 Reading{"出す", "だす"},
    Reading{"音", "おと"},                   Reading{"字", "じ"},
    Reading{"txt", "テキスト"},
};

// Level texts: one to five "?" marks.
constexpr std::array<std::string_view, 5> kLevelCounts{"ひとつ", "ふたつ", "みっつ", "よっつ", "いつつ"};

// What the voice reads as it is: kana (the long-vowel mark within words included),
// digits, spaces and the marks that only make it pause.
bool ReadAsIs(std::string_view c) {
    // A one-byte character passes only as a digit, a space or one of the listed pausing marks;
    // Latin letters, other ASCII marks and a lone stray byte return false and get a name instead.
    if (c.size() == 1) {
        const char b = c[0];
        return (b >= '0' && b <= '9') || b == ' ' || b == '!' || b == ':' || b == '(' || b == ')' || b == ',';
    }
    // Every character accepted below is three bytes led by 0xE3, so any other shape is turned away
    // before decoding.
    if (c.size() != 3 || static_cast<unsigned char>(c[0]) != 0xE3) return false;
    // U+3001 "、", U+3002 "。", U+300C/D "「」", U+3041-3096 hiragana, U+30A1-30FA
    // katakana, U+30FC "ー".
    const unsigned cp = (0x3u << 12) | ((static_cast<unsigned char>(c[1]) & 0x3Fu) << 6) |
                        (static_cast<unsigned char>(c[2]) & 0x3Fu);
    // The lead 0xE3 supplies the top bits 0x3: "ア" is E3 82 A2, giving 0x3000 | 0x02 << 6 | 0x22 =
    // 0x30A2, inside the katakana range. The middle dot U+30FB lies between that range and U+30FC,
    // so it gets a name.
    return cp == 0x3001 || cp == 0x3002 || cp == 0x300C || cp == 0x300D || (cp >= 0x3041 && cp <= 0x3096) ||
           (cp >= 0x30A1 && cp <= 0x30FA) || cp == 0x30FC;
}

// Sets a name apart by one space on each side without doubling a space already there: after "ね" a
// name N gives "ね N ". The trailing space waits for the next character or for the trim at the end
// of SpokenText.
void AppendName(std::string& out, std::string_view name) {
    if (!out.empty() && out.back() != ' ') out += ' ';
    out += name;
    out += ' ';
}

}  // namespace

std::string SpokenText(std::string_view utf8) {
    if (!utf8.empty() && utf8.size() <= kLevelCounts.size() && utf8.find_first_not_of('?') == std::string_view::npos)
        return "はてな " + std::string(kLevelCounts[utf8.size() - 1]);

    std::string out;
    const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::string_view rest = utf8.substr(pos);
        const Reading* best = nullptr;
        // Tries the whole table at each position and keeps the longest word starting there, so at
        // "正解数" the nine-byte "正解数" beats the six-byte "正解"; of two words of equal length the
        // earlier one stays.
        for (const Reading& w : kWords)
            if (rest.starts_with(w.first) && (!best || w.first.size() > best->first.size())) best = &w;
        if (best) {
            out += best->second;
            pos += best->first.size();
            continue;
        }
        std::size_t size = Utf8SequenceSize(bytes + pos, bytes + utf8.size());
        if (size == 0) size = 1;  // a stray byte: named by its code below
        const std::string_view c = utf8.substr(pos, size);
        pos += size;
        // A line break becomes "。" so the voice pauses there.
        if (c == "\n") {
            out += "。";
        } else if (ReadAsIs(c)) {
            // A space is kept only when the output is not empty and does not already end in one,
            // so spaces never pile up after a name.
            if (c != " " || (!out.empty() && out.back() != ' ')) out += c;
        } else if (const auto cp932 = Utf8ToCp932(c); cp932 && !cp932->empty()) {
            AppendName(out, SpokenLetter(*cp932));
        } else {
            // Characters without a code page 932 code, and stray bytes, which Utf8ToCp932 rejects,
            // are all spoken as "もじ".
            AppendName(out, "もじ");
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string SpokenLetters(std::string_view cp932) {
    std::string out;
    // Letters are cut by LetterSizeAt; every name, the last one too, gets its "、", and empty input
    // gives an empty string.
    for (std::size_t pos = 0; pos < cp932.size();) {
        const std::size_t size = LetterSizeAt(cp932, pos);
        out += SpokenLetter(cp932.substr(pos, size));
        out += "、";
        pos += size;
    }
    return out;
}

}  // namespace pikoran::game
