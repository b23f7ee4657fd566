// Reading files whole and replacing the record file safely.
#include "file_access.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "close_on_signal.h"
#include "effects.h"
#include "file_read.h"
#include "platform_error.h"
#include "record_file.h"

namespace pikoran::ui {

namespace {

constexpr char kLockName[] = ".pikoran-lock";
// How long a save waits for another copy's save; far longer than any save takes.
// A copy that holds the lock longer is stopped or stuck: the record stays unsaved
// (tried again at the next game end and at close) rather than written unlocked.
constexpr auto kLockPatience = std::chrono::seconds(20);

// A descriptor closed when it goes out of scope or is replaced.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void reset(int f = -1) {
        if (fd >= 0) ::close(fd);
        fd = f;
    }
};

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0) return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

// The folder that really holds the record, by its bytes: where a link to it
// points, if it points anywhere; /proc/self/fd/N of a folder whose name is not
// UTF-8 is resolved by the system, which keeps every byte of the name.
QByteArray RecordFolder(const QByteArray& record) {
    char real[PATH_MAX];
    if (::realpath(record.constData(), real) != nullptr) return FolderOf(QByteArray(real));
    return FolderOf(record);
}

// Waits a moment for another copy of the game to finish its save, the window
// answering meanwhile: its paint, the window manager's pings and the signals that
// close it go on; the player's input waits for the save.
void WaitAMoment() {
    using namespace std::chrono;
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread()) {
        std::this_thread::sleep_for(milliseconds(20));
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    const auto start = steady_clock::now();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Once the application has been told to quit, no event loop runs any more and
    // this one returns at once: sleep instead of spinning.
    if (steady_clock::now() - start < milliseconds(10)) std::this_thread::sleep_for(milliseconds(20));
}

// An exclusive lock on the record's folder, held while it lives: another copy of
// the game saving its record in the same folder waits for it. The lock is the
// file .pikoran-lock, of mode 0600 and never followed as a link, so only the
// player (and root) can open it, and so only they can hold the lock: a stranger
// who can read the folder can neither stall the saves nor switch the lock off.
// Throws when the lock can't be had: no record is written without it.
class RecordLock {
public:
    RecordLock(const QByteArray& folder, const QString& shownRecord) {
        const Fd dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.fd < 0) throw CannotCreate(shownRecord);
        const QString shownLock = QFile::decodeName(folder) + QLatin1Char('/') + QLatin1String(kLockName);
        const auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
        for (;;) {
            lock_.reset(::openat(dir.fd, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
            if (lock_.fd < 0) {
                if (errno == ELOOP) throw LockNotOurs(shownLock);
                throw CannotCreate(shownRecord);
            }
            struct stat st {};
            if (::fstat(lock_.fd, &st) != 0) throw CannotCreate(shownRecord);
            if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 || st.st_nlink != 1) {
                throw LockNotOurs(shownLock);
            }
            // Waits, the window answering; a termination signal stops the wait at
            // once, so a logout never waits on the game.
            bool locked = false;
            for (;;) {
                if (::flock(lock_.fd, LOCK_EX | LOCK_NB) == 0) {
                    locked = true;
                    break;
                }
                if (errno == EINTR) continue;
                if (errno != EWOULDBLOCK) break;
                if (TerminationRequested() || std::chrono::steady_clock::now() > giveUp) throw LockHeld(shownRecord);
                WaitAMoment();
            }
            // A file system with no locks at all (some network ones): the save goes
            // ahead, and the record on disk is read again just before the rename.
            if (!locked) return;
            // Locked the name's file as it still is, not one removed meanwhile.
            struct stat now {};
            if (::fstatat(dir.fd, kLockName, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
                now.st_ino == st.st_ino) {
                return;
            }
            lock_.reset();
        }
    }
    // Closing the lock file lets the lock go.
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

private:
    static PlatformError LockNotOurs(const QString& lock) {
        return PlatformError(
            QStringLiteral("ファイル %1 はあなたのものではないので、記録を保存できません").arg(VisibleText(lock)));
    }
    static PlatformError LockHeld(const QString& record) {
        return PlatformError(
            QStringLiteral("ファイル %1 はほかのピコランが保存中のままなので、記録を保存できません").arg(VisibleText(record)));
    }
    Fd lock_;
};

// The record on disk, when its line 0 holds a higher record than `bytes` do.
std::optional<std::string> HigherOnDisk(const QByteArray& record, const std::string& bytes) {
    FileRead now = ReadRegularFile(record.toStdString(), kMaxRecordFileBytes);
    const auto onDisk = now.ok() ? RecordBest(now.bytes) : std::nullopt;
    const auto ours = RecordBest(bytes);
    if (onDisk && ours && *onDisk > *ours) return std::move(now.bytes);
    return std::nullopt;
}

}  // namespace

std::string ReadWholeFile(const QString& path, std::size_t maxBytes) {
    return ReadWholeFile(QFile::encodeName(path), path, maxBytes);
}

std::string ReadWholeFile(const QByteArray& nativePath, const QString& shownPath, std::size_t maxBytes) {
    FileRead read = ReadRegularFile(nativePath.toStdString(), maxBytes);
    switch (read.failure) {
        case ReadFailure::None: return std::move(read.bytes);
        case ReadFailure::TooLarge: throw TooLarge(shownPath, maxBytes);
        case ReadFailure::CannotOpen: break;
    }
    throw CannotOpen(shownPath);
}

void ReplaceFile(const QString& path, const std::string& bytes) { (void)ReplaceFileUnless(path, bytes, {}); }

bool ReplaceFileUnless(const QString& path, const std::string& bytes, const std::function<bool()>& keepOld) {
    // A link whose target is gone: QSaveFile would create the target wherever the
    // link points, even outside the program's folder. The link itself is replaced
    // by the record file instead; the file it named had vanished already.
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists() && !QFile::remove(path)) throw CannotCreate(path);

    QSaveFile file(path);
    // QSaveFile refuses a read-only target and needs a writable folder for its
    // temporary file: both are "cannot create".
    if (!file.open(QIODevice::WriteOnly)) throw CannotCreate(path);
    const qint64 size = static_cast<qint64>(bytes.size());
    // commit() does not notice a write that fails only when its buffer is flushed
    // (a full disk): it would put an empty or cut file in place of the record. So
    // flush and sync here and give up on any error, keeping the old file.
    if (file.write(bytes.data(), size) != size || !file.flush() || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        throw WriteFailed();
    }
    if (keepOld && keepOld()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) throw WriteFailed();
    return true;
}

std::optional<std::string> SaveRecordFile(const QString& path, const SaveRecord& save) {
    const QByteArray record = QFile::encodeName(path);
    const RecordLock lock(RecordFolder(record), path);
    if (save.overwrite) {
        ReplaceFile(path, save.bytes);
        return std::nullopt;
    }
    if (auto higher = HigherOnDisk(record, save.bytes)) return higher;
    // Read once more just before the rename: where the file system can't lock,
    // a save that came in between is still not lowered.
    std::optional<std::string> higher;
    if (ReplaceFileUnless(path, save.bytes, [&] { return (higher = HigherOnDisk(record, save.bytes)).has_value(); })) {
        return std::nullopt;
    }
    return higher;
}

}  // namespace pikoran::ui
