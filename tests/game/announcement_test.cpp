// The words of each piece of news, as a screen reader says them.
#include "announcement.h"

#include <gtest/gtest.h>

#include "utf8_cp932.h"

namespace pikoran {
namespace {

struct NewsCase {
    const char* name;
    News news;
    std::string text;
};

class NewsWords : public testing::TestWithParam<NewsCase> {};

TEST_P(NewsWords, AreSaidAsWritten) {
    Cp932ToUtf8 decode;
    EXPECT_EQ(NewsText(GetParam().news, [&decode](std::string_view b) { return decode(b); }), GetParam().text);
}

const std::string kSo = "\x83\x5c";  // ソ, whose second byte is a backslash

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
                    NewsCase{"FinalScore", FinalScore{15900}, "*ただいまの記録* 15900"},
                    NewsCase{"NewRecord", NewRecord{504000}, "新記録 504000"},
                    NewsCase{"RecordReset", RecordReset{}, "最高記録を 0 にした"},
                    NewsCase{"Hint", HintShown{"くだもの"}, "ヒント: くだもの"},
                    NewsCase{"Untimed", Remark{MascotState::DealtUntimed}, "とけいなしだよ"},
                    NewsCase{"CuesOff", Remark{MascotState::CuesOff}, "おとをけしたよ"}),
    [](const testing::TestParamInfo<NewsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pikoran
