// The game: every rule of a question and of a game, driven by the window's events.
//
// Each handler is named after the control event that runs it. It changes the state
// and the view and returns what must happen outside (messages, news for the player,
// cues, timers, saving the record), in the order the steps ask for it. Time and
// chance are inputs: timer ticks are calls, and random numbers come from the
// RandomSource given at birth.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "effects.h"
#include "hint_book.h"
#include "problem_lines.h"
#include "random_source.h"
#include "scoring.h"
#include "text_lines.h"
#include "view.h"

namespace pikoran::game {

// The eleven counters and flags of the form, in their declaration order; all 0 at birth.
struct Fields {
    std::int32_t clickCount = 0;   // 0 = no panel chosen, 1 = a first panel is chosen
    std::int32_t fromPanel = 0;    // panel number (2..11) of the first click
    std::int32_t toPanel = 0;      // panel number (2..11) of the second click
    std::int32_t dropTop = 0;      // top for the next drop-in step; 45 once it is over
    std::int32_t score = 0;        // points of the game in progress
    std::int32_t bestScore = 0;    // the best record
    std::int32_t questionNo = 0;   // question of the game, 1..10; 0 before the first deal
    std::int32_t correctCount = 0; // correct answers in the game
    std::int32_t inPlay = 0;       // 1 while a question is in play
    std::int32_t boardLength = 0;  // letter panels in use for the question in play
    std::int32_t letterCount = 0;  // letters found by the last splitting
    bool operator==(const Fields&) const = default;
};

enum class QuestionState { Idle, Dropping, Playing, Ended };

// Why the record file could not start the game.
struct RecordProblem {
    std::string line0;  // line 0 as read (code page 932 bytes): it is not an integer
};

inline constexpr int kRestTop = 40;
inline constexpr int kRaisedTop = 30;
inline constexpr int kDropStart = -50;
inline constexpr int kDropEnd = 45;
inline constexpr int kDropStep = 5;
inline constexpr int kCountdownSteps = 60;
inline constexpr int kQuestionsPerGame = 10;

// "Panel2" ... "Panel11" -> 2 ... 11: the characters from the sixth on, read as a number.
[[nodiscard]] int PanelNumberFromName(std::string_view name) noexcept;

class Game {
public:
    explicit Game(RandomSource random);

    // Start-up, after the window is built: speed choice "500", the record file's
    // contents into Memo3, its line 0 shown as read and parsed into bestScore,
    // the greeting, the answer boxes hidden. Returns the problem when line 0 is
    // not an integer; the program must then end.
    [[nodiscard]] std::optional<RecordProblem> StartUp(std::string_view recordBytes);

    // "はじめる": deal a question from Memo1 (at any time; refused while one is in play).
    [[nodiscard]] Effects Button2Click();
    // A click on a letter panel, by its panel number 2..11.
    [[nodiscard]] Effects pclick(int panelNumber);
    // "できたよ!!": judge the board.
    [[nodiscard]] Effects Button1Click();
    // "まいった": give up, once the letters have landed.
    [[nodiscard]] Effects Button3Click();
    // A tick of the drop-in timer (the deal also runs one step itself); nothing
    // while Timer1 is stopped.
    [[nodiscard]] Effects Timer1Timer();
    // A tick of the countdown timer; nothing while Timer2 is stopped or has no interval.
    [[nodiscard]] Effects Timer2Timer();
    // F5, during a question (from the deal until it ends; nothing otherwise): the
    // mascot says the hint of the question's first answer and the player hears it.
    // The first time it is shown the question is charged (solved, it scores half
    // its points); asked again it is only repeated. With no hint the mascot says so
    // and nothing is charged.
    [[nodiscard]] Effects AskHint();
    // F6, at any time: the four cues off, or on again, for the rest of the run; the
    // mascot says which. While they are off no cue is asked for at all.
    [[nodiscard]] Effects SwitchCues();
    // Before start-up's greeting: the run begins with the cues off (or on), unsaid.
    void SetCuesOn(bool on) noexcept { cuesOn_ = on; }
    [[nodiscard]] bool cuesOn() const noexcept { return cuesOn_; }
    // Whether the question in play, or the last one, was charged for its hint.
    [[nodiscard]] bool hinted() const noexcept { return hinted_; }
    // A click on the best-record box: the record becomes 0 and is saved.
    [[nodiscard]] Effects Panel15Click();
    // The window is closing: a record that could not be saved is tried once more.
    // Nothing otherwise: closing saves nothing.
    [[nodiscard]] Effects WindowClosing();

    // What became of the last SaveRecord, as the window found out.
    // Saved: the file holds the record.
    void RecordSaved() noexcept;
    // Not saved (the error has been shown): the record stays in memory and is
    // saved again at the next game end, whatever its score, and once more when the
    // window closes.
    void RecordSaveFailed() noexcept;
    // The file already held a higher record (another copy of the game saved it):
    // it was left alone, and these, its contents, become the game's record.
    void RecordHigherOnDisk(std::string_view recordBytes);
    [[nodiscard]] bool recordUnsaved() const noexcept { return recordUnsaved_; }

    // The problem file the player picked: its lines (Memo1) and its path
    // (FileListBox1's FileName, "" when nothing is selected).
    void LoadProblemLines(ProblemLines lines) {
        memo1_ = std::move(lines);
        memo1MayHoldEmptyLines_ = true;
    }
    void LoadProblemLines(const std::vector<std::string>& lines) { LoadProblemLines(ProblemLines(lines)); }
    // The hints beside that file (an empty book when there are none); they stay
    // with the lines until the next load.
    void LoadHints(HintBook hints) { hints_ = std::move(hints); }
    void SetSelectedFile(std::string fileName) { fileName_ = std::move(fileName); }
    // The speed list's item index, 0..9, or -1 when no item is chosen.
    void SetSpeedChoice(int itemIndex) noexcept { itemIndex_ = itemIndex; }

    [[nodiscard]] const View& view() const noexcept { return view_; }
    [[nodiscard]] const Fields& fields() const noexcept { return f_; }
    [[nodiscard]] const ProblemLines& Memo1() const noexcept { return memo1_; }
    [[nodiscard]] const TextLines& Memo3() const noexcept { return memo3_; }
    [[nodiscard]] const std::string& selectedFile() const noexcept { return fileName_; }
    [[nodiscard]] int speedChoice() const noexcept { return itemIndex_; }
    [[nodiscard]] QuestionState questionState() const noexcept;

    // Board operations: one property on all ten letter panels.
    void SetPanelsVisible(bool visible);
    void SetPanelsCaption(const std::string& caption);
    void SetPanelsColor(Color color);
    void SetPanelsFontColor(Color color);
    void SetPanelsTop(int top);
    // All blue with white letters, then one panel aqua with black letters: fromPanel
    // while a first click is pending, toPanel during a move, else panel n.
    void HighlightPanel(int n);

private:
    void MoveLetter();
    void EndRound();
    void RunDropStep();
    void RunCountdownStep();
    void CheckGameEnd();
    // The mascot's face and speech for `state`; its remark is told unless `told` is false.
    void EnterMascot(MascotState state, bool told = true);
    void Tell(News news);
    void Sound(Cue cue);
    // The letters of the question's board, in place order.
    [[nodiscard]] std::vector<std::string> BoardLetters() const;
    void SaveRecordLine0(std::int32_t value);
    [[nodiscard]] PanelView& panel(int panelNumber) { return view_.panels.at(static_cast<std::size_t>(panelNumber - 2)); }
    [[nodiscard]] Effects take() { return std::exchange(effects_, {}); }

    RandomSource random_;
    Fields f_;
    View view_;
    ProblemLines memo1_;
    // Only a load brings empty lines into Memo1; once a deal has dropped them, later
    // deals need not walk a million lines again to find none.
    bool memo1MayHoldEmptyLines_ = false;
    TextLines memo3_{{""}, false};
    std::string memo3Text_;  // the record file's text as it stands, each break as it was
    bool recordUnsaved_ = false;  // the last save failed
    bool resetUnsaved_ = false;   // ... and it, or one before it, was a reset
    std::string fileName_;
    int itemIndex_ = kStartSpeedChoice;
    HintBook hints_;
    bool hinted_ = false;  // the question in play was charged for its hint
    bool cuesOn_ = true;
    bool boardReset_ = false;  // a deal got past its file check: no longer Idle
    // Each effect is built in its place (emplace_back with std::in_place_type): GCC 12
    // takes the move of a temporary variant for a read of an uninitialized string.
    Effects effects_;
};

}  // namespace pikoran::game
