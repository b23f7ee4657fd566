// The game's rules, handler by handler.
#include "game.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <utility>

#include "problem_line.h"
#include "record_file.h"
#include "scoring.h"

namespace pikoran::game {

// Parses whatever follows the first five characters, which must all be digits: "Panel7" gives 7,
// "Panel12x" and "Panel" give 0, and an overflowing number gives 0 through from_chars' error. A
// minus sign is accepted, so "Panel-3" gives -3.
int PanelNumberFromName(std::string_view name) noexcept {
    if (name.size() <= 5) return 0;
    int n = 0;
    const auto digits = name.substr(5);
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    return (ec == std::errc{} && ptr == digits.data() + digits.size()) ? n : 0;
}

Game::Game(RandomSource random) : random_(std::move(random)) {}

std::optional<RecordProblem> Game::StartUp(std::string_view recordBytes) {
    itemIndex_ = kStartSpeedChoice;
    // One chained assignment: play, both panel choices and the click count all go to 0.
    f_.inPlay = f_.fromPanel = f_.toPanel = f_.clickCount = 0;
    memo3Text_ = RecordText(recordBytes);
    memo3_ = SplitLines(memo3Text_);
    const std::string line0 = memo3_.lines.empty() ? std::string{} : memo3_.lines.front();
    view_.Label12 = line0;
    const auto best = ParseInteger(line0);
    if (!best) return RecordProblem{line0};
    f_.bestScore = *best;
    EnterMascot(MascotState::Greeting, false);  // before the window shows: nobody to tell yet
    view_.Edit2.visible = view_.Edit3.visible = view_.Edit4.visible = false;
    return std::nullopt;
}

// Out of play, boardReset_ tells Ended from Idle; Button2Click sets it as soon as a file is
// chosen, even if the drawn line is then refused.
QuestionState Game::questionState() const noexcept {
    if (f_.inPlay == 1) return view_.Timer1.enabled ? QuestionState::Dropping : QuestionState::Playing;
    return boardReset_ ? QuestionState::Ended : QuestionState::Idle;
}

// ---- board operations -------------------------------------------------------

void Game::SetPanelsVisible(bool visible) {
    for (auto& p : view_.panels) p.visible = visible;
}
void Game::SetPanelsCaption(const std::string& caption) {
    for (auto& p : view_.panels) p.caption = caption;
}
void Game::SetPanelsColor(Color color) {
    for (auto& p : view_.panels) p.color = color;
}
void Game::SetPanelsFontColor(Color color) {
    for (auto& p : view_.panels) p.fontColor = color;
}
void Game::SetPanelsTop(int top) {
    for (auto& p : view_.panels) p.top = top;
}
void Game::HighlightPanel(int n) {
    SetPanelsColor(Color::Blue);
    SetPanelsFontColor(Color::White);
    // During a pick the picked panel stays lit, and at two clicks the target; otherwise `n`. After
    // MoveLetter the count is already 0, so pclick's second call lights the clicked panel.
    const int which = f_.clickCount == 1 ? f_.fromPanel : f_.clickCount == 2 ? f_.toPanel : n;
    // A number outside 2 to 11 leaves every panel blue.
    if (which >= 2 && which <= 11) {
        panel(which).color = Color::Aqua;
        panel(which).fontColor = Color::Black;
    }
}

// ---- the mascot ---------------------------------------------------------------

void Game::EnterMascot(MascotState state, bool told) {
    MascotView& m = view_.mascot;
    m.state = state;
    m.Label1 = RemarkText(state);
    // Told before the shapes change, so the remark comes ahead of any later news of the same
    // event.
    if (told) Tell(Remark{state});
    switch (state) {
        case MascotState::Greeting:
        case MascotState::Hint:
        case MascotState::NoHint:
        case MascotState::CuesOff:
        case MascotState::CuesOn:
            return;  // mouth and face stay as they are
        case MascotState::Dealt:
        case MascotState::DealtUntimed:
            m.Shape4Height = 9;
            m.Shape4Top = 67;
            m.Shape1Color = Color::Cream;
            return;
        case MascotState::Correct:
            m.Shape4Height = 9;
            m.Shape4Top = 80;
            m.Shape1Color = Color::Aqua;
            return;
        case MascotState::Wrong:
        case MascotState::TimeUp:
        case MascotState::GiveUp:
            m.Shape4Top = 67;
            m.Shape4Height = 25;
            m.Shape1Color = Color::Cream;
            return;
    }
}

// News waits in effects_ with the other effects until take() hands them all over, keeping their
// order.
void Game::Tell(News news) { effects_.emplace_back(std::in_place_type<Announce>, Announce{std::move(news)}); }

// Switched off, a cue is never asked for: nothing reaches the sound server.
void Game::Sound(Cue cue) {
    if (cuesOn_) effects_.emplace_back(std::in_place_type<PlayCue>, PlayCue{cue});
}

std::vector<std::string> Game::BoardLetters() const {
    std::vector<std::string> letters;
    // Capped at kMaxLetters so a larger boardLength never reads past the panels.
    for (int k = 0; k < f_.boardLength && k < kMaxLetters; ++k) letters.push_back(view_.panels[static_cast<std::size_t>(k)].caption);
    return letters;
}

// ---- dealing --------------------------------------------------------------------

Effects Game::Button2Click() {
    // A deal during play is ignored: no effects, no state change.
    if (f_.inPlay == 1) return {};
    f_.clickCount = 0;
    if (fileName_.empty()) {
        effects_.emplace_back(std::in_place_type<ShowMessage>, ShowMessage{Notice::ChooseFile});
        return take();
    }

    // Board reset.
    boardReset_ = true;
    view_.Edit2.visible = false;
    f_.dropTop = kDropStart;
    SetPanelsTop(kDropStart);
    SetPanelsVisible(false);
    view_.Label13Visible = false;
    view_.Panel14Visible = false;
    view_.Shape9Visible = false;
    view_.Timer1.enabled = false;
    view_.Timer2.enabled = false;
    // Both stops are queued even if the timers were already off, so the outside never keeps one
    // running.
    effects_.emplace_back(std::in_place_type<StopTimer>, StopTimer{TimerId::Timer1});
    effects_.emplace_back(std::in_place_type<StopTimer>, StopTimer{TimerId::Timer2});
    SetPanelsCaption("");
    SetPanelsColor(Color::Blue);
    SetPanelsFontColor(Color::White);
    view_.ProgressBar1 = kCountdownSteps;

    // Empty lines go for good; a line of spaces stays.
    if (memo1MayHoldEmptyLines_) {
        // The flag makes the erase run once until it is set again.
        memo1_.EraseEmpty();
        memo1MayHoldEmptyLines_ = false;
    }

    // Draw and split.
    const int m = static_cast<int>(std::min<std::size_t>(memo1_.size(), INT32_MAX));
    const int i = random_.below(m);
    // With no lines, m is 0 and an empty line is split instead of indexing memo1_.
    const std::string_view drawn = m > 0 ? memo1_[static_cast<std::size_t>(i)] : std::string_view{};
    SplitLine split = SplitProblemLine(drawn);
    // The answers, level and letter count are stored before the check, so a refused line still
    // leaves them in the view.
    view_.Edit2.text = std::move(split.answers[0]);
    view_.Edit3.text = std::move(split.answers[1]);
    view_.Edit4.text = std::move(split.answers[2]);
    view_.Label14 = split.level;
    f_.letterCount = split.letterCount;
    if (!split.ok()) {
        // TooLong gets its own notice; every other refusal is reported as no text. Play and the
        // question number stay as they were.
        const Notice notice = split.refusal == LineRefusal::TooLong ? Notice::LineTooLong : Notice::NoText;
        effects_.emplace_back(std::in_place_type<ShowMessage>, ShowMessage{notice});
        return take();
    }

    f_.boardLength = f_.letterCount;
    f_.inPlay = 1;
    view_.Label10 = FormatDecimal(f_.correctCount);
    ++f_.questionNo;
    view_.Label9 = FormatDecimal(f_.questionNo);
    // Cleared per question, so the hint penalty applies only to the question the hint was asked
    // on.
    hinted_ = false;
    // No pace chosen: the countdown will wait, and the player is told so.
    EnterMascot(CountdownInterval(itemIndex_) > 0 ? MascotState::Dealt : MascotState::DealtUntimed);

    // Shuffle: each slot takes a random one of the letters still left.
    std::vector<int> left(static_cast<std::size_t>(f_.letterCount));
    // `left` holds the letter indexes not yet placed. With 3 letters: {0,1,2}; r=1 puts letter 1
    // in panel 0 and leaves {0,2}; r=0 then puts letter 0 in panel 1, and letter 2 ends in panel
    // 2.
    for (std::size_t k = 0; k < left.size(); ++k) left[k] = static_cast<int>(k);
    for (int j = 0; j < f_.letterCount; ++j) {
        const int r = random_.below(static_cast<int>(left.size()));
        const int k = left[static_cast<std::size_t>(r)];
        PanelView& p = view_.panels[static_cast<std::size_t>(j)];
        p.visible = true;
        // Each index leaves `left` after use, so no letter is moved out twice. Panels past
        // letterCount stay hidden from the reset.
        p.caption = std::move(split.letters[static_cast<std::size_t>(k)]);
        left.erase(left.begin() + r);
    }
    // Told after the shuffle, so the news lists the order the player sees.
    Tell(Dealt{f_.questionNo, BoardLetters()});

    // Drop-in: the first step runs at once.
    f_.dropTop = kDropStart;
    view_.Timer1.enabled = true;
    // StartTimer is queued before the first step, so if that step already ends the drop, its
    // StopTimer follows this start.
    effects_.emplace_back(std::in_place_type<StartTimer>, StartTimer{TimerId::Timer1, view_.Timer1.intervalMs});
    RunDropStep();
    // Played last: it goes through Sound, so it is skipped when cues are off.
    Sound(Cue::Dealt);
    return take();
}

// ---- the clock --------------------------------------------------------------------

Effects Game::Timer1Timer() {
    // Guards a tick that arrives after the timer was stopped.
    if (!view_.Timer1.enabled) return {};  // a stopped timer never ticks
    RunDropStep();
    return take();
}

void Game::RunDropStep() {
    // Each step lowers the panels and advances dropTop; the second test sees the advanced value,
    // so the switch comes on the same tick that reaches kDropEnd.
    if (f_.dropTop < kDropEnd) {
        SetPanelsTop(f_.dropTop);
        f_.dropTop += kDropStep;
    }
    if (f_.dropTop >= kDropEnd) {
        // Switch-over: the countdown takes its first step at once.
        view_.Timer1.enabled = false;
        effects_.emplace_back(std::in_place_type<StopTimer>, StopTimer{TimerId::Timer1});
        view_.Timer2.enabled = true;
        // With no pace chosen this interval is 0: the StartTimer asks for a timer that never
        // ticks, and Timer2Timer also refuses it.
        view_.Timer2.intervalMs = CountdownInterval(itemIndex_);
        effects_.emplace_back(std::in_place_type<StartTimer>, StartTimer{TimerId::Timer2, view_.Timer2.intervalMs});
        Tell(DropEnded{});
        // The bar falls by one at the switch, also for an untimed question.
        RunCountdownStep();
    }
}

Effects Game::Timer2Timer() {
    if (!view_.Timer2.enabled || view_.Timer2.intervalMs <= 0) return {};  // a stopped timer never ticks
    RunCountdownStep();
    return take();
}

void Game::RunCountdownStep() {
    // Clamped so the bar never goes below 0.
    view_.ProgressBar1 = std::max(0, view_.ProgressBar1 - 1);
    if (view_.ProgressBar1 == 0) {
        EnterMascot(MascotState::TimeUp);
        Tell(TimeUp{});
        EndRound();
    } else if (view_.ProgressBar1 == kCountdownSteps / 2) {
        Tell(TimeLeft{TimeMark::Half});
    } else if (view_.ProgressBar1 == kCountdownSteps / 10) {
        Tell(TimeLeft{TimeMark::Tenth});
    }
}

Effects Game::Button3Click() {
    // Refused out of play and during the drop-in, while dropTop is still short of kDropEnd.
    if (f_.inPlay != 1 || f_.dropTop <= kDropEnd - 1) return {};
    view_.Edit2.visible = true;
    EnterMascot(MascotState::GiveUp);
    // Only the first answer (Edit2) is shown and told.
    Tell(AnswerShown{view_.Edit2.text});
    EndRound();
    return take();
}

// Shared by time-up and giving up: stop the countdown, paint the board red, check for the end of
// the game, then play the losing cue.
void Game::EndRound() {
    view_.Timer2.enabled = false;
    effects_.emplace_back(std::in_place_type<StopTimer>, StopTimer{TimerId::Timer2});
    f_.inPlay = 0;
    SetPanelsColor(Color::Red);
    SetPanelsFontColor(Color::White);
    CheckGameEnd();
    Sound(Cue::Lost);
    f_.clickCount = 0;
}

// ---- hints and cues --------------------------------------------------------------------

Effects Game::AskHint() {
    // Also allowed during the drop-in. Hints are looked up by the first answer's text.
    if (f_.inPlay != 1) return {};
    const std::optional<std::string_view> hint = hints_.find(view_.Edit2.text.str());
    if (!hint) {
        EnterMascot(MascotState::NoHint);
        return take();
    }
    hinted_ = true;
    // Not told as a remark: the label is replaced by the hint, and HintShown carries that text
    // instead.
    EnterMascot(MascotState::Hint, false);
    view_.mascot.Label1 = std::string(*hint);
    Tell(HintShown{std::string(*hint)});
    return take();
}

Effects Game::SwitchCues() {
    // EnterMascot tells the new state; later cues check cuesOn_ in Sound.
    cuesOn_ = !cuesOn_;
    EnterMascot(cuesOn_ ? MascotState::CuesOn : MascotState::CuesOff);
    return take();
}

// ---- moving letters ---------------------------------------------------------------

Effects Game::pclick(int panelNumber) {
    if (f_.inPlay != 1) return {};
    // Only the panels of the question are on screen; nothing else can be clicked.
    if (panelNumber < 2 || panelNumber > 11 || !panel(panelNumber).visible) return {};
    // One click picks a letter and two place it; MoveLetter puts the count back to 0.
    ++f_.clickCount;
    if (f_.clickCount == 1) {
        SetPanelsTop(kRestTop);
        panel(panelNumber).top = kRaisedTop;
        f_.fromPanel = panelNumber;
        HighlightPanel(panelNumber);
        // Panels start at 2, so panel 2 is place 1; MoveLetter uses panelNumber - 2 as the index.
        Tell(Picked{panel(panelNumber).caption, panelNumber - 1, f_.boardLength});
        Sound(Cue::Click);
    } else if (f_.clickCount == 2) {
        f_.toPanel = panelNumber;
        // Copied before MoveLetter reorders the captions, so the news names the letter that moved.
        const std::string letter = panel(f_.fromPanel).caption;
        MoveLetter();
        if (f_.toPanel == f_.fromPanel) Tell(PutBack{letter});
        else Tell(Moved{letter, f_.toPanel - 1, BoardLetters()});
        SetPanelsTop(kRestTop);
        HighlightPanel(panelNumber);
        Sound(Cue::Click);
    }
    return take();
}

// Removes the letter, then inserts it at the target index: A B C D from panel 2 to panel 4 gives B
// C D, then B C A D. The same panel twice changes nothing.
void Game::MoveLetter() {
    if (f_.clickCount == 2) {
        const int n = f_.boardLength;
        const int from = f_.fromPanel - 2;
        const int to = f_.toPanel - 2;
        // Holds because pclick accepts only visible panels 2 to 11, and only the first letterCount
        // panels are made visible.
        assert(from >= 0 && from < n && to >= 0 && to < n);
        std::vector<std::string> row;
        row.reserve(static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) row.push_back(view_.panels[static_cast<std::size_t>(k)].caption);
        std::string letter = row[static_cast<std::size_t>(from)];
        row.erase(row.begin() + from);
        row.insert(row.begin() + to, std::move(letter));
        for (int k = 0; k < n; ++k) view_.panels[static_cast<std::size_t>(k)].caption = std::move(row[static_cast<std::size_t>(k)]);
    }
    f_.clickCount = 0;
}

// ---- judging --------------------------------------------------------------------------

Effects Game::Button1Click() {
    // Also allowed during the drop-in, which is why the drop timer is stopped below.
    if (f_.inPlay != 1) return {};
    std::string arrangement;
    // Captions are joined with no separator and compared byte for byte with each of the three
    // answers.
    for (int k = 0; k < f_.letterCount && k < kMaxLetters; ++k) arrangement += view_.panels[static_cast<std::size_t>(k)].caption;

    if (arrangement == view_.Edit2.text || arrangement == view_.Edit3.text || arrangement == view_.Edit4.text) {
        f_.inPlay = 0;
        SetPanelsTop(kRestTop);
        EnterMascot(MascotState::Correct);
        // An answer during the drop-in ends the drop-in too: no countdown may start
        // on a question that is already over.
        if (view_.Timer1.enabled) {
            view_.Timer1.enabled = false;
            effects_.emplace_back(std::in_place_type<StopTimer>, StopTimer{TimerId::Timer1});
            f_.dropTop = kDropEnd;
        }
        view_.Timer2.enabled = false;
        effects_.emplace_back(std::in_place_type<StopTimer>, StopTimer{TimerId::Timer2});
        SetPanelsColor(Color::Aqua);
        SetPanelsFontColor(Color::Black);
        // Points depend on the bar left, the chosen pace and the letter count; a hinted question
        // scores through HintedPoints.
        const std::int32_t points = AnswerPoints(view_.ProgressBar1, itemIndex_, f_.letterCount);
        f_.score += hinted_ ? HintedPoints(points) : points;
        // All ten right: the bonus the correct-count box promises.
        if (f_.correctCount + 1 == kQuestionsPerGame) f_.score += kAllCorrectBonus;
        view_.Label7 = FormatDecimal(f_.score);
        ++f_.correctCount;
        view_.Label10 = FormatDecimal(f_.correctCount);
        // Called after the score is final, so the end-of-game news includes the bonus.
        CheckGameEnd();
        Sound(Cue::Correct);
    } else {
        // A wrong answer keeps the question and both clocks running.
        EnterMascot(MascotState::Wrong);
        Sound(Cue::Lost);
    }
    f_.clickCount = 0;
    return take();
}

// ---- game end and record --------------------------------------------------------------

void Game::SaveRecordLine0(std::int32_t value) {
    // memo3_ is split again from the new text so the lines and the text stay in step.
    memo3Text_ = WithLine0(memo3Text_, FormatDecimal(value));
    memo3_ = SplitLines(memo3Text_);
    // A failed save is reported outside and the game goes on; the new value stays
    // in memory, and the outside says whether it reached the file. A reset must
    // reach the file even over a higher record, also when it is tried again.
    effects_.emplace_back(std::in_place_type<SaveRecord>, SaveRecord{memo3Text_, resetUnsaved_});
}

// A save that reached the file clears both the pending record and the pending reset.
void Game::RecordSaved() noexcept { recordUnsaved_ = resetUnsaved_ = false; }

// resetUnsaved_ is left as it is, so a retry of a reset still overwrites a higher record.
void Game::RecordSaveFailed() noexcept { recordUnsaved_ = true; }

void Game::RecordHigherOnDisk(std::string_view recordBytes) {
    const std::string_view text = RecordText(recordBytes);
    TextLines disk = SplitLines(text);
    const auto best = disk.lines.empty() ? std::nullopt : ParseInteger(disk.lines.front());
    if (!best) return;
    memo3Text_ = text;
    memo3_ = std::move(disk);
    f_.bestScore = *best;
    view_.Label12 = memo3_.lines.front();
    recordUnsaved_ = resetUnsaved_ = false;
}

void Game::CheckGameEnd() {
    // Only when Label9 reads "10", the tenth question's number, whether it ended right, by time-up
    // or by giving up.
    if (view_.Label9 != "10") return;
    Tell(FinalScore{f_.score});
    if (f_.score > f_.bestScore) {
        Tell(NewRecord{f_.score});
        f_.bestScore = f_.score;
        view_.Label12 = FormatDecimal(f_.score);
        SaveRecordLine0(f_.bestScore);
    } else if (recordUnsaved_) {
        // The record that failed to save, whatever this game scored.
        SaveRecordLine0(f_.bestScore);
    }
    view_.Label7 = FormatDecimal(f_.score);
    view_.Panel14Visible = true;
    view_.Shape9Visible = true;
    // Counters go back to 0, so the next deal is question 1 of a new game.
    f_.questionNo = 0;
    f_.correctCount = 0;
    f_.score = 0;
}

Effects Game::Panel15Click() {
    f_.bestScore = 0;
    view_.Label12 = "0";
    // Set before the save, so SaveRecord carries overwrite true.
    resetUnsaved_ = true;
    Tell(RecordReset{});
    SaveRecordLine0(0);
    return take();
}

Effects Game::WindowClosing() {
    // Closing writes only when an earlier save has failed.
    if (recordUnsaved_) SaveRecordLine0(f_.bestScore);
    return take();
}

}  // namespace pikoran::game
