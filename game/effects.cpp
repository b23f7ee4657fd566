// Carrying out the game's effects.
#include "effects.h"

#include <ostream>

#include "shared_text.h"

namespace pikoran::game {

// Lets a SharedText be written to any std::ostream as the bytes str() returns.
std::ostream& operator<<(std::ostream& os, const SharedText& text) { return os << text.str(); }

// Effects are visited in vector order, so the Outside calls come in the order the game queued
// them.
void Dispatch(const Effects& effects, Outside& outside) {
    for (const Effect& e : effects) {
        std::visit(
            [&outside](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, ShowMessage>) outside.showMessage(v.notice);
                else if constexpr (std::is_same_v<T, PlayCue>) outside.playCue(v.cue);
                else if constexpr (std::is_same_v<T, StartTimer>) outside.startTimer(v.timer, v.intervalMs);
                else if constexpr (std::is_same_v<T, StopTimer>) outside.stopTimer(v.timer);
                else if constexpr (std::is_same_v<T, SaveRecord>) outside.saveRecord(v);
                else outside.announce(v.news);
            },
            e);
    }
}

}  // namespace pikoran::game
