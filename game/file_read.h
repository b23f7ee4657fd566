// Reading a file whole, for the game and the checker alike.
#pragma once

#include <optional>
#include <string>

namespace pikoran {

// The bytes of the regular file (or link to one) at `path`, or nothing when it
// can't be opened or read. Never waits: a FIFO or a device, even one put in
// place after the folder was listed, is refused without being read.
[[nodiscard]] std::optional<std::string> ReadRegularFile(const std::string& path);

}  // namespace pikoran
