// Decoding a cue file with libsndfile, through a bounded window on the file.
#include "cue_sound.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "sound_libraries.h"
#include "unique_fd.h"

namespace pikoran::sound {

namespace {

std::int64_t Ns(const timespec& t) { return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec; }

// The file as libsndfile sees it: never more than `length` bytes of it.
struct BoundedFile {
    int fd = -1;
    sf_count_t length = 0;
    sf_count_t at = 0;
};

sf_count_t Length(void* user) { return static_cast<BoundedFile*>(user)->length; }

sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto& f = *static_cast<BoundedFile*>(user);
    const sf_count_t base = whence == SEEK_CUR ? f.at : whence == SEEK_END ? f.length : 0;
    // Clamped before adding: an offset near the type's limit (an RF64 header may
    // claim sizes of 2^63 - 1) must not overflow.
    f.at = offset > f.length - base ? f.length : offset < -base ? 0 : base + offset;
    return f.at;
}

sf_count_t Read(void* out, sf_count_t count, void* user) {
    auto& f = *static_cast<BoundedFile*>(user);
    count = std::min(count, f.length - f.at);
    sf_count_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(f.fd, static_cast<char*>(out) + done, static_cast<std::size_t>(count - done), f.at + done);
        if (n <= 0) break;
        done += n;
    }
    f.at += done;
    return done;
}

sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
sf_count_t Tell(void* user) { return static_cast<BoundedFile*>(user)->at; }

}  // namespace

std::optional<CueFileStamp> StampOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return CueFileStamp{st.st_dev, st.st_ino, st.st_size, Ns(st.st_mtim), Ns(st.st_ctim)};
}

std::optional<DecodedCue> DecodeCueFile(const SoundLibraries& libs, const std::string& path) {
    // Non-blocking: a pipe by that name must not hold the game up.
    const pikoran::base::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    if (static_cast<std::uint64_t>(st.st_size) > kMaxCueFileBytes) return std::nullopt;
    // Files of /proc say they hold nothing and go on for ever: read them up to the limit.
    BoundedFile file{fd.get(), st.st_size > 0 ? sf_count_t{st.st_size} : sf_count_t{kMaxCueFileBytes}, 0};
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SF_INFO info{};
    SNDFILE* sf = libs.sf_open_virtual(&io, SFM_READ, &info, &file);
    if (sf == nullptr) return std::nullopt;
    struct Closer {
        const SoundLibraries& libs;
        SNDFILE* sf;
        ~Closer() { libs.sf_close(sf); }
    } closer{libs, sf};

    // Wave files only: libsndfile would also take noise for an MPEG stream.
    const int type = info.format & SF_FORMAT_TYPEMASK;
    if (type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX && type != SF_FORMAT_RF64) return std::nullopt;
    if (info.samplerate < int{kMinCueRate} || info.samplerate > int{kMaxCueRate}) return std::nullopt;
    if (info.channels < 1 || info.channels > static_cast<int>(PA_CHANNELS_MAX)) return std::nullopt;

    DecodedCue cue;
    cue.rate = static_cast<std::uint32_t>(info.samplerate);
    cue.channels = static_cast<std::uint32_t>(info.channels);
    const auto maxFrames = static_cast<sf_count_t>(kMaxCueSampleBytes / (sizeof(float) * cue.channels));
    // The header's frame count may be a lie; read in blocks until the samples end.
    constexpr sf_count_t kBlock = 4096;
    sf_count_t frames = 0;
    while (frames < maxFrames) {
        const sf_count_t want = std::min(kBlock, maxFrames - frames);
        cue.samples.resize(static_cast<std::size_t>((frames + want) * info.channels));
        const sf_count_t got = libs.sf_readf_float(sf, cue.samples.data() + frames * info.channels, want);
        if (got <= 0) break;
        frames += got;
        if (got < want) break;
    }
    cue.samples.resize(static_cast<std::size_t>(frames * info.channels));
    if (frames == 0) return std::nullopt;
    cue.samples.shrink_to_fit();
    return cue;
}

}  // namespace pikoran::sound
