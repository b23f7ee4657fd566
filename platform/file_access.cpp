// Reading files whole and replacing the record file safely.
#include "file_access.h"

#include <QFile>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "effects.h"
#include "file_read.h"
#include "message_text.h"
#include "platform_error.h"
#include "record_file.h"

namespace pikoran::platform {

namespace {

constexpr char kLockName[] = ".pikoran-lock";
constexpr std::size_t kTemporaryLetters = 6;
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

PlatformError NotOurs(const QString& path) {
    return PlatformError(QStringLiteral("ファイル %1 はあなたのものではないので、記録を保存できません").arg(VisibleText(path)));
}
PlatformError LinkRefused(const QString& path) {
    return PlatformError(QStringLiteral("ファイル %1 はリンクなので、記録を保存できません (ほかの人も書き込めるフォルダでは、"
                                        "リンクの先には書き込みません。リンクを消してください)")
                             .arg(VisibleText(path)));
}
PlatformError LockHeld(const QString& record) {
    return PlatformError(
        QStringLiteral("ファイル %1 はほかのピコランが保存中のままなので、記録を保存できません").arg(VisibleText(record)));
}

bool IsTemporaryName(std::string_view entry, std::string_view record) {
    if (entry.size() != record.size() + 1 + kTemporaryLetters || !entry.starts_with(record) ||
        entry[record.size()] != '.') {
        return false;
    }
    const std::string_view letters = entry.substr(record.size() + 1);
    return letters.find_first_not_of(std::string_view(kLetters)) == std::string_view::npos;
}

// Writes all of `bytes` and puts them on the disk.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

// An exclusive lock on the record's folder, held while it lives: another copy of
// the game saving its record in the same folder waits for it. The lock is the
// file .pikoran-lock, of mode 0600 and never followed as a link, so only the
// player (and root) can open it, and so only they can hold the lock: a stranger
// who can read the folder can neither stall the saves nor switch the lock off.
class RecordLock {
public:
    enum class Wait { UntilGivenUp, Not };

    // Throws when the lock can't be had by `giveUp`: no record is written without
    // it. With Wait::Not, held() says whether it was had at once.
    RecordLock(int folder, const QString& shownFolder, const QString& shownRecord,
               std::chrono::steady_clock::time_point giveUp, Wait wait = Wait::UntilGivenUp) {
        const QString shownLock = shownFolder + QLatin1Char('/') + QLatin1String(kLockName);
        for (;;) {
            lock_.reset(::openat(folder, kLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
            if (!lock_.valid()) {
                if (errno == ELOOP) throw NotOurs(shownLock);
                throw CannotCreate(shownRecord);
            }
            struct stat st {};
            if (::fstat(lock_.get(), &st) != 0) throw CannotCreate(shownRecord);
            if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0 || st.st_nlink != 1) {
                throw NotOurs(shownLock);
            }
            bool locked = false;
            for (;;) {
                if (::flock(lock_.get(), LOCK_EX | LOCK_NB) == 0) {
                    locked = true;
                    break;
                }
                if (errno == EINTR) continue;
                if (errno != EWOULDBLOCK) break;
                if (wait == Wait::Not) {
                    lock_.reset();
                    return;
                }
                if (std::chrono::steady_clock::now() > giveUp) throw LockHeld(shownRecord);
                // This runs on the store's own thread: the window goes on meanwhile.
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // A file system with no locks at all (some network ones): the save goes
            // ahead, and the record on disk is read again just before the rename.
            held_ = true;
            if (!locked) return;
            // Locked the name's file as it still is, not one removed meanwhile.
            struct stat now {};
            if (::fstatat(folder, kLockName, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
                now.st_ino == st.st_ino) {
                return;
            }
            held_ = false;
            lock_.reset();
        }
    }
    // Closing the lock file lets the lock go.
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;
    [[nodiscard]] bool held() const noexcept { return held_; }

private:
    pikoran::base::UniqueFd lock_;
    bool held_ = false;
};

QString FolderText(const QString& record) {
    const qsizetype slash = record.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) return QStringLiteral(".");
    return slash == 0 ? QStringLiteral("/") : record.left(slash);
}

}  // namespace

RecordPlace::RecordPlace(const QString& recordPath) : shown_(recordPath), folder_(std::make_shared<pikoran::base::UniqueFd>()) {
    const QByteArray path = QFile::encodeName(recordPath);
    const qsizetype slash = path.lastIndexOf('/');
    name_ = slash < 0 ? path : path.mid(slash + 1);
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
    folder_->reset(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat st {};
    // Writable by the group or by everyone: a folder shared with other users.
    shared_ = folder_->valid() && ::fstat(folder_->get(), &st) == 0 && (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

std::string RecordPlace::read() const {
    pikoran::game::FileRead read = folder_->valid() ? pikoran::game::ReadRegularFileAt(folder_->get(), name_.toStdString(), pikoran::game::kMaxRecordFileBytes, !shared_)
                                     : pikoran::game::FileRead{{}, pikoran::game::ReadFailure::CannotOpen};
    switch (read.failure) {
        case pikoran::game::ReadFailure::None: return std::move(read.bytes);
        case pikoran::game::ReadFailure::TooLarge: throw TooLarge(shown_, pikoran::game::kMaxRecordFileBytes);
        case pikoran::game::ReadFailure::CannotOpen: break;
    }
    throw CannotOpen(shown_);
}

std::optional<RecordPlace> RecordPlace::followedLink() const {
    struct stat st {};
    if (!folder_->valid() || ::fstatat(folder_->get(), name_.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(st.st_mode)) {
        return std::nullopt;
    }
    if (shared_) throw LinkRefused(shown_);
    // The folder is the player's alone: where the link points, if it points
    // anywhere. /proc/self/fd/N of a folder whose name is not UTF-8 is resolved by
    // the system, which keeps every byte of the name.
    char real[PATH_MAX];
    if (::realpath(QFile::encodeName(shown_).constData(), real) != nullptr) {
        return RecordPlace(QFile::decodeName(QByteArray(real)));
    }
    // A link whose target is gone: following it would create the target wherever
    // the link points, even outside the program's folder. The link itself is
    // replaced by the record file instead; the file it named had vanished already.
    if (::unlinkat(folder_->get(), name_.constData(), 0) != 0) throw CannotCreate(shown_);
    return std::nullopt;
}

bool RecordPlace::replace(const std::string& bytes, const std::function<bool()>& keepOld) const {
    if (auto linked = followedLink()) return linked->replace(bytes, keepOld);
    if (!folder_->valid()) throw CannotCreate(shown_);
    const int folder = folder_->get();

    // The old file, as it is: a folder or a read-only file can't be replaced, and
    // in a shared folder only a file of the player's is.
    struct stat old {};
    const bool hadOld = ::fstatat(folder, name_.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    if (hadOld) {
        if (S_ISLNK(old.st_mode) && shared_) throw LinkRefused(shown_);
        if (!S_ISREG(old.st_mode)) throw CannotCreate(shown_);
        if (shared_ && old.st_uid != ::geteuid()) throw NotOurs(shown_);
        if (::faccessat(folder, name_.constData(), W_OK, AT_EACCESS) != 0) throw CannotCreate(shown_);
    }

    // A fresh name no one can have planted: created here, never opened through a link.
    std::random_device seed;
    std::mt19937 random(seed());
    pikoran::base::UniqueFd file;
    QByteArray temporary;
    for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
        temporary = name_ + '.';
        for (std::size_t i = 0; i < kTemporaryLetters; ++i) temporary += kLetters[random() % (sizeof kLetters - 1)];
        file.reset(::openat(folder, temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!file.valid() && errno != EEXIST) break;
    }
    if (!file.valid()) throw CannotCreate(shown_);
    const auto drop = [&] { ::unlinkat(folder, temporary.constData(), 0); };
    // The new record keeps the old one's permissions.
    if (hadOld) (void)::fchmod(file.get(), old.st_mode & 07777);
    if (!WriteAll(file.get(), bytes)) {
        drop();
        throw WriteFailed();
    }
    file.reset();
    if (keepOld && keepOld()) {
        drop();
        return false;
    }
    if (::renameat(folder, temporary.constData(), folder, name_.constData()) != 0) {
        drop();
        throw WriteFailed();
    }
    (void)::fsync(folder);
    return true;
}

std::optional<std::string> RecordPlace::save(const pikoran::game::SaveRecord& save, std::chrono::steady_clock::time_point giveUp) const {
    if (auto linked = followedLink()) return linked->save(save, giveUp);
    if (!folder_->valid()) throw CannotCreate(shown_);
    const RecordLock lock(folder_->get(), FolderText(shown_), shown_, giveUp);
    if (save.overwrite) {
        (void)replace(save.bytes);
        return std::nullopt;
    }
    // The record on disk, when its line 0 holds a higher record than ours.
    const auto higherOnDisk = [&]() -> std::optional<std::string> {
        pikoran::game::FileRead now = pikoran::game::ReadRegularFileAt(folder_->get(), name_.toStdString(), pikoran::game::kMaxRecordFileBytes, !shared_);
        const auto onDisk = now.ok() ? pikoran::game::RecordBest(now.bytes) : std::nullopt;
        const auto ours = pikoran::game::RecordBest(save.bytes);
        if (onDisk && ours && *onDisk > *ours) return std::move(now.bytes);
        return std::nullopt;
    };
    if (auto higher = higherOnDisk()) return higher;
    // Read once more just before the rename: where the file system can't lock,
    // a save that came in between is still not lowered.
    std::optional<std::string> higher;
    if (replace(save.bytes, [&] { return (higher = higherOnDisk()).has_value(); })) return std::nullopt;
    return higher;
}

int RecordPlace::removeStaleTemporaries() const {
    if (!folder_->valid()) return 0;
    const std::string record = name_.toStdString();
    std::vector<std::string> stale;
    {
        const int listing = ::openat(folder_->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
        if (dir == nullptr) {
            if (listing >= 0) ::close(listing);
            return 0;
        }
        while (const dirent* entry = ::readdir(dir)) {
            if (IsTemporaryName(entry->d_name, record)) stale.emplace_back(entry->d_name);
        }
        ::closedir(dir);
    }
    if (stale.empty()) return 0;
    // Only while no other copy is saving: one that is may be writing one of them.
    try {
        const RecordLock lock(folder_->get(), FolderText(shown_), shown_, {}, RecordLock::Wait::Not);
        if (!lock.held()) return 0;
        int removed = 0;
        for (const std::string& name : stale) {
            struct stat st {};
            if (::fstatat(folder_->get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
                st.st_uid == ::geteuid() && ::unlinkat(folder_->get(), name.c_str(), 0) == 0) {
                ++removed;
            }
        }
        return removed;
    } catch (const PlatformError&) {
        return 0;  // no lock to be had: they stay
    }
}

std::string ReadWholeFile(const QString& path, std::size_t maxBytes) {
    return ReadWholeFile(QFile::encodeName(path), path, maxBytes);
}

std::string ReadWholeFile(const QByteArray& nativePath, const QString& shownPath, std::size_t maxBytes) {
    pikoran::game::FileRead read = pikoran::game::ReadRegularFile(nativePath.toStdString(), maxBytes);
    switch (read.failure) {
        case pikoran::game::ReadFailure::None: return std::move(read.bytes);
        case pikoran::game::ReadFailure::TooLarge: throw TooLarge(shownPath, maxBytes);
        case pikoran::game::ReadFailure::CannotOpen: break;
    }
    throw CannotOpen(shownPath);
}

void ReplaceFile(const QString& path, const std::string& bytes) { (void)RecordPlace(path).replace(bytes); }

std::optional<std::string> SaveRecordFile(const QString& path, const pikoran::game::SaveRecord& save) {
    return RecordPlace(path).save(save, std::chrono::steady_clock::now() + kLockPatience);
}

}  // namespace pikoran::platform
