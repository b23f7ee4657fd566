// The four wave cues: started at once, never waited for, silent when a file is missing.
#pragma once

#include <QString>
#include <array>
#include <memory>

#include "effects.h"

class QObject;
class QSoundEffect;

namespace pikoran::ui {

class CuePlayer {
public:
    // Takes the folder that holds the cue files and reads nothing yet: the files are
    // loaded a moment after the event loop has started, so they never hold up the window.
    explicit CuePlayer(QString programDir);
    ~CuePlayer();
    CuePlayer(const CuePlayer&) = delete;
    CuePlayer& operator=(const CuePlayer&) = delete;

    // Starts a cue; one still sounding is cut off, the same cue again starts over.
    // Returns at once and never fails: a missing or broken file is simply silent.
    void play(Cue cue);

    // Loads the four files now if that hasn't happened yet; later calls do nothing.
    // Called by itself after start-up and by a play() that comes before that.
    void load();

    // For tests: the effect that plays a cue, or nullptr while nothing is loaded or
    // when its file was missing.
    [[nodiscard]] const QSoundEffect* effect(Cue cue) const;

private:
    void warmUp();

    QString programDir_;
    std::unique_ptr<QObject> owner_;  // parent of the effects, and what the deferred load hangs on
    std::array<QSoundEffect*, 4> effects_{};
    bool loaded_ = false;
    bool warmedUp_ = false;
};

}  // namespace pikoran::ui
