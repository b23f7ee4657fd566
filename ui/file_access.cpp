// Reading files whole and replacing the record file safely.
#include "file_access.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform_error.h"

namespace pikoran::ui {

std::string ReadWholeFile(const QString& path) {
    // Opened without waiting and checked on the open file itself: a FIFO or a
    // device (even one swapped in after the folder was listed) could block forever.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) throw CannotOpen(path);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw CannotOpen(path);
    }
    std::string bytes;
    if (st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
    // Through a small buffer that stays in the cache: cheaper than filling the
    // whole result with zeros first.
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            throw CannotOpen(path);
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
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

}  // namespace pikoran::ui
