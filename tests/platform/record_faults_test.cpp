// The record file "hi.dat" and the problem files when the disk, the folder or the
// process lets the game down: each failure shows its message and the old record stays.
//
// Some cases need another process: one that runs as an ordinary user (so read-only
// files stop it even when the tests run as root), one on a tiny full disk (in a mount
// namespace of its own), and one that is killed in the middle of saving. The test
// binary plays that process itself when started with "--child".
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <random>
#include <string>

#include <fcntl.h>
#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_access.h"
#include "platform_error.h"

namespace {

using pikoran::platform::PlatformError;
using pikoran::platform::ReadWholeFile;
using pikoran::platform::ReplaceFile;

constexpr uid_t kNobody = 65534;

// The record before and after a save. The second is longer than a page of the small
// disk below, so a cut write shows.
const std::string kOld = "1200\r\nthe lines after the first stay as they are\r\n";
const std::string kNew = "17200\r\nthe lines after the first stay as they are\r\n" + std::string(10000, 'x') + "\r\n";

std::string Message(const std::function<void()>& action) {
    try {
        action();
    } catch (const PlatformError& e) {
        return e.what();
    }
    return "ok";
}

std::string FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    const QByteArray all = file.readAll();
    return std::string(all.constData(), static_cast<std::size_t>(all.size()));
}

bool PutBytes(const QString& path, const std::string& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
}

QStringList Leftovers(const QString& folder) {
    return QDir(folder).entryList(QStringList{"hi.dat?*"}, QDir::Files | QDir::Hidden | QDir::System);
}

// ---- the child process ---------------------------------------------------------------

std::string ReadStdin() {
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

// Writes a file until the disk is full.
void FillDisk(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    static char block[4096];
    while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
    }
    if (fd >= 0) ::close(fd);
}

// A mount namespace of our own, so a tiny disk can be mounted without touching the
// machine's; as an ordinary user through a user namespace.
bool PrivateMounts() {
    if (::unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = ::getuid();
        const gid_t gid = ::getgid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
        const auto put = [](const char* file, const std::string& text) {
            const int fd = ::open(file, O_WRONLY);
            const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
            if (fd >= 0) ::close(fd);
            return ok;
        };
        put("/proc/self/setgroups", "deny");
        if (!put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// "--child save PATH" (new bytes on stdin), "--child read PATH", "--child save-loop PATH",
// "--child disk-full FOLDER full|page-left" and "--child size-limit PATH" (new bytes on
// stdin). Prints what happened, one "key: value" a line.
int Child(int argc, char** argv) {
    if (argc < 2) return 2;
    const std::string mode = argv[0];
    const QString path = QString::fromLocal8Bit(argv[1]);
    if (mode == "save") {
        const std::string bytes = ReadStdin();
        std::cout << "message: " << Message([&] { ReplaceFile(path, bytes); }) << std::endl;
    } else if (mode == "read") {
        std::cout << "message: " << Message([&] { (void)ReadWholeFile(path); }) << std::endl;
    } else if (mode == "save-loop") {
        for (long i = 0;; ++i) {
            ReplaceFile(path, i % 2 ? kOld : kNew);
            if (i == 1) std::cout << "ready" << std::endl;
        }
    } else if (mode == "size-limit") {
        const std::string bytes = ReadStdin();
        std::signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails with EFBIG instead
        const rlimit limit{16, 16};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        std::cout << "message: " << Message([&] { ReplaceFile(path, bytes); }) << std::endl;
    } else if (mode == "disk-full" && argc >= 3) {
        if (!PrivateMounts() || ::mount("tmpfs", argv[1], "tmpfs", 0, "size=64k,mode=0755") != 0) {
            std::cout << "skip: cannot mount a small disk here (" << std::strerror(errno) << ")" << std::endl;
            return 0;
        }
        const QString record = path + "/hi.dat";
        if (!PutBytes(record, kOld)) return 3;
        const std::string filler = std::string(argv[1]) + "/filler";
        FillDisk(filler);
        struct stat st {};
        if (std::string(argv[2]) == "page-left" && ::stat(filler.c_str(), &st) == 0)
            ::truncate(filler.c_str(), st.st_size - 4096);  // one page free: room for the start only
        std::cout << "message: " << Message([&] { ReplaceFile(record, kNew); }) << std::endl;
        std::cout << "kept: " << (FileBytes(record) == kOld ? "old" : FileBytes(record) == kNew ? "new" : "other")
                  << std::endl;
        std::cout << "leftovers: " << Leftovers(path).join(' ').toStdString() << std::endl;
    } else {
        return 2;
    }
    return 0;
}

struct ChildResult {
    bool started = false;
    QMap<QString, QString> said;  // "key: value" lines
};

// Runs this binary as the child, as user nobody when we are root.
ChildResult RunChild(const QStringList& args, const std::string& input = {}, bool asNobody = false) {
    QProcess p;
    if (asNobody && ::geteuid() == 0) {
        p.setChildProcessModifier([] {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(99);
        });
    }
    p.start(QCoreApplication::applicationFilePath(), QStringList{"--child"} + args);
    ChildResult r;
    if (!p.waitForStarted(10000)) return r;
    p.write(input.data(), static_cast<qint64>(input.size()));
    p.closeWriteChannel();
    p.waitForFinished(60000);
    r.started = p.exitStatus() == QProcess::NormalExit && p.exitCode() != 99 && p.exitCode() != 127;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const auto colon = line.indexOf(": ");
        if (colon > 0) r.said[line.left(colon)] = line.mid(colon + 2);
    }
    return r;
}

// A folder for one test; handed to user nobody when the child will run as nobody.
struct Folder {
    QTemporaryDir dir;
    QString record() const { return dir.filePath("hi.dat"); }
    void giveAway(const QString& path) const {
        if (::geteuid() == 0) QVERIFY(::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0);
    }
};

QString CannotCreate(const QString& path) { return QStringLiteral("ファイル %1 を作成できません").arg(path); }
QString CannotOpen(const QString& path) { return QStringLiteral("ファイル %1 は開けません").arg(path); }
const QString kWriteFailed = QStringLiteral("ストリームへの書き込みエラー");

}  // namespace

class RecordFaultsTest : public QObject {
    Q_OBJECT

private slots:
    // Read-only record, read-only folder: "cannot create", and the record is untouched.
    void readOnly_data() {
        QTest::addColumn<bool>("folderReadOnly");
        QTest::newRow("read-only hi.dat") << false;
        QTest::newRow("read-only folder") << true;
    }
    void readOnly() {
        QFETCH(bool, folderReadOnly);
        Folder f;
        QVERIFY(PutBytes(f.record(), kOld));
        f.giveAway(f.dir.path());
        f.giveAway(f.record());
        QVERIFY(::chmod(QFile::encodeName(folderReadOnly ? f.dir.path() : f.record()).constData(), 0555) == 0);
        const ChildResult r = RunChild({"save", f.record()}, kNew, true);
        ::chmod(QFile::encodeName(f.dir.path()).constData(), 0755);
        if (!r.started) QSKIP("cannot run the child as an ordinary user here");
        QCOMPARE(r.said.value("message"), CannotCreate(f.record()));
        QCOMPARE(FileBytes(f.record()), kOld);
        QVERIFY(Leftovers(f.dir.path()).isEmpty());
    }

    void recordIsAFolder() {
        Folder f;
        QVERIFY(QDir(f.dir.path()).mkdir("hi.dat"));
        QVERIFY(PutBytes(f.record() + "/inside", kOld));
        QCOMPARE(QString::fromStdString(Message([&] { ReplaceFile(f.record(), kNew); })), CannotCreate(f.record()));
        QVERIFY(QFileInfo(f.record()).isDir());
        QCOMPARE(FileBytes(f.record() + "/inside"), kOld);
    }

    // hi.dat as a link whose target is gone. Following it would create a file wherever
    // it points; instead the link is replaced by the record itself, so the new record
    // is kept in the game's folder and nothing appears outside it.
    void danglingLink_data() {
        QTest::addColumn<QString>("target");  // relative to a folder outside the game's
        QTest::newRow("target file gone") << "hi.dat";
        QTest::newRow("target folder gone") << "gone/hi.dat";
        QTest::newRow("link to itself") << "";
    }
    void danglingLink() {
        QFETCH(QString, target);
        Folder f;
        QTemporaryDir outside;
        const QString to = target.isEmpty() ? f.record() : outside.filePath(target);
        QVERIFY(QFile::link(to, f.record()));
        QCOMPARE(QString::fromStdString(Message([&] { ReplaceFile(f.record(), kNew); })), QStringLiteral("ok"));
        QVERIFY(!QFileInfo(f.record()).isSymLink());
        QCOMPARE(FileBytes(f.record()), kNew);
        QVERIFY(QDir(outside.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
        QVERIFY(Leftovers(f.dir.path()).isEmpty());
    }

    // A link to a record that exists elsewhere is the player's own arrangement: the
    // record is replaced where the link points and the link stays.
    void linkToRecordElsewhere() {
        Folder f;
        QTemporaryDir outside;
        QVERIFY(PutBytes(outside.filePath("hi.dat"), kOld));
        QVERIFY(QFile::link(outside.filePath("hi.dat"), f.record()));
        QCOMPARE(QString::fromStdString(Message([&] { ReplaceFile(f.record(), kNew); })), QStringLiteral("ok"));
        QVERIFY(QFileInfo(f.record()).isSymLink());
        QCOMPARE(FileBytes(outside.filePath("hi.dat")), kNew);
    }

    // A full disk: the write fails, the message says so and the old record stays whole.
    // The disk is a 64 KB tmpfs mounted in a namespace of the child's own.
    void diskFull_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("no room at all") << "full";
        QTest::newRow("room for the start only") << "page-left";
    }
    void diskFull() {
        QFETCH(QString, how);
        Folder f;
        const ChildResult r = RunChild({"disk-full", f.dir.path(), how});
        QVERIFY(r.started);
        if (r.said.contains("skip")) QSKIP(qPrintable(r.said.value("skip")));
        QCOMPARE(r.said.value("message"), kWriteFailed);
        QCOMPARE(r.said.value("kept"), QStringLiteral("old"));
        QCOMPARE(r.said.value("leftovers"), QString());
    }

    // The same failure where no disk can be mounted: a file-size limit makes the
    // kernel refuse the write (EFBIG) just like a full disk refuses it.
    void fileSizeLimit() {
        Folder f;
        QVERIFY(PutBytes(f.record(), kOld));
        const ChildResult r = RunChild({"size-limit", f.record()}, kNew);
        QVERIFY(r.started);
        QCOMPARE(r.said.value("message"), kWriteFailed);
        QCOMPARE(FileBytes(f.record()), kOld);
        QVERIFY(Leftovers(f.dir.path()).isEmpty());
    }

    // A process that saves over and over, killed at random moments: the record is
    // always one whole version, never a mixture, a cut file or nothing.
    void killedWhileSaving() {
        Folder f;
        QVERIFY(PutBytes(f.record(), kOld));
        std::mt19937 random(20260601);
        int sawOld = 0, sawNew = 0;
        for (int round = 0; round < 150; ++round) {
            QProcess p;
            p.start(QCoreApplication::applicationFilePath(), {"--child", "save-loop", f.record()});
            QVERIFY(p.waitForStarted(10000));
            while (!p.canReadLine()) QVERIFY2(p.waitForReadyRead(10000), "the saving child never got going");
            ::usleep(std::uniform_int_distribution<useconds_t>(0, 20000)(random));
            p.kill();  // SIGKILL
            QVERIFY(p.waitForFinished(10000));
            const std::string now = FileBytes(f.record());
            QVERIFY2(now == kOld || now == kNew, qPrintable(QString("round %1: %2 bytes").arg(round).arg(now.size())));
            (now == kOld ? sawOld : sawNew) += 1;
        }
        qInfo("killed 150 times: old record %d times, new %d times; %lld stray temporary files", sawOld, sawNew,
              static_cast<long long>(Leftovers(f.dir.path()).size()));
        // The game's next save still works and leaves a whole record.
        QCOMPARE(QString::fromStdString(Message([&] { ReplaceFile(f.record(), kNew); })), QStringLiteral("ok"));
        QCOMPARE(FileBytes(f.record()), kNew);
    }

    // A problem file that vanished or turned unreadable after it was listed, or is not
    // a plain file at all: "cannot open", and no hang on a pipe.
    void unreadableProblemFile_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("deleted after it was listed") << "deleted";
        QTest::newRow("no read permission") << "unreadable";
        QTest::newRow("a named pipe") << "fifo";
        QTest::newRow("a folder") << "folder";
    }
    void unreadableProblemFile() {
        QFETCH(QString, what);
        Folder f;
        const QString path = f.dir.filePath("words.txt");
        if (what == "fifo") {
            QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
        } else if (what == "folder") {
            QVERIFY(QDir(f.dir.path()).mkdir("words.txt"));
        } else if (what == "unreadable") {
            QVERIFY(PutBytes(path, "abc\r\n"));
            f.giveAway(f.dir.path());
            f.giveAway(path);
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0) == 0);
        }
        QString message;
        if (what == "unreadable") {
            const ChildResult r = RunChild({"read", path}, {}, true);
            if (!r.started) QSKIP("cannot run the child as an ordinary user here");
            message = r.said.value("message");
        } else {
            message = QString::fromStdString(Message([&] { (void)ReadWholeFile(path); }));
        }
        QCOMPARE(message, CannotOpen(path));
    }
};

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0) return Child(argc - 2, argv + 2);
    QCoreApplication app(argc, argv);
    RecordFaultsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "record_faults_test.moc"
