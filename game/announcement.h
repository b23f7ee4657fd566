// What the player is told as it happens, beside what they see: each piece of news
// carries its kind and its data, and its words are made here, in one place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shared_text.h"
#include "view.h"

namespace pikoran::game {

// The mascot's speech (Label1) in each of its states, UTF-8.
[[nodiscard]] std::string_view RemarkText(MascotState state) noexcept;

// The mascot said something, also when it repeats itself (a second wrong answer).
struct Remark {
    MascotState mascot;
    bool operator==(const Remark&) const = default;
};
// A question was dealt: its number and the letters as they lie, in place order.
struct Dealt {
    std::int32_t questionNo;
    std::vector<std::string> board;  // code page 932 letters
    bool operator==(const Dealt&) const = default;
};
// A first click picked `letter` at place `place` (from 1) of a board of `of` letters.
struct Picked {
    std::string letter;
    int place;
    int of;
    bool operator==(const Picked&) const = default;
};
// A second click moved `letter` to place `place` (from 1); `board` is the new order.
struct Moved {
    std::string letter;
    int place;
    std::vector<std::string> board;
    bool operator==(const Moved&) const = default;
};
// A second click on the picked letter itself: nothing moved.
struct PutBack {
    std::string letter;
    bool operator==(const PutBack&) const = default;
};
// The first answer, shown after giving up.
struct AnswerShown {
    SharedText answer;
    bool operator==(const AnswerShown&) const = default;
};
// The countdown passed one of its two marks.
enum class TimeMark { Half, Tenth };
struct TimeLeft {
    TimeMark mark;
    bool operator==(const TimeLeft&) const = default;
};
struct TimeUp {
    bool operator==(const TimeUp&) const = default;
};
// The letters have landed: the clock runs and the board takes clicks.
struct DropEnded {
    bool operator==(const DropEnded&) const = default;
};
// The game ended with this score (the final-score box).
struct FinalScore {
    std::int32_t score;
    bool operator==(const FinalScore&) const = default;
};
// ... and it beat the best record.
struct NewRecord {
    std::int32_t score;
    bool operator==(const NewRecord&) const = default;
};
// The best record went back to 0.
struct RecordReset {
    bool operator==(const RecordReset&) const = default;
};

// The hint of the question in play, UTF-8, as the player asked for it.
struct HintShown {
    std::string hint;
    bool operator==(const HintShown&) const = default;
};

using News = std::variant<Remark, Dealt, Picked, Moved, PutBack, AnswerShown, TimeLeft, TimeUp, DropEnded, FinalScore,
                          NewRecord, RecordReset, HintShown>;

// Turns the game's code page 932 text into UTF-8: the window passes the decoder it
// draws with, so a letter is said as it is shown.
using Cp932Decoder = std::function<std::string(std::string_view cp932)>;

// The words of one piece of news, UTF-8.
[[nodiscard]] std::string NewsText(const News& news, const Cp932Decoder& decode);

// The same news as a Japanese voice is to say it (UTF-8, kana): board letters by
// their SpokenLetter names, the game's words in kana, short. A deal starts with its
// letters; a move says the letter, its new place and the new order.
[[nodiscard]] std::string SpokenNews(const News& news);

// The state of the game as a player asks for it (the status key).
struct StatusReport {
    bool inPlay = false;
    std::int32_t questionNo = 0;     // 0 before the first deal of a game
    std::string level;               // the level text, code page 932 ("???")
    int secondsLeft = -1;            // -1: the clock does not run (no pace, or not in play)
    std::int32_t score = 0;
    std::int32_t best = 0;
    std::vector<std::string> board;  // code page 932 letters in place order
    int nextPlace = 0;               // where the next typed letter goes, from 1; 0: nowhere
};

// The spoken form of a status report (UTF-8, kana): the question and level, the time
// left, the score and the best record, then, in play, the board and the next place.
[[nodiscard]] std::string SpokenStatus(const StatusReport& status);

}  // namespace pikoran::game
