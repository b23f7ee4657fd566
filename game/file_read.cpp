// Reading a file whole, within a limit.
#include "file_read.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "unique_fd.h"

namespace pikoran::game {

namespace {

// Opened without waiting; checked on the open file itself.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

FileRead ReadOpened(const pikoran::base::UniqueFd& file, std::size_t maxBytes) {
    if (!file.valid()) return {{}, ReadFailure::CannotOpen};
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) return {{}, ReadFailure::CannotOpen};
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > maxBytes) return {{}, ReadFailure::TooLarge};
    FileRead out;
    if (st.st_size > 0) out.bytes.reserve(static_cast<std::size_t>(st.st_size));
    // Through a small buffer that stays in the cache: cheaper than filling the
    // whole result with zeros first. A byte beyond the limit tells a file that is
    // too large; nothing further is read. The last read asks for a multiple of
    // eight bytes, as files under /proc made of 64-bit records insist.
    char buffer[1 << 16];
    for (;;) {
        const std::size_t left = maxBytes - out.bytes.size();
        const std::size_t ask = left < sizeof buffer ? std::min(sizeof buffer, (left + 8) & ~std::size_t{7}) : sizeof buffer;
        const ssize_t n = ::read(file.get(), buffer, ask);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {{}, ReadFailure::CannotOpen};
        if (n == 0) break;
        out.bytes.append(buffer, static_cast<std::size_t>(n));
        if (out.bytes.size() > maxBytes) return {{}, ReadFailure::TooLarge};
    }
    return out;
}

}  // namespace

FileRead ReadRegularFile(const std::string& path, std::size_t maxBytes) {
    return ReadOpened(pikoran::base::UniqueFd(::open(path.c_str(), kReadFlags)), maxBytes);
}

FileRead ReadRegularFileAt(int folderFd, const std::string& name, std::size_t maxBytes, bool followLinks) {
    return ReadOpened(pikoran::base::UniqueFd(::openat(folderFd, name.c_str(), kReadFlags | (followLinks ? 0 : O_NOFOLLOW))), maxBytes);
}

}  // namespace pikoran::game
