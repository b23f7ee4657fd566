// The four wave cues: started at once, never waited for, silent when a file is missing.
#pragma once

#include <QString>

#include "effects.h"

namespace pikoran::ui {

class CuePlayer {
public:
    explicit CuePlayer(QString programDir);
    ~CuePlayer();
    CuePlayer(const CuePlayer&) = delete;
    CuePlayer& operator=(const CuePlayer&) = delete;

    // Starts a cue; one still sounding is cut off. Returns at once and never fails.
    void play(Cue cue);

private:
    QString programDir_;
};

}  // namespace pikoran::ui
