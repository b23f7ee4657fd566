// The words of the game's news.
#include "announcement.h"

#include <type_traits>

#include "record_file.h"

namespace pikoran {

std::string_view RemarkText(MascotState state) noexcept {
    switch (state) {
        case MascotState::Greeting: return "もんだいだすよー";
        case MascotState::Dealt: return "わかんないだろー";
        case MascotState::Correct: return "やるね";
        case MascotState::Wrong: return "ちがうよー";
        case MascotState::TimeUp: return "じかんぎれー";
        case MascotState::GiveUp: return "まいったか";
        case MascotState::DealtUntimed: return "とけいなしだよ";
        case MascotState::Hint: return "ヒント";
        case MascotState::NoHint: return "ヒントはないよ";
        case MascotState::CuesOff: return "おとをけしたよ";
        case MascotState::CuesOn: return "おとをだすよ";
    }
    return {};
}

namespace {

// "X Y Z": the letters in place order.
std::string Row(const std::vector<std::string>& board, const Cp932Decoder& decode) {
    std::string row;
    for (const std::string& letter : board) {
        if (!row.empty()) row += ' ';
        row += decode(letter);
    }
    return row;
}

// "2 / 3": a place on a board of `of` letters.
std::string Place(int place, std::size_t of) { return std::to_string(place) + " / " + std::to_string(of); }

}  // namespace

std::string NewsText(const News& news, const Cp932Decoder& decode) {
    return std::visit(
        [&decode](const auto& n) -> std::string {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, Remark>) {
                return std::string(RemarkText(n.mascot));
            } else if constexpr (std::is_same_v<T, Dealt>) {
                return "もんだい " + FormatDecimal(n.questionNo) + ": " + Row(n.board, decode);
            } else if constexpr (std::is_same_v<T, Picked>) {
                return decode(n.letter) + " " + Place(n.place, static_cast<std::size_t>(n.of)) + " をえらんだ";
            } else if constexpr (std::is_same_v<T, Moved>) {
                return decode(n.letter) + " を " + Place(n.place, n.board.size()) + " へ: " + Row(n.board, decode);
            } else if constexpr (std::is_same_v<T, PutBack>) {
                return decode(n.letter) + " をもどした";
            } else if constexpr (std::is_same_v<T, AnswerShown>) {
                return "こたえ " + decode(n.answer.str());
            } else if constexpr (std::is_same_v<T, TimeLeft>) {
                return n.mark == TimeMark::Half ? "のこり時間 はんぶん" : "のこり時間 あとすこし";
            } else if constexpr (std::is_same_v<T, TimeUp>) {
                return "のこり時間 なし";
            } else if constexpr (std::is_same_v<T, FinalScore>) {
                return "*ただいまの記録* " + FormatDecimal(n.score);
            } else if constexpr (std::is_same_v<T, NewRecord>) {
                return "新記録 " + FormatDecimal(n.score);
            } else if constexpr (std::is_same_v<T, HintShown>) {
                return "ヒント: " + n.hint;
            } else {
                static_assert(std::is_same_v<T, RecordReset>);
                return "最高記録を 0 にした";
            }
        },
        news);
}

}  // namespace pikoran
