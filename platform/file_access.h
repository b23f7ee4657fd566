// The only place the program touches files: reading a file whole, replacing the record.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include <QString>

namespace pikoran {
struct SaveRecord;
}

namespace pikoran::ui {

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

// Replaces a file atomically: the old content stays until the new one is on disk.
// Throws "ファイル <path> を作成できません" when it can't be created (read-only
// file or folder), "ストリームへの書き込みエラー" when writing fails (disk full).
void ReplaceFile(const QString& path, const std::string& bytes);
// The same, but asks `keepOld` once the new content is on disk, just before it
// takes the old one's place: when it says so, the old file stays and this returns
// false.
bool ReplaceFileUnless(const QString& path, const std::string& bytes, const std::function<bool()>& keepOld);

// Saves the record file for the game. Two copies of the game may play in one
// folder: while the file is read and replaced, the folder is locked through
// .pikoran-lock, a file of mode 0600 that only the player can open. A save waits
// for another copy's save with the window answering (paint, pings, signals; the
// player's input waits), and writes nothing without the lock: when it can't be
// had (another user's file in its place, or another copy holding it for 20 s, or
// a termination signal arrived meanwhile) this throws, and the record stays
// unsaved. Unless the save is a reset (`overwrite`), a file whose line 0 holds a
// higher record is left as it is; it is read once more just before the rename.
// Returns nothing when the file was written, else the file's contents, which
// hold the higher record. Throws as ReplaceFile does.
[[nodiscard]] std::optional<std::string> SaveRecordFile(const QString& path, const SaveRecord& save);

}  // namespace pikoran::ui
