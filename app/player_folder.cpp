// Setting up a player's folder with POSIX calls on bytes: paths need not be UTF-8,
// and the folder is checked through the descriptor it is then used through.
#include "player_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include <QFile>

#include "unique_fd.h"

namespace pikoran::app {

namespace {

constexpr char kGameFolder[] = "pikoran";
constexpr char kRecord[] = "hi.dat";
constexpr char kLinkedNames[] = ".pikoran-links";
constexpr char kLinkedNamesNew[] = ".pikoran-links.new";
constexpr off_t kMaxLinkedNames = 64 * 1024;

QString Text(const QByteArray& path) { return QFile::decodeName(path); }

// A failed call's cause (errno's text and the path) goes to standard error, beside
// the message the player reads, which stays in the game's own words.
QString WithCause(const QString& message, const QByteArray& path) {
    const QByteArray line = "pikoran: " + path + ": " + std::strerror(errno) + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    return message;
}

// Why the folder `path` with status `st` can't hold the player's files, if it can't.
std::optional<QString> Unsafe(const QByteArray& path, const struct stat& st, uid_t player) {
    if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 はフォルダではないので使えません").arg(Text(path));
    if (st.st_uid != player) {
        return QStringLiteral("フォルダ %1 はあなたのものではないので使えません").arg(Text(path));
    }
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return QStringLiteral("フォルダ %1 はほかの人も書きこめるので使えません").arg(Text(path));
    }
    return std::nullopt;
}

QByteArray Parent(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash <= 0 ? QByteArray("/") : path.left(slash);
}

// Every folder on the way to `path` and every link followed there: each must
// belong to the player or to root, and no folder may be open to others' writing
// unless it is sticky (as /tmp is), where nobody else can move what is ours.
// Otherwise someone else could swap a folder on the way once the checks are done,
// and the game, which reaches its folder by its path, would write through theirs.
// A link is followed only when it is the player's or root's: root running with a
// player's HOME ("sudo -E") must not follow the player's link to a folder of root's.
// Stops without complaint at the first missing name; what is missing is made
// later, inside a folder found safe here.
std::optional<QString> UnsafeWay(const QByteArray& path, uid_t player) {
    const auto check = [player](const QByteArray& at, const struct stat& st) -> std::optional<QString> {
        if (st.st_uid != player && st.st_uid != 0) {
            return QStringLiteral("%1 はあなたのものではないので使えません").arg(Text(at));
        }
        if (S_ISLNK(st.st_mode)) return std::nullopt;
        if (!S_ISDIR(st.st_mode)) return QStringLiteral("%1 はフォルダではないので使えません").arg(Text(at));
        if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (st.st_mode & S_ISVTX) == 0) {
            return QStringLiteral("フォルダ %1 はほかの人も書きこめるので使えません").arg(Text(at));
        }
        return std::nullopt;
    };
    const auto pushParts = [](std::vector<QByteArray>& todo, const QByteArray& text) {
        const QList<QByteArray> parts = text.split('/');
        for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
            if (!it->isEmpty() && *it != ".") todo.push_back(*it);
        }
    };
    struct stat st {};
    if (::lstat("/", &st) != 0) return WithCause(QStringLiteral("フォルダ / を開けません"), "/");
    if (const auto why = check("/", st)) return why;
    std::vector<QByteArray> todo;
    pushParts(todo, path);
    QByteArray at = "/";  // where the names taken so far lead, without links
    int links = 0;
    while (!todo.empty()) {
        const QByteArray name = todo.back();
        todo.pop_back();
        if (name == "..") {
            at = Parent(at);
            continue;
        }
        const QByteArray next = (at == "/" ? QByteArray() : at) + '/' + name;
        if (::lstat(next.constData(), &st) != 0) {
            if (errno == ENOENT) return std::nullopt;
            return WithCause(QStringLiteral("フォルダ %1 を開けません").arg(Text(next)), next);
        }
        if (const auto why = check(next, st)) return why;
        if (!S_ISLNK(st.st_mode)) {
            at = next;
            continue;
        }
        QByteArray target(4096, Qt::Uninitialized);
        const ssize_t size = ::readlink(next.constData(), target.data(), static_cast<std::size_t>(target.size()));
        if (size <= 0 || size >= target.size() || ++links > 40) {
            return QStringLiteral("フォルダ %1 を開けません").arg(Text(next));
        }
        target.truncate(size);
        if (target.startsWith('/')) at = "/";
        pushParts(todo, target);
    }
    return std::nullopt;
}

// The data home as an absolute path without "//" or a trailing "/"; empty when
// neither XDG_DATA_HOME nor HOME gives one. "." and ".." are refused: a folder
// found by walking up the text would not be the one the system reaches.
std::variant<QByteArray, QString> DataHome(const PlayerFolderPlace& place) {
    QByteArray raw;
    if (place.dataHome.startsWith('/')) {
        raw = place.dataHome;  // a relative XDG_DATA_HOME is to be ignored
    } else if (place.home.startsWith('/')) {
        raw = place.home + "/.local/share";
    } else {
        return QStringLiteral("HOME が絶対パスではないので、記録のフォルダが決まりません");
    }
    QByteArray clean;
    for (const QByteArray& part : raw.split('/')) {
        if (part.isEmpty()) continue;
        if (part == "." || part == "..") {
            return QStringLiteral("%1 には . や .. が入っているので使えません").arg(Text(raw));
        }
        clean += '/' + part;
    }
    return clean.isEmpty() ? QByteArray("/") : clean;
}

// Makes the data home if it is missing, starting below its nearest existing
// folder, which must be safe itself.
std::optional<QString> MakeDataHome(const QByteArray& dataHome, uid_t player) {
    struct stat st {};
    if (::stat(dataHome.constData(), &st) == 0) return Unsafe(dataHome, st, player);
    if (errno != ENOENT) return WithCause(QStringLiteral("フォルダ %1 を開けません").arg(Text(dataHome)), dataHome);

    std::vector<QByteArray> missing{dataHome};
    for (QByteArray above = Parent(dataHome);; above = Parent(above)) {
        if (::stat(above.constData(), &st) == 0) {
            if (const auto why = Unsafe(above, st, player)) {
                return QStringLiteral("%1 を作りません: %2").arg(Text(dataHome), *why);
            }
            break;
        }
        if (errno != ENOENT || above == "/") {
            return WithCause(QStringLiteral("フォルダ %1 を開けません").arg(Text(above)), above);
        }
        missing.push_back(above);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (::mkdir(it->constData(), 0700) != 0 && errno != EEXIST) {
            return WithCause(QStringLiteral("フォルダ %1 を作成できません").arg(Text(*it)), *it);
        }
        if (::lstat(it->constData(), &st) != 0) {
            return WithCause(QStringLiteral("フォルダ %1 を開けません").arg(Text(*it)), *it);
        }
        if (const auto why = Unsafe(*it, st, player)) return why;
    }
    return std::nullopt;
}

// hi.dat holding "0", only where no hi.dat (nor a link by that name) is.
std::optional<QString> MakeRecord(int folder, const QByteArray& folderPath) {
    const pikoran::base::UniqueFd fd(::openat(folder, kRecord, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    const QByteArray path = folderPath + '/' + kRecord;
    const QString message = QStringLiteral("ファイル %1 を作成できません").arg(Text(path));
    if (!fd.valid()) {
        if (errno == EEXIST) return std::nullopt;
        return WithCause(message, path);
    }
    errno = 0;
    if (::write(fd.get(), "0", 1) != 1 || ::fsync(fd.get()) != 0) {
        if (errno == 0) errno = ENOSPC;  // a short write: the disk is full
        const QString why = WithCause(message, path);
        ::unlinkat(folder, kRecord, 0);
        return why;
    }
    return std::nullopt;
}

// The names of the entries of the folder open as `fd` for which `keep` holds.
template <typename Keep>
std::vector<QByteArray> Names(int fd, Keep keep) {
    std::vector<QByteArray> names;
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return names;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::fdopendir(copy), &::closedir);
    if (!dir) {
        ::close(copy);
        return names;
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (!name.startsWith('.') && keep(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The names linked before: none on a first start (no list yet); nothing at all
// when a list is there but can't be read whole (too large, not a file): the links
// are then left as they are, since a list taken as empty would bring back every
// link the player removed.
std::optional<std::set<QByteArray>> ReadLinkedNames(int folder) {
    std::set<QByteArray> names;
    const pikoran::base::UniqueFd fd(::openat(folder, kLinkedNames, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        if (errno == ENOENT) return names;
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxLinkedNames) return std::nullopt;
    QByteArray text(static_cast<qsizetype>(st.st_size) + 1, Qt::Uninitialized);
    qsizetype size = 0;
    while (size < text.size()) {
        const ssize_t got = ::read(fd.get(), text.data() + size, static_cast<std::size_t>(text.size() - size));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        size += got;
    }
    if (size > kMaxLinkedNames) return std::nullopt;  // grew while it was read
    text.truncate(size);
    for (const QByteArray& line : text.split('\n')) {
        if (!line.isEmpty()) names.insert(line);
    }
    return names;
}

// Written beside and renamed over, so a crash leaves the old list or the new one.
void WriteLinkedNames(int folder, const std::set<QByteArray>& names) {
    QByteArray text;
    for (const QByteArray& name : names) text += name + '\n';
    ::unlinkat(folder, kLinkedNamesNew, 0);
    const pikoran::base::UniqueFd fd(::openat(folder, kLinkedNamesNew, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!fd.valid()) return;
    if (::write(fd.get(), text.constData(), static_cast<std::size_t>(text.size())) == text.size() &&
        ::fsync(fd.get()) == 0) {
        ::renameat(folder, kLinkedNamesNew, folder, kLinkedNames);
    } else {
        ::unlinkat(folder, kLinkedNamesNew, 0);
    }
}

// Links to the shipped files; a link that an upgrade left dangling goes. A file
// that can't be linked is left out: the game runs without it.
void LinkShippedFiles(int folder, const QByteArray& shippedDir) {
    const QByteArray prefix = shippedDir + '/';
    const std::optional<std::set<QByteArray>> listed = ReadLinkedNames(folder);
    if (!listed) return;
    std::set<QByteArray> linked = *listed;
    const std::set<QByteArray> before = linked;

    const auto target = [folder](const QByteArray& name) -> std::optional<QByteArray> {
        QByteArray buffer(4096, Qt::Uninitialized);
        const ssize_t size = ::readlinkat(folder, name.constData(), buffer.data(), static_cast<std::size_t>(buffer.size()));
        if (size < 0 || size >= buffer.size()) return std::nullopt;
        buffer.truncate(size);
        return buffer;
    };
    for (const QByteArray& name : Names(folder, [](const QByteArray&) { return true; })) {
        struct stat st {};
        const auto points = target(name);
        // Only links the game made itself: a link the player made stays, dangling or not.
        if (!points || !points->startsWith(prefix) || linked.count(name) == 0) continue;
        if (::fstatat(folder, name.constData(), &st, 0) != 0 && errno == ENOENT) {
            ::unlinkat(folder, name.constData(), 0);
            linked.erase(name);
        }
    }

    const pikoran::base::UniqueFd shipped(::open(shippedDir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (shipped.valid()) {
        const auto isFile = [&shipped](const QByteArray& name) {
            struct stat st {};
            return ::fstatat(shipped.get(), name.constData(), &st, 0) == 0 && S_ISREG(st.st_mode);
        };
        for (const QByteArray& name : Names(shipped.get(), isFile)) {
            struct stat st {};
            if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
                if (target(name) == prefix + name) linked.insert(name);
                continue;  // ours, or the player's own file: left as it is
            }
            if (errno != ENOENT || linked.count(name) != 0) continue;  // removed by the player
            if (::symlinkat((prefix + name).constData(), folder, name.constData()) == 0) linked.insert(name);
        }
    }
    if (linked != before) WriteLinkedNames(folder, linked);
}

}  // namespace

std::variant<QByteArray, QString> PreparePlayerFolder(const PlayerFolderPlace& place) {
    const auto home = DataHome(place);
    if (const auto* message = std::get_if<QString>(&home)) return *message;
    const QByteArray& dataHome = std::get<QByteArray>(home);
    if (const auto why = UnsafeWay(dataHome, place.player)) return *why;
    if (const auto why = MakeDataHome(dataHome, place.player)) return *why;

    // From here on through descriptors: what was checked is what is used.
    const pikoran::base::UniqueFd parent(::open(dataHome.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    if (!parent.valid() || ::fstat(parent.get(), &st) != 0) {
        return WithCause(QStringLiteral("フォルダ %1 を開けません").arg(Text(dataHome)), dataHome);
    }
    if (const auto why = Unsafe(dataHome, st, place.player)) return *why;

    const QByteArray path = (dataHome == "/" ? QByteArray() : dataHome) + '/' + kGameFolder;
    if (::mkdirat(parent.get(), kGameFolder, 0700) != 0 && errno != EEXIST) {
        return WithCause(QStringLiteral("フォルダ %1 を作成できません").arg(Text(path)), path);
    }
    // A symbolic link in the folder's place is refused, wherever it points: the
    // checks above hold for the path the player sees, not for where a link leads.
    const pikoran::base::UniqueFd folder(::openat(parent.get(), kGameFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid()) {
        const int error = errno;
        if (::fstatat(parent.get(), kGameFolder, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
            return QStringLiteral("%1 はシンボリックリンクなので使えません (リンクではないフォルダにしてください)")
                .arg(Text(path));
        }
        if (error == ELOOP || error == ENOTDIR) {
            return QStringLiteral("%1 はフォルダではないので使えません").arg(Text(path));
        }
        errno = error;
        return WithCause(QStringLiteral("フォルダ %1 を開けません").arg(Text(path)), path);
    }
    if (::fstat(folder.get(), &st) != 0) {
        return WithCause(QStringLiteral("フォルダ %1 を開けません").arg(Text(path)), path);
    }
    if (const auto why = Unsafe(path, st, place.player)) return *why;

    if (const auto why = MakeRecord(folder.get(), path)) return *why;
    LinkShippedFiles(folder.get(), place.shippedDir);
    return path;
}

}  // namespace pikoran::app
