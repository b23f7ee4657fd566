// The only place the program touches files: reading a file whole, replacing the record.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QString>

#include "unique_fd.h"

namespace pikoran::game {
struct SaveRecord;
}  // namespace pikoran::game

namespace pikoran::platform {

// Reads a whole file of at most `maxBytes`. Throws PlatformError "ファイル <path>
// は開けません" when it can't be opened or read (missing, unreadable, a folder, not
// a regular file), and "ファイル <path> は大きすぎて読めません (…まで)" when it
// holds more, reading at most a few bytes past the limit.
// Without a limit of its own, a file may hold up to 32 MB, the size of the
// largest problem file.
inline constexpr std::size_t kMaxOtherFileBytes = std::size_t{32} << 20;
[[nodiscard]] std::string ReadWholeFile(const QString& path, std::size_t maxBytes = kMaxOtherFileBytes);
// The same for a file named by its bytes on disk; `shownPath` names it in the message.
[[nodiscard]] std::string ReadWholeFile(const QByteArray& nativePath, const QString& shownPath,
                                        std::size_t maxBytes = kMaxOtherFileBytes);

// How long a save waits for another copy's save; far longer than any save takes.
// A copy that holds the lock longer is stopped or stuck: the record stays unsaved
// (tried again at the next game end and at close) rather than written unlocked.
inline constexpr std::chrono::seconds kLockPatience{20};

// Replaces a file atomically: the old content stays until the new one is on disk.
// Throws "ファイル <path> を作成できません" when it can't be created (read-only
// file or folder), "ストリームへの書き込みエラー" when writing fails (disk full).
// As RecordPlace::replace does.
void ReplaceFile(const QString& path, const std::string& bytes);

// The folder that holds the record, opened once: the record, its lock and the
// save's temporary file are reached only through it. Where others may write in
// the folder (a shared one, with or without the sticky bit) no link is ever
// followed and only the player's own record is replaced; elsewhere a link named
// like the record is the player's own arrangement and is followed.
class RecordPlace {
public:
    explicit RecordPlace(const QString& recordPath);

    [[nodiscard]] const QString& shownPath() const noexcept { return shown_; }
    [[nodiscard]] bool shared() const noexcept { return shared_; }

    // The record, read whole, as ReadWholeFile reads it.
    [[nodiscard]] std::string read() const;
    // Replaces the record. Asks `keepOld` once the new content is on disk, just
    // before it takes the old one's place: when it says so, the old file stays and
    // this returns false. Throws as ReplaceFile does, and refuses a link or another
    // user's file in a shared folder.
    bool replace(const std::string& bytes, const std::function<bool()>& keepOld = {}) const;
    // Saves the record for the game, waiting on the calling thread (never the
    // window's) for another copy's save until `giveUp`. While the file is read and
    // replaced, the folder is locked through .pikoran-lock, a file of mode 0600 that
    // only the player can open; nothing is written without the lock: when it can't
    // be had (another user's file in its place, another copy holding it past
    // `giveUp`) this throws, and the record stays unsaved. Unless the save is a reset
    // (`overwrite`), a file whose line 0 holds a higher record is left as it is; it
    // is read once more just before the rename. Returns nothing when the file was
    // written, else the file's contents, which hold the higher record.
    [[nodiscard]] std::optional<std::string> save(const pikoran::game::SaveRecord& save,
                                                  std::chrono::steady_clock::time_point giveUp) const;
    // Removes what a save killed between writing and renaming left behind (the
    // record's name, ".", six letters or digits): only regular files of the
    // player's, and only while no other copy is saving. Returns how many went.
    int removeStaleTemporaries() const;

private:
    // The place of the file a link in the record's stead points to, in a folder
    // of the player's own; nothing when the record is no link.
    [[nodiscard]] std::optional<RecordPlace> followedLink() const;

    QString shown_;
    QByteArray name_;
    std::shared_ptr<pikoran::base::UniqueFd> folder_;
    bool shared_ = false;
};

// Saves the record file at `path`, waiting on the calling thread at most the
// lock's patience: RecordPlace::save.
[[nodiscard]] std::optional<std::string> SaveRecordFile(const QString& path, const pikoran::game::SaveRecord& save);

}  // namespace pikoran::platform
