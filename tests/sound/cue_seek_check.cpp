// RF64 cue files whose ds64 sizes reach the top of the 64-bit range (2^63 - 1):
// libsndfile then asks the cue reader to seek that far past where it stands. The
// reader is built into this program with signed overflow trapped, so an offset
// added without care ends the run here. Each file must decode or be refused.
#include <cstdint>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "cue_sound.h"
#include "sound_libraries.h"

namespace {

void Put(std::string& s, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
}

enum class Trail { None, JunkBeforeFormat, ChunkAfterSizedData, ChunkAfterUnsizedData };

// RF64 with ds64 claiming 2^63 - 1 bytes for the whole file and for its samples.
std::string Rf64(Trail trail) {
    std::string f = "RF64";
    Put(f, 0xFFFFFFFF, 4);
    f += "WAVEds64";
    Put(f, 28, 4);
    Put(f, INT64_MAX, 8);
    Put(f, INT64_MAX, 8);
    Put(f, 1000, 8);
    Put(f, 0, 4);
    if (trail == Trail::JunkBeforeFormat) {
        f += "junk";
        Put(f, 0xFFFFFFFF, 4);
    }
    f += "fmt ";
    Put(f, 16, 4);
    Put(f, 1, 2);      // PCM
    Put(f, 1, 2);      // mono
    Put(f, 8000, 4);   // rate
    Put(f, 16000, 4);  // bytes a second
    Put(f, 2, 2);
    Put(f, 16, 2);
    f += "data";
    Put(f, trail == Trail::ChunkAfterSizedData ? 4000 : 0xFFFFFFFF, 4);
    for (int i = 0; i < 2000; ++i) Put(f, static_cast<std::uint64_t>(i * 31), 2);
    if (trail == Trail::ChunkAfterSizedData || trail == Trail::ChunkAfterUnsizedData) {
        f += "LIST";
        Put(f, 4, 4);
        f += "INFO";
    }
    return f;
}

}  // namespace

int main() {
    const pikoran::sound::SoundLibraries* libs = pikoran::sound::LoadSoundLibraries();
    if (libs == nullptr) {
        std::puts("skip: libsndfile or libpulse is not installed");
        return 77;
    }
    char path[] = "/tmp/pikoran-cue-seek-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0) return 1;
    int failed = 0;
    for (const Trail trail : {Trail::None, Trail::JunkBeforeFormat, Trail::ChunkAfterSizedData, Trail::ChunkAfterUnsizedData}) {
        const std::string bytes = Rf64(trail);
        if (::ftruncate(fd, 0) != 0 || ::pwrite(fd, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) {
            failed = 1;
            break;
        }
        const auto cue = pikoran::sound::DecodeCueFile(*libs, path);
        // Never more samples than the file holds, whatever its header claims.
        if (cue && cue->samples.size() > bytes.size() / 2) {
            std::printf("case %d: %zu samples from %zu bytes\n", static_cast<int>(trail), cue->samples.size(), bytes.size());
            failed = 1;
        }
    }
    ::close(fd);
    ::unlink(path);
    std::puts(failed ? "FAIL" : "ok");
    return failed;
}
