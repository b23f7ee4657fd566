// Reading files whole and replacing the record file safely.
#include "file_access.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform_error.h"

namespace pikoran::ui {

std::string ReadWholeFile(const QString& path) {
    // Only regular files (or links to one): reading a FIFO or a device could block forever.
    const QFileInfo info(path);
    if (!info.isFile()) throw CannotOpen(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw CannotOpen(path);
    std::string bytes;
    const qint64 size = file.size();
    if (size > 0) bytes.reserve(static_cast<std::size_t>(size));
    char buffer[1 << 16];
    for (;;) {
        const qint64 n = file.read(buffer, sizeof buffer);
        if (n < 0) throw CannotOpen(path);
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return bytes;
}

void ReplaceFile(const QString& path, const std::string& bytes) {
    QSaveFile file(path);
    // QSaveFile refuses a read-only target and needs a writable folder for its
    // temporary file: both are "cannot create".
    if (!file.open(QIODevice::WriteOnly)) throw CannotCreate(path);
    const qint64 size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size) {
        file.cancelWriting();
        throw WriteFailed();
    }
    if (!file.commit()) throw WriteFailed();
}

}  // namespace pikoran::ui
