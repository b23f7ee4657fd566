// One cue file as the sound server gets it: how to tell that the file changed, and
// its samples decoded by libsndfile, bounded, ready to play.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pikoran::sound {

struct SoundLibraries;

// What `stat` says about a file: a cue is decoded again only when this changes.
struct CueFileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    std::int64_t changedNs = 0;
    bool operator==(const CueFileStamp&) const = default;
};

// The stamp of the file at `path` (links followed), or nothing when there is no
// file there at all.
[[nodiscard]] std::optional<CueFileStamp> StampOf(const std::string& path);

// A cue decoded to interleaved 32-bit float frames.
struct DecodedCue {
    std::uint32_t rate = 0;
    std::uint32_t channels = 0;
    std::vector<float> samples;  // frames * channels
    [[nodiscard]] std::size_t bytes() const { return samples.size() * sizeof(float); }
};

// Far more than any cue needs. A file is never read past this many bytes, whatever
// it claims to hold (a link to /proc/self/pagemap claims nothing and never ends).
inline constexpr std::size_t kMaxCueFileBytes = 16u << 20;
// Decoded samples kept of one cue: a 16 MB file of 8-bit samples fits whole; anything
// longer is cut to fit.
inline constexpr std::size_t kMaxCueSampleBytes = 64u << 20;
// Rates outside these are no sound a player could mean (a header claiming 1 Hz).
inline constexpr std::uint32_t kMinCueRate = 1000;
inline constexpr std::uint32_t kMaxCueRate = 384000;

// Decodes the wave file at `path`: any WAV, WAVE_FORMAT_EXTENSIBLE or RF64 file that
// libsndfile reads (8 to 32-bit and float PCM, µ-law, A-law, IMA and MS ADPCM, any
// channel count the server takes), samples cut short playing as far as they go.
// Nothing for a file that is missing, not a regular file, unreadable, no wave, has
// no samples or an absurd rate. Never blocks on a pipe or a device.
[[nodiscard]] std::optional<DecodedCue> DecodeCueFile(const SoundLibraries& libs, const std::string& path);

}  // namespace pikoran::sound
