// Reading files whole and replacing the record file safely.
#include "file_access.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "effects.h"
#include "file_read.h"
#include "platform_error.h"
#include "record_file.h"

namespace pikoran::ui {

namespace {

// An exclusive lock on a folder, held while it lives: another copy of the game
// saving its record in the same folder waits for it. A folder, not a lock file,
// so the game still writes nothing but the record. Where the folder can't be
// locked (some network file systems), or another copy holds the lock for longer
// than a save can take (a copy stopped in the middle), the save goes ahead alone.
class FolderLock {
public:
    explicit FolderLock(const QString& folder)
        : fd_(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ < 0) return;
        using namespace std::chrono;
        const auto giveUp = steady_clock::now() + seconds(3);
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            if ((errno != EWOULDBLOCK && errno != EINTR) || steady_clock::now() > giveUp) return;
            std::this_thread::sleep_for(milliseconds(5));
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // also lets the lock go
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_;
};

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

void ReplaceFile(const QString& path, const std::string& bytes) {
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
    if (!file.commit()) throw WriteFailed();
}

std::optional<std::string> SaveRecordFile(const QString& path, const SaveRecord& save) {
    // The folder that really holds the record: where a link to it points, if it
    // points anywhere.
    const QString target = QFileInfo(path).canonicalFilePath();
    const FolderLock lock(QFileInfo(target.isEmpty() ? path : target).absolutePath());
    if (!save.overwrite) {
        FileRead now = ReadRegularFile(QFile::encodeName(path).toStdString(), kMaxRecordFileBytes);
        const auto onDisk = now.ok() ? RecordBest(now.bytes) : std::nullopt;
        const auto ours = RecordBest(save.bytes);
        if (onDisk && ours && *onDisk > *ours) return std::move(now.bytes);
    }
    ReplaceFile(path, save.bytes);
    return std::nullopt;
}

}  // namespace pikoran::ui
