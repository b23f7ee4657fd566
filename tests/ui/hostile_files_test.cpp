// Files that attack the game: a record file that is huge, endless, zero-filled or
// starts with a byte-order mark; problem files that never end or are UTF-16; file
// names with control characters; UTF-32; a record that failed to save; two copies
// of the game saving their records in one folder, one of them slow; another user
// trying to hold the record's lock; and a termination signal while a box would wait.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <QDeadlineTimer>
#include <QDialog>
#include <QElapsedTimer>
#include <QStandardPaths>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Unit1.h"
#include "form_doubles.h"
#include "form_probe.h"
#include "close_on_signal.h"
#include "dialogs.h"
#include "drawn_items.h"
#include "effects.h"
#include "file_access.h"
#include "file_list.h"
#include "form_panel.h"
#include "message_text.h"
#include "platform_error.h"
#include "problem_browser.h"
#include "record_store.h"

using pikoran::platform::PlatformError;
using pikoran::ui::FormProbe;
using pikoran::ui::testing::RecordingCues;
using pikoran::ui::testing::kFixedSeed;

namespace {

// The error boxes go to `errors` while one is given; with none, the real, modal boxes show.
class SwitchableDialogs final : public pikoran::ui::Dialogs {
public:
    void message(QWidget* parent, const QString& text) override {
        if (errors == nullptr) pikoran::ui::ShowMessageBox(parent, text);
    }
    void error(QWidget* parent, const QString& message) override {
        if (errors != nullptr)
            *errors << message;
        else
            pikoran::ui::ShowErrorBox(parent, message);
    }

    QStringList* errors = nullptr;
};

// The boxes, cues and record store of one form, which outlive it.
struct Services {
    SwitchableDialogs dialogs;
    RecordingCues cues;
    std::unique_ptr<pikoran::platform::RecordStore> records;
    Tvorta::Services operator()(const QString& folder) {
        records = std::make_unique<pikoran::platform::RecordStore>(pikoran::platform::RecordFilePath(folder));
        return {pikoran::game::RandomSource(kFixedSeed), dialogs, cues, *records};
    }
};

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool Sparse(const QString& path, qint64 size) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// Plays one game on `form` with the file it has loaded: `correct` answers solved at
// once with two clicks a move, the rest given up. Returns the final score.
int PlayGame(Tvorta& form, int correct) {
    for (int q = 0; q < 10; ++q) {
        form.Button2Click();
        for (int i = 0; i < 20 && FormProbe(form).timer("Timer1")->isActive(); ++i) form.Timer1Timer();
        if (q >= correct) {
            form.Button3Click();
            continue;
        }
        const QString answer = FormProbe(form).edit("Edit2")->text();
        for (int target = 0; target < answer.size(); ++target) {
            int from = target;
            while (FormProbe(form).letterPanel(from)->caption() != QString(answer[target])) ++from;
            if (from == target) continue;
            form.pclick(FormProbe(form).letterPanel(from));
            form.pclick(FormProbe(form).letterPanel(target));
        }
        form.Button1Click();
    }
    return FormProbe(form).label("Label7")->caption().toInt();
}

// A folder with a record file and a problem file, and the window on it.
struct Game {
    QTemporaryDir dir;
    QStringList errors;
    Services services;
    std::unique_ptr<Tvorta> form;

    QString file(const QString& name) const { return QDir(QDir::cleanPath(dir.path())).filePath(name); }
    void open(const QByteArray& record = "0\r\n") {
        QVERIFY(WriteFile(file("hi.dat"), record));
        QVERIFY(WriteFile(file("words.txt"), "ABCD\r\n"));
        services.dialogs.errors = &errors;
        form = std::make_unique<Tvorta>(QDir::cleanPath(dir.path()), services(QDir::cleanPath(dir.path())));
        pick("words.txt");
    }
    void pick(const QString& name) {
        FormProbe(*form).browser()->setDirectory(QDir::cleanPath(dir.path()));
        auto* list = FormProbe(*form).browser()->fileList();
        // The list shows control characters in a name written out.
        const auto found = list->findItems(pikoran::platform::VisibleText(name), Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        list->setCurrentItem(found.first());
        form->FileListBox1Click();
        QTRY_VERIFY(!form->loadingProblemFile());
    }
};

// "--child copy FOLDER CORRECT": one copy of the game on FOLDER. Says "ready" once
// started; on "play" plays a game of CORRECT correct answers and says "score: N"
// and "best: <best-record box>"; ends on "quit".
// "--child save-many FOLDER PARITY": saves the records PARITY, PARITY + 2, ... 1999.
// "--child save-one PATH VALUE": saves the record VALUE and says "done".
// "--child hold FOLDER": as another user, locks the folder and every file in it that
// it can open, says "ready" and holds them until its input ends.
// "--child terminate FOLDER": a window with a record it could not save gets SIGTERM;
// says "boxes: N" (boxes that waited for an answer) once the event loop ends.
int Child(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[0];
    if (mode == "save-one" && argc == 3) {
        const QString path = QString::fromLocal8Bit(argv[1]);
        try {
            const auto higher = pikoran::platform::SaveRecordFile(path, pikoran::game::SaveRecord{std::string(argv[2]) + "\r\n"});
            std::cout << (higher ? "kept the higher record" : "done") << std::endl;
        } catch (const PlatformError& error) {
            std::cout << "error: " << error.what() << std::endl;
        }
        return 0;
    }
    if (mode == "hold") {
        std::vector<int> held;
        const int folder = ::open(argv[1], O_RDONLY | O_DIRECTORY);
        if (folder >= 0 && ::flock(folder, LOCK_EX | LOCK_NB) == 0) held.push_back(folder);
        for (const QString& name : QDir(QString::fromLocal8Bit(argv[1])).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const int fd = ::open(QFile::encodeName(QString::fromLocal8Bit(argv[1]) + '/' + name).constData(), O_RDONLY | O_NONBLOCK);
            if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) held.push_back(fd);
        }
        std::cout << "ready " << held.size() << std::endl;
        std::string rest((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        return 0;
    }
    if (mode == "terminate") {
        QApplication app(argc, argv);
        const QString folder = QString::fromLocal8Bit(argv[1]);
        Services services;
        Tvorta form(folder, services(folder));
        form.show();
        // hi.dat turns into a folder: the new record can't be saved (as on a full disk).
        QFile::remove(folder + "/hi.dat");
        QDir(folder).mkdir("hi.dat");
        FormProbe(form).browser()->setDirectory(folder);
        FormProbe(form).browser()->fileList()->setCurrentRow(0);
        form.FileListBox1Click();
        while (form.loadingProblemFile()) QTest::qWait(5);
        // "after": the signal comes once the game's box was answered; "box-open":
        // while the box of the failed save waits for an answer.
        const bool boxOpen = argc > 2 && std::string(argv[2]) == "box-open";
        QStringList errors;
        if (!boxOpen) {
            services.dialogs.errors = &errors;
            PlayGame(form, 1);
            while (form.savingRecord()) QTest::qWait(5);
            if (errors.size() != 1) return 3;
        }
        services.dialogs.errors = nullptr;  // the real, modal boxes from here on
        pikoran::platform::CloseOnTerminationSignals(&form);
        int boxes = 0;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&boxes] {
            if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                ++boxes;  // waits for an answer nobody gives: closed here so the test ends
                box->done(QDialog::Rejected);
            }
        });
        // Long after the signal has been handled: a box open then is one that waits.
        watch.start(2000);
        QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
        if (boxOpen) {
            PlayGame(form, 1);  // its end shows the box; the signal comes in the box's loop
            QTest::qWait(2500);
        } else {
            QApplication::exec();
        }
        std::cout << "boxes: " << boxes << (form.isVisible() ? " shown" : "") << std::endl;
        return 0;
    }
    if (argc != 3) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (mode == "save-many") {
        // Each copy beats its own last record every time, the two copies in turns:
        // without the lock one reads the other's record, the other saves a higher
        // one, and the first then writes its lower one over it.
        const int parity = std::stoi(argv[2]);
        for (int i = 0; i < 1000; ++i) {
            const std::string value = std::to_string(2 * i + parity);
            (void)pikoran::platform::SaveRecordFile(folder + "/hi.dat", pikoran::game::SaveRecord{value + "\r\n"});
        }
        return 0;
    }
    QApplication app(argc, argv);
    QStringList errors;
    Services services;
    services.dialogs.errors = &errors;
    Tvorta form(folder, services(folder));
    const int correct = std::stoi(argv[2]);
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line) && line != "quit";) {
        FormProbe(form).browser()->setDirectory(folder);
        FormProbe(form).browser()->fileList()->setCurrentRow(0);
        form.FileListBox1Click();
        while (form.loadingProblemFile()) QTest::qWait(5);
        const int score = PlayGame(form, correct);
        while (form.savingRecord()) QTest::qWait(5);
        std::cout << "score: " << score << "\nbest: " << FormProbe(form).label("Label12")->caption().toStdString()
                  << "\nerrors: " << errors.size() << std::endl;
    }
    return 0;
}

// The process that strace (`tracer`) started, or 0 while there is none yet.
qint64 TracedChild(qint64 tracer) {
    QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(tracer));
    if (children.open(QIODevice::ReadOnly)) return children.readAll().trimmed().split(' ').value(0).toLongLong();
    // Kernels without that file: the process whose parent is the tracer.
    for (const QString& pid : QDir("/proc").entryList(QDir::Dirs)) {
        QFile stat("/proc/" + pid + "/stat");
        if (pid.toLongLong() <= 0 || !stat.open(QIODevice::ReadOnly)) continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == tracer) return pid.toLongLong();
    }
    return 0;
}

// Whether process `pid` holds a lock taken with flock (from /proc/locks).
bool HoldsALock(qint64 pid) {
    QFile locks("/proc/locks");
    if (pid <= 0 || !locks.open(QIODevice::ReadOnly)) return false;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 4 && fields[1] == "FLOCK" && fields[4].toLongLong() == pid) return true;
    }
    return false;
}

}  // namespace

class HostileFilesTest : public QObject {
    Q_OBJECT

private slots:
    // A record file that is no record: refused at start-up with the whole message,
    // control bytes shown, the quote cut to 40 characters, a huge file not read.
    void startUpWithAHostileRecord_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");  // "%1" stands for the record's path
        QTest::newRow("zero-filled") << "zeros" << "'" + QString("\\x00").repeated(16) + "' は整数ではありません";
        QTest::newRow("control bytes") << "controls" << "'1\\x1b[2J\\x07\\x7f' は整数ではありません";
        QTest::newRow("a line 0 of 60 KB") << "long" << "'" + QString(40, 'a') + "…' は整数ではありません";
        QTest::newRow("200 MB, sparse") << "sparse" << "ファイル %1 は大きすぎて読めません (64 KB まで)";
        QTest::newRow("a link to /proc/self/pagemap") << "pagemap" << "ファイル %1 は大きすぎて読めません (64 KB まで)";
    }
    void startUpWithAHostileRecord() {
        QFETCH(QString, how);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString record = QDir(QDir::cleanPath(dir.path())).filePath("hi.dat");
        if (how == "zeros") QVERIFY(WriteFile(record, QByteArray(16, '\0')));
        if (how == "controls") QVERIFY(WriteFile(record, "1\x1b[2J\x07\x7f\r\n"));
        if (how == "long") QVERIFY(WriteFile(record, QByteArray(60000, 'a')));
        if (how == "sparse") QVERIFY(Sparse(record, 200'000'000));
        if (how == "pagemap") {
            if (::access("/proc/self/pagemap", R_OK) != 0) QSKIP("no /proc/self/pagemap here");
            QVERIFY(QFile::link("/proc/self/pagemap", record));
        }
        try {
            Services services;
            Tvorta form(QDir::cleanPath(dir.path()), services(QDir::cleanPath(dir.path())));
            QFAIL("the window started");
        } catch (const PlatformError& error) {
            QCOMPARE(error.message(), message.contains("%1") ? message.arg(record) : message);
        }
    }

    // Saved by an editor with a byte-order mark: line 0 is read past it.
    void recordWithAByteOrderMark() {
        Game g;
        g.open("\xEF\xBB\xBF" "1234\r\nnotes\r\n");
        QCOMPARE(FormProbe(*g.form).label("Label12")->caption(), QStringLiteral("1234"));
        QCOMPARE(g.form->game().fields().bestScore, 1234);
    }

    // Problem files that never end, or are UTF-16; names with control characters.
    void hostileProblemFiles() {
        Game g;
        g.open();
        if (::access("/proc/self/pagemap", R_OK) == 0) {
            QVERIFY(QFile::link("/proc/self/pagemap", g.file("x.txt")));
            g.pick("x.txt");
            QCOMPARE(g.errors.value(0), QStringLiteral("ファイル %1 は大きすぎて読めません (32 MB まで)").arg(g.file("x.txt")));
            QCOMPARE(g.form->game().Memo1().ToVector(), std::vector<std::string>{"ABCD"});
        }
        g.errors.clear();
        QVERIFY(Sparse(g.file("huge.txt"), qint64{1} << 30));
        g.pick("huge.txt");
        QCOMPARE(g.errors.value(0), QStringLiteral("ファイル %1 は大きすぎて読めません (32 MB まで)").arg(g.file("huge.txt")));

        // UTF-16 little-endian: "あい,いあ" and "xy".
        QVERIFY(WriteFile(g.file("wide.txt"), QByteArray("\xFF\xFE\x42\x30\x44\x30,\x00\x44\x30\x42\x30\r\x00\n\x00x\x00y\x00", 20)));
        g.pick("wide.txt");
        QCOMPARE(g.form->game().Memo1().ToVector(),
                 (std::vector<std::string>{"\x82\xa0\x82\xa2,\x82\xa2\x82\xa0", "xy"}));

        // Broken UTF-16 under a name that would rewrite the terminal and the message.
        const QString name = QStringLiteral("bad\x1b[31m\nname.txt");
        QVERIFY(WriteFile(g.file(name), QByteArray("\xFF\xFE\x00\xD8", 4)));
        g.errors.clear();
        g.pick(name);
        QCOMPARE(g.errors.value(0), QStringLiteral("ファイル %1 の UTF-16 を変換できません")
                                        .arg(g.file(QStringLiteral("bad\\x1b[31m\\x0aname.txt"))));
        QCOMPARE(g.form->game().Memo1().size(), std::size_t{2});

        // UTF-32 is refused by name, its NULs never dealt.
        QVERIFY(WriteFile(g.file("wide32.txt"), QByteArray("\xFF\xFE\x00\x00x\x00\x00\x00y\x00\x00\x00", 12)));
        g.errors.clear();
        g.pick("wide32.txt");
        QCOMPARE(g.errors.value(0), QStringLiteral("ファイル %1 は UTF-32 なので読めません").arg(g.file("wide32.txt")));
        QCOMPARE(g.form->game().Memo1().size(), std::size_t{2});
    }

    // hi.dat can't be written (here: it is a folder) when a game sets a new best; once
    // it can be again, the next game end saves that record whatever its own score.
    void unsavedRecordIsSavedAtTheNextGameEnd() {
        Game g;
        g.open("12345\r\nkeep\r\n");
        QVERIFY(QFile::remove(g.file("hi.dat")));
        QVERIFY(QDir(g.dir.path()).mkdir("hi.dat"));
        const int best = PlayGame(*g.form, 1);
        QVERIFY(best > 12345);
        QTRY_COMPARE(g.errors, QStringList{QStringLiteral("ファイル %1 を作成できません").arg(g.file("hi.dat"))});
        QVERIFY(QDir(g.file("hi.dat")).removeRecursively());
        QVERIFY(WriteFile(g.file("hi.dat"), "12345\r\nkeep\r\n"));
        QCOMPARE(PlayGame(*g.form, 0), 0);
        QTRY_COMPARE(ReadFile(g.file("hi.dat")), QByteArray::number(best) + "\r\nkeep\r\n");
        QTRY_VERIFY(!g.form->savingRecord());
        QCOMPARE(g.errors.size(), 1);
        // Saved: closing saves nothing more.
        QVERIFY(WriteFile(g.file("hi.dat"), "1\r\n"));
        g.form->close();
        QVERIFY(!g.form->savingRecord());
        QCOMPARE(ReadFile(g.file("hi.dat")), QByteArray("1\r\n"));
    }

    // ... and when the window closes first, then; an ordinary close saves nothing.
    void unsavedRecordIsSavedWhenTheWindowCloses() {
        Game g;
        g.open("100\r\n");
        QVERIFY(QFile::remove(g.file("hi.dat")));
        QVERIFY(QDir(g.dir.path()).mkdir("hi.dat"));
        const int best = PlayGame(*g.form, 1);
        QTRY_COMPARE(g.errors.size(), 1);
        QVERIFY(QDir(g.file("hi.dat")).removeRecursively());
        g.form->close();
        QTRY_COMPARE(ReadFile(g.file("hi.dat")), QByteArray::number(best) + "\r\n");

        Game plain;
        plain.open("100\r\n");
        QVERIFY(QFile::remove(plain.file("hi.dat")));
        plain.form->close();
        QVERIFY(!QFile::exists(plain.file("hi.dat")));
    }

    // The reset still writes 0, whatever another copy saved meanwhile.
    void resetWritesZeroOverAHigherRecord() {
        Game g;
        g.open("100\r\n");
        QVERIFY(WriteFile(g.file("hi.dat"), "999999\r\n"));
        g.form->Panel15Click();
        QTRY_COMPARE(ReadFile(g.file("hi.dat")), QByteArray("0\r\n"));
        QCOMPARE(FormProbe(*g.form).label("Label12")->caption(), QStringLiteral("0"));
    }

    // Two copies of the game in one folder, both started on the record 0, each ends a
    // game: whichever ends first, the higher score is what the file holds; a copy
    // that ends lower after the higher one was saved shows the higher record.
    void twoCopiesKeepTheHigherRecord_data() {
        QTest::addColumn<bool>("higherFirst");
        QTest::newRow("higher ends first") << true;
        QTest::newRow("lower ends first") << false;
    }
    void twoCopiesKeepTheHigherRecord() {
        QFETCH(bool, higherFirst);
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("hi.dat"), "0\r\n"));
        QVERIFY(WriteFile(dir.filePath("words.txt"), "ABCD\r\n"));
        // Ten correct answers earn more than five.
        QProcess fast, slow;
        for (auto [copy, correct] : {std::pair{&fast, "10"}, std::pair{&slow, "5"}}) {
            copy->setProcessEnvironment([] {
                auto env = QProcessEnvironment::systemEnvironment();
                env.insert("QT_QPA_PLATFORM", "offscreen");
                return env;
            }());
            copy->start(QCoreApplication::applicationFilePath(), {"--child", "copy", dir.path(), correct});
            QVERIFY(copy->waitForStarted(5000));
            QVERIFY(copy->waitForReadyRead(20000));
            QCOMPARE(copy->readLine().trimmed(), QByteArray("ready"));
        }
        const auto play = [](QProcess* copy) {
            copy->write("play\n");
            QMap<QByteArray, QByteArray> said;
            while (said.size() < 3 && copy->waitForReadyRead(30000)) {
                while (copy->canReadLine()) {
                    const QByteArray line = copy->readLine().trimmed();
                    said[line.left(line.indexOf(':'))] = line.mid(line.indexOf(':') + 2);
                }
            }
            return said;
        };
        const auto first = play(higherFirst ? &fast : &slow);
        const auto second = play(higherFirst ? &slow : &fast);
        const auto& high = higherFirst ? first : second;
        const auto& low = higherFirst ? second : first;
        for (QProcess* copy : {&fast, &slow}) {
            copy->write("quit\n");
            QVERIFY(copy->waitForFinished(10000));
        }
        QVERIFY(high.value("score").toInt() > low.value("score").toInt());
        QCOMPARE(ReadFile(dir.filePath("hi.dat")), high.value("score") + "\r\n");
        QCOMPARE(low.value("best"), higherFirst ? high.value("score") : low.value("score"));
        QCOMPARE(high.value("errors"), QByteArray("0"));
        QCOMPARE(low.value("errors"), QByteArray("0"));
    }

    // A copy whose save is slow (its fsync held up 6 s by strace) holds the lock all
    // that time: the other copy waits for it, with its window answering, then finds
    // the record the slow one saved and writes its higher one. Also in a folder whose
    // name is not UTF-8, reached as the game reaches it, through /proc/self/fd.
    void aSlowSaveIsWaitedFor_data() {
        QTest::addColumn<bool>("byteName");
        QTest::newRow("plain folder") << false;
        QTest::newRow("folder named with 0xFF") << true;
    }
    void aSlowSaveIsWaitedFor() {
        QFETCH(bool, byteName);
        int fd = -1;
        QTemporaryDir dir;
        // QTemporaryDir can't remove a name that is not UTF-8.
        const std::unique_ptr<void, std::function<void(void*)>> cleanUp(&fd, [&](void*) {
            if (fd >= 0) ::close(fd);
            std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(dir.path()).toStdString()) / "rec\xff");
        });
        const QString strace = QStandardPaths::findExecutable("strace");
        if (strace.isEmpty()) QSKIP("strace is not installed");
        QString folder = QDir::cleanPath(dir.path());
        QString childFolder = folder;
        if (byteName) {
            const QByteArray bytes = QFile::encodeName(folder) + "/rec\xff";
            QVERIFY(::mkdir(bytes.constData(), 0700) == 0);
            fd = ::open(bytes.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            QVERIFY(fd >= 0);
            folder = QStringLiteral("/proc/self/fd/%1").arg(fd);
            childFolder = QStringLiteral("/proc/%1/fd/%2").arg(::getpid()).arg(fd);
        }
        QVERIFY(WriteFile(folder + "/hi.dat", "0\r\n"));
        QProcess slow;
        slow.start(strace, {"-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:delay_exit=6000000",
                            QCoreApplication::applicationFilePath(), "--child", "save-one", childFolder + "/hi.dat", "241000"});
        QVERIFY(slow.waitForStarted(5000));
        // The copy under strace holds a lock (the system's list of locks says so):
        // it is in the middle of its save.
        QDeadlineTimer deadline(20000);
        while (!HoldsALock(TracedChild(slow.processId())) && slow.state() != QProcess::NotRunning && !deadline.hasExpired()) {
            QTest::qWait(10);
        }
        if (slow.state() == QProcess::NotRunning && slow.readAllStandardError().contains("ptrace")) {
            QSKIP("strace may not trace here (no ptrace in this container)");
        }
        QVERIFY2(HoldsALock(TracedChild(slow.processId())), "the slow copy never held a lock");

        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(50);
        pikoran::platform::RecordStore store(folder + "/hi.dat");
        QSignalSpy saved(&store, &pikoran::platform::RecordStore::saved);
        store.save(pikoran::game::SaveRecord{"246000\r\n"});
        QTRY_VERIFY_WITH_TIMEOUT(store.idle(), 30000);
        tick.stop();
        QCOMPARE(saved.size(), 1);
        // (Its end may have been seen already while the save waited.)
        QVERIFY(slow.state() == QProcess::NotRunning || slow.waitForFinished(30000));
        QCOMPARE(slow.readAllStandardOutput().trimmed(), QByteArray("done"));
        QCOMPARE(ReadFile(folder + "/hi.dat"), QByteArray("246000\r\n"));
        QVERIFY2(ticks >= 10, qPrintable(QStringLiteral("the event loop ran %1 times while waiting").arg(ticks)));
    }

    // Another user who can read the folder locks it and every file there it can
    // open: the save neither waits for them nor goes ahead unlocked. A lock file
    // planted by someone else (a link, a file of theirs) is refused, nothing written.
    void aStrangerCannotHoldTheLock() {
        if (::geteuid() != 0) QSKIP("needs root to run a second user");
        // The stranger can't reach into the build tree (its clone may be mode 0700),
        // nor into TMPDIR: what it runs and the folder it locks live in a folder of
        // their own under /tmp that everyone may enter, removed with `stage`.
        QTemporaryDir stage(QStringLiteral("/tmp/pikoran-stranger-XXXXXX"));
        QVERIFY(stage.isValid());
        QVERIFY(::chmod(QFile::encodeName(stage.path()).constData(), 0755) == 0);
        const QString helper = stage.path() + "/helper";
        QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), helper));
        QVERIFY(::chmod(QFile::encodeName(helper).constData(), 0755) == 0);
        const QString folder = QDir::cleanPath(stage.path() + "/game");
        QVERIFY(QDir().mkdir(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0755) == 0);
        QVERIFY(WriteFile(folder + "/hi.dat", "100\r\n"));
        QVERIFY(!pikoran::platform::SaveRecordFile(folder + "/hi.dat", pikoran::game::SaveRecord{"150\r\n"}).has_value());

        QProcess stranger;
        stranger.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(99);
        });
        stranger.setWorkingDirectory(stage.path());
        stranger.start(helper, {"--child", "hold", folder});
        QVERIFY(stranger.waitForReadyRead(20000));
        QVERIFY(stranger.readLine().startsWith("ready"));
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!pikoran::platform::SaveRecordFile(folder + "/hi.dat", pikoran::game::SaveRecord{"200\r\n"}).has_value());
        // A save of a few bytes: far below the seconds a stalled lock would take.
        QVERIFY2(clock.elapsed() < 2500, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
        QCOMPARE(ReadFile(folder + "/hi.dat"), QByteArray("200\r\n"));
        stranger.closeWriteChannel();
        QVERIFY(stranger.waitForFinished(10000));

        const QStringList planted = QDir(folder).entryList({".pikoran*"}, QDir::Files | QDir::Hidden | QDir::System);
        QCOMPARE(planted.size(), 1);
        const QByteArray lock = QFile::encodeName(folder + '/' + planted.first());
        for (const char* how : {"link", "theirs"}) {
            QVERIFY(::unlink(lock.constData()) == 0);
            if (std::strcmp(how, "link") == 0) {
                QVERIFY(::symlink(QFile::encodeName(folder + "/victim").constData(), lock.constData()) == 0);
            } else {
                QVERIFY(WriteFile(QFile::decodeName(lock), ""));
                QVERIFY(::chown(lock.constData(), 65534, 65534) == 0);
                QVERIFY(::chmod(lock.constData(), 0666) == 0);
            }
            QString message;
            try {
                (void)pikoran::platform::SaveRecordFile(folder + "/hi.dat", pikoran::game::SaveRecord{"300\r\n"});
            } catch (const PlatformError& error) {
                message = error.message();
            }
            QVERIFY2(message.contains(QFile::decodeName(lock)), qPrintable(how + (": " + message)));
            QCOMPARE(ReadFile(folder + "/hi.dat"), QByteArray("200\r\n"));
            QVERIFY(!QFile::exists(folder + "/victim"));
        }
    }

    // A termination signal while a record is unsaved and can't be saved (a full
    // disk): the window closes and the program ends without a box waiting, also
    // when the signal comes while the game's box is open.
    void terminationNeverWaitsOnABox_data() {
        QTest::addColumn<QString>("when");
        QTest::newRow("after the game's box") << "after";
        QTest::newRow("while the game's box is open") << "box-open";
    }
    void terminationNeverWaitsOnABox() {
        QFETCH(QString, when);
        Game g;
        g.open("100\r\n");
        g.form.reset();
        QProcess copy;
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        copy.setProcessEnvironment(env);
        copy.start(QCoreApplication::applicationFilePath(), {"--child", "terminate", QDir::cleanPath(g.dir.path()), when});
        QVERIFY(copy.waitForFinished(60000));
        QCOMPARE(copy.exitCode(), 0);
        QCOMPARE(copy.readAllStandardOutput().trimmed(), QByteArray("boxes: 0"));
    }

    // Two copies saving at once, over and over: the lock keeps every save whole, and
    // no save lowers what another has just written.
    void savesAtTheSameTimeNeverLowerTheRecord() {
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("hi.dat"), "0\r\n"));
        QProcess a, b;
        a.start(QCoreApplication::applicationFilePath(), {"--child", "save-many", dir.path(), "0"});
        b.start(QCoreApplication::applicationFilePath(), {"--child", "save-many", dir.path(), "1"});
        QVERIFY(a.waitForFinished(120000));
        QVERIFY(b.waitForFinished(120000));
        QCOMPARE(ReadFile(dir.filePath("hi.dat")), QByteArray("1999\r\n"));
    }
};

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0) return Child(argc - 2, argv + 2);
    QApplication app(argc, argv);
    HostileFilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "hostile_files_test.moc"
