// /proc/self/exe read as bytes, and folders whose names Qt can't carry.
#include "program_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>

namespace pikoran::app {

std::optional<QByteArray> ExecutableFolder() {
    QByteArray target(4096, Qt::Uninitialized);
    for (;;) {
        const ssize_t size = ::readlink("/proc/self/exe", target.data(), static_cast<std::size_t>(target.size()));
        if (size < 0) return std::nullopt;
        if (size < target.size()) {
            target.truncate(size);
            break;
        }
        target.resize(target.size() * 2);
    }
    // The link names an absolute path; anything else gives no folder to trust.
    const qsizetype slash = target.lastIndexOf('/');
    if (!target.startsWith('/') || slash < 0) return std::nullopt;
    return slash == 0 ? QByteArray("/") : target.left(slash);
}

std::optional<QString> OpenablePath(const QByteArray& folder) {
    if (!folder.startsWith('/')) return std::nullopt;
    const QString text = QFile::decodeName(folder);
    if (QFile::encodeName(text) == folder) return text;
    const int fd = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

}  // namespace pikoran::app
