// The only place the program touches files: reading a file whole, replacing the record.
#pragma once

#include <cstddef>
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

// Saves the record file for the game. Two copies of the game may play in one
// folder: the folder is locked while the file is read and replaced, and unless
// the save is a reset (`overwrite`), a file whose line 0 already holds a higher
// record is left as it is. Returns nothing when the file was written, else the
// file's contents, which hold the higher record. Throws as ReplaceFile does.
[[nodiscard]] std::optional<std::string> SaveRecordFile(const QString& path, const SaveRecord& save);

}  // namespace pikoran::ui
