// Reading files whole and replacing the record file safely.
#include "file_access.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

#include "file_read.h"
#include "platform_error.h"

namespace pikoran::ui {

std::string ReadWholeFile(const QString& path) { return ReadWholeFile(QFile::encodeName(path), path); }

std::string ReadWholeFile(const QByteArray& nativePath, const QString& shownPath) {
    std::optional<std::string> bytes = ReadRegularFile(nativePath.toStdString());
    if (!bytes) throw CannotOpen(shownPath);
    return std::move(*bytes);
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
