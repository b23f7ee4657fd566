// The only place the program touches files: reading a file whole, replacing the record.
#pragma once

#include <string>

#include <QString>

namespace pikoran::ui {

// Reads a whole file. Throws PlatformError "ファイル <path> は開けません" when it
// can't be opened or read (missing, unreadable, a folder, not a regular file).
[[nodiscard]] std::string ReadWholeFile(const QString& path);
// The same for a file named by its bytes on disk; `shownPath` names it in the message.
[[nodiscard]] std::string ReadWholeFile(const QByteArray& nativePath, const QString& shownPath);

// Replaces a file atomically: the old content stays until the new one is on disk.
// Throws "ファイル <path> を作成できません" when it can't be created (read-only
// file or folder), "ストリームへの書き込みエラー" when writing fails (disk full).
void ReplaceFile(const QString& path, const std::string& bytes);

}  // namespace pikoran::ui
