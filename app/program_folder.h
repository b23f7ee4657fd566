// The folder the program keeps its files in, as a path the rest of the program can open.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace pikoran::app {

// The folder of the running executable, taken from the bytes of /proc/self/exe.
// Empty when it can't be known; the game then must not start (a relative path
// would read and replace the hi.dat of whatever folder it was started from).
[[nodiscard]] std::optional<QByteArray> ExecutableFolder();

// `folder` (an absolute path, as bytes) as a path Qt can open. Qt keeps paths as
// text, and a name that is not valid UTF-8 (a 0xFF byte) does not survive the
// trip there and back; such a folder is opened once and reached through
// /proc/self/fd/N of that descriptor, which stays open for the whole run.
// Empty when the folder can't be opened.
[[nodiscard]] std::optional<QString> OpenablePath(const QByteArray& folder);

}  // namespace pikoran::app
