// The four wave cues, looked at and decoded on a sound thread, played through the
// sound server's streams.
#include "cue_player.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <pthread.h>

#include <system_error>

#include <array>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

#include "cue_sound.h"
#include "sound_libraries.h"
#include "sound_server.h"

namespace pikoran::ui {

using pikoran::game::Cue;
using pikoran::game::CueFileName;
using pikoran::sound::CueFileStamp;
using pikoran::sound::DecodedCue;
using pikoran::sound::LoadSoundLibraries;
using pikoran::sound::SoundLibraries;
using pikoran::sound::SoundServer;
using pikoran::sound::StampOf;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array kCues{Cue::Correct, Cue::Lost, Cue::Dealt, Cue::Click};

// Long enough for the window to be up and painted first, far shorter than any
// player takes to reach the start button.
constexpr int kStartDelayMs = 250;

// How long closing waits for the sound thread before leaving it behind (it is
// stuck on a file that does not answer).
constexpr auto kCloseWait = std::chrono::milliseconds(300);

constexpr std::size_t Index(Cue cue) { return static_cast<std::size_t>(cue); }

}  // namespace

struct CuePlayer::Engine {
    struct Slot {
        std::optional<CueFileStamp> stamp;  // the file as last looked at
        std::shared_ptr<const DecodedCue> samples;  // null when it has no sound
    };
    struct Ask {
        Cue cue;
        Clock::time_point at;
    };

    explicit Engine(std::string dir) : folder(std::move(dir)) {}

    void run();
    // Looks at the cue's file and decodes it again when it has changed; whether it has a sound.
    bool refresh(Cue cue);

    const std::string folder;  // in the file system's bytes

    std::mutex mutex;
    std::condition_variable changed;
    std::optional<Ask> asked;  // the latest cue not yet taken by the sound thread
    bool closing = false;
    bool closed = false;

    // The sound thread's own.
    const SoundLibraries* libs = nullptr;
    std::unique_ptr<SoundServer> server;
    std::array<Slot, 4> cueSounds;
};

void CuePlayer::Engine::run() {
    ::pthread_setname_np(::pthread_self(), "pikoran-cues");
    libs = LoadSoundLibraries();
    if (libs != nullptr) {
        server = std::make_unique<SoundServer>(libs);
        for (const Cue cue : kCues) {
            if (refresh(cue)) server->prepare(std::string(CueFileName(cue)), cueSounds[Index(cue)].samples);
        }
    }
    for (;;) {
        Ask ask;
        {
            std::unique_lock lock(mutex);
            changed.wait(lock, [this] { return closing || asked.has_value(); });
            if (closing) break;
            ask = *std::exchange(asked, std::nullopt);
        }
        if (server == nullptr) continue;
        if (refresh(ask.cue)) server->play(std::string(CueFileName(ask.cue)), cueSounds[Index(ask.cue)].samples, ask.at);
        else server->stop();  // a cue without sound still cuts off the one before
    }
    server.reset();
    {
        const std::lock_guard lock(mutex);
        closed = true;
    }
    changed.notify_all();
}

bool CuePlayer::Engine::refresh(Cue cue) {
    Slot& slot = cueSounds[Index(cue)];
    // Built anew for every cue. A program in "/" gives "//quiz1.wav", which is fine.
    const std::string path = folder + '/' + std::string(CueFileName(cue));
    const std::optional<CueFileStamp> stamp = StampOf(path);
    if (!stamp) {
        slot = {};
        return false;
    }
    if (slot.stamp != stamp) {
        slot.stamp = stamp;
        std::optional<DecodedCue> decoded = DecodeCueFile(*libs, path);
        slot.samples = decoded ? std::make_shared<const DecodedCue>(std::move(*decoded)) : nullptr;
    }
    return slot.samples != nullptr;
}

CuePlayer::CuePlayer(const QString& programDir, bool soon)
    : owner_(std::make_unique<QObject>()),
      engine_(std::make_shared<Engine>(QFile::encodeName(programDir).toStdString())) {
    if (soon && QCoreApplication::instance() != nullptr)
        QTimer::singleShot(kStartDelayMs, owner_.get(), [this] { start(); });
}

CuePlayer::~CuePlayer() {
    if (!thread_.joinable()) return;
    std::unique_lock lock(engine_->mutex);
    engine_->closing = true;
    engine_->changed.notify_all();
    const bool closed = engine_->changed.wait_for(lock, kCloseWait, [this] { return engine_->closed; });
    lock.unlock();
    // A thread stuck on a file keeps the engine alive until the file answers, or
    // the program ends.
    if (closed) thread_.join();
    else thread_.detach();
}

void CuePlayer::start() {
    if (thread_.joinable()) return;
    try {
        thread_ = std::thread([engine = engine_] { engine->run(); });
    } catch (const std::system_error&) {
        // No thread to be had (the process limit): the cues are silent, and the
        // next cue tries again.
    }
}

void CuePlayer::play(Cue cue) {
    const auto at = Clock::now();
    start();
    {
        const std::lock_guard lock(engine_->mutex);
        engine_->asked = Engine::Ask{cue, at};
    }
    engine_->changed.notify_all();
}

}  // namespace pikoran::ui
