// Cue player against a real PulseAudio of the test's own, a null sink's monitor
// recorded: every WAV flavour libsndfile reads sounds; broken, endless and absurd
// files are silent and never hold anything up; a file swapped, removed or put back
// takes effect at the next cue; mixers see one named event stream, corked when
// idle and gone with the game; a server that stalls plays nothing late, one
// without a sink is not hammered, a cue file that hangs holds nothing up; a server
// that comes late, or comes back, is found.
#include <pulse/simple.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDataStream>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <csignal>
#include <fstream>
#include <memory>

#include "cue_player.h"
#include "tone_runs.h"
#include "stalled_mount.h"

using pikoran::game::Cue;
using pikoran::test::FindToneRuns;
using pikoran::test::Tone;
using pikoran::ui::CuePlayer;
using namespace std::chrono_literals;


namespace {

constexpr int kRate = 44100;

// Each cue a sine of its own pitch.
struct CueTone {
    Cue cue;
    const char* file;
    double hz;
};
constexpr std::array kTones{CueTone{Cue::Correct, "quiz1.wav", 660}, CueTone{Cue::Lost, "quiz2.wav", 990},
                            CueTone{Cue::Dealt, "quiz3.wav", 440}, CueTone{Cue::Click, "quiz4.wav", 1480}};
constexpr double kSwappedHz = 2200;  // a cue file's new content
constexpr double kProbeHz = 3000;    // played by paplay until the recording hears it

std::vector<Tone> Tones() {
    std::vector<Tone> tones;
    for (const CueTone& t : kTones) tones.push_back({t.file, t.hz, 0.3});
    tones.push_back({"swapped", kSwappedHz, 0.3});
    tones.push_back({"probe", kProbeHz, 0.1});
    return tones;
}

// A cue file made by sox: `format` holds sox's output options.
void MakeTone(const QString& path, double hz, const QStringList& format = {"-b", "16"}, double seconds = 0.3) {
    QProcess sox;
    sox.start("sox", QStringList{"-q", "-n", "-r", "44100", "-c", "1"} + format +
                         QStringList{path, "synth", QString::number(seconds), "sine", QString::number(hz), "gain", "-6"});
    QVERIFY2(sox.waitForFinished(10000) && sox.exitCode() == 0, qPrintable(sox.readAllStandardError()));
}

void MakeCues(const QString& dir) {
    for (const CueTone& t : kTones) MakeTone(dir + '/' + t.file, t.hz);
}

QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), qPrintable(path));
}

QString Path(const QTemporaryDir& dir, Cue cue) {
    return dir.filePath(QString::fromLatin1(pikoran::game::CueFileName(cue).data()));
}

// Bytes this process has read so far, all threads.
qint64 BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    qint64 value = 0;
    while (io >> key >> value) {
        if (key == "rchar:") return value;
    }
    return -1;
}

// User and system time from a /proc/.../stat file.
std::chrono::milliseconds CpuOf(const QString& statFile) {
    const QByteArray stat = Read(statFile);
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return std::chrono::milliseconds(-1);
    const long long ticks = fields[11].toLongLong() + fields[12].toLongLong();
    return std::chrono::milliseconds(ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}

// A PulseAudio of the test's own with one null sink "cues", on a socket in `dir`.
class Server {
public:
    // Without a sink, the server has only its native protocol: every stream fails.
    explicit Server(const QString& dir, bool withSink = true) : dir_(dir), withSink_(withSink) {}
    ~Server() { stop(); }
    QString address() const { return "unix:" + dir_ + "/pulse/native"; }

    bool start() {
        process_ = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir_);
        env.insert("XDG_RUNTIME_DIR", dir_);
        process_->setProcessEnvironment(env);
        process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_->setStandardOutputFile(QProcess::nullDevice());
        // The server dies with the test, even when the test itself is killed.
        process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        QStringList args{"-n", "--daemonize=no", "--system=false", "--exit-idle-time=-1", "--use-pid-file=no",
                         "--log-level=error", "-L", "module-native-protocol-unix auth-anonymous=1"};
        if (withSink_) args << "-L" << "module-null-sink sink_name=cues rate=44100";
        process_->start("pulseaudio", args);
        if (!process_->waitForStarted(3000)) return false;
        QDeadlineTimer deadline(10000);
        while (!deadline.hasExpired() && process_->state() == QProcess::Running) {
            if (pactl({"info"}).has_value()) return true;
            QTest::qWait(100);
        }
        return false;
    }
    qint64 pid() const { return process_ != nullptr ? process_->processId() : 0; }
    // Processor time the server has used so far.
    std::chrono::milliseconds cpu() const { return CpuOf(QString("/proc/%1/stat").arg(pid())); }
    void stop() {
        if (process_ == nullptr || process_->state() == QProcess::NotRunning) return;
        process_->terminate();
        if (!process_->waitForFinished(5000)) {
            process_->kill();
            process_->waitForFinished(3000);
        }
    }
    std::optional<QString> pactl(const QStringList& args) const {
        QProcess p;
        p.start("pactl", QStringList{"--server=" + address()} + args);
        if (!p.waitForFinished(5000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
        return QString::fromUtf8(p.readAllStandardOutput());
    }
    // Names of our samples in the server's cache.
    QStringList samples() const {
        QStringList names;
        for (const QString& line : pactl({"list", "short", "samples"}).value_or(QString()).split('\n')) {
            const QStringList fields = line.split('\t');
            if (fields.size() > 1 && fields[1].startsWith("pikoran-")) names << fields[1];
        }
        names.sort();
        return names;
    }

private:
    QString dir_;
    bool withSink_ = true;
    std::unique_ptr<QProcess> process_;
};

// Whether a stream of ours on the server is running (not corked).
bool OursRunning(const Server& server) {
    const QString inputs = server.pactl({"list", "sink-inputs"}).value_or(QString());
    for (const QString& input : inputs.split("Sink Input #")) {
        if (input.contains(R"(application.name = "Pikoran")") && input.contains("Corked: no")) return true;
    }
    return false;
}

// The null sink's monitor, recorded from construction on, on a thread of its own.
class Recording {
public:
    explicit Recording(const Server& server) {
        const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = kRate / 100 * 2;
        const QByteArray address = server.address().toUtf8();
        pa_ = pa_simple_new(address.constData(), "cue test", PA_STREAM_RECORD, "@DEFAULT_MONITOR@", "recording", &format,
                            nullptr, &attr, nullptr);
        if (pa_ != nullptr) thread_ = std::thread([this] { run(); });
    }
    ~Recording() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (pa_ != nullptr) pa_simple_free(pa_);
    }
    // Plays a probe tone until it is heard: the server's null sink feeds its monitor
    // only once it has played something since the recording started.
    bool live(const Server& server, const QString& probe) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const qsizetype from = mark();
            QProcess::execute("paplay", {"--server=" + server.address(), probe});
            if (heard(from, 200).contains("probe")) return true;
        }
        return false;
    }

    // Samples so far: a mark for "after this moment".
    qsizetype mark() {
        const std::lock_guard lock(mutex_);
        return qsizetype(pcm_.size());
    }
    // The tones heard from `from` on, after waiting `ms` for them to play out.
    QStringList heard(qsizetype from, int ms = 700) {
        QTest::qWait(ms);
        std::vector<std::int16_t> part;
        {
            const std::lock_guard lock(mutex_);
            part.assign(pcm_.begin() + from, pcm_.end());
        }
        QStringList names;
        const auto tones = Tones();
        for (const auto& run : FindToneRuns(part, kRate, tones)) names << QString::fromStdString(tones[run.tone].name);
        return names;
    }

private:
    void run() {
        std::array<std::int16_t, kRate / 100> block{};
        while (!stop_ && pa_simple_read(pa_, block.data(), sizeof block, nullptr) == 0) {
            const std::lock_guard lock(mutex_);
            pcm_.insert(pcm_.end(), block.begin(), block.end());
        }
    }
    pa_simple* pa_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::vector<std::int16_t> pcm_;
};

}  // namespace

class CuePlayerTest : public QObject {
    Q_OBJECT

    QTemporaryDir serverDir_;
    std::unique_ptr<Server> server_;
    std::unique_ptr<Recording> recording_;

    QString probe() const { return serverDir_.filePath("probe.wav"); }

    // Plays `cue` and says which tones were heard after it.
    QStringList playAndListen(CuePlayer& player, Cue cue, int ms = 700) {
        QTest::qWait(300);  // whatever sounded before is over
        const qsizetype from = recording_->mark();
        player.play(cue);
        return recording_->heard(from, ms);
    }

private slots:
    void initTestCase() {
        QVERIFY(serverDir_.isValid());
        server_ = std::make_unique<Server>(serverDir_.path());
        // Every player in this process talks to this address, whether a server runs there or not.
        qputenv("PULSE_SERVER", server_->address().toUtf8());
        qputenv("XDG_RUNTIME_DIR", serverDir_.path().toUtf8());
        qputenv("HOME", serverDir_.path().toUtf8());
        if (!server_->start()) QSKIP("pulseaudio could not be started here");
        MakeTone(probe(), kProbeHz, {"-b", "16"}, 0.1);
        recording_ = std::make_unique<Recording>(*server_);
        QVERIFY(recording_->live(*server_, probe()));
    }

    void cleanupTestCase() {
        recording_.reset();
        server_.reset();
    }

    void everyWaveFlavourSounds_data() {
        QTest::addColumn<QStringList>("format");
        QTest::newRow("16-bit PCM") << QStringList{"-b", "16"};
        QTest::newRow("8-bit PCM") << QStringList{"-b", "8", "-e", "unsigned-integer"};
        QTest::newRow("24-bit PCM") << QStringList{"-b", "24"};
        QTest::newRow("32-bit float") << QStringList{"-b", "32", "-e", "floating-point"};
        QTest::newRow("IMA ADPCM") << QStringList{"-e", "ima-adpcm"};
        QTest::newRow("MS ADPCM") << QStringList{"-e", "ms-adpcm"};
        QTest::newRow("mu-law") << QStringList{"-e", "u-law"};
        QTest::newRow("A-law") << QStringList{"-e", "a-law"};
        QTest::newRow("stereo 48 kHz") << QStringList{"-c", "2", "-r", "48000", "-b", "16"};
    }
    void everyWaveFlavourSounds() {
        QFETCH(QStringList, format);
        QTemporaryDir dir;
        MakeCues(dir.path());
        MakeTone(Path(dir, Cue::Dealt), kSwappedHz, format);
        CuePlayer player(dir.path());
        QCOMPARE(playAndListen(player, Cue::Dealt), QStringList{"swapped"});
    }

    // Nothing here may hang or crash the game, now, at play or at the end, and the
    // other cues go on sounding; a broken cue still cuts off the one before it.
    void brokenFilesAreSilent_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("special");
        QTemporaryDir dir;
        MakeTone(dir.filePath("good.wav"), 440);
        const QByteArray wave = Read(dir.filePath("good.wav"));
        QVERIFY(wave.size() > 1000);
        QByteArray oneHz = wave;
        oneHz.replace(24, 8, QByteArray("\x01\x00\x00\x00\x02\x00\x00\x00", 8));  // rate 1, 2 bytes a second
        QTest::newRow("empty") << QByteArray() << "";
        QTest::newRow("garbage") << QByteArray(3000, '\x5a') << "";
        QTest::newRow("RIFF header only") << wave.left(12) << "";
        QTest::newRow("cut inside the format") << wave.left(30) << "";
        QTest::newRow("header without samples") << wave.left(44) << "";
        QTest::newRow("a rate of 1 Hz") << oneHz << "";
        QTest::newRow("a folder by that name") << QByteArray() << "folder";
        QTest::newRow("a pipe by that name") << QByteArray() << "fifo";
        QTest::newRow("a link to /dev/zero") << QByteArray() << "/dev/zero";
        QTest::newRow("a link to /proc/self/pagemap") << QByteArray() << "/proc/self/pagemap";
    }
    void brokenFilesAreSilent() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, special);
        QTemporaryDir dir;
        MakeCues(dir.path());
        const QString broken = Path(dir, Cue::Dealt);
        QVERIFY(QFile::remove(broken));
        if (special == "folder") QVERIFY(QDir().mkdir(broken));
        else if (special == "fifo") QCOMPARE(::mkfifo(QFile::encodeName(broken).constData(), 0600), 0);
        else if (special.startsWith('/')) QVERIFY(QFile::link(special, broken));
        else Write(broken, bytes);

        const qint64 readBefore = BytesRead();
        QElapsedTimer clock;
        clock.start();
        {
            auto player = std::make_unique<CuePlayer>(dir.path());
            QTest::qWait(300);
            const qsizetype from = recording_->mark();
            player->play(Cue::Lost);
            QTest::qWait(100);
            player->play(Cue::Dealt);  // cuts the lost cue off, and sounds nothing
            player->play(Cue::Dealt);
            const QStringList heard = recording_->heard(from);
            QCOMPARE(heard, QStringList{"quiz2.wav"});
            QCOMPARE(playAndListen(*player, Cue::Click), QStringList{"quiz4.wav"});
        }
        // Never read past the limit (16 MB), whatever the file claims or doesn't end.
        const qint64 read = BytesRead() - readBefore;
        QVERIFY2(read < 20 << 20, qPrintable(QString("%1 bytes read").arg(read)));
        QVERIFY2(clock.elapsed() < 30000, "playing took far too long");
    }

    // A game started with its cues off: the player stays off the server until a cue
    // is asked for, and that first cue still sounds.
    void notSoonReachesTheServerOnlyAtTheFirstCue() {
        QTemporaryDir dir;
        MakeCues(dir.path());
        const auto clients = [this] { return server_->pactl({"list", "short", "clients"}).value_or("?").count(u'\n'); };
        const qsizetype before = clients();
        CuePlayer player(dir.path(), false);
        QTest::qWait(800);  // far past the start of a player that starts soon
        QCOMPARE(clients(), before);
        QCOMPARE(playAndListen(player, Cue::Dealt), QStringList{"quiz3.wav"});
        QVERIFY(clients() > before);
    }

    // A cue cut short in its samples plays as far as it goes.
    void cutShortInTheSamplesPlaysItsStart() {
        QTemporaryDir dir;
        MakeCues(dir.path());
        MakeTone(Path(dir, Cue::Dealt), kSwappedHz);
        Write(Path(dir, Cue::Dealt), Read(Path(dir, Cue::Dealt)).left(44 + 2 * 44100 / 10));
        CuePlayer player(dir.path());
        QCOMPARE(playAndListen(player, Cue::Dealt), QStringList{"swapped"});
    }

    // The file is looked at for every cue: swapped, removed, put back.
    void fileChangesTakeEffectAtTheNextCue() {
        QTemporaryDir dir;
        MakeCues(dir.path());
        CuePlayer player(dir.path());
        QCOMPARE(playAndListen(player, Cue::Click), QStringList{"quiz4.wav"});

        MakeTone(dir.filePath("new.wav"), kSwappedHz);
        QVERIFY(QFile::remove(Path(dir, Cue::Click)));
        QVERIFY(QFile::rename(dir.filePath("new.wav"), Path(dir, Cue::Click)));
        QCOMPARE(playAndListen(player, Cue::Click), QStringList{"swapped"});

        QVERIFY(QFile::remove(Path(dir, Cue::Click)));
        QCOMPARE(playAndListen(player, Cue::Click), QStringList{});
        MakeTone(Path(dir, Cue::Click), 1480);
        QCOMPARE(playAndListen(player, Cue::Click), QStringList{"quiz4.wav"});
    }

    // What a mixer shows: one stream of ours under the event role, named by the cue
    // it plays, corked once the cue is over (so an idle game keeps nothing awake);
    // nothing of ours left in the server once the game has gone, run after run.
    void mixersSeeANamedEventStreamThatRestsWhenIdle() {
        QTemporaryDir dir;
        MakeCues(dir.path());
        for (int run = 0; run < 3; ++run) {
            {
                CuePlayer player(dir.path());
                QCOMPARE(playAndListen(player, Cue::Lost, 100), QStringList{"quiz2.wav"});
                const QString playing = server_->pactl({"list", "sink-inputs"}).value_or(QString());
                QVERIFY2(playing.contains(R"(media.role = "event")"), qPrintable(playing));
                QVERIFY2(playing.contains(R"(media.name = "quiz2.wav")"), qPrintable(playing));
                QVERIFY2(playing.contains(R"(application.name = "Pikoran")"), qPrintable(playing));
                QTRY_VERIFY_WITH_TIMEOUT(!OursRunning(*server_), 3000);
            }
            QTRY_COMPARE(server_->pactl({"list", "sink-inputs"}).value_or("?").count("Pikoran"), 0);
            QCOMPARE(server_->samples(), QStringList{});
        }
    }

    // A server that stops answering for a while (SIGSTOP, then SIGCONT), shorter and
    // longer than libpulse waits for an answer: the cues asked for meanwhile are far
    // too late when it answers again and never sound, not one and not all at once,
    // and neither does a cue of a game that ended meanwhile. The next cue sounds.
    void aStalledServerPlaysNothingLate_data() {
        QTest::addColumn<int>("stallMs");
        QTest::newRow("2 s") << 2000;
        QTest::newRow("35 s, past the reply timeout") << 35000;
    }
    void aStalledServerPlaysNothingLate() {
        QFETCH(int, stallMs);
        QTemporaryDir dir;
        MakeCues(dir.path());
        auto player = std::make_unique<CuePlayer>(dir.path());
        auto ending = std::make_unique<CuePlayer>(dir.path());
        QCOMPARE(playAndListen(*player, Cue::Dealt), QStringList{"quiz3.wav"});
        QCOMPARE(playAndListen(*ending, Cue::Click), QStringList{"quiz4.wav"});
        QTest::qWait(300);

        const qsizetype from = recording_->mark();
        QCOMPARE(::kill(static_cast<pid_t>(server_->pid()), SIGSTOP), 0);
        QElapsedTimer stalled;
        stalled.start();
        player->play(Cue::Dealt);
        for (int i = 0; i < 10; ++i) {
            QTest::qWait(100);
            player->play(i % 2 == 0 ? Cue::Click : Cue::Correct);
        }
        ending->play(Cue::Lost);
        ending.reset();
        QVERIFY2(stalled.elapsed() < stallMs, "the game waited for the stalled server");
        QTest::qWait(static_cast<int>(stallMs - stalled.elapsed()));
        QCOMPARE(::kill(static_cast<pid_t>(server_->pid()), SIGCONT), 0);
        QCOMPARE(recording_->heard(from, 1500), QStringList{});
        QCOMPARE(playAndListen(*player, Cue::Correct), QStringList{"quiz1.wav"});
        QCOMPARE(playAndListen(*player, Cue::Click), QStringList{"quiz4.wav"});
    }

    // A server with no sink at all fails every stream: a cue tries once more at the
    // most, so neither the game nor the server spends more than a trifle on cues.
    void aServerWithoutASinkIsNotHammered() {
        QTemporaryDir dir;
        MakeCues(dir.path());
        QTemporaryDir sinklessDir;
        Server sinkless(sinklessDir.path(), false);
        QVERIFY(sinkless.start());
        qputenv("PULSE_SERVER", sinkless.address().toUtf8());
        const auto serverBefore = sinkless.cpu();
        rusage before{}, after{};
        ::getrusage(RUSAGE_SELF, &before);
        {
            CuePlayer player(dir.path());
            for (int round = 0; round < 3; ++round) {
                for (const CueTone& t : kTones) {
                    player.play(t.cue);
                    QTest::qWait(150);
                }
            }
        }
        ::getrusage(RUSAGE_SELF, &after);
        qputenv("PULSE_SERVER", server_->address().toUtf8());
        const auto ms = [](const timeval& t) { return std::chrono::milliseconds(t.tv_sec * 1000 + t.tv_usec / 1000); };
        const auto ours = ms(after.ru_utime) + ms(after.ru_stime) - ms(before.ru_utime) - ms(before.ru_stime);
        const auto theirs = sinkless.cpu() - serverBefore;
        // Trying again and again within each cue's half second took over a second of
        // each side's time here; a try or two per cue takes a few milliseconds.
        QVERIFY2(ours < 500ms, qPrintable(QString("the game used %1 ms").arg(ours.count())));
        QVERIFY2(theirs < 500ms, qPrintable(QString("the server used %1 ms").arg(theirs.count())));
    }

    // A cue file on a mount that stopped answering: cues are asked for and the game
    // closes as if nothing were wrong; once the mount is gone, the cues sound again.
    void aStalledCueFileNeverHoldsUpTheGame() {
        StalledMount mount;
        if (!mount.start()) QSKIP("no FUSE here (needs /dev/fuse and fusermount3)");
        QTemporaryDir dir;
        MakeCues(dir.path());
        QVERIFY(QFile::remove(Path(dir, Cue::Dealt)));
        QVERIFY(QFile::link(mount.path() + "/stall.txt", Path(dir, Cue::Dealt)));

        // Each step, less the time it waits on purpose: nothing may hold up the window.
        QElapsedTimer clock;
        qint64 slowest = 0;
        const auto timed = [&](int waitMs, const auto& step) {
            clock.start();
            step();
            if (waitMs > 0) QTest::qWait(waitMs);
            slowest = std::max(slowest, clock.elapsed() - waitMs);
        };
        for (int game = 0; game < 2; ++game) {
            std::unique_ptr<CuePlayer> player;
            // Its start reads the cues, and hangs on the stalled one.
            timed(400, [&] { player = std::make_unique<CuePlayer>(dir.path()); });
            for (const CueTone& t : kTones) timed(50, [&] { player->play(t.cue); });
            if (game == 0) {
                timed(0, [&] { player.reset(); });  // closed while the file hangs
                continue;
            }
            mount.stop();
            QTest::qWait(700);  // the last cue asked for has sounded, or is too late by now
            QCOMPARE(playAndListen(*player, Cue::Click), QStringList{"quiz4.wav"});
            QCOMPARE(playAndListen(*player, Cue::Dealt), QStringList{});
        }
        QVERIFY2(slowest < 1000, qPrintable(QString("the window was held up %1 ms").arg(slowest)));
    }

    // No server at first: silence, nothing waits. Then one appears, goes and comes back.
    void aServerThatComesLaterIsFound() {
        QTemporaryDir dir;
        MakeCues(dir.path());
        QTemporaryDir lateDir;
        Server late(lateDir.path());
        qputenv("PULSE_SERVER", late.address().toUtf8());
        auto player = std::make_unique<CuePlayer>(dir.path());
        QElapsedTimer clock;
        clock.start();
        for (const CueTone& t : kTones) player->play(t.cue);
        QVERIFY2(clock.elapsed() < 1000, "cues waited for a server that isn't there");

        std::unique_ptr<Recording> recording;
        const auto startLate = [&] {
            recording.reset();
            if (!late.start()) return false;
            recording = std::make_unique<Recording>(late);
            return recording->live(late, probe());
        };
        QVERIFY(startLate());
        const auto heardOnLate = [&](Cue cue) {
            QTest::qWait(300);
            const qsizetype from = recording->mark();
            player->play(cue);
            return recording->heard(from);
        };
        // The first cue after the server came finds it and sounds.
        QCOMPARE(heardOnLate(Cue::Dealt), QStringList{"quiz3.wav"});
        // The server restarts: its samples are gone with it, and the next cue finds the new one.
        recording.reset();
        late.stop();
        player->play(Cue::Click);
        QVERIFY(startLate());
        QCOMPARE(heardOnLate(Cue::Click), QStringList{"quiz4.wav"});
        QCOMPARE(heardOnLate(Cue::Correct), QStringList{"quiz1.wav"});

        recording.reset();
        late.stop();
        clock.restart();
        player.reset();
        QVERIFY2(clock.elapsed() < 1000, "the player took long to close without a server");
        qputenv("PULSE_SERVER", server_->address().toUtf8());
    }
};

QTEST_MAIN(CuePlayerTest)
#include "cue_player_test.moc"
