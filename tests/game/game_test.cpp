// The game's rules driven through its handlers: dealing, moving, judging, the clock,
// game end and the record. Ticks are calls; chance comes from a fixed seed.
#include "game.h"

#include <algorithm>
#include <set>
#include <gtest/gtest.h>

#include "problem_line.h"
#include "record_file.h"
#include "utf8_cp932.h"

namespace pikoran::game {

// This lives in the game's namespace, outside the anonymous one, so argument-dependent lookup
// finds it when gtest prints a failing Effect or Effects. Timers are printed 1-based, and the
// remaining alternative is printed as its news decoded to UTF-8.
std::ostream& operator<<(std::ostream& os, const Effect& e) {
    std::visit(
        [&os](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, ShowMessage>) os << "ShowMessage(" << NoticeText(v.notice) << ")";
            else if constexpr (std::is_same_v<T, PlayCue>) os << "PlayCue(" << CueFileName(v.cue) << ")";
            else if constexpr (std::is_same_v<T, StartTimer>) os << "StartTimer(" << int(v.timer) + 1 << ", " << v.intervalMs << ")";
            else if constexpr (std::is_same_v<T, StopTimer>) os << "StopTimer(" << int(v.timer) + 1 << ")";
            else if constexpr (std::is_same_v<T, SaveRecord>) os << "SaveRecord(" << v.bytes << (v.overwrite ? ", overwrite" : "") << ")";
            else {
                Cp932ToUtf8 decode;
                os << "Announce(" << NewsText(v.news, [&decode](std::string_view b) { return decode(b); }) << ")";
            }
        },
        e);
    return os;
}

namespace {

// These are the effects the expected lists repeat. Timer1 drives the drop-in and Timer2 the
// countdown, as the clock tests show.
constexpr Effect kStop1 = StopTimer{TimerId::Timer1};
constexpr Effect kStop2 = StopTimer{TimerId::Timer2};
const Effect kCueCorrect = PlayCue{Cue::Correct};
const Effect kCueLost = PlayCue{Cue::Lost};
const Effect kCueDealt = PlayCue{Cue::Dealt};
const Effect kCueClick = PlayCue{Cue::Click};

// Said is the mascot's remark sent as news. Told is any news sent as an announcement.
Effect Told(News news) { return Announce{std::move(news)}; }
Effect Said(MascotState mascot) { return Told(Remark{mascot}); }

// A started game: record file read, a problem file chosen and loaded.
Game NewGame(std::vector<std::string> lines, std::string_view record = "0", std::uint32_t seed = 7) {
    Game g{RandomSource(seed)};
    EXPECT_FALSE(g.StartUp(record).has_value());
    g.SetSelectedFile("/home/player/words.txt");
    g.LoadProblemLines(std::move(lines));
    return g;
}

// Slot k of the board is panel index k. The click handlers number that same panel k + 2.
std::vector<std::string> Board(const Game& g) {
    std::vector<std::string> out;
    for (int k = 0; k < g.fields().boardLength; ++k) out.push_back(g.view().panels[static_cast<std::size_t>(k)].caption);
    return out;
}

// Runs the drop-in to its end (18 ticks after the deal's own step).
void Land(Game& g) {
    // The panels start at top -50 and each tick moves them 5 down: -50 + 5 × 18 = 40, the row they
    // play on.
    for (int i = 0; i < 18; ++i) (void)g.Timer1Timer();
    ASSERT_EQ(g.questionState(), QuestionState::Playing);
}

// Two clicks: the letter of slot `from` goes to slot `to`.
void Move(Game& g, int from, int to) {
    (void)g.pclick(from + 2);
    (void)g.pclick(to + 2);
}

// Moves letters until the board reads `target` (a rearrangement of the board).
void Arrange(Game& g, const std::vector<std::string>& target) {
    // Each letter is moved by taking it out and inserting it, and only from a later slot to slot
    // j, so the slots already set stay put. For example, "cab" becomes "acb" and then "abc". With
    // duplicate letters the first match from j on is taken.
    for (int j = 0; j < static_cast<int>(target.size()); ++j) {
        const auto b = Board(g);
        const auto it = std::find(b.begin() + j, b.end(), target[static_cast<std::size_t>(j)]);
        ASSERT_NE(it, b.end());
        const int k = static_cast<int>(it - b.begin());
        if (k != j) Move(g, k, j);
    }
    ASSERT_EQ(Board(g), target);
}

// The letters come out as the problem line's own splitter makes them, so a two-byte letter stays
// one entry.
std::vector<std::string> LettersOf(std::string_view word) { return SplitProblemLine(word).letters; }

// Deals, lands and solves one question of `word`; returns the judge's effects.
Effects PlayCorrect(Game& g, std::string_view word) {
    // The deal must produce effects; an empty list would mean no file was chosen or the state took
    // no deal.
    EXPECT_FALSE(g.Button2Click().empty());
    Land(g);
    Arrange(g, LettersOf(word));
    return g.Button1Click();
}

Effects TimeOut(Game& g) {
    Effects last;
    // After landing the bar stands at 59, so 59 ticks is the longest a question can run. The loop
    // stops as soon as inPlay drops, and the effects of that last tick are returned.
    for (int i = 0; i < 59 && g.fields().inPlay == 1; ++i) last = g.Timer2Timer();
    return last;
}

// ---- start-up --------------------------------------------------------------------

TEST(StartUp, ShowsTheRecordAsReadAndGreets) {
    Game g{RandomSource(1)};
    ASSERT_FALSE(g.StartUp(" 42\r\nnotes\r\n").has_value());
    EXPECT_EQ(g.view().Label12, " 42");
    EXPECT_EQ(g.fields().bestScore, 42);
    EXPECT_EQ(g.view().mascot.Label1, "もんだいだすよー");
    EXPECT_EQ(g.view().mascot.Shape4Top, 72);
    EXPECT_FALSE(g.view().Edit2.visible || g.view().Edit3.visible || g.view().Edit4.visible);
    EXPECT_EQ(g.view().panels[0].caption, "*");
    EXPECT_EQ(g.view().panels[1].caption, "\x83\x73");  // ピ
    EXPECT_EQ(g.speedChoice(), 4);
    EXPECT_EQ(g.questionState(), QuestionState::Idle);
}

TEST(StartUp, RefusesALineZeroThatIsNoInteger) {
    for (const std::string_view bytes : {"abc\r\n", "", "\r\n1\r\n", "2147483648"}) {
        Game g{RandomSource(1)};
        const auto problem = g.StartUp(bytes);
        ASSERT_TRUE(problem.has_value()) << bytes;
        EXPECT_EQ(problem->line0, std::string(bytes.substr(0, bytes.find('\r'))));
    }
}

// ---- dealing ---------------------------------------------------------------------------

TEST(Deal, WithoutAChosenFileOnlyAsks) {
    // Without a file the deal gives only the message: no timer is stopped and the view stays
    // exactly as before.
    Game g = NewGame({"abc"});
    g.SetSelectedFile("");
    const View before = g.view();
    EXPECT_EQ(g.Button2Click(), (Effects{ShowMessage{Notice::ChooseFile}}));
    EXPECT_EQ(g.view(), before);
    EXPECT_EQ(g.questionState(), QuestionState::Idle);
}

TEST(Deal, LaysTheLettersOutAndStartsTheDropIn) {
    Game g = NewGame({"", "abcde,edcba?", ""});
    const Effects dealt = g.Button2Click();
    // The order is: both timers stop, the remark, the news with the shuffled board, the 5 ms
    // drop-in step and the cue.
    EXPECT_EQ(dealt, (Effects{kStop1, kStop2, Said(MascotState::Dealt), Told(Dealt{1, Board(g)}),
                              StartTimer{TimerId::Timer1, 5}, kCueDealt}));
    // The deal itself drops empty lines from Memo1, and they are not brought back.
    EXPECT_EQ(g.Memo1().ToVector(), std::vector<std::string>{"abcde,edcba?"});  // empty lines went for good
    auto board = Board(g);
    std::sort(board.begin(), board.end());
    EXPECT_EQ(board, LettersOf("abcde"));
    for (int k = 0; k < 10; ++k) {
        const PanelView& p = g.view().panels[static_cast<std::size_t>(k)];
        EXPECT_EQ(p.visible, k < 5);
        EXPECT_EQ(p.top, -50);
        EXPECT_EQ(p.color, Color::Blue);
        if (k >= 5) EXPECT_EQ(p.caption, "");
    }
    // dropTop runs one step of 5 ahead of the panels: -45 against their -50 here, and 45 against
    // 40 after landing.
    EXPECT_EQ(g.fields().dropTop, -45);
    EXPECT_EQ(g.view().Label9, "1");
    EXPECT_EQ(g.view().Label10, "0");
    // The "?" after the answers becomes the level shown in Label14.
    EXPECT_EQ(g.view().Label14, "?");
    EXPECT_FALSE(g.view().Label13Visible);
    EXPECT_EQ(g.view().mascot.Label1, "わかんないだろー");
    EXPECT_EQ(g.questionState(), QuestionState::Dropping);
}

// Three letters have 3! = 6 orders. Seeing all six in 200 deals shows that the shuffle may also
// return the word's own order.
TEST(Deal, EveryOrderCanComeOutOfTheShuffle) {
    std::set<std::vector<std::string>> seen;
    Game g = NewGame({"abc"}, "0", 99);
    for (int i = 0; i < 200; ++i) {
        (void)g.Button2Click();
        seen.insert(Board(g));
        Land(g);
        (void)g.Button3Click();
    }
    EXPECT_EQ(seen.size(), 6u);
}

struct RefusalCase {
    std::vector<std::string> lines;
    Notice notice;
    std::string level;
    int letterCount;
};

class DealRefusal : public testing::TestWithParam<RefusalCase> {};

// A refused deal still stops both timers but says no remark and plays no cue. It leaves the
// question Ended and the counters at 0.
TEST_P(DealRefusal, ResetsTheBoardAndCountsNothing) {
    Game g = NewGame(GetParam().lines);
    EXPECT_EQ(g.Button2Click(), (Effects{kStop1, kStop2, ShowMessage{GetParam().notice}}));
    EXPECT_EQ(g.view().Label14, GetParam().level);
    EXPECT_EQ(g.fields().letterCount, GetParam().letterCount);
    EXPECT_EQ(g.fields().inPlay, 0);
    EXPECT_EQ(g.fields().questionNo, 0);
    EXPECT_EQ(g.view().Label9, "0");
    for (const PanelView& p : g.view().panels) {
        EXPECT_FALSE(p.visible);
        EXPECT_EQ(p.caption, "");
        EXPECT_EQ(p.top, -50);
    }
    EXPECT_EQ(g.view().mascot.Label1, "もんだいだすよー");
    EXPECT_EQ(g.questionState(), QuestionState::Ended);
}

INSTANTIATE_TEST_SUITE_P(Lines, DealRefusal,
                         testing::Values(RefusalCase{{}, Notice::NoText, "", 0},
                                         RefusalCase{{"", "", ""}, Notice::NoText, "", 0},
                                         RefusalCase{{"?????????"}, Notice::NoText, "?????", 0},
                                         RefusalCase{{",abc"}, Notice::NoText, "", 0},
                                         RefusalCase{{"abcdefghijk??"}, Notice::LineTooLong, "??", 10}));

// ---- which event is taken in which question state ------------------------------

enum class Event { Deal, Click, Judge, GiveUp, Reset };

// `taken` means the event changed something: it returned an effect, changed the view, or changed a
// field.
struct StateCase {
    QuestionState state;
    Event event;
    bool taken;
};

// Each state is reached the way play reaches it. Ended comes from a give-up after landing, which
// needs the 18 drop-in ticks first.
Game GameIn(QuestionState state) {
    Game g = NewGame({"abc"});
    if (state == QuestionState::Idle) return g;
    (void)g.Button2Click();
    if (state == QuestionState::Dropping) return g;
    Land(g);
    if (state == QuestionState::Ended) (void)g.Button3Click();
    return g;
}

class StateTable : public testing::TestWithParam<StateCase> {};

TEST_P(StateTable, EventsAreTakenOnlyWhereTheyApply) {
    const StateCase& c = GetParam();
    Game g = GameIn(c.state);
    ASSERT_EQ(g.questionState(), c.state);
    const View view = g.view();
    const Fields fields = g.fields();
    Effects effects;
    switch (c.event) {
        case Event::Deal: effects = g.Button2Click(); break;
        case Event::Click: effects = g.pclick(2); break;
        case Event::Judge: effects = g.Button1Click(); break;
        case Event::GiveUp: effects = g.Button3Click(); break;
        case Event::Reset: effects = g.Panel15Click(); break;
    }
    // This needs equality on View and Fields. A handler that returned no effects but still changed
    // the view counts as taken.
    const bool changed = !effects.empty() || g.view() != view || g.fields() != fields;
    EXPECT_EQ(changed, c.taken);
}

using QS = QuestionState;
// A deal is taken only with no question running. Clicks and judging need a question, landed or
// not, so a wrong judgement during the drop-in still draws its remark. Giving up needs a landed
// question, and a reset is taken in every state.
INSTANTIATE_TEST_SUITE_P(
    Events, StateTable,
    testing::Values(StateCase{QS::Idle, Event::Deal, true}, StateCase{QS::Dropping, Event::Deal, false},
                    StateCase{QS::Playing, Event::Deal, false}, StateCase{QS::Ended, Event::Deal, true},
                    StateCase{QS::Idle, Event::Click, false}, StateCase{QS::Dropping, Event::Click, true},
                    StateCase{QS::Playing, Event::Click, true}, StateCase{QS::Ended, Event::Click, false},
                    StateCase{QS::Idle, Event::Judge, false}, StateCase{QS::Dropping, Event::Judge, true},
                    StateCase{QS::Playing, Event::Judge, true}, StateCase{QS::Ended, Event::Judge, false},
                    StateCase{QS::Idle, Event::GiveUp, false}, StateCase{QS::Dropping, Event::GiveUp, false},
                    StateCase{QS::Playing, Event::GiveUp, true}, StateCase{QS::Ended, Event::GiveUp, false},
                    StateCase{QS::Idle, Event::Reset, true}, StateCase{QS::Dropping, Event::Reset, true},
                    StateCase{QS::Playing, Event::Reset, true}, StateCase{QS::Ended, Event::Reset, true}));

// ---- the clock ----------------------------------------------------------------------------

TEST(Clock, DropInStepsDownToTheRowThenTheCountdownTakesOver) {
    Game g = NewGame({"abc"});
    (void)g.Button2Click();
    for (int i = 1; i <= 18; ++i) {
        // On the 18th tick Timer1 stops and Timer2 starts at the default choice 4, which is 500
        // ms. The bar goes from 60 during the drop-in to 59.
        const Effects e = g.Timer1Timer();
        EXPECT_EQ(g.view().panels[0].top, -50 + 5 * i);
        if (i < 18) {
            EXPECT_TRUE(e.empty());
            EXPECT_EQ(g.view().ProgressBar1, 60);
        } else {
            EXPECT_EQ(e, (Effects{kStop1, StartTimer{TimerId::Timer2, 500}, Told(DropEnded{})}));
        }
    }
    EXPECT_EQ(g.view().panels[2].top, 40);
    EXPECT_EQ(g.fields().dropTop, 45);
    EXPECT_FALSE(g.view().Timer1.enabled);
    EXPECT_TRUE(g.view().Timer2.enabled);
    EXPECT_EQ(g.view().ProgressBar1, 59);
}

TEST(Clock, PaceFollowsTheSpeedChoiceReadAtTheSwitchOver) {
    // Each pair maps a speed choice to the countdown interval. -1 means no choice and gives an
    // interval of 0.
    for (const auto& [choice, interval] : {std::pair{0, 100}, {9, 1000}, {-1, 0}}) {
        Game g = NewGame({"abc"});
        g.SetSpeedChoice(choice);
        (void)g.Button2Click();
        // The pace is read when the drop-in ends. Changes before that count, and a change after
        // landing, like the later 2, waits for the next question.
        g.SetSpeedChoice(4);  // a change during the drop-in counts; later ones wait for the next question
        g.SetSpeedChoice(choice);
        Land(g);
        EXPECT_EQ(g.view().Timer2.intervalMs, interval);
        g.SetSpeedChoice(2);
        EXPECT_EQ(g.view().Timer2.intervalMs, interval);
    }
}

TEST(Clock, NoChoiceMeansNoTicksAndTheBarStaysAt59) {
    Game g = NewGame({"abc"});
    g.SetSpeedChoice(-1);
    // The deal says that no clock runs, instead of its usual remark.
    const Effects dealt = g.Button2Click();
    // Index 2 is the first effect after the two timer stops, which is where a deal puts its
    // remark.
    EXPECT_EQ(dealt.at(2), Said(MascotState::DealtUntimed));
    EXPECT_EQ(g.view().mascot.Label1, "とけいなしだよ");
    EXPECT_EQ(g.view().mascot.Shape4Top, 67);  // the face of any deal
    Land(g);
    // With no interval a tick does nothing, so only judging or giving up can end the question.
    EXPECT_TRUE(g.Timer2Timer().empty());
    EXPECT_EQ(g.view().ProgressBar1, 59);
    EXPECT_FALSE(g.Button3Click().empty());  // giving up still ends it
}

TEST(Clock, TimeOutAfter59TicksEndsTheQuestionRed) {
    Game g = NewGame({"abc"});
    (void)g.Button2Click();
    Land(g);
    (void)g.pclick(3);  // a raised panel stays raised through the time-out
    // The countdown speaks at two marks only: half the time, and a tenth of it.
    for (int i = 0; i < 58; ++i) {
        // The 58 ticks take the bar from 59 down to 1. Only the ticks that leave 30 and 6 speak,
        // which are half and a tenth of 60.
        const Effects e = g.Timer2Timer();
        const int left = g.view().ProgressBar1;
        EXPECT_EQ(e, left == 30  ? Effects{Told(TimeLeft{TimeMark::Half})}
                     : left == 6 ? Effects{Told(TimeLeft{TimeMark::Tenth})}
                                 : Effects{}) << left;
    }
    EXPECT_EQ(g.view().ProgressBar1, 1);
    // The 59th tick ends the question: remark, news, Timer2 stop and the losing cue. The pending
    // pick is dropped, so clickCount is 0 and clicks are refused, but the raised panel stays at
    // 30.
    EXPECT_EQ(g.Timer2Timer(), (Effects{Said(MascotState::TimeUp), Told(TimeUp{}), kStop2, kCueLost}));
    EXPECT_EQ(g.view().ProgressBar1, 0);
    EXPECT_EQ(g.view().mascot.Label1, "じかんぎれー");
    EXPECT_EQ(g.view().mascot.Shape4Height, 25);
    EXPECT_FALSE(g.view().Edit2.visible);
    EXPECT_EQ(g.view().panels[1].top, 30);
    for (const PanelView& p : g.view().panels) EXPECT_EQ(p.color, Color::Red);
    EXPECT_EQ(g.fields().clickCount, 0);
    EXPECT_TRUE(g.pclick(2).empty());
    EXPECT_EQ(g.questionState(), QuestionState::Ended);
}

TEST(Clock, GivingUpWaitsForTheLettersToLandThenShowsTheFirstAnswer) {
    Game g = NewGame({"abc,cab,bca"});
    (void)g.Button2Click();
    // A give-up is refused on each of the first 17 ticks and once more before the 18th. Only after
    // the 18th tick, when the letters have landed, is it taken.
    for (int i = 0; i < 17; ++i) {
        EXPECT_TRUE(g.Button3Click().empty());
        (void)g.Timer1Timer();
    }
    EXPECT_TRUE(g.Button3Click().empty());
    (void)g.Timer1Timer();
    // The answer shown is the line's first answer, "abc", whichever order was dealt or arranged.
    EXPECT_EQ(g.Button3Click(), (Effects{Said(MascotState::GiveUp), Told(AnswerShown{"abc"}), kStop2, kCueLost}));
    EXPECT_TRUE(g.view().Edit2.visible);
    EXPECT_EQ(g.view().Edit2.text, "abc");
    EXPECT_EQ(g.view().mascot.Label1, "まいったか");
    EXPECT_EQ(g.view().panels[0].color, Color::Red);
    (void)g.Button2Click();
    EXPECT_FALSE(g.view().Edit2.visible);  // hidden again by the next deal
}

// ---- moving letters --------------------------------------------------------------------

struct MoveCase {
    // The fields are panel numbers, slot + 2, as pclick takes them, and the board expected after
    // the move.
    int firstPanel;
    int secondPanel;
    std::string after;
};

class Moves : public testing::TestWithParam<MoveCase> {};

TEST_P(Moves, TakeOutAndInsert) {
    Game g = NewGame({"PQRST"});
    (void)g.Button2Click();
    Land(g);
    Arrange(g, LettersOf("PQRST"));
    const int first = GetParam().firstPanel;
    const int second = GetParam().secondPanel;
    const std::string letter = Board(g)[static_cast<std::size_t>(first - 2)];
    // The pick is told with its 1-based slot, first - 1, out of the 5 letters.
    EXPECT_EQ(g.pclick(first), (Effects{Told(Picked{letter, first - 1, 5}), kCueClick}));
    // Clicking the same panel twice puts the letter back instead of moving it.
    const News moved = first == second ? News{PutBack{letter}} : News{Moved{letter, second - 1, LettersOf(GetParam().after)}};
    EXPECT_EQ(g.pclick(second), (Effects{Told(moved), kCueClick}));
    EXPECT_EQ(Board(g), LettersOf(GetParam().after));
    for (int k = 0; k < 10; ++k) {
        const PanelView& p = g.view().panels[static_cast<std::size_t>(k)];
        EXPECT_EQ(p.top, 40);
        // After a move every panel is down at 40. Only the destination, which now holds the moved
        // letter, stays highlighted in aqua with black text.
        EXPECT_EQ(p.color, k + 2 == GetParam().secondPanel ? Color::Aqua : Color::Blue);
        EXPECT_EQ(p.fontColor, k + 2 == GetParam().secondPanel ? Color::Black : Color::White);
    }
    EXPECT_EQ(g.fields().clickCount, 0);
}

// The letter is taken out and then inserted. For 2→5, P leaves "PQRST" to give "QRST" and goes
// into slot 3, giving "QRSPT". Neighbours swap either way, and 4→4 puts the letter back.
INSTANTIATE_TEST_SUITE_P(Table, Moves,
                         testing::Values(MoveCase{2, 5, "QRSPT"}, MoveCase{5, 2, "SPQRT"}, MoveCase{3, 6, "PRSTQ"},
                                         MoveCase{6, 3, "PTQRS"}, MoveCase{4, 5, "PQSRT"}, MoveCase{5, 4, "PQSRT"},
                                         MoveCase{4, 4, "PQRST"}));

TEST(Click, FirstClickRaisesAndHighlights) {
    Game g = NewGame({"abcd"});
    (void)g.Button2Click();
    Land(g);
    EXPECT_EQ(g.pclick(4), (Effects{Told(Picked{Board(g)[2], 3, 4}), kCueClick}));
    EXPECT_EQ(g.view().panels[2].top, 30);
    EXPECT_EQ(g.view().panels[2].color, Color::Aqua);
    EXPECT_EQ(g.view().panels[0].top, 40);
    // fromPanel keeps the panel number as clicked (4), not the slot (2).
    EXPECT_EQ(g.fields().fromPanel, 4);
    EXPECT_EQ(g.fields().clickCount, 1);
}

TEST(Click, TwoBytesStayTogetherAndHiddenPanelsTakeNoClicks) {
    const std::string word = "\x83\x5c\x81\x5b\x83\x4c";  // ソーキ
    Game g = NewGame({word});
    (void)g.Button2Click();
    Land(g);
    Arrange(g, LettersOf(word));
    // Slot 0 goes to slot 2, so the other two move left. Each two-byte letter moves as one
    // caption.
    Move(g, 0, 2);
    EXPECT_EQ(Board(g), (std::vector<std::string>{"\x81\x5b", "\x83\x4c", "\x83\x5c"}));
    // Only three panels are shown, so panel 5 (slot 3) is hidden and the click does nothing.
    EXPECT_TRUE(g.pclick(5).empty());  // slot 3 is hidden
}

TEST(Click, DuringTheDropInTheNextStepPullsTheRowBackIntoLine) {
    Game g = NewGame({"abcd"});
    (void)g.Button2Click();
    (void)g.pclick(3);
    EXPECT_EQ(g.view().panels[1].top, 30);
    (void)g.Timer1Timer();
    // The next drop-in step sets every panel to the drop row, the raised one included, but it
    // keeps the highlight and the pending pick.
    EXPECT_EQ(g.view().panels[1].top, -45);
    EXPECT_EQ(g.view().panels[1].color, Color::Aqua);
    const auto before = Board(g);
    Land(g);
    EXPECT_EQ(g.view().panels[1].top, 40);
    (void)g.pclick(5);  // completes the move begun during the drop-in
    // Slot 1's letter is inserted at slot 3, so the letters that were in slots 2 and 3 move left.
    EXPECT_EQ(Board(g), (std::vector<std::string>{before[0], before[2], before[3], before[1]}));
}

TEST(Highlight, FollowsThePendingClick) {
    Game g = NewGame({"abcd"});
    (void)g.Button2Click();
    (void)g.pclick(3);
    // While a first click is pending, the highlight stays on fromPanel, whatever panel is asked
    // for.
    g.HighlightPanel(5);  // a first click is pending: fromPanel wins
    EXPECT_EQ(g.view().panels[1].color, Color::Aqua);
    EXPECT_EQ(g.view().panels[3].color, Color::Blue);
    (void)g.pclick(3);
    // With nothing pending, panel number 12 matches none of panels 2..11, so none is highlighted.
    g.HighlightPanel(12);  // nothing pending and no such panel: all blue
    for (const PanelView& p : g.view().panels) EXPECT_EQ(p.color, Color::Blue);
}

// ---- judging and scoring ---------------------------------------------------------------

struct ScoreCase {
    // `position` is the bar value when the answer is judged, and `choice` is the speed choice.
    const char* name;
    int position;
    int choice;
    std::string word;
    int hintAsks;  // F5 presses before the answer (the book has a hint for every word)
    std::int32_t points;
};

class Scoring : public testing::TestWithParam<ScoreCase> {};

TEST_P(Scoring, TimeSpeedAndLength) {
    const ScoreCase& c = GetParam();
    Game g = NewGame({c.word});
    // The hint book takes one entry per line, with the word and its hint separated by a tab.
    g.LoadHints(HintBook::Parse(c.word + "\tthe hint\n"));
    g.SetSpeedChoice(c.choice);
    (void)g.Button2Click();
    Land(g);
    while (g.view().ProgressBar1 > c.position) (void)g.Timer2Timer();
    for (int i = 0; i < c.hintAsks; ++i) EXPECT_EQ(g.AskHint(), (Effects{Told(HintShown{"the hint"})}));
    Arrange(g, LettersOf(c.word));
    EXPECT_EQ(g.Button1Click(), (Effects{Said(MascotState::Correct), kStop2, kCueCorrect}));
    // The points are 100 × position, plus a speed bonus, plus 1000 per letter. Position42Speed500
    // gives 4200 + 8000 + 5000 = 17200, and choice 9 gives no speed bonus (9200). A hint halves
    // the total once: 17200 → 8600, 65900 → 32950, 1100 → 550.
    EXPECT_EQ(g.fields().score, c.points);
    EXPECT_EQ(g.view().Label7, FormatDecimal(c.points));
    EXPECT_EQ(g.view().Label10, "1");
}

// Without F5 every score is what it always was; a hint halves the question's
// points, however often it is asked for.
INSTANTIATE_TEST_SUITE_P(Table, Scoring,
                         testing::Values(ScoreCase{"Position42Speed500", 42, 4, "abcde", 0, 17200},
                                         ScoreCase{"Fastest", 59, 0, "abcdefghij", 0, 65900},
                                         ScoreCase{"Slowest", 1, 9, "a", 0, 1100},
                                         ScoreCase{"NoSpeedBonus", 42, 9, "abcde", 0, 9200},
                                         ScoreCase{"Hinted", 42, 4, "abcde", 1, 8600},
                                         ScoreCase{"HintedAndRepeated", 42, 4, "abcde", 3, 8600},
                                         ScoreCase{"HintedFastest", 59, 0, "abcdefghij", 1, 32950},
                                         ScoreCase{"HintedSlowest", 1, 9, "a", 1, 550}),
                         [](const testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

TEST(Judge, AnyOfTheThreeAnswersCountsAndNothingIsFolded) {
    Game g = NewGame({"abc,xyz,cab"});
    (void)g.Button2Click();
    Land(g);
    Arrange(g, LettersOf("cab"));
    // "cab" is the third answer. Judged right at bar 59 with three letters, it is worth 5900 +
    // 8000 + 3000.
    EXPECT_EQ(g.Button1Click(), (Effects{Said(MascotState::Correct), kStop2, kCueCorrect}));
    EXPECT_EQ(g.view().mascot.Label1, "やるね");
    EXPECT_EQ(g.view().mascot.Shape1Color, Color::Aqua);
    EXPECT_EQ(g.view().panels[0].color, Color::Aqua);
    EXPECT_EQ(g.fields().score, 5900 + 8000 + 3000);

    Game upper = NewGame({"abC,Abc"});
    (void)upper.Button2Click();
    Land(upper);
    Arrange(upper, LettersOf("Cab"));
    // The arranged board "Cab" matches neither "abC" nor "Abc" exactly, since case is not folded.
    // A wrong answer stops no timer.
    EXPECT_EQ(upper.Button1Click(), (Effects{Said(MascotState::Wrong), kCueLost}));
}

TEST(Judge, AWrongAnswerOnlyDrawsARemark) {
    Game g = NewGame({"abcd"});
    (void)g.Button2Click();
    Land(g);
    Arrange(g, LettersOf("dcba"));
    (void)g.pclick(3);
    // Each judgement says its remark, a repeated one too; the pick it drops is no move.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(g.Button1Click(), (Effects{Said(MascotState::Wrong), kCueLost}));
    EXPECT_EQ(g.view().mascot.Label1, "ちがうよー");
    EXPECT_EQ(g.view().mascot.Shape4Top, 67);
    EXPECT_EQ(g.view().mascot.Shape4Height, 25);
    EXPECT_EQ(g.view().panels[1].top, 30);  // still raised and highlighted
    EXPECT_EQ(g.view().panels[1].color, Color::Aqua);
    EXPECT_EQ(g.fields().clickCount, 0);
    EXPECT_TRUE(g.view().Timer2.enabled);
    (void)g.pclick(5);  // a first click again
    EXPECT_EQ(g.view().panels[1].top, 40);
    EXPECT_EQ(g.view().panels[3].top, 30);
}

// A correct answer during the drop-in ends the drop-in too: no countdown, no
// time-out and no second game end may follow on the ended question.
TEST(Judge, ACorrectAnswerDuringTheDropInStopsIt) {
    Game g = NewGame({"a"});
    (void)g.Button2Click();
    (void)g.Timer1Timer();
    // After one tick the bar is still 60, hence 6000. Timer1 is stopped as well, and all panels
    // drop straight to the row.
    EXPECT_EQ(g.Button1Click(), (Effects{Said(MascotState::Correct), kStop1, kStop2, kCueCorrect}));
    EXPECT_EQ(g.fields().score, 6000 + 8000 + 1000);
    EXPECT_EQ(g.questionState(), QuestionState::Ended);
    for (const PanelView& p : g.view().panels) EXPECT_EQ(p.top, 40);
    // Neither timer may do anything on a question that has ended.
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(g.Timer1Timer().empty());
        EXPECT_TRUE(g.Timer2Timer().empty());
    }
    EXPECT_EQ(g.view().mascot.Label1, "やるね");
    EXPECT_FALSE(g.view().Timer1.enabled || g.view().Timer2.enabled);
}

// ---- game end and record ----------------------------------------------------------------

TEST(GameEnd, TenthQuestionEndsTheGameInEachOfItsEndings) {
    // Endings 0, 1 and 2 are a correct answer, a give-up and a time-out. Nine give-ups come first,
    // so the tenth question is the one that ends the game.
    for (int ending = 0; ending < 3; ++ending) {
        Game g = NewGame({"ab"}, "0\r\nkeep me\r\n");
        for (int q = 1; q < 10; ++q) {
            (void)g.Button2Click();
            Land(g);
            (void)g.Button3Click();
        }
        (void)g.Button2Click();
        Land(g);
        Effects e;
        if (ending == 0) {
            Arrange(g, LettersOf("ab"));
            e = g.Button1Click();
            EXPECT_EQ(e, (Effects{Said(MascotState::Correct), kStop2, Told(FinalScore{15900}), Told(NewRecord{15900}),
                                  SaveRecord{"15900\r\nkeep me\r\n"}, kCueCorrect}));
            EXPECT_EQ(g.view().Label7, "15900");
            EXPECT_EQ(g.view().Label12, "15900");
            EXPECT_EQ(g.fields().bestScore, 15900);
        } else {
            e = ending == 1 ? g.Button3Click() : TimeOut(g);
            const Effects ended = ending == 1 ? Effects{Said(MascotState::GiveUp), Told(AnswerShown{"ab"})}
                                              : Effects{Said(MascotState::TimeUp), Told(TimeUp{})};
            // 0 points is no new best over 0
            EXPECT_EQ(e, (Effects{ended[0], ended[1], kStop2, Told(FinalScore{0}), kCueLost}));
            EXPECT_EQ(g.view().Label7, "0");
        }
        EXPECT_TRUE(g.view().Panel14Visible);
        EXPECT_TRUE(g.view().Shape9Visible);
        EXPECT_EQ(g.view().Label9, "10");
        // Game end zeroes the counters while Label7 and Label9 still show the last game. The next
        // deal then starts again from question 1.
        EXPECT_EQ(g.fields().questionNo, 0);
        EXPECT_EQ(g.fields().score, 0);
        EXPECT_EQ(g.fields().correctCount, 0);

        (void)g.Button2Click();  // the next deal begins a new game
        EXPECT_FALSE(g.view().Panel14Visible);
        EXPECT_EQ(g.view().Label9, "1");
        EXPECT_EQ(g.view().Label10, "0");
    }
}

TEST(GameEnd, FinalBoxIsHiddenByTheNextDealEvenWhenItsLineIsRefused) {
    Game g = NewGame({"ab"});
    for (int q = 0; q < 10; ++q) {
        (void)g.Button2Click();
        Land(g);
        (void)g.Button3Click();
    }
    ASSERT_TRUE(g.view().Panel14Visible);
    // Thirteen letters make a line that is too long, so the deal is refused, yet it still hides
    // the final box.
    g.LoadProblemLines({"abcdefghijklm"});
    (void)g.Button2Click();
    EXPECT_FALSE(g.view().Panel14Visible);
    EXPECT_FALSE(g.view().Shape9Visible);
}

struct RecordCase {
    std::string before;
    std::string after;  // "" when the file must not be written
};

class RecordWrite : public testing::TestWithParam<RecordCase> {};

// One game: one correct answer worth 5900 + 8000 + 2000 = 15900, nine give-ups.
TEST_P(RecordWrite, OnlyANewBestRewritesLineZero) {
    Game g = NewGame({"ab"}, GetParam().before);
    Effects last = PlayCorrect(g, "ab");
    for (int q = 1; q < 10; ++q) {
        (void)g.Button2Click();
        Land(g);
        last = g.Button3Click();
    }
    Effects expected{Said(MascotState::GiveUp), Told(AnswerShown{"ab"}), kStop2, Told(FinalScore{15900})};
    if (!GetParam().after.empty()) {
        expected.push_back(Told(NewRecord{15900}));
        expected.push_back(SaveRecord{GetParam().after});
    }
    expected.push_back(kCueLost);
    EXPECT_EQ(last, expected);
    EXPECT_EQ(g.view().Label7, "15900");
}

INSTANTIATE_TEST_SUITE_P(Files, RecordWrite,
                         testing::Values(RecordCase{"0", "15900"}, RecordCase{"123", "15900"},
                                         RecordCase{"0\r\n", "15900\r\n"},
                                         RecordCase{"0\nfirst\rsecond\r\n\r\n", "15900\nfirst\rsecond\r\n\r\n"},
                                         RecordCase{" 42", "15900"}, RecordCase{"-5", "15900"},
                                         RecordCase{"15900", ""}, RecordCase{"20000\r\n", ""}));

TEST(GameEnd, AGameWithoutPointsBeatsANegativeRecord) {
    // Zero beats -5, so even a pointless game writes "0" and keeps the line ending.
    Game g = NewGame({"ab"}, "-5\r\n");
    Effects last;
    for (int q = 0; q < 10; ++q) {
        (void)g.Button2Click();
        Land(g);
        last = g.Button3Click();
    }
    EXPECT_EQ(last, (Effects{Said(MascotState::GiveUp), Told(AnswerShown{"ab"}), kStop2, Told(FinalScore{0}),
                             Told(NewRecord{0}), SaveRecord{"0\r\n"}, kCueLost}));
    EXPECT_EQ(g.view().Label12, "0");
}

// Ten correct answers earn the bonus the correct-count box promises.
TEST(GameEnd, AllTenCorrectAddsTheBonusBeforeTheScoreIsShown) {
    Game g = NewGame({"ab"});
    std::int32_t expected = 0;
    Effects last;
    for (int q = 0; q < 10; ++q) {
        last = PlayCorrect(g, "ab");
        expected += 5900 + 8000 + 2000;
        // The score is checked only before the tenth answer, because game end sets it back to 0.
        // After ten answers it is 10 × 15900 = 159000, plus 100000, making 259000.
        if (q < 9) EXPECT_EQ(g.fields().score, expected);
    }
    expected += 100000;
    EXPECT_EQ(g.view().Label7, FormatDecimal(expected));
    EXPECT_EQ(g.view().Label12, FormatDecimal(expected));
    EXPECT_EQ(g.view().Label10, "10");
    EXPECT_EQ(last, (Effects{Said(MascotState::Correct), kStop2, Told(FinalScore{expected}), Told(NewRecord{expected}),
                             SaveRecord{FormatDecimal(expected)}, kCueCorrect}));
}

// Hinted answers still count toward the ten, and the bonus comes whole.
TEST(GameEnd, AllTenCorrectWithHintsKeepTheWholeBonus) {
    Game g = NewGame({"ab"});
    g.LoadHints(HintBook::Parse("ab\tletters\n"));
    std::int32_t expected = 0;
    for (int q = 0; q < 10; ++q) {
        (void)g.Button2Click();
        Land(g);
        if (q % 2 == 0) (void)g.AskHint();
        Arrange(g, LettersOf("ab"));
        (void)g.Button1Click();
        // The five hinted answers give 7950 each and the five others 15900, so the total is 39750
        // + 79500 + 100000 = 219250.
        expected += q % 2 == 0 ? (5900 + 8000 + 2000) / 2 : 5900 + 8000 + 2000;
    }
    EXPECT_EQ(g.view().Label7, FormatDecimal(expected + 100000));
    EXPECT_EQ(g.view().Label10, "10");
}

TEST(Hint, OnlyDuringAQuestionAndOnlyWhenAsked) {
    Game g = NewGame({"abc"});
    g.LoadHints(HintBook::Parse("abc\tthree letters\n"));
    // Before the first deal there is no question to give a hint for.
    EXPECT_TRUE(g.AskHint().empty());  // before the first deal
    const Effects dealt = g.Button2Click();
    EXPECT_EQ(std::count(dealt.begin(), dealt.end(), Told(HintShown{"three letters"})), 0);
    EXPECT_NE(g.view().mascot.Label1, "three letters");
    const MascotView dealtFace = g.view().mascot;

    // During the drop-in already; the face stays, the speech is the hint.
    EXPECT_EQ(g.AskHint(), (Effects{Told(HintShown{"three letters"})}));
    EXPECT_EQ(g.view().mascot.Label1, "three letters");
    EXPECT_EQ(g.view().mascot.Shape4Top, dealtFace.Shape4Top);
    EXPECT_EQ(g.view().mascot.Shape1Color, dealtFace.Shape1Color);
    EXPECT_TRUE(g.hinted());
    Land(g);
    (void)g.Button3Click();
    // Once the question has ended, asking does nothing and the give-up remark stays.
    EXPECT_TRUE(g.AskHint().empty());  // the question is over
    EXPECT_EQ(g.view().mascot.Label1, "まいったか");

    // The next question starts uncharged.
    (void)g.Button2Click();
    EXPECT_FALSE(g.hinted());
}

TEST(Hint, NoneForTheQuestionChargesNothing) {
    // The books are: empty, one for another word only, and a line without a tab. None gives "abc"
    // a hint, so asking says so, charges nothing and leaves 16900.
    for (const char* book : {"", "other\tnot this one\n", "abc\n"}) {
        Game g = NewGame({"abc"});
        g.LoadHints(HintBook::Parse(book));
        (void)g.Button2Click();
        Land(g);
        EXPECT_EQ(g.AskHint(), (Effects{Said(MascotState::NoHint)})) << book;
        EXPECT_EQ(g.view().mascot.Label1, "ヒントはないよ");
        EXPECT_FALSE(g.hinted());
        Arrange(g, LettersOf("abc"));
        (void)g.Button1Click();
        EXPECT_EQ(g.fields().score, 5900 + 8000 + 3000) << book;
    }
}

// The hint of the first answer, whichever line is dealt; a new file brings its own book.
TEST(Hint, FollowsTheLineDealtAndTheFileLoaded) {
    Game g = NewGame({"ab,ba", "xyz"}, "0", 3);
    g.LoadHints(HintBook::Parse("ab\tfirst\nxyz\tsecond\nba\tnever\n"));
    for (int q = 0; q < 6; ++q) {
        (void)g.Button2Click();
        // Edit2 holds the dealt line's first answer even while it is hidden. The "ba" entry is
        // therefore never used, since "ba" is never a first answer.
        const std::string expected = g.view().Edit2.text == "ab" ? "first" : "second";
        EXPECT_EQ(g.AskHint(), (Effects{Told(HintShown{expected})}));
        Land(g);
        (void)g.Button3Click();
    }
    g.LoadProblemLines(std::vector<std::string>{"ab"});
    // A new book replaces the old one. The empty book leaves "ab" without a hint.
    g.LoadHints({});
    (void)g.Button2Click();
    EXPECT_EQ(g.AskHint(), (Effects{Said(MascotState::NoHint)}));
}

// F6: no cue is asked for while they are off, and the game says which way it went.
TEST(Cues, SwitchedOffNoneIsAskedFor) {
    Game g = NewGame({"abc"});
    // SwitchCues flips the setting and tells which way it went. PlayCue effects are left out while
    // cues are off.
    EXPECT_EQ(g.SwitchCues(), (Effects{Said(MascotState::CuesOff)}));
    EXPECT_EQ(g.view().mascot.Label1, "おとをけしたよ");
    const auto noCue = [](const Effects& e) {
        return std::none_of(e.begin(), e.end(), [](const Effect& x) { return std::holds_alternative<PlayCue>(x); });
    };
    EXPECT_TRUE(noCue(g.Button2Click()));
    Land(g);
    EXPECT_TRUE(noCue(g.pclick(2)));
    EXPECT_TRUE(noCue(g.Button1Click()));  // wrong or right, silent either way
    EXPECT_TRUE(noCue(TimeOut(g)));
    EXPECT_EQ(g.SwitchCues(), (Effects{Said(MascotState::CuesOn)}));
    EXPECT_EQ(g.view().mascot.Label1, "おとをだすよ");
    const Effects dealt = g.Button2Click();
    EXPECT_EQ(dealt.back(), kCueDealt);

    // Started muted: silent from the first deal, with nothing said about it.
    Game quiet{RandomSource(7)};
    // Setting cues off before start-up says nothing, and the usual greeting stays.
    quiet.SetCuesOn(false);
    ASSERT_FALSE(quiet.StartUp("0").has_value());
    quiet.SetSelectedFile("/home/player/words.txt");
    quiet.LoadProblemLines(std::vector<std::string>{"abc"});
    EXPECT_EQ(quiet.view().mascot.Label1, "もんだいだすよー");
    EXPECT_TRUE(noCue(quiet.Button2Click()));
    EXPECT_FALSE(quiet.cuesOn());
}

TEST(Reset, WorksAtAnyTimeAndTheQuestionGoesOn) {
    Game g = NewGame({"ab"}, "500\r\nx");
    (void)g.Button2Click();
    // A reset reaches the file whatever it holds.
    EXPECT_EQ(g.Panel15Click(), (Effects{Told(RecordReset{}), SaveRecord{"0\r\nx", true}}));
    EXPECT_EQ(g.view().Label12, "0");
    EXPECT_EQ(g.fields().bestScore, 0);
    EXPECT_EQ(g.questionState(), QuestionState::Dropping);
}

// ---- a record that failed to save -----------------------------------------------------

// Plays a game of ten give-ups or, if `correct`, one correct answer (15900 points)
// and nine give-ups; returns what the last one asked for.
Effects PlayGame(Game& g, bool correct) {
    // Two letters answered at bar 59 give 15900, and give-ups add nothing.
    Effects last = correct ? PlayCorrect(g, "ab") : Effects{};
    for (int q = correct ? 1 : 0; q < 10; ++q) {
        (void)g.Button2Click();
        Land(g);
        last = g.Button3Click();
    }
    return last;
}

// What the tenth give-up of a game of `score` asks for: a new record told when it is
// one, and the save, if any.
Effects GaveUpLast(std::int32_t score, bool newRecord, std::optional<SaveRecord> save) {
    // The order is: remark, first answer, Timer2 stop, final score, then the new-record news and
    // the save when there are any, and last the losing cue.
    Effects e{Said(MascotState::GiveUp), Told(AnswerShown{"ab"}), kStop2, Told(FinalScore{score})};
    if (newRecord) e.push_back(Told(NewRecord{score}));
    if (save) e.push_back(*save);
    e.push_back(kCueLost);
    return e;
}

// A save that failed (a full disk) is tried again at the next game end whatever that
// game scored, and once more when the window closes; until then nothing else is.
TEST(UnsavedRecord, IsSavedAgainAtTheNextGameEndWhateverItsScore) {
    Game g = NewGame({"ab"}, "12345\r\nkeep\r\n");
    // The state is nothing is pending until RecordSaveFailed marks the last save as failed.
    EXPECT_EQ(g.WindowClosing(), Effects{});  // an ordinary close saves nothing
    EXPECT_EQ(PlayGame(g, true), GaveUpLast(15900, true, SaveRecord{"15900\r\nkeep\r\n"}));
    g.RecordSaveFailed();
    EXPECT_TRUE(g.recordUnsaved());
    // A game of 0: no new best, but the record that failed is saved again.
    EXPECT_EQ(PlayGame(g, false), GaveUpLast(0, false, SaveRecord{"15900\r\nkeep\r\n"}));
    EXPECT_EQ(g.view().Label12, "15900");
    // RecordSaved clears the pending retry, so later game ends save only a new best.
    g.RecordSaved();
    EXPECT_FALSE(g.recordUnsaved());
    EXPECT_EQ(PlayGame(g, false), GaveUpLast(0, false, std::nullopt));
    EXPECT_EQ(g.WindowClosing(), Effects{});
}

TEST(UnsavedRecord, IsSavedOnceWhenTheWindowCloses) {
    Game g = NewGame({"ab"});
    (void)PlayGame(g, true);
    g.RecordSaveFailed();
    // The default record "0" has no line ending, so the save holds only the number.
    EXPECT_EQ(g.WindowClosing(), (Effects{SaveRecord{"15900"}}));
}

// A reset that failed stays a reset: its retry must reach the file even when the
// file holds a higher record, and so must a new best that follows it.
TEST(UnsavedRecord, AFailedResetIsRetriedAsAReset) {
    Game g = NewGame({"ab"}, "90000");
    EXPECT_EQ(g.Panel15Click(), (Effects{Told(RecordReset{}), SaveRecord{"0", true}}));
    g.RecordSaveFailed();
    // The retry keeps the reset's overwrite flag, and a new best reached while the reset is
    // pending carries the flag too.
    EXPECT_EQ(PlayGame(g, true), GaveUpLast(15900, true, SaveRecord{"15900", true}));
    g.RecordSaved();
    EXPECT_EQ(g.WindowClosing(), Effects{});
    EXPECT_EQ(g.Panel15Click(), (Effects{Told(RecordReset{}), SaveRecord{"0", true}}));
    g.RecordSaveFailed();
    EXPECT_EQ(g.WindowClosing(), (Effects{SaveRecord{"0", true}}));
}

// Another copy of the game saved a higher record: this one takes it over as read.
TEST(UnsavedRecord, AHigherRecordOnDiskBecomesTheGamesRecord) {
    Game g = NewGame({"ab"}, "0\r\nmine\r\n");
    (void)PlayGame(g, true);
    g.RecordSaveFailed();
    g.RecordHigherOnDisk("\xEF\xBB\xBF 248000\r\ntheirs");
    EXPECT_FALSE(g.recordUnsaved());
    EXPECT_EQ(g.fields().bestScore, 248000);
    EXPECT_EQ(g.view().Label12, " 248000");
    EXPECT_EQ(g.Memo3().lines, (std::vector<std::string>{" 248000", "theirs"}));
    g.RecordHigherOnDisk("garbage");  // not a record: ignored
    EXPECT_EQ(g.fields().bestScore, 248000);
}

// A record file saved by an editor with a UTF-8 byte-order mark: line 0 is read past it.
TEST(RecordFile, LineZeroIsReadPastAByteOrderMark) {
    Game g{RandomSource(1)};
    EXPECT_FALSE(g.StartUp("\xEF\xBB\xBF" "1234\r\nx").has_value());
    EXPECT_EQ(g.fields().bestScore, 1234);
    EXPECT_EQ(g.view().Label12, "1234");
    EXPECT_EQ(RecordBest("\xEF\xBB\xBF" "77\nx"), 77);
    EXPECT_EQ(RecordBest("\xEF\xBB\xBF\xEF\xBB\xBF" "78\nx"), 78);  // a mark, then U+FEFF
    EXPECT_EQ(RecordBest("77 \nx"), std::nullopt);
}

}  // namespace
}  // namespace pikoran::game
