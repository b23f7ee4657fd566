// The words of the game's news.
#include "announcement.h"

#include <type_traits>

#include "letter_names.h"
#include "record_file.h"
#include "spoken_text.h"

namespace pikoran::game {

// Each mascot state has one fixed UTF-8 line; the window's Label1 and both NewsText and SpokenNews
// take their remark from here, so the screen and the voice always agree.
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
    // Reached for any value that no case above names; the caller then gets an empty view, so the
    // label and the remark come out empty.
    return {};
}

namespace {

// "X Y Z": the letters in place order.
std::string Row(const std::vector<std::string>& board, const Cp932Decoder& decode) {
    std::string row;
    for (const std::string& letter : board) {
        // The space goes before every letter but the first, so a one-letter board gets no space
        // and an empty board gives "".
        if (!row.empty()) row += ' ';
        // Each letter is decoded on its own through the window's decoder, so a two-byte letter is
        // never split and reads as it is drawn.
        row += decode(letter);
    }
    return row;
}

// "2 / 3": a place on a board of `of` letters.
std::string Place(int place, std::size_t of) { return std::to_string(place) + " / " + std::to_string(of); }

}  // namespace

// Each News alternative gets its own branch, chosen at compile time on the held type; the result
// is UTF-8, with code page 932 letters passed through `decode`.
std::string NewsText(const News& news, const Cp932Decoder& decode) {
    return std::visit(
        [&decode](const auto& n) -> std::string {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, Remark>) {
                // RemarkText returns a view into a literal, copied here into an owned string.
                return std::string(RemarkText(n.mascot));
            } else if constexpr (std::is_same_v<T, Dealt>) {
                // For question 3 with board {"B","A","C"}, and a decoder that leaves these bytes
                // as they are, this gives "もんだい 3: B A C".
                return "もんだい " + FormatDecimal(n.questionNo) + ": " + Row(n.board, decode);
            } else if constexpr (std::is_same_v<T, Picked>) {
                // Picked carries its board size as an int; the cast only suits Place. Place 2 of a
                // 5-letter board reads "2 / 5".
                return decode(n.letter) + " " + Place(n.place, static_cast<std::size_t>(n.of)) + " をえらんだ";
            } else if constexpr (std::is_same_v<T, Moved>) {
                // Moved carries no size: the count is taken from its new board, which Row then
                // lists in the new order.
                return decode(n.letter) + " を " + Place(n.place, n.board.size()) + " へ: " + Row(n.board, decode);
            } else if constexpr (std::is_same_v<T, PutBack>) {
                return decode(n.letter) + " をもどした";
            } else if constexpr (std::is_same_v<T, AnswerShown>) {
                // The answer is held as code page 932 bytes; str() hands them to the decoder.
                return "こたえ " + decode(n.answer.str());
            } else if constexpr (std::is_same_v<T, TimeLeft>) {
                // Only two marks exist, so anything other than Half is read as the later one.
                return n.mark == TimeMark::Half ? "のこり時間 はんぶん" : "のこり時間 あとすこし";
            } else if constexpr (std::is_same_v<T, TimeUp>) {
                return "のこり時間 なし";
            } else if constexpr (std::is_same_v<T, DropEnded>) {
                return "スタート";
            } else if constexpr (std::is_same_v<T, FinalScore>) {
                return "*ただいまの記録* " + FormatDecimal(n.score);
            } else if constexpr (std::is_same_v<T, NewRecord>) {
                return "新記録 " + FormatDecimal(n.score);
            } else if constexpr (std::is_same_v<T, HintShown>) {
                // The hint is already UTF-8, so it is not decoded.
                return "ヒント: " + n.hint;
            } else {
                // Every alternative not matched above must be RecordReset; adding a type to News
                // without a branch here stops the build at this assertion.
                static_assert(std::is_same_v<T, RecordReset>);
                return "最高記録を 0 にした";
            }
        },
        news);
}

namespace {

// The board's letters by name, each followed by a pause.
std::string SpokenRow(const std::vector<std::string>& board) {
    std::string row;
    // No separator is added here; the pause comes with each SpokenLetters result, and an empty
    // board gives "".
    for (const std::string& letter : board) row += SpokenLetters(letter);
    return row;
}

// "3 ばんめ": a place, counted from 1.
std::string SpokenPlace(int place) { return std::to_string(place) + " ばんめ"; }

}  // namespace

// Branch for branch the same news as NewsText, but with no decoder: board letters go to
// SpokenLetter and SpokenLetters as code page 932 bytes, and the game's own words are kana.
std::string SpokenNews(const News& news) {
    return std::visit(
        [](const auto& n) -> std::string {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, Remark>) {
                // The remark goes through SpokenText rather than being said raw.
                return SpokenText(RemarkText(n.mascot));
            } else if constexpr (std::is_same_v<T, Dealt>) {
                // The letters first: at a fast pace they are all the player has time for.
                return SpokenRow(n.board) + " もんだい " + FormatDecimal(n.questionNo);
            } else if constexpr (std::is_same_v<T, Picked>) {
                // The board size shown on screen is left out; place 2 is said "2 ばんめ".
                return SpokenLetter(n.letter) + "、 " + SpokenPlace(n.place);
            } else if constexpr (std::is_same_v<T, Moved>) {
                return SpokenLetter(n.letter) + " を " + SpokenPlace(n.place) + " へ。 " + SpokenRow(n.board);
            } else if constexpr (std::is_same_v<T, PutBack>) {
                return SpokenLetter(n.letter) + " を もどした";
            } else if constexpr (std::is_same_v<T, AnswerShown>) {
                // The answer is spelled letter by letter, not read as a word.
                return "こたえ " + SpokenLetters(n.answer.str());
            } else if constexpr (std::is_same_v<T, TimeLeft>) {
                return n.mark == TimeMark::Half ? "のこりじかん はんぶん" : "のこりじかん あとすこし";
            } else if constexpr (std::is_same_v<T, TimeUp>) {
                return "のこりじかん なし";
            } else if constexpr (std::is_same_v<T, DropEnded>) {
                return "スタート";
            } else if constexpr (std::is_same_v<T, FinalScore>) {
                return "ただいまの きろく " + FormatDecimal(n.score);
            } else if constexpr (std::is_same_v<T, NewRecord>) {
                return "しんきろく " + FormatDecimal(n.score);
            } else if constexpr (std::is_same_v<T, HintShown>) {
                // The hint is the player's or the set's own prose: the voice reads it as
                // written, as it would any text.
                return "ヒント: " + n.hint;
            } else {
                // Same guard as in NewsText: a new News type without a spoken branch will not
                // compile.
                static_assert(std::is_same_v<T, RecordReset>);
                return "さいこうきろくを 0 にした";
            }
        },
        news);
}

// The parts always come in one order: question, level, time or no clock, score and best, then the
// board and next place only in play.
std::string SpokenStatus(const StatusReport& status) {
    std::string said = "もんだい " + FormatDecimal(status.questionNo);
    // A level is a row of "?" marks (a line may have none); any other text is read
    // letter by letter.
    if (!status.level.empty()) {
        const bool marks = status.level.find_first_not_of('?') == std::string::npos;
        said += "、 レベル " + (marks ? SpokenText(status.level) : SpokenLetters(status.level));
    }
    said += "。 ";
    // A secondsLeft of 0 is still said as "のこり 0 びょう"; -1 says "no clock" in play and nothing at
    // all out of play.
    if (status.secondsLeft >= 0) said += "のこり " + std::to_string(status.secondsLeft) + " びょう。 ";
    else if (status.inPlay) said += "とけいなし。 ";
    said += "とくてん " + FormatDecimal(status.score) + "、 さいこうきろく " + FormatDecimal(status.best) + "。";
    if (status.inPlay) {
        said += " ボード " + SpokenRow(status.board);
        // nextPlace 0 means nowhere, so this part is dropped; nextPlace 3 ends the report with
        // "つぎの もじ 3 ばんめ".
        if (status.nextPlace > 0) said += " つぎの もじ " + SpokenPlace(status.nextPlace);
    }
    return said;
}

}  // namespace pikoran::game
