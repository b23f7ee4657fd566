// The four wave cues: started at once, never waited for, silent when a file is missing.
#pragma once

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <string>

#include "cue_sound.h"
#include "effects.h"

class QObject;

namespace pikoran::ui {

class SoundServer;
struct SoundLibraries;

// Plays the cue files beside the program through the desktop's sound server. The
// file of a cue is looked at (stat) every time the cue is asked for, and decoded
// and uploaded again only when it has changed.
class CuePlayer {
public:
    // Takes the folder that holds the cue files and does nothing more yet: a moment
    // after the event loop has started (or at the first cue, if that comes sooner)
    // it opens the sound libraries, connects to the server and uploads the cues, so
    // the window's first frame never waits for any of it.
    explicit CuePlayer(const QString& programDir);
    ~CuePlayer();
    CuePlayer(const CuePlayer&) = delete;
    CuePlayer& operator=(const CuePlayer&) = delete;

    // Starts a cue; any cue of ours still sounding is cut off, the same cue again
    // starts over. Returns at once and never fails: a missing or broken file, or no
    // sound server, is simply silent.
    void play(Cue cue);

private:
    struct Slot {
        std::optional<CueFileStamp> stamp;    // the file as last looked at
        std::string sample;                   // its name in the server, empty when it has no sound
        std::shared_ptr<const DecodedCue> samples;
    };

    void start();
    // Looks at the cue's file and decodes it again when it has changed; whether it has a sound.
    bool refresh(Cue cue);

    std::string folder_;  // in the file system's bytes
    std::unique_ptr<QObject> owner_;  // what the deferred start hangs on
    const SoundLibraries* libs_ = nullptr;
    std::unique_ptr<SoundServer> server_;
    std::array<Slot, 4> slots_;
    bool started_ = false;
};

}  // namespace pikoran::ui
