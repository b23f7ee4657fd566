// The desktop's sound server (PulseAudio, or PipeWire's pulse server) as the cue
// player needs it: one low-latency playback stream per sample format, kept open and
// corked while nothing plays, the cues written into it; a new cue cuts off the one
// sounding.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <pulse/pulseaudio.h>

#include "cue_sound.h"

namespace pikoran::sound {

struct SoundLibraries;

// Everything runs on libpulse's threaded main loop; the calls below only lock it,
// send a request and return, so the caller never waits for the server. With no
// server, or the libraries missing, every call is silent; a server that appears
// later, or comes back after a restart, is connected to again at the next cue.
//
// A cue is never queued behind requests the server has not answered yet: while one
// is unanswered, only the latest cue waits, and it is dropped once it is too late
// to sound for its event. Samples go to the server only after it has answered the
// cue's own requests, so a server that stalls and comes back never plays a burst of
// old cues, and nothing of ours sounds after the game has ended.
class SoundServer {
public:
    using Samples = std::shared_ptr<const DecodedCue>;
    using Clock = std::chrono::steady_clock;

    // A cue that cannot start within this time of being asked for is dropped: heard
    // late it would sound for the wrong event.
    static constexpr auto kLatestStart = std::chrono::milliseconds(500);
    // How far ahead of the sink the stream is filled: the latency asked of the server.
    static constexpr auto kStreamLatency = std::chrono::milliseconds(20);

    // Starts the main loop's thread and the first connection attempt; returns at once.
    explicit SoundServer(const SoundLibraries* libs);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Opens the stream for sounds of this format, so that the first cue of it
    // starts at once.
    void prepare(const std::string& name, const Samples& samples);

    // Cuts off the cue of ours still sounding and starts `samples`, shown in mixers
    // as `name`. `asked` is when the game asked for the cue.
    void play(const std::string& name, Samples samples, Clock::time_point asked);

    // Cuts off the cue of ours still sounding; for a cue whose file has no sound.
    void stop();

private:
    struct Format {
        std::uint32_t rate = 0;
        std::uint32_t channels = 0;
        auto operator<=>(const Format&) const = default;
    };
    struct Request {
        std::string name;
        Samples samples;  // null: silence
        std::uint64_t serial = 0;
        Clock::time_point asked;
        int retries = 0;
    };
    struct Stream {
        SoundServer* server = nullptr;
        Format format;
        pa_stream* stream = nullptr;
        bool corked = true;       // as last asked of the server
        std::string name;         // media.name as last set
        Samples playing;          // being written, null when nothing is
        std::size_t written = 0;  // bytes of `playing`, silence after its end included
        std::size_t total = 0;    // bytes to write: the samples, then a little silence
        Clock::time_point started;
        bool fromReadIndex = false;   // the next write is the cue's first
        pa_time_event* corkTimer = nullptr;
    };
    struct Pending;

    [[nodiscard]] bool usable() const;  // connected or connecting
    [[nodiscard]] bool ready() const;   // connected
    void connect();
    void dropConnection();
    void forgetServerState();
    Stream* openStream(const Format& format, const std::string& name);
    void closeStream(Stream* stream);
    void pump();
    void begin(Request request);
    void silence(Stream& stream);
    void feed(Stream& stream, std::size_t bytes);
    void armCorkTimer(Stream& stream, pa_usec_t after);  // PA_USEC_INVALID: disarmed
    // Whether a request sent is still unanswered.
    [[nodiscard]] bool awaiting();
    void send(pa_operation* (*request)(const SoundLibraries&, pa_stream*, pa_stream_success_cb_t, void*),
              Stream& stream);
    void clearGraves();

    static void OnContextState(pa_context* c, void* self);
    static void OnStreamState(pa_stream* s, void* stream);
    static void OnStreamWrite(pa_stream* s, std::size_t bytes, void* stream);
    static void OnCorkTime(pa_mainloop_api* api, pa_time_event* e, const struct timeval* tv, void* stream);
    static void OnAnswer(pa_stream* s, int success, void* self);

    const SoundLibraries* libs_ = nullptr;
    pa_threaded_mainloop* loop_ = nullptr;
    // All below is guarded by the main loop's lock.
    pa_context* context_ = nullptr;
    std::map<Format, std::unique_ptr<Stream>> streams_;
    std::vector<pa_stream*> graves_;  // closed streams, freed outside their callbacks
    std::map<Format, std::string> toPrepare_;     // streams to open once connected
    std::vector<std::unique_ptr<Pending>> pending_;  // requests sent, not known to be answered
    std::optional<Request> waiting_;  // the latest cue, not sent yet
    std::optional<Request> starting_; // sent, its samples written when the server has answered
    Stream* startingOn_ = nullptr;
    std::uint64_t serial_ = 0;        // of the latest cue asked for
};

}  // namespace pikoran::sound
