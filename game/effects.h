// What the game asks of the world outside after an event: the window carries these out in order.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "announcement.h"

namespace pikoran::game {

// The player's own mistakes, answered in a simple message box.
enum class Notice { ChooseFile, LineTooLong, NoText };

[[nodiscard]] constexpr std::string_view NoticeText(Notice n) noexcept {
    switch (n) {
        case Notice::ChooseFile: return "問題ファイルを選んでね";
        case Notice::LineTooLong: return "問題文が長すぎだよ";
        case Notice::NoText: return "問題文がないよ";
    }
    return {};
}

// The four wave cues beside the program.
enum class Cue { Correct, Lost, Dealt, Click };

[[nodiscard]] constexpr std::string_view CueFileName(Cue c) noexcept {
    switch (c) {
        case Cue::Correct: return "quiz1.wav";
        case Cue::Lost: return "quiz2.wav";
        case Cue::Dealt: return "quiz3.wav";
        case Cue::Click: return "quiz4.wav";
    }
    return {};
}

enum class TimerId { Timer1, Timer2 };  // Timer1: drop-in, Timer2: countdown

struct ShowMessage {
    Notice notice;
    bool operator==(const ShowMessage&) const = default;
};
struct PlayCue {
    Cue cue;
    bool operator==(const PlayCue&) const = default;
};
// An interval of 0 ms asks for a timer that never ticks.
struct StartTimer {
    TimerId timer;
    int intervalMs;
    bool operator==(const StartTimer&) const = default;
};
struct StopTimer {
    TimerId timer;
    bool operator==(const StopTimer&) const = default;
};
// Replace "hi.dat" with these bytes; a failure is reported and the game goes on.
// Another copy of the game may have saved a higher record since this one read the
// file: unless `overwrite` (a reset of the record, which must reach the disk), the
// file is kept when its line 0 holds a higher number than these bytes' line 0.
struct SaveRecord {
    std::string bytes;
    bool overwrite = false;
    bool operator==(const SaveRecord&) const = default;
};

// Tell the player some news: a screen reader says it at once. The news of one event
// come in the order they happened.
struct Announce {
    News news;
    bool operator==(const Announce&) const = default;
};

using Effect = std::variant<ShowMessage, PlayCue, StartTimer, StopTimer, SaveRecord, Announce>;
using Effects = std::vector<Effect>;

// The window's side: one call per kind of effect.
class Outside {
public:
    virtual ~Outside() = default;
    virtual void showMessage(Notice notice) = 0;
    virtual void playCue(Cue cue) = 0;
    virtual void startTimer(TimerId timer, int intervalMs) = 0;
    virtual void stopTimer(TimerId timer) = 0;
    virtual void saveRecord(const SaveRecord& save) = 0;
    virtual void announce(const News& news) = 0;
};

// Carries out the effects in order.
void Dispatch(const Effects& effects, Outside& outside);

}  // namespace pikoran::game
