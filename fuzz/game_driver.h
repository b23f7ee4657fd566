// Plays the game with a stream of events decoded from bytes and checks, after every
// event, what must always hold. The fuzzer feeds it its input; the soak test feeds it
// a seeded generator.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "game.h"
#include "record_file.h"
#include "text_lines.h"

namespace pikoran::driver {

// The letters of a word, cut on their own (not with the game's code) so the board
// can be compared with what was dealt: a lead byte with a byte behind it makes a
// two-byte letter.
inline std::vector<std::string> CutLetters(std::string_view word) {
    std::vector<std::string> out;
    for (std::size_t pos = 0; pos < word.size();) {
        const auto b = static_cast<unsigned char>(word[pos]);
        const bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        const std::size_t size = (lead && pos + 1 < word.size()) ? 2 : 1;
        out.emplace_back(word.substr(pos, size));
        pos += size;
    }
    return out;
}

// A few well-formed problem lines, so that games get played to their end often.
inline const std::vector<std::string>& SampleLines() {
    static const std::vector<std::string> kLines = {
        "abc,bca,cab?",
        "a",
        "\x82\xb3\x82\xad\x82\xe7??",              // さくら
        "\x83\x5c\x81\x5b\x83\x58,\x83\x58\x81\x5b\x83\x5c",  // ソース, スーソ
        "abcdefghij",
        "stop,pots,tops,spot",
        "  ",
        "",
        "ab,ba???",
        "\x82\xa0\x82\xa2" "a?",                    // あいa
    };
    return kLines;
}

// Bytes from a fuzz input: zeros once it is used up.
class InputBytes {
public:
    InputBytes(const std::uint8_t* data, std::size_t size) : p_(data), left_(size) {}
    [[nodiscard]] std::uint8_t Byte() noexcept {
        if (left_ == 0) return 0;
        --left_;
        return *p_++;
    }
    [[nodiscard]] bool Done() const noexcept { return left_ == 0; }

private:
    const std::uint8_t* p_;
    std::size_t left_;
};

// What the driver has seen so far.
struct Tally {
    long events = 0;
    long deals = 0;
    long refusals = 0;
    long correct = 0;
    long timeOuts = 0;
    long giveUps = 0;
    long gamesEnded = 0;
    long saves = 0;
};

class GameDriver {
public:
    // Starts the game with a record file; started() tells whether it accepted it.
    GameDriver(std::uint32_t seed, std::string_view recordBytes) : game_(pikoran::game::RandomSource(seed)) {
        // The file's lines, read past the UTF-8 byte-order marks an editor may have left.
        std::string_view text = recordBytes;
        while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
        record_ = pikoran::game::SplitLines(text);
        const auto problem = game_.StartUp(recordBytes);
        started_ = !problem.has_value();
        if (!started_) {
            const std::string line0 = record_.lines.empty() ? std::string{} : record_.lines.front();
            if (problem->line0 != line0) fail_ = "StartUp reported a line 0 other than the file's";
            if (pikoran::game::ParseInteger(line0)) fail_ = "StartUp refused a record whose line 0 is an integer";
            return;
        }
        if (game_.fields().bestScore != *pikoran::game::ParseInteger(record_.lines.front())) fail_ = "bestScore is not line 0";
        sim1_ = game_.view().Timer1;
        sim2_ = game_.view().Timer2;
    }

    [[nodiscard]] bool started() const noexcept { return started_; }
    [[nodiscard]] const pikoran::game::Game& game() const noexcept { return game_; }
    [[nodiscard]] const Tally& tally() const noexcept { return tally_; }
    // What the last event asked of the window.
    [[nodiscard]] const pikoran::game::Effects& lastEffects() const noexcept { return effects_; }
    // "" while everything held; otherwise what broke first.
    [[nodiscard]] const std::string& failure() const noexcept { return fail_; }

    // The player picks a file: its lines and a name.
    void Load(std::vector<std::string> lines, std::string name) {
        Run(Event::Other, [&] {
            game_.LoadProblemLines(std::move(lines));
            game_.SetSelectedFile(std::move(name));
            return pikoran::game::Effects{};
        });
    }

    // Named events, for tests that play a set course; each is checked like any other.
    void Deal() {
        Run(Event::Deal, [&] { return game_.Button2Click(); });
    }
    void Land() {
        for (int i = 0; i < 20 && game_.view().Timer1.enabled; ++i) Run(Event::Tick1, [&] { return game_.Timer1Timer(); });
    }
    void GiveUp() {
        Run(Event::GiveUp, [&] { return game_.Button3Click(); });
    }

    // A player who knows the word: moves every letter of the first answer into place,
    // then presses "できたよ!!".
    void Solve() {
        if (game_.fields().inPlay != 1) return;
        const std::vector<std::string> target = CutLetters(game_.view().Edit2.text.str());
        if (static_cast<int>(target.size()) != game_.fields().boardLength) return;
        if (game_.fields().clickCount == 1) {
            const int from = game_.fields().fromPanel;
            Run(Event::Click, [&] { return game_.pclick(from); });  // finish the pending move in place
        }
        for (std::size_t j = 0; j < target.size() && fail_.empty(); ++j) {
            std::size_t k = j;
            while (k < target.size() && game_.view().panels[k].caption != target[j]) ++k;
            if (k == target.size() || k == j) continue;
            Run(Event::Click, [&] { return game_.pclick(static_cast<int>(k) + 2); });
            Run(Event::Click, [&] { return game_.pclick(static_cast<int>(j) + 2); });
        }
        Run(Event::Judge, [&] { return game_.Button1Click(); });
    }

    // Decodes one event from the source and runs it. Returns false once a check failed.
    template <class Source>
    bool Step(Source& src) {
        if (!fail_.empty() || !started_) return false;
        const std::uint8_t op = src.Byte();
        if (op < 20) {
            Deal();
        } else if (op < 90) {
            const int n = src.Byte() % 13;  // 0..12: the letter panels are 2..11
            Run(Event::Click, [&] { return game_.pclick(n); });
        } else if (op < 110) {
            Run(Event::Judge, [&] { return game_.Button1Click(); });
        } else if (op < 120) {
            GiveUp();
        } else if (op < 160) {
            Run(Event::Tick1, [&] { return game_.Timer1Timer(); });
        } else if (op < 200) {
            Run(Event::Tick2, [&] { return game_.Timer2Timer(); });
        } else if (op < 210) {
            Land();
        } else if (op < 220) {
            const int ticks = src.Byte() % 64;
            for (int i = 0; i < ticks; ++i) Run(Event::Tick2, [&] { return game_.Timer2Timer(); });
        } else if (op < 235) {
            Solve();
        } else if (op < 240) {
            Run(Event::Reset, [&] { return game_.Panel15Click(); });
        } else if (op < 245) {
            LoadFrom(src);
        } else if (op < 250) {
            const bool pick = src.Byte() % 2 == 0;
            Run(Event::Other, [&] {
                game_.SetSelectedFile(pick ? "/games/words.txt" : "");
                return pikoran::game::Effects{};
            });
        } else {
            const int choice = src.Byte() % 11 - 1;  // -1..9
            Run(Event::Other, [&] {
                game_.SetSpeedChoice(choice);
                return pikoran::game::Effects{};
            });
        }
        return fail_.empty();
    }

private:
    enum class Event { Deal, Click, Judge, GiveUp, Tick1, Tick2, Reset, Other };

    template <class Source>
    void LoadFrom(Source& src) {
        const std::uint8_t count = src.Byte();
        std::vector<std::string> lines;
        if (count & 0x80) {
            lines = SampleLines();
        } else {
            for (int i = 0; i < count % 8; ++i) {
                std::string line(src.Byte() % 24, '\0');
                for (char& c : line) c = static_cast<char>(src.Byte());
                // A loaded file never holds a line break inside a line.
                std::replace(line.begin(), line.end(), '\r', 'r');
                std::replace(line.begin(), line.end(), '\n', 'n');
                lines.push_back(std::move(line));
            }
        }
        Run(Event::Other, [&] {
            game_.LoadProblemLines(std::move(lines));
            return pikoran::game::Effects{};
        });
    }

    template <class Handler>
    void Run(Event event, Handler&& handler) {
        if (!fail_.empty()) return;
        ++tally_.events;
        const pikoran::game::View before = game_.view();
        const pikoran::game::Fields was = game_.fields();
        effects_ = handler();
        Check(event, before, was, effects_);
    }

    void Fail(std::string what) {
        if (fail_.empty()) fail_ = std::move(what);
    }

    [[nodiscard]] std::string Arrangement(const pikoran::game::View& v, int n) const {
        std::string word;
        for (int k = 0; k < n && k < 10; ++k) word += v.panels[static_cast<std::size_t>(k)].caption;
        return word;
    }

    [[nodiscard]] static std::vector<std::string> SortedCaptions(const pikoran::game::View& v, int n) {
        std::vector<std::string> out;
        for (int k = 0; k < n && k < 10; ++k) out.push_back(v.panels[static_cast<std::size_t>(k)].caption);
        std::sort(out.begin(), out.end());
        return out;
    }

    void Check(Event event, const pikoran::game::View& before, const pikoran::game::Fields& was, const pikoran::game::Effects& effects) {
        const pikoran::game::Game& g = game_;
        const pikoran::game::Fields& f = g.fields();
        const pikoran::game::View& v = g.view();

        // The two-click protocol and the flags.
        if (f.clickCount != 0 && f.clickCount != 1) return Fail("clickCount is neither 0 nor 1");
        if (f.inPlay != 0 && f.inPlay != 1) return Fail("inPlay is neither 0 nor 1");
        if (f.questionNo < 0 || f.questionNo > 10) return Fail("questionNo outside 0..10");
        if (f.correctCount < 0 || f.correctCount > f.questionNo) return Fail("correctCount outside 0..questionNo");
        if (f.inPlay == 0 && f.clickCount != 0) return Fail("a pending click with no question in play");

        // Timers: the effects alone must bring the window's timers to the view's state.
        for (const pikoran::game::Effect& e : effects) {
            if (const auto* start = std::get_if<pikoran::game::StartTimer>(&e)) {
                pikoran::game::TimerView& t = start->timer == pikoran::game::TimerId::Timer1 ? sim1_ : sim2_;
                t.enabled = true;
                t.intervalMs = start->intervalMs;
            } else if (const auto* stop = std::get_if<pikoran::game::StopTimer>(&e)) {
                (stop->timer == pikoran::game::TimerId::Timer1 ? sim1_ : sim2_).enabled = false;
            }
        }
        if (sim1_.enabled != v.Timer1.enabled || (sim1_.enabled && sim1_.intervalMs != v.Timer1.intervalMs))
            return Fail("Timer1 effects disagree with the view");
        if (sim2_.enabled != v.Timer2.enabled || (sim2_.enabled && sim2_.intervalMs != v.Timer2.intervalMs))
            return Fail("Timer2 effects disagree with the view");
        if (v.Timer1.enabled && v.Timer2.enabled) return Fail("both timers run");
        if ((f.inPlay == 1) != (v.Timer1.enabled || v.Timer2.enabled))
            return Fail("a timer runs without a question in play, or a question has no clock");

        // The board of the question in play.
        if (f.inPlay == 1) {
            const int n = f.boardLength;
            if (n != f.letterCount) return Fail("boardLength differs from letterCount in play");
            if (n < 1 || n > 10) return Fail("boardLength outside 1..10 in play");
            for (int k = 0; k < 10; ++k) {
                const pikoran::game::PanelView& p = v.panels[static_cast<std::size_t>(k)];
                if (p.visible != (k < n)) return Fail("visible panels are not slots 0..n-1");
                if ((k < n) == p.caption.empty()) return Fail("a caption is empty in use or set outside it");
            }
        }

        // Handlers that do not apply change nothing and ask for nothing.
        const bool noOp = (event == Event::Deal && was.inPlay == 1) ||
                          ((event == Event::Click || event == Event::Judge) && was.inPlay != 1) ||
                          (event == Event::GiveUp && (was.inPlay != 1 || was.dropTop < pikoran::game::kDropEnd)) ||
                          (event == Event::Tick1 && !before.Timer1.enabled) ||
                          (event == Event::Tick2 && (!before.Timer2.enabled || before.Timer2.intervalMs <= 0));
        if (noOp && (!effects.empty() || !(v == before) || !(f == was)))
            return Fail("an event that does not apply changed something");

        // Dealing: a deal that gets past the file check clears the board; a successful
        // one lays out a permutation of the first answer's letters.
        if (event == Event::Deal && was.inPlay == 0 && !g.selectedFile().empty()) {
            dealt_.clear();
            if (f.inPlay == 1) {
                ++tally_.deals;
                dealt_ = CutLetters(v.Edit2.text.str());
                std::sort(dealt_.begin(), dealt_.end());
                if (static_cast<int>(dealt_.size()) != f.boardLength) return Fail("dealt a board of the wrong length");
                if (f.questionNo != was.questionNo + 1) return Fail("a deal did not count one question");
                if (v.Edit2.visible) return Fail("the answer shows during a question");
                const auto memo = g.Memo1().ToVector();
                if (std::none_of(memo.begin(), memo.end(), [&](const std::string& line) {
                        return !line.empty() && line.starts_with(v.Edit2.text.str());
                    }))
                    return Fail("the dealt word is not the start of any loaded line");
            } else {
                ++tally_.refusals;
                if (f.questionNo != was.questionNo) return Fail("a refused deal counted a question");
                for (const pikoran::game::PanelView& p : v.panels)
                    if (p.visible || !p.caption.empty()) return Fail("a refused deal left letters on the board");
            }
        } else if (f.questionNo != was.questionNo && !(was.questionNo == 10 && f.questionNo == 0)) {
            return Fail("questionNo changed outside a deal or a game end");
        }
        if (!dealt_.empty() && SortedCaptions(v, f.boardLength) != dealt_)
            return Fail("the board is no longer a permutation of the dealt letters");

        // Judging: right exactly when the arrangement is one of the accepted answers.
        if (event == Event::Judge && was.inPlay == 1) {
            const std::string word = Arrangement(before, was.letterCount);
            const bool match = word == before.Edit2.text || word == before.Edit3.text || word == before.Edit4.text;
            if (match != (f.inPlay == 0)) return Fail("judging disagrees with the accepted answers");
            if (f.clickCount != 0) return Fail("judging left a move half made");
            if (match) ++tally_.correct;
        }
        if (event == Event::Tick2 && was.inPlay == 1 && f.inPlay == 0) ++tally_.timeOuts;
        if (event == Event::GiveUp && was.inPlay == 1 && f.inPlay == 0) ++tally_.giveUps;

        // Score: it only grows within a game and drops to 0 when the game ends.
        const bool gameEnded = was.questionNo == 10 && f.questionNo == 0;
        if (f.score < was.score && !(gameEnded && f.score == 0)) return Fail("score went down within a game");
        if (f.score != was.score && !(event == Event::Judge || gameEnded)) return Fail("score changed without an answer");
        if (gameEnded) {
            ++tally_.gamesEnded;
            if (!v.Panel14Visible || !v.Shape9Visible) return Fail("the final-score box is not shown at game end");
            const auto finalScore = pikoran::game::ParseInteger(v.Label7);
            if (!finalScore || *finalScore > f.bestScore) return Fail("a final score above the best record");
            if (f.correctCount != 0) return Fail("correctCount survived the game end");
        }
        if (f.bestScore < was.bestScore && event != Event::Reset) return Fail("the best record went down");

        // Saving: line 0 is the best record, every other line as it was read.
        for (const pikoran::game::Effect& e : effects) {
            const auto* save = std::get_if<pikoran::game::SaveRecord>(&e);
            if (!save) continue;
            ++tally_.saves;
            const pikoran::game::TextLines written = pikoran::game::SplitLines(save->bytes);
            if (written.lines.empty() || written.lines.front() != pikoran::game::FormatDecimal(f.bestScore))
                return Fail("the saved line 0 is not the best record");
            if (!std::equal(written.lines.begin() + 1, written.lines.end(), record_.lines.begin() + 1,
                            record_.lines.end()) ||
                written.finalBreak != record_.finalBreak)
                return Fail("saving changed the record file's other lines");
            if (v.Label12 != written.lines.front()) return Fail("the best-record box shows another value than saved");
        }
    }

    pikoran::game::Game game_;
    pikoran::game::TextLines record_;
    bool started_ = false;
    pikoran::game::TimerView sim1_, sim2_;
    std::vector<std::string> dealt_;  // sorted letters of the board since the last deal
    Tally tally_;
    pikoran::game::Effects effects_;
    std::string fail_;
};

}  // namespace pikoran::driver
