// What espeak-ng's Japanese voice makes of the letter names and the game's spoken
// texts: every letter of the shipped problem sets sounds unlike every other, and
// nothing the game says makes the voice switch language.
#include "letter_names.h"
#include "effects.h"
#include "spoken_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "cp932.h"
#include "utf8_cp932.h"

namespace pikoran::game {
namespace {

// The voice's phonemes for each line of `lines` (UTF-8, one clause each), one string per line.
std::vector<std::string> Phonemes(const std::vector<std::string>& lines) {
    std::string path = testing::TempDir() + "voice_XXXXXX";
    const int fd = ::mkstemp(path.data());
    EXPECT_GE(fd, 0);
    ::close(fd);
    {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& line : lines) out << line << '\n';
    }
    const std::string command = std::string(PIKORAN_ESPEAK) + " -v ja -x -q < '" + path + "'";
    std::vector<std::string> result;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::string line;
        for (int c; (c = std::fgetc(pipe)) != EOF;) {
            if (c == '\n') {
                result.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(c);
            }
        }
        EXPECT_EQ(::pclose(pipe), 0);
    }
    std::filesystem::remove(path);
    EXPECT_EQ(result.size(), lines.size()) << "the voice did not give one line of phonemes per line";
    return result;
}

// How a line sounds, without stress marks and pauses, which don't tell letters apart.
std::string Sound(const std::string& phonemes) {
    static const std::regex marks("_[!:]?|['', ]");
    return std::regex_replace(phonemes, marks, "");
}

// espeak-ng marks a switch of language as "(en)" ... "(ja)".
bool SwitchesLanguage(const std::string& phonemes) {
    static const std::regex tag("\\([a-z]{2,3}(-[a-z0-9]+)?\\)");
    return std::regex_search(phonemes, tag);
}

std::string Shown(std::string_view cp932) {
    static pikoran::game::Cp932ToUtf8 decode;
    return decode(cp932);
}

TEST(Voice, LettersThatLookAlikeSoundDifferent) {
    const std::vector<std::pair<std::string, std::string>> pairs{
        {"\x82\xA8", "\x82\xE6"},  // お ょ
        {"\x82\xA0", "\x82\xE1"},  // あ ゃ
        {"\x82\xC2", "\x82\xC1"},  // つ っ
        {"\x89\xEF", "\x89\xF1"},  // 会 回
        {"\x83\x41", "\x82\xA0"},  // ア あ
        {"\x82\xF0", "\x82\xA8"},  // を お
        {"\x82\xB6", "\x82\xC0"},  // じ ぢ
        {"\x82\xB8", "\x82\xC3"},  // ず づ
        {"a", "A"},
        {"A", "\x82\x60"},         // A Ａ
        {"\xB1", "\x83\x41"},      // ｱ ア
        {"\x81\x5B", "\x81\x5D"},  // ー ‐
    };
    std::vector<std::string> names;
    for (const auto& [a, b] : pairs) {
        names.push_back(pikoran::game::SpokenLetter(a));
        names.push_back(SpokenLetter(b));
    }
    const std::vector<std::string> sounds = Phonemes(names);
    ASSERT_EQ(sounds.size(), names.size());
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const std::string& a = sounds[2 * i];
        const std::string& b = sounds[2 * i + 1];
        SCOPED_TRACE(Shown(pairs[i].first) + " / " + Shown(pairs[i].second));
        EXPECT_NE(Sound(a), Sound(b)) << a;
        EXPECT_FALSE(SwitchesLanguage(a)) << a;
        EXPECT_FALSE(SwitchesLanguage(b)) << b;
    }
}

TEST(Voice, EveryLetterOfTheShippedSetsSoundsLikeItselfAlone) {
    std::set<std::string> letters;
    for (const auto& entry : std::filesystem::directory_iterator(PIKORAN_SETS_DIR)) {
        if (entry.path().extension() != ".txt") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (std::size_t pos = 0; pos < text.size();) {
            const std::size_t size = pikoran::game::LetterSizeAt(text, pos);
            if (text[pos] != '\r' && text[pos] != '\n') letters.insert(text.substr(pos, size));
            pos += size;
        }
    }
    ASSERT_GT(letters.size(), 500u) << "were the problem sets made from the dictionaries?";

    std::vector<std::string> order(letters.begin(), letters.end());
    std::vector<std::string> names;
    for (const std::string& letter : order) {
        names.push_back(pikoran::game::SpokenLetter(letter));
        // Every letter of our own sets has a name from the dictionaries, never just its
        // code (a kanji no word of EDICT holds goes by its readings).
        EXPECT_NE(pikoran::game::SpokenLetterKind(letter), pikoran::game::LetterNameKind::Numbered) << Shown(letter) << ": " << names.back();
    }
    const std::vector<std::string> sounds = Phonemes(names);
    ASSERT_EQ(sounds.size(), names.size());
    std::map<std::string, std::size_t> heard;
    for (std::size_t i = 0; i < order.size(); ++i) {
        const std::string& letter = order[i];
        EXPECT_FALSE(Sound(sounds[i]).empty()) << Shown(letter) << " is not heard: " << names[i];
        EXPECT_FALSE(SwitchesLanguage(sounds[i])) << Shown(letter) << ": " << sounds[i];
        const auto [at, fresh] = heard.emplace(Sound(sounds[i]), i);
        EXPECT_TRUE(fresh) << Shown(letter) << " (" << names[i] << ") sounds like " << Shown(order[at->second])
                           << " (" << names[at->second] << "): " << sounds[i];
    }
}

TEST(Voice, TheGamesOwnTextsStayInJapanese) {
    std::vector<std::string> texts{
        std::string(pikoran::game::NoticeText(Notice::ChooseFile)), std::string(pikoran::game::NoticeText(Notice::LineTooLong)),
        std::string(pikoran::game::NoticeText(Notice::NoText)),
        "もんだいだすよー", "わかんないだろー", "やるね", "ちがうよー", "じかんぎれー", "まいったか",
        "?", "??", "???", "????", "?????",
        "最高記録", "問", "正解数", "レベル", "タイマー", "のこり時間", "のこり時間 あとすこし",
        "*ただいまの記録*", "(C) ピコランポロリン制作室", "時間をかえれるんだ",
        "ここをクリックすると記録が 0 になるよ", "10問おわると成績がでるからね", "全問正解でボーナス点!",
        " ? が多いほど難問だぞ", "むずかしいぞー", "目がまわりそう", "F1: キーの一覧", "問題ファイル(*.txt)",
        "タイマー (ミリ秒)",
        "1〜9, 0: 1〜10番目の文字をクリック\n"
        "文字を打つ: その文字をまだならべていない先頭へ (BackSpace で一つもどす)\n"
        "F2: フォルダ  F3: 問題ファイル  F4: タイマー (もう一度で一覧)\n"
        "Esc: 「はじめる」へ  Tab: ボタンをえらぶ  Space, Enter: ボタンをおす\n"
        "Ctrl+Shift+Delete: 最高記録を 0 に  F1: この一覧",
        "ファイル /home/player/.local/share/pikoran/hi.dat は開けません.",
        "ファイル /tmp/x.txt は大きすぎて読めません (1048576 バイト まで)",
        "ファイル /tmp/x.txt の UTF-16 を変換できません", "ストリームへの書き込みエラー",
        "'12a' は整数ではありません",
        "フォルダ /mnt はほかの人も書きこめるので使えません",
        "HOME が絶対パスではないので、記録のフォルダが決まりません",
        "ウィンドウを開けません (画面につながりません。DISPLAY か WAYLAND_DISPLAY を確かめてください)",
        "問題ファイルを読み込めません (スレッドを開始できません)",
    };
    for (const std::string& text : texts) {
        const std::string spoken = pikoran::game::SpokenText(text);
        SCOPED_TRACE(text + " -> " + spoken);
        // One text at a time: its clauses come out as lines of their own.
        std::string sound;
        std::string path = testing::TempDir() + "text_XXXXXX";
        const int fd = ::mkstemp(path.data());
        ASSERT_GE(fd, 0);
        ::close(fd);
        std::ofstream(path, std::ios::binary) << spoken;
        const std::string command = std::string(PIKORAN_ESPEAK) + " -v ja -x -q < '" + path + "'";
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            for (int c; (c = std::fgetc(pipe)) != EOF;) sound += static_cast<char>(c);
            EXPECT_EQ(::pclose(pipe), 0);
        }
        std::filesystem::remove(path);
        EXPECT_FALSE(Sound(sound).empty());
        EXPECT_FALSE(SwitchesLanguage(sound)) << sound;
    }
}

}  // namespace
}  // namespace pikoran::game
