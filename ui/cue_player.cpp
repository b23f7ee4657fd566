// The four wave cues, played with QSoundEffect.
#include "cue_player.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QObject>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <string_view>
#include <utility>

#include "file_access.h"
#include "platform_error.h"

namespace pikoran::ui {

namespace {

constexpr std::array kCues{Cue::Correct, Cue::Lost, Cue::Dealt, Cue::Click};

// Long enough for the window to be up and painted first, far shorter than any
// player takes to reach the start button.
constexpr int kLoadDelayMs = 250;

// Far more than any cue needs; a bigger file is not read at all.
constexpr qint64 kMaxCueBytes = 16 * 1024 * 1024;

constexpr std::size_t Index(Cue cue) { return static_cast<std::size_t>(cue); }

// Whether Qt's loader can read this wave to its end. It waits forever for bytes that
// never come when a file is cut short, when an odd-sized chunk comes before the samples
// or when the samples end in part of a frame; and while one sample waits, releasing any
// other waits too, so the game would hang as it closes. Only plain, whole PCM waves are
// handed over: 8 or 16 bits, mono or stereo, even-sized chunks up to the samples.
bool IsWholeWave(std::string_view b) {
    const auto u16 = [&](std::size_t at) { return qFromLittleEndian<quint16>(b.data() + at); };
    const auto u32 = [&](std::size_t at) { return qFromLittleEndian<quint32>(b.data() + at); };
    if (b.size() < 12 || b.substr(0, 4) != "RIFF" || b.substr(8, 4) != "WAVE") return false;
    if (std::size_t{u32(4)} + 8 > b.size()) return false;  // it waits for all the RIFF claims
    std::size_t frameBytes = 0;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string_view id = b.substr(at, 4);
        const std::size_t length = u32(at + 4);
        const std::size_t body = at + 8;
        if (length > b.size() - body) return false;
        if (id == "data") return frameBytes != 0 && length > 0 && length % frameBytes == 0;
        if (length % 2 != 0) return false;
        if (id == "fmt ") {
            const unsigned channels = u16(body + 2);
            const unsigned bits = u16(body + 14);
            if (frameBytes != 0 || length < 16 || u16(body) != 1 || channels < 1 || channels > 2 ||
                u32(body + 4) == 0 || (bits != 8 && bits != 16))
                return false;
            frameBytes = channels * bits / 8;
        }
        at = body + length;
    }
    return false;
}

}  // namespace

CuePlayer::CuePlayer(QString programDir)
    : programDir_(std::move(programDir)), owner_(std::make_unique<QObject>()) {
    if (QCoreApplication::instance() != nullptr)
        QTimer::singleShot(kLoadDelayMs, owner_.get(), [this] { load(); });
}

CuePlayer::~CuePlayer() = default;

void CuePlayer::load() {
    if (loaded_) return;
    loaded_ = true;
    for (const Cue cue : kCues) {
        const std::string_view name = CueFileName(cue);
        // cleanPath: a program in "/" gives "//quiz1.wav", which a file URL would read as a host.
        const QString path = QDir::cleanPath(programDir_ + QLatin1Char('/') +
                                             QString::fromLatin1(name.data(), qsizetype(name.size())));
        // A missing, unreadable or broken file gets no effect at all: silent, and no warning.
        if (QFileInfo(path).size() > kMaxCueBytes) continue;
        std::string bytes;
        try {
            bytes = ReadWholeFile(path);
        } catch (const PlatformError&) {
            continue;
        }
        if (!IsWholeWave(bytes)) continue;
        auto* effect = new QSoundEffect(owner_.get());
        // The sample is read on Qt's loader thread; a cue asked for before it is ready
        // starts as soon as it is.
        effect->setSource(QUrl::fromLocalFile(path));
        // The first stream opened on the sound server costs a few milliseconds; open and
        // close one, muted, as soon as a cue is ready, so that no play() pays for it.
        QObject::connect(effect, &QSoundEffect::statusChanged, owner_.get(), [this, effect] {
            if (effect->status() == QSoundEffect::Ready) warmUp();
        });
        effects_[Index(cue)] = effect;
    }
}

void CuePlayer::warmUp() {
    // Once only, and never over a cue the player has already heard (or is hearing).
    if (warmedUp_) return;
    warmedUp_ = true;
    for (QSoundEffect* effect : effects_) {
        if (effect == nullptr || effect->status() != QSoundEffect::Ready) continue;
        effect->setMuted(true);
        effect->play();
        effect->stop();
        effect->setMuted(false);
        return;
    }
}

void CuePlayer::play(Cue cue) {
    load();
    warmedUp_ = true;
    // Every other cue is cut off, and this one starts over from its beginning.
    // stop() costs nothing on an effect that is silent; its state is never read here,
    // since without a sound server an effect claims to be playing forever.
    for (QSoundEffect* effect : effects_) {
        if (effect != nullptr) effect->stop();
    }
    if (QSoundEffect* effect = effects_[Index(cue)]) effect->play();
}

const QSoundEffect* CuePlayer::effect(Cue cue) const { return effects_[Index(cue)]; }

}  // namespace pikoran::ui
