// Cue player: silent without its files, the right cue started and the last one cut off,
// the files read once, and (where a private sound server can run) a cue really sounding.
#include <sys/prctl.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QtTest>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <optional>

#include "cue_player.h"

using pikoran::Cue;
using pikoran::ui::CuePlayer;

namespace {

constexpr std::array kCues{Cue::Correct, Cue::Lost, Cue::Dealt, Cue::Click};

QString FileName(Cue cue) {
    const std::string_view name = pikoran::CueFileName(cue);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

// Half a second of a sine at half scale: 16-bit PCM, mono, 44.1 kHz.
QByteArray Wave(double hz) {
    constexpr int kRate = 44100;
    constexpr int kFrames = kRate / 2;
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData("RIFF", 4);
    s << quint32(36 + 2 * kFrames);
    s.writeRawData("WAVEfmt ", 8);
    s << quint32(16) << quint16(1) << quint16(1) << quint32(kRate) << quint32(2 * kRate)
      << quint16(2) << quint16(16);
    s.writeRawData("data", 4);
    s << quint32(2 * kFrames);
    for (int i = 0; i < kFrames; ++i)
        s << qint16(std::lround(16000 * std::sin(2 * M_PI * hz * i / kRate)));
    return out;
}

void Write(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size(), qPrintable(path));
}

void WriteCues(const QString& dir) {
    double hz = 440;
    for (const Cue cue : kCues) {
        Write(dir + '/' + FileName(cue), Wave(hz));
        hz *= 1.5;
    }
}

QByteArray Patched(QByteArray wave, int at, const QByteArray& with) {
    return wave.replace(at, with.size(), with);
}

QByteArray Inserted(QByteArray wave, int at, const QByteArray& with) { return wave.insert(at, with); }

bool AllReadyBut(const CuePlayer& player, std::optional<Cue> leftOut) {
    return std::all_of(kCues.begin(), kCues.end(), [&](Cue cue) {
        return cue == leftOut ||
               (player.effect(cue) != nullptr && player.effect(cue)->status() == QSoundEffect::Ready);
    });
}

bool AllReady(const CuePlayer& player) { return AllReadyBut(player, std::nullopt); }

}  // namespace

class CuePlayerTest : public QObject {
    Q_OBJECT

    // A sound server of the test's own with one null sink, so nothing reaches the
    // speakers of whoever runs the tests and the sink's monitor can be recorded.
    QTemporaryDir serverDir_;
    QProcess server_;
    QString serverAddress_;
    bool serverUp_ = false;

private slots:
    void initTestCase() {
        QVERIFY(serverDir_.isValid());
        const QString socket = serverDir_.filePath("native");
        serverAddress_ = "unix:" + socket;
        // Every effect in this process talks to this address, whether the server runs or not.
        qputenv("PULSE_SERVER", serverAddress_.toUtf8());

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", serverDir_.path());
        env.insert("XDG_RUNTIME_DIR", serverDir_.path());
        server_.setProcessEnvironment(env);
        server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        server_.setStandardOutputFile(QProcess::nullDevice());
        // The server dies with the test, even when the test itself is killed.
        server_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        server_.start("pulseaudio",
                      {"-n", "--daemonize=no", "--system=false", "--exit-idle-time=-1",
                       "--use-pid-file=no", "--log-level=error", "-L", "module-null-sink sink_name=cues",
                       "-L", "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        if (!server_.waitForStarted(3000)) return;
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && server_.state() == QProcess::Running) {
            QProcess info;
            info.start("pactl", {"--server=" + serverAddress_, "info"});
            if (info.waitForFinished(2000) && info.exitStatus() == QProcess::NormalExit &&
                info.exitCode() == 0) {
                serverUp_ = true;
                return;
            }
            QTest::qWait(100);
        }
    }

    void cleanupTestCase() {
        if (server_.state() == QProcess::NotRunning) return;
        server_.terminate();
        if (!server_.waitForFinished(3000)) {
            server_.kill();
            server_.waitForFinished(3000);
        }
    }

    // Runs first, before any effect exists in the process: with no files there must be
    // no warning of any kind, now or when the deferred load comes round.
    void absentFilesAreSilent() {
        QTest::failOnWarning(QRegularExpression(".*"));
        QTemporaryDir dir;
        CuePlayer early(dir.path());
        CuePlayer player(dir.path());
        for (const Cue cue : kCues) {
            player.play(cue);
            player.play(cue);
            QCOMPARE(player.effect(cue), nullptr);
        }
        QTest::qWait(400);  // past the deferred load of `early`
        for (const Cue cue : kCues) QCOMPARE(early.effect(cue), nullptr);
    }

    void eachCueStartsAndCutsOffTheLast_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("plain folder") << "game" << "";
        QTest::newRow("folder given with a trailing slash") << "game" << "/";
        QTest::newRow("characters a URL would misread") << "キュー #1 ?%20" << "";
    }

    void eachCueStartsAndCutsOffTheLast() {
        QFETCH(QString, folder);
        QFETCH(QString, suffix);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(folder));
        const QString dir = root.filePath(folder);
        WriteCues(dir);

        CuePlayer player(dir + suffix);
        for (const Cue cue : kCues) {
            // The first play loads all four files; nothing here waits for them to be read,
            // and a cue asked for while its file is still loading starts when it is ready.
            player.play(cue);
            for (const Cue other : kCues) {
                QVERIFY(player.effect(other) != nullptr);
                QCOMPARE(player.effect(other)->isPlaying(), other == cue);
            }
        }
        QTRY_VERIFY(AllReady(player));
        for (const Cue cue : kCues) {
            QCOMPARE(player.effect(cue)->source(), QUrl::fromLocalFile(dir + '/' + FileName(cue)));
        }

        // play() is back while the cue still sounds: it never waits for the end.
        player.play(Cue::Correct);
        QVERIFY(player.effect(Cue::Correct)->isPlaying());

        // The same cue again starts over: stopped, then started.
        QSignalSpy spy(player.effect(Cue::Correct), &QSoundEffect::playingChanged);
        player.play(Cue::Correct);
        QCOMPARE(spy.count(), 2);
        QVERIFY(player.effect(Cue::Correct)->isPlaying());
    }

    void filesAreReadOnceShortlyAfterStartUp() {
        QTemporaryDir dir;
        WriteCues(dir.path());
        CuePlayer player(dir.path());
        // Nothing is read while the window is being built...
        for (const Cue cue : kCues) QCOMPARE(player.effect(cue), nullptr);
        // ...but soon after, without any cue asked for.
        QTRY_VERIFY(AllReady(player));
        std::array<const QSoundEffect*, kCues.size()> loaded{};
        for (std::size_t i = 0; i < kCues.size(); ++i) loaded[i] = player.effect(kCues[i]);

        // From now on the files are never looked at again.
        for (const Cue cue : kCues) QVERIFY(QFile::remove(dir.filePath(FileName(cue))));
        player.load();
        for (std::size_t i = 0; i < kCues.size(); ++i) {
            player.play(kCues[i]);
            QCOMPARE(player.effect(kCues[i]), loaded[i]);
            QCOMPARE(loaded[i]->status(), QSoundEffect::Ready);
            QVERIFY(loaded[i]->isPlaying());
        }
    }

    // Qt's loader waits forever on a wave that is cut short, and then hangs the next
    // release of any sound (here: the end of the test). Such files must stay silent.
    void brokenFilesAreSilent_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("folder");
        const QByteArray wave = Wave(880);
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("not a wave") << QByteArray("RIFF, but not a wave at all") << false;
        QTest::newRow("RIFF header only") << wave.left(12) << false;
        QTest::newRow("cut inside the format") << wave.left(30) << false;
        QTest::newRow("header without samples") << wave.left(44) << false;
        QTest::newRow("cut short in the samples") << wave.left(1000) << false;
        QTest::newRow("empty sample chunk") << Patched(wave.left(44), 40, {4, '\0'}) << false;
        QTest::newRow("RIFF size past the end") << Patched(wave, 4, "\xff\xff\xff\x7f") << false;
        QTest::newRow("oversized chunk before the samples")
            << Inserted(wave, 36, {"LIST\x00\x00\x10\x00", 8}) << false;
        QTest::newRow("odd-sized chunk before the samples")
            << Inserted(wave, 36, {"LIST\x03\x00\x00\x00" "abc\0", 12}) << false;
        QTest::newRow("samples ending in part of a frame")
            << Patched(wave + '\0', 40, {"\x45\xac\x00\x00", 4}) << false;
        QTest::newRow("24-bit samples") << Patched(wave, 34, {"\x18\x00", 2}) << false;
        QTest::newRow("compressed format") << Patched(wave, 20, {"\x02\x00", 2}) << false;
        QTest::newRow("a folder by that name") << QByteArray() << true;
    }

    void brokenFilesAreSilent() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, folder);
        QTemporaryDir dir;
        WriteCues(dir.path());
        const QString broken = dir.filePath(FileName(Cue::Dealt));
        QVERIFY(QFile::remove(broken));
        if (folder) QVERIFY(QDir().mkdir(broken));
        else Write(broken, bytes);

        CuePlayer player(dir.path());
        player.load();
        QCOMPARE(player.effect(Cue::Dealt), nullptr);
        QTRY_VERIFY(AllReadyBut(player, Cue::Dealt));
        player.play(Cue::Click);
        player.play(Cue::Dealt);  // nothing to start, but the click is cut off all the same
        QVERIFY(!player.effect(Cue::Click)->isPlaying());
        player.play(Cue::Click);  // the good cues are untouched
        QVERIFY(player.effect(Cue::Click)->isPlaying());
    }

    // Chunks the game has no use for are passed over, before the format and after it.
    void extraChunksArePassedOver() {
        QTemporaryDir dir;
        WriteCues(dir.path());
        const QByteArray listed = Inserted(Wave(660), 36, {"LIST\x04\x00\x00\x00" "abcd", 12});
        Write(dir.filePath(FileName(Cue::Dealt)), Inserted(listed, 12, {"JUNK\x02\x00\x00\x00xy", 10}));
        CuePlayer player(dir.path());
        player.load();
        QVERIFY(player.effect(Cue::Dealt) != nullptr);
        QTRY_VERIFY(AllReady(player));
    }

    // The whole way down: a cue played comes out of the sound server, for about as
    // long as the wave lasts, and the warm-up before it is never heard.
    void cueReachesTheSink() {
        if (!serverUp_) QSKIP("pulseaudio could not be started here");
        QProcess recorder;
        recorder.start("parec", {"--server=" + serverAddress_, "--device=cues.monitor", "--raw",
                                 "--format=s16le", "--channels=1", "--rate=44100", "--latency-msec=20"});
        if (!recorder.waitForStarted(3000)) QSKIP("parec could not be started here");

        qint64 samples = 0, firstLoud = -1, lastLoud = -1;
        QByteArray pending;
        auto listen = [&] {
            pending += recorder.readAllStandardOutput();
            const qsizetype whole = pending.size() & ~qsizetype(1);
            for (qsizetype i = 0; i < whole; i += 2, ++samples) {
                const qint16 v = qint16(quint8(pending[i]) | (quint8(pending[i + 1]) << 8));
                if (std::abs(v) > 2000) {
                    if (firstLoud < 0) firstLoud = samples;
                    lastLoud = samples;
                }
            }
            pending.remove(0, whole);
        };

        QTemporaryDir dir;
        WriteCues(dir.path());
        CuePlayer player(dir.path());
        player.load();
        QTRY_VERIFY(AllReady(player));
        QTRY_VERIFY_WITH_TIMEOUT((listen(), samples > 44100 / 5), 3000);  // a silent moment
        QCOMPARE(firstLoud, -1);

        const qint64 playedAt = samples;
        player.play(Cue::Lost);
        // Half a second of sine, less the ~0.1 s the server may clip: well over 0.25 s loud.
        QTRY_VERIFY_WITH_TIMEOUT((listen(), firstLoud >= 0 && samples - firstLoud > 44100), 4000);
        QVERIFY(firstLoud >= playedAt);
        QVERIFY2(lastLoud - firstLoud > 44100 / 4,
                 qPrintable(QString("loud for %1 samples only").arg(lastLoud - firstLoud)));
        recorder.kill();
        recorder.waitForFinished(3000);
    }
};

QTEST_MAIN(CuePlayerTest)
#include "cue_player_test.moc"
