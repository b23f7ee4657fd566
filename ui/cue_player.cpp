// The four wave cues (stand-in until the real player lands).
#include "cue_player.h"

namespace pikoran::ui {

CuePlayer::CuePlayer(QString programDir) : programDir_(std::move(programDir)) {}
CuePlayer::~CuePlayer() = default;
void CuePlayer::play(Cue) {}

}  // namespace pikoran::ui
