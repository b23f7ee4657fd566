// The four wave cues, played from the sound server's sample cache.
#include "cue_player.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QTimer>

#include "sound_libraries.h"
#include "sound_server.h"

namespace pikoran::ui {

namespace {

constexpr std::array kCues{Cue::Correct, Cue::Lost, Cue::Dealt, Cue::Click};

// Long enough for the window to be up and painted first, far shorter than any
// player takes to reach the start button.
constexpr int kStartDelayMs = 250;

constexpr std::size_t Index(Cue cue) { return static_cast<std::size_t>(cue); }

}  // namespace

CuePlayer::CuePlayer(const QString& programDir)
    : folder_(QFile::encodeName(programDir).toStdString()), owner_(std::make_unique<QObject>()) {
    if (QCoreApplication::instance() != nullptr)
        QTimer::singleShot(kStartDelayMs, owner_.get(), [this] { start(); });
}

CuePlayer::~CuePlayer() = default;

void CuePlayer::start() {
    if (started_) return;
    started_ = true;
    libs_ = LoadSoundLibraries();
    if (libs_ == nullptr) return;
    server_ = std::make_unique<SoundServer>(libs_);
    for (const Cue cue : kCues) {
        if (refresh(cue)) server_->prepare(slots_[Index(cue)].sample, slots_[Index(cue)].samples);
    }
}

bool CuePlayer::refresh(Cue cue) {
    Slot& slot = slots_[Index(cue)];
    // Built anew for every cue. A program in "/" gives "//quiz1.wav", which is fine.
    const std::string name(CueFileName(cue));
    const std::string path = folder_ + '/' + name;
    const std::optional<CueFileStamp> stamp = StampOf(path);
    if (!stamp) {
        slot = {};
        return false;
    }
    if (slot.stamp != stamp) {
        slot.stamp = stamp;
        std::optional<DecodedCue> decoded = DecodeCueFile(*libs_, path);
        slot.sample = decoded ? decoded->sampleName(name) : std::string();
        slot.samples = decoded ? std::make_shared<const DecodedCue>(std::move(*decoded)) : nullptr;
    }
    return slot.samples != nullptr;
}

void CuePlayer::play(Cue cue) {
    start();
    if (server_ == nullptr) return;
    if (refresh(cue)) server_->play(slots_[Index(cue)].sample, slots_[Index(cue)].samples);
    else server_->stop();  // a cue without sound still cuts off the one before
}

}  // namespace pikoran::ui
