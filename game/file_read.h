// Reading a file whole, for the game and the checker alike.
#pragma once

#include <cstddef>
#include <string>

namespace pikoran::game {

enum class ReadFailure {
    None,
    CannotOpen,  // missing, unreadable, or not a regular file
    TooLarge,    // more bytes than the caller allows
};

struct FileRead {
    std::string bytes;                       // empty unless `failure` is None
    ReadFailure failure = ReadFailure::None;
    [[nodiscard]] bool ok() const noexcept { return failure == ReadFailure::None; }
};

// The bytes of the regular file (or link to one) at `path`, at most `maxBytes` of
// them. Never waits: a FIFO or a device, even one put in place after the folder
// was listed, is refused without being read. A file that claims more than
// `maxBytes` (a sparse file) is refused without reading a byte; one that keeps
// growing while it is read, or claims a size of 0 but has more (files under
// /proc), is refused once it has given more than `maxBytes`, having read at most
// eight bytes past the limit.
[[nodiscard]] FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes);
// The same for the file `name` in the open folder `folderFd`; with `followLinks`
// false a link in its place is refused, never read through.
[[nodiscard]] FileRead ReadRegularFileAt(int folderFd, const std::string& name, std::size_t maxBytes,
                                         bool followLinks);

}  // namespace pikoran::game
