// The desktop's sound server (PulseAudio, or PipeWire's pulse server) as the cue
// player needs it: samples uploaded once into its sample cache, played from there,
// the last one cut off when the next starts.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <pulse/pulseaudio.h>

#include "cue_sound.h"


namespace pikoran::ui {

struct SoundLibraries;

// Everything runs on libpulse's threaded main loop; the calls below only lock it,
// send a request and return, so the caller never waits for the server. With no
// server, or the libraries missing, every call is silent; a server that appears
// later, or comes back after a restart, is connected to again at the next cue.
class SoundServer {
public:
    using Samples = std::shared_ptr<const DecodedCue>;

    // Starts the main loop's thread and the first connection attempt; returns at once.
    explicit SoundServer(const SoundLibraries* libs);
    ~SoundServer();
    SoundServer(const SoundServer&) = delete;
    SoundServer& operator=(const SoundServer&) = delete;

    // Makes sure the server holds the sample `name`, uploading `samples` when it
    // doesn't; other samples of the same cue (earlier versions of its file) are
    // removed from the server once this one is in.
    void prepare(const std::string& name, Samples samples);

    // Cuts off the cue of ours still sounding and starts `name` (uploading it first
    // when needed). A cue that can't start soon, because no server is there yet, is
    // dropped rather than played late.
    void play(const std::string& name, Samples samples);

    // Cuts off the cue of ours still sounding; for a cue whose file has no sound.
    void stop();

private:
    struct Upload {
        SoundServer* server = nullptr;
        std::string name;
        Samples samples;
        std::size_t written = 0;
        pa_stream* stream = nullptr;
    };
    struct Request {
        std::string name;
        Samples samples;
        std::uint64_t serial = 0;
        std::chrono::steady_clock::time_point at;
    };

    [[nodiscard]] bool usable() const;  // connected or connecting
    [[nodiscard]] bool ready() const;   // connected, and the server's samples known
    void connect();
    void dropConnection();
    void forgetServerState();
    void cutOff();
    void serveWaiting();
    void upload(const std::string& name, const Samples& samples);
    void startPlaying(const Request& request);
    void kill(std::uint32_t sinkInput);
    void removeOtherVersions(const std::string& name);
    void bury(Upload* upload);
    void clearGraves();
    void Unref(pa_operation* op) const;

    static void OnContextState(pa_context* c, void* self);
    static void OnSampleInfo(pa_context* c, const pa_sample_info* info, int eol, void* self);
    static void OnSubscription(pa_context* c, pa_subscription_event_type_t type, std::uint32_t index, void* self);
    static void OnPlaying(pa_context* c, std::uint32_t sinkInput, void* self);
    static void OnKilled(pa_context* c, int success, void* self);
    static void OnUploadState(pa_stream* s, void* upload);
    static void OnUploadWrite(pa_stream* s, std::size_t bytes, void* upload);

    const SoundLibraries* libs_ = nullptr;
    pa_threaded_mainloop* loop_ = nullptr;
    // All below is guarded by the main loop's lock.
    pa_context* context_ = nullptr;
    bool listed_ = false;  // the server's list of samples has been read
    std::set<std::string> held_;  // our samples the server holds
    std::map<std::string, std::unique_ptr<Upload>> uploads_;
    std::vector<std::unique_ptr<Upload>> graves_;  // finished uploads, freed outside their callbacks
    std::map<std::string, Samples> toPrepare_;  // waiting for a connection
    std::optional<Request> waiting_;            // the latest cue, waiting for a connection or its upload
    std::uint64_t serial_ = 0;                  // of the latest cue asked for
    std::deque<Request> starting_;              // plays sent, in order, awaiting their sink input
    std::deque<std::uint32_t> killing_;         // kills sent, in order, awaiting their answer
    std::set<std::uint32_t> killWhenSeen_;      // sink inputs to kill once the server shows them
    std::uint32_t sounding_ = PA_INVALID_INDEX;  // sink input of the latest cue
};

}  // namespace pikoran::ui
