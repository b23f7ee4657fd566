// A problem file or a folder on a mount that stopped answering (a dead network
// mount, played by a small FUSE server the test starts): the read hangs on a thread
// of its own while the window paints, a deal waits for the file with a busy cursor,
// a later choice goes instead, the window closes, and ends on SIGTERM. And a read
// that can't get a thread at all (a limit on processes) is reported, the window
// staying.
#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>

#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include "Unit1.h"
#include "form_doubles.h"
#include "form_probe.h"
#include "close_on_signal.h"
#include "dialogs.h"
#include "directory_list.h"
#include "drawn_items.h"
#include "file_list.h"
#include "form_button.h"
#include "form_panel.h"
#include "problem_browser.h"
#include "stalled_mount.h"

using pikoran::ui::FormProbe;

namespace {

// Boxes are counted and printed, never shown: a modal box would wait for a click.
class PrintingDialogs final : public pikoran::ui::Dialogs {
public:
    QStringList errors;
    void message(QWidget*, const QString&) override {}
    void error(QWidget*, const QString& message) override {
        errors << message;
        std::cout << "error: " << message.toStdString() << std::endl;
    }
};

// The boxes, cues and record store of one form, which outlive it.
struct Services {
    PrintingDialogs dialogs;
    pikoran::ui::testing::RecordingCues cues;
    std::unique_ptr<pikoran::platform::RecordStore> records;
    Tvorta::Services operator()(const QString& folder) {
        records = std::make_unique<pikoran::platform::RecordStore>(pikoran::platform::RecordFilePath(folder));
        return {pikoran::game::RandomSource(pikoran::ui::testing::kFixedSeed), dialogs, cues, *records};
    }
};

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The program's folder with its record.
struct ProgramFolder {
    QTemporaryDir dir;
    ProgramFolder() {
        WriteFile(dir.filePath("hi.dat"), "0\r\n");
    }
    QString path() const { return QDir::cleanPath(dir.path()); }
};

void ClickName(pikoran::browser::FileList* list, const QString& name) {
    const auto found = list->findItems(name, Qt::MatchExactly);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
}

QStringList SortedBoard(const Tvorta& form) {
    QStringList letters;
    for (int slot = 0; slot < form.game().fields().boardLength; ++slot) letters << FormProbe(form).letterPanel(slot)->caption();
    letters.sort();
    return letters;
}

// Deals, lets the letters land and gives up, so the next deal is free.
void DealAndGiveUp(Tvorta& form) {
    form.Button2Click();
    for (int i = 0; i < 20 && FormProbe(form).timer("Timer1")->isActive(); ++i) form.Timer1Timer();
    form.Button3Click();
}

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// "--child MOUNT PROGRAMDIR": the window reads the stalled file, says "stalled",
// runs until a signal closes it, says "closed".
int Child(int argc, char** argv) {
    if (argc != 2) return 2;
    QApplication app(argc, argv);
    Services services;
    Tvorta form(QString::fromLocal8Bit(argv[1]), services(QString::fromLocal8Bit(argv[1])));
    form.show();
    FormProbe(form).browser()->setDirectory(QString::fromLocal8Bit(argv[0]));
    pikoran::platform::CloseOnTerminationSignals(&form);
    ClickName(FormProbe(form).browser()->fileList(), QStringLiteral("stall.txt"));
    std::cout << "stalled: " << (form.loadingProblemFile() ? "yes" : "no") << std::endl;
    QApplication::exec();
    std::cout << "closed: " << (form.isVisible() ? "no" : "yes") << std::endl;
    return 0;
}

// "--no-threads PROGRAMDIR" (run as a user held to the process limit): chooses a
// file and a folder while no thread can be started, says what the boxes said and
// whether the window stayed, then chooses again with threads to be had.
int NoThreadsChild(int argc, char** argv) {
    if (argc != 1) return 2;
    QApplication app(argc, argv);
    Services services;
    Tvorta form(QString::fromLocal8Bit(argv[0]), services(QString::fromLocal8Bit(argv[0])));
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) return 3;
    auto* files = FormProbe(form).browser()->fileList();
    auto* dirs = FormProbe(form).browser()->directoryList();
    // The start folder's files follow the window's first frame.
    for (int i = 0; i < 500 && FormProbe(form).browser()->enteringFolder(); ++i) QTest::qWait(10);
    rlimit saved{};
    ::getrlimit(RLIMIT_NPROC, &saved);
    const rlimit none{1, saved.rlim_max};
    ::setrlimit(RLIMIT_NPROC, &none);
    ClickName(files, QStringLiteral("a.txt"));
    dirs->setCurrentRow(dirs->currentEntryRow() + 1);
    QTest::keyClick(dirs, Qt::Key_Return);
    QTest::qWait(300);
    std::cout << "visible: " << (form.isVisible() ? "yes" : "no") << std::endl;
    std::cout << "loading: " << (form.loadingProblemFile() || FormProbe(form).browser()->enteringFolder() ? "yes" : "no")
              << std::endl;
    ::setrlimit(RLIMIT_NPROC, &saved);
    ClickName(files, QStringLiteral("b.txt"));
    for (int i = 0; i < 500 && form.loadingProblemFile(); ++i) QTest::qWait(10);
    std::cout << "lines: " << form.game().Memo1().ToVector().front() << std::endl;
    return 0;
}

}  // namespace

class StalledMountTest : public QObject {
    Q_OBJECT

private slots:
    void windowRunsWhileAReadHangs() {
        StalledMount mount;
        if (!mount.start()) QSKIP("no FUSE here (needs /dev/fuse and fusermount3)");
        ProgramFolder folder;
        Services services;
        auto* dialogs = &services.dialogs;
        Tvorta form(folder.path(), services(folder.path()));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto* files = FormProbe(form).browser()->fileList();

        // The mount's own folder answers, and so does its "words.txt"; "stall.txt" never does.
        FormProbe(form).browser()->setDirectory(mount.path());
        QCOMPARE(files->names(), QStringList({"stall.txt", "words.txt"}));
        ClickName(files, QStringLiteral("words.txt"));
        QTRY_VERIFY(!form.loadingProblemFile());
        QCOMPARE(form.game().Memo1().ToVector(), std::vector<std::string>{"ABC"});
        ClickName(files, QStringLiteral("stall.txt"));
        QVERIFY(form.loadingProblemFile());

        // A deal waits for the chosen file, never deals from the lines before it:
        // the busy cursor shows and the window paints meanwhile.
        form.Button2Click();
        QVERIFY(form.dealWaiting());
        QVERIFY(QGuiApplication::overrideCursor() != nullptr);
        QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
        PaintCounter counter;
        FormProbe(form).panel("Panel1")->installEventFilter(&counter);
        FormProbe(form).panel("Panel1")->update();
        QTRY_VERIFY(counter.paints > 0);
        QCOMPARE(FormProbe(form).label("Label9")->caption(), QStringLiteral("0"));
        QVERIFY(!FormProbe(form).timer("Timer1")->isActive());
        QVERIFY(form.loadingProblemFile());

        // A later choice supersedes the read still pending, and the waiting deal
        // goes ahead from it; when the stalled read fails at last (below), nobody
        // hears of it.
        ClickName(files, QStringLiteral("words.txt"));
        QTRY_VERIFY(!form.loadingProblemFile());
        QVERIFY(!form.dealWaiting());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(FormProbe(form).label("Label9")->caption(), QStringLiteral("1"));
        for (int i = 0; i < 20 && FormProbe(form).timer("Timer1")->isActive(); ++i) form.Timer1Timer();
        QCOMPARE(SortedBoard(form), QStringList({"A", "B", "C"}));
        form.Button3Click();
        DealAndGiveUp(form);
        QCOMPARE(FormProbe(form).label("Label9")->caption(), QStringLiteral("2"));

        // A folder that never lists: the lists stay as they are and the window goes on.
        auto* dirs = FormProbe(form).browser()->directoryList();
        const auto stalled = dirs->findItems(QStringLiteral("stalled"), Qt::MatchExactly);
        QVERIFY(!stalled.isEmpty());
        dirs->setCurrentItem(stalled.first());
        QTest::keyClick(dirs, Qt::Key_Return);
        QVERIFY(FormProbe(form).browser()->enteringFolder());
        QCOMPARE(FormProbe(form).browser()->directory(), QDir::cleanPath(mount.path()));
        DealAndGiveUp(form);
        QCOMPARE(FormProbe(form).label("Label9")->caption(), QStringLiteral("3"));

        // The stalled file again: two reads hang now and hold both places, so the
        // next choice waits for a place. Once the hanging reads count as stuck it
        // goes, and the deal waiting meanwhile deals from it.
        ClickName(files, QStringLiteral("stall.txt"));
        ClickName(files, QStringLiteral("words.txt"));
        form.Button2Click();
        QVERIFY(form.dealWaiting());
        QTest::qWait(300);
        QVERIFY(form.loadingProblemFile());
        QTRY_VERIFY_WITH_TIMEOUT(!form.loadingProblemFile(), 5000);
        QVERIFY(!form.dealWaiting());
        QCOMPARE(FormProbe(form).label("Label9")->caption(), QStringLiteral("4"));
        for (int i = 0; i < 20 && FormProbe(form).timer("Timer1")->isActive(); ++i) form.Timer1Timer();
        form.Button3Click();

        // The stalled file once more, and a deal waiting for it: closing the
        // window ends the wait and gives the cursor back.
        ClickName(files, QStringLiteral("stall.txt"));
        form.Button2Click();
        QVERIFY(form.dealWaiting());

        // The window closes while the reads still hang.
        form.close();
        QVERIFY(!form.isVisible());

        // When the mount is gone at last, the stale results are dropped unseen.
        mount.stop();
        QTest::qWait(500);
        QVERIFY(!form.dealWaiting());
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(dialogs->errors, QStringList());
        QCOMPARE(form.game().Memo1().ToVector(), std::vector<std::string>{"ABC"});
    }

    void readWithoutAThreadIsReported() {
        ProgramFolder folder;
        WriteFile(folder.dir.filePath("a.txt"), "ABC\r\n");
        WriteFile(folder.dir.filePath("b.txt"), "ABCD\r\n");
        QVERIFY(QDir(folder.path()).mkdir("sub"));
        // Root is never held to the process limit: the child runs as nobody then.
        QString program = QCoreApplication::applicationFilePath();
        QStringList arguments{"--no-threads", folder.path()};
        if (::geteuid() == 0) {
            QVERIFY(QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                             QFileDevice::ExeOther));
            arguments.prepend(program);
            arguments = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + arguments;
            program = QStringLiteral("setpriv");
        }
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(program, arguments);
        QVERIFY(child.waitForStarted(5000));
        QVERIFY(child.waitForFinished(30000));
        const QString said = QString::fromUtf8(child.readAll());
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(said.contains("error: 問題ファイルを読み込めません (スレッドを開始できません)\n"), qPrintable(said));
        QVERIFY2(said.contains("error: フォルダを読み込めません (スレッドを開始できません)\n"), qPrintable(said));
        QVERIFY2(said.contains("visible: yes\nloading: no\n"), qPrintable(said));
        QVERIFY2(said.contains("lines: ABCD\n"), qPrintable(said));
    }

    void terminationSignalClosesTheWindowWhileAReadHangs() {
        StalledMount mount;
        if (!mount.start()) QSKIP("no FUSE here (needs /dev/fuse and fusermount3)");
        ProgramFolder folder;
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--child", mount.path(), folder.path()});
        QVERIFY(child.waitForStarted(5000));
        QByteArray said;
        const auto waitFor = [&](const QByteArray& line, int ms) {
            QElapsedTimer clock;
            clock.start();
            for (;;) {
                said += child.readAllStandardOutput();
                if (said.contains(line)) return true;
                if (clock.elapsed() > ms || child.state() == QProcess::NotRunning) return false;
                child.waitForReadyRead(100);
            }
        };
        QVERIFY2(waitFor("stalled: yes", 15000), said.constData());
        QVERIFY(::kill(static_cast<pid_t>(child.processId()), SIGTERM) == 0);
        QVERIFY2(waitFor("closed: yes", 5000), said.constData());
        // The read itself ends only when the mount goes; then so does the program.
        mount.stop();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(!said.contains("error:"), said.constData());
    }
};

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0) return Child(argc - 2, argv + 2);
    if (argc >= 2 && std::strcmp(argv[1], "--no-threads") == 0) return NoThreadsChild(argc - 2, argv + 2);
    QApplication app(argc, argv);
    StalledMountTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "stalled_mount_test.moc"
