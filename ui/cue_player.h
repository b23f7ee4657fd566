// The four wave cues: started at once, never waited for, silent when a file is missing.
#pragma once

#include <QString>
#include <memory>
#include <thread>

#include "cue_sink.h"
#include "effects.h"

class QObject;

namespace pikoran::ui {

// Plays the cue files beside the program through the desktop's sound server. The
// file of a cue is looked at (stat) every time the cue is asked for, and decoded
// again only when it has changed; both on a sound thread of the player's own, so
// a slow or stalled file never holds up the window.
class CuePlayer final : public CueSink {
public:
    // Takes the folder that holds the cue files and does nothing more yet: a moment
    // after the event loop has started (or at the first cue, if that comes sooner)
    // its sound thread opens the sound libraries, reads the cues and connects to the
    // server, so the window's first frame never waits for any of it. Not `soon`
    // (the game starts with its cues off): only at the first cue.
    explicit CuePlayer(const QString& programDir, bool soon = true);
    // Returns at once, even while the sound thread is stuck on a file.
    ~CuePlayer() override;
    CuePlayer(const CuePlayer&) = delete;
    CuePlayer& operator=(const CuePlayer&) = delete;

    // Starts a cue; any cue of ours still sounding is cut off, the same cue again
    // starts over. Returns at once and never fails: a missing or broken file, or no
    // sound server, is simply silent. A cue that cannot sound within half a second
    // of this call is dropped.
    void play(pikoran::game::Cue cue) override;
    // Starts the sound thread now if it has not started yet.
    void wake() override { start(); }

    // The sound side, shared with its thread (which may outlive the player when a
    // file it reads never answers).
    struct Engine;

private:
    void start();

    std::unique_ptr<QObject> owner_;  // what the deferred start hangs on
    std::shared_ptr<Engine> engine_;
    std::thread thread_;
};

}  // namespace pikoran::ui
