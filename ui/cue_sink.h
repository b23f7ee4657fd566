// Where the form sends its cues: the sound engine in the game, a recorder in tests.
#pragma once

#include "effects.h"

namespace pikoran::ui {

class CueSink {
public:
    virtual ~CueSink() = default;
    // Starts `cue` and returns at once; never fails (silence at worst).
    virtual void play(pikoran::game::Cue cue) = 0;
    // The cues are about to be wanted (switched on): get ready to play them, at once.
    virtual void wake() {}
};

}  // namespace pikoran::ui
