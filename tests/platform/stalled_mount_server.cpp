// A file system that stops answering, as a dead network mount does: the test that
// starts it mounts it on a folder of its own. It holds
//   words.txt     "ABC" (answers at once)
//   stall.txt     its read is taken and never answered
//   stalled/      a folder whose listing is taken and never answered
// Every other request is answered, so the folder can be listed and entered. The
// server ends when it is killed; the kernel then fails whatever still waits.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kWords = "ABC\r\n";

int GetAttr(const char* path, struct stat* st, fuse_file_info*) {
    std::memset(st, 0, sizeof *st);
    const std::string p = path;
    if (p == "/" || p == "/stalled") {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
    } else if (p == "/words.txt" || p == "/stall.txt") {
        st->st_mode = S_IFREG | 0644;
        st->st_nlink = 1;
        st->st_size = static_cast<off_t>(kWords.size());
    } else {
        return -ENOENT;
    }
    return 0;
}

void Hang() {
    for (;;) ::pause();
}

int ReadDir(const char* path, void* buf, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    if (std::string(path) == "/stalled") Hang();
    if (std::string(path) != "/") return -ENOENT;
    for (const char* name : {".", "..", "words.txt", "stall.txt", "stalled"}) fill(buf, name, nullptr, 0, FUSE_FILL_DIR_PLUS);
    return 0;
}

int Open(const char*, fuse_file_info* fi) {
    fi->direct_io = 1;  // every read reaches the server, never the page cache
    return 0;
}

int Read(const char* path, char* buf, size_t size, off_t offset, fuse_file_info*) {
    if (std::string(path) == "/stall.txt") Hang();
    if (offset >= static_cast<off_t>(kWords.size())) return 0;
    const size_t n = std::min(size, kWords.size() - static_cast<size_t>(offset));
    std::memcpy(buf, kWords.data() + offset, n);
    return static_cast<int>(n);
}

}  // namespace

int main(int argc, char** argv) {
    fuse_operations ops{};
    ops.getattr = GetAttr;
    ops.readdir = ReadDir;
    ops.open = Open;
    ops.read = Read;
    // Usage: stalled_mount_server MOUNTPOINT (runs in the foreground, one thread per request).
    if (argc != 2) return 2;
    char* args[] = {argv[0], const_cast<char*>("-f"), const_cast<char*>("-o"),
                    const_cast<char*>("auto_unmount"), argv[1], nullptr};
    return fuse_main(5, args, &ops, nullptr);
}
