// From a cue's event to its first audible sample on the sound server's sink: the
// game's CuePlayer next to two floors, measured the same way in the same run,
// taking turns: a playback stream that stays open and running, the same sound
// written into it; and a minimal client playing the same sound from the server's
// sample cache.
//
//   cue_latency <folder holding quiz1.wav ... quiz4.wav> [plays] [pulseaudio|pipewire]
//
// Both are heard through one recording of the default sink's monitor (5 ms blocks):
// a play's onset is when the block holding its first loud sample arrived, less the
// samples after it in the block. Whatever the recording adds, it adds to both.
// Prints the figure rows of the benchmark table; raw samples go to standard error.
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string_view>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QString>

#include "cue_player.h"
#include "cue_sound.h"
#include "sound_server.h"
#include "figure_rows.h"
#include "sound_libraries.h"

namespace pikoran::bench {

using pikoran::game::Cue;
using pikoran::sound::DecodeCueFile;
namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kRate = 48000;
constexpr int kBlock = kRate / 200;  // 5 ms
constexpr int kLoud = 1500;          // of 32767

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "cue_latency: %s\n", why.c_str());
    std::exit(2);
}

// Reads the default sink's monitor on a thread of its own and tells when it first
// hears a loud sample after being armed, and when it has heard silence for a while.
class Listener {
public:
    Listener() {
        const pa_sample_spec format{PA_SAMPLE_S16LE, kRate, 1};
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.fragsize = kBlock * 2;
        int error = 0;
        pa_ = pa_simple_new(nullptr, "pikoran-bench", PA_STREAM_RECORD, "@DEFAULT_MONITOR@", "cue latency", &format,
                            nullptr, &attr, &error);
        if (pa_ == nullptr) Fail(std::string("cannot record the sink's monitor: ") + pa_strerror(error));
        thread_ = std::thread([this] { run(); });
    }
    ~Listener() {
        stop_ = true;
        thread_.join();
        pa_simple_free(pa_);
    }

    // Waits for `quietMs` of silence, then arms.
    void armAfterQuiet(int quietMs) {
        std::unique_lock lock(mutex_);
        quietFor_ = 0;
        changed_.wait_for(lock, std::chrono::seconds(5), [&] { return quietFor_ * 5 >= quietMs; });
        armed_ = true;
        heard_.reset();
    }
    // The onset after arming, or nothing within `limitMs`.
    std::optional<Clock::time_point> onset(int limitMs) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return heard_.has_value(); });
        armed_ = false;
        return heard_;
    }

private:
    void run() {
        std::vector<int16_t> block(kBlock);
        while (!stop_) {
            int error = 0;
            if (pa_simple_read(pa_, block.data(), block.size() * 2, &error) < 0) break;
            const auto now = Clock::now();
            std::lock_guard lock(mutex_);
            int loudAt = -1;
            for (int i = 0; i < kBlock; ++i) {
                if (std::abs(block[i]) > kLoud) {
                    loudAt = i;
                    break;
                }
            }
            quietFor_ = loudAt < 0 ? quietFor_ + 1 : 0;
            if (armed_ && !heard_ && loudAt >= 0)
                heard_ = now - std::chrono::microseconds((kBlock - loudAt) * 1'000'000LL / kRate);
            changed_.notify_all();
        }
    }

    pa_simple* pa_ = nullptr;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    int quietFor_ = 0;  // blocks
    bool armed_ = false;
    std::optional<Clock::time_point> heard_;
};

// A client of its own, connected before the plays start, on its own threaded main loop.
class Client {
public:
    Client() {
        loop_ = pa_threaded_mainloop_new();
        ctx_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "pikoran-bench-floor");
        pa_context_set_state_callback(ctx_, [](pa_context*, void* l) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(l), 0); }, loop_);
        pa_threaded_mainloop_lock(loop_);
        pa_threaded_mainloop_start(loop_);
        pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        for (;;) {
            const auto state = pa_context_get_state(ctx_);
            if (state == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(state)) Fail("a floor client cannot connect");
            pa_threaded_mainloop_wait(loop_);
        }
        pa_threaded_mainloop_unlock(loop_);
    }
    ~Client() {
        pa_threaded_mainloop_lock(loop_);
        if (stream_ != nullptr) {
            pa_stream_disconnect(stream_);
            pa_stream_unref(stream_);
        }
        pa_context_disconnect(ctx_);
        pa_context_unref(ctx_);
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }

protected:
    // Connects `stream_` and waits until it is ready (or has failed).
    void waitForStream() {
        pa_stream_set_state_callback(stream_, [](pa_stream*, void* l) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(l), 0); }, loop_);
        for (;;) {
            const auto state = pa_stream_get_state(stream_);
            if (state == PA_STREAM_READY || state == PA_STREAM_TERMINATED) return;
            if (state == PA_STREAM_FAILED) Fail("a floor client's stream failed");
            pa_threaded_mainloop_wait(loop_);
        }
    }
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* ctx_ = nullptr;
    pa_stream* stream_ = nullptr;
};

pa_sample_spec SpecOf(const pikoran::sound::DecodedCue& cue) {
    return {PA_SAMPLE_FLOAT32LE, cue.rate, static_cast<std::uint8_t>(cue.channels)};
}

// The sample-cache floor: the sample uploaded once, then only the request to play it
// sent, as the game did before it kept a stream.
class SampleCacheClient : public Client {
public:
    explicit SampleCacheClient(const pikoran::sound::DecodedCue& cue) : cue_(cue) {
        pa_threaded_mainloop_lock(loop_);
        const pa_sample_spec sampleFormat = SpecOf(cue);
        stream_ = pa_stream_new(ctx_, kName, &sampleFormat, nullptr);
        pa_stream_set_write_callback(stream_, [](pa_stream* s, std::size_t bytes, void* self) {
            auto& c = *static_cast<SampleCacheClient*>(self);
            const std::size_t n = std::min(bytes, c.cue_.bytes() - c.written_);
            pa_stream_write(s, reinterpret_cast<const char*>(c.cue_.samples.data()) + c.written_, n, nullptr, 0, PA_SEEK_RELATIVE);
            c.written_ += n;
            if (c.written_ == c.cue_.bytes()) pa_stream_finish_upload(s);
        }, this);
        pa_stream_connect_upload(stream_, cue.bytes());
        waitForStream();
        while (pa_stream_get_state(stream_) != PA_STREAM_TERMINATED) pa_threaded_mainloop_wait(loop_);
        pa_threaded_mainloop_unlock(loop_);
    }
    void play() {
        pa_threaded_mainloop_lock(loop_);
        if (pa_operation* op = pa_context_play_sample(ctx_, kName, nullptr, PA_VOLUME_NORM, nullptr, nullptr))
            pa_operation_unref(op);
        pa_threaded_mainloop_unlock(loop_);
    }

private:
    static constexpr char kName[] = "pikoran-bench-floor";
    const pikoran::sound::DecodedCue& cue_;
    std::size_t written_ = 0;
};

// The open-stream floor: a playback stream with the game's latency that stays open
// and running, fed silence; a play writes the sound where the server reads next.
class OpenStreamClient : public Client {
public:
    explicit OpenStreamClient(const pikoran::sound::DecodedCue& cue) : cue_(cue) {
        pa_threaded_mainloop_lock(loop_);
        const pa_sample_spec sampleFormat = SpecOf(cue);
        stream_ = pa_stream_new(ctx_, "open stream floor", &sampleFormat, nullptr);
        pa_stream_set_write_callback(stream_, [](pa_stream* s, std::size_t bytes, void*) {
            const std::vector<char> zeros(bytes, 0);
            pa_stream_write(s, zeros.data(), bytes, nullptr, 0, PA_SEEK_RELATIVE);
        }, nullptr);
        pa_buffer_attr attr{};
        attr.maxlength = static_cast<uint32_t>(-1);
        attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(
            std::chrono::duration_cast<std::chrono::microseconds>(pikoran::sound::SoundServer::kStreamLatency).count(), &sampleFormat));
        attr.prebuf = static_cast<uint32_t>(-1);
        attr.minreq = static_cast<uint32_t>(-1);
        attr.fragsize = static_cast<uint32_t>(-1);
        pa_stream_connect_playback(stream_, nullptr, &attr, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr);
        waitForStream();
        pa_threaded_mainloop_unlock(loop_);
    }
    void play() {
        pa_threaded_mainloop_lock(loop_);
        pa_stream_write(stream_, cue_.samples.data(), cue_.bytes(), nullptr, 0, PA_SEEK_RELATIVE_ON_READ);
        pa_threaded_mainloop_unlock(loop_);
    }

private:
    const pikoran::sound::DecodedCue& cue_;
};

// Processor time so far, in clock ticks, of this process's threads with the given names.
long TicksOfThreads(std::initializer_list<std::string_view> names) {
    long ticks = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream commFile(task.path() / "comm");
        std::string comm;
        std::getline(commFile, comm);
        if (std::find(names.begin(), names.end(), comm) == names.end()) continue;
        std::ifstream statFile(task.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        std::istringstream fields(stat.substr(stat.rfind(')') + 2));
        std::string field;
        for (int i = 3; i <= 15 && fields >> field; ++i) {
            if (i == 14 || i == 15) ticks += std::stol(field);  // utime, stime
        }
    }
    return ticks;
}

struct Onsets {
    const char* name;
    std::vector<double> ms{};
    int missed = 0;
};

int Run(const std::string& folder, int plays, const std::string& server) {
    const bool pipewire = server == "pipewire";
    const pikoran::sound::SoundLibraries* libs = pikoran::sound::LoadSoundLibraries();
    if (libs == nullptr) Fail("libpulse or libsndfile is missing");
    // The deal's cue: long enough to be heard whatever the block.
    const auto decoded = pikoran::sound::DecodeCueFile(*libs, folder + "/quiz3.wav");
    if (!decoded) Fail("no quiz3.wav in " + folder);

    Listener listener;
    pikoran::ui::CuePlayer player(QString::fromStdString(folder));
    SampleCacheClient cache(*decoded);
    OpenStreamClient open(*decoded);
    // The player opens its stream meanwhile.
    std::this_thread::sleep_for(std::chrono::seconds(2));

    // Taking turns: the game, the open stream, the sample cache.
    std::array<Onsets, 3> onsets{Onsets{"game"}, Onsets{"open stream"}, Onsets{"sample cache"}};
    for (int k = 0; k < 3 * plays; ++k) {
        Onsets& who = onsets[k % 3];
        // Quiet long enough that the game's stream has run dry and been corked.
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        listener.armAfterQuiet(300);
        const auto event = Clock::now();
        if (k % 3 == 0) player.play(Cue::Dealt);
        else if (k % 3 == 1) open.play();
        else cache.play();
        const auto heard = listener.onset(1000);
        if (!heard) {
            ++who.missed;
            std::fprintf(stderr, "%s play %d: not heard within 1 s\n", who.name, k / 3);
            continue;
        }
        const double ms = Ms(*heard - event).count();
        who.ms.push_back(ms);
        std::fprintf(stderr, "%s play %d: %.2f ms\n", who.name, k / 3, ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the cue ends
    }
    // Idle: the game's stream corked, its two threads (the cue thread and libpulse's
    // main loop) over 10 s with nothing to play.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long idleBefore = TicksOfThreads({"pikoran-cues", "pikoran-sound"});
    std::this_thread::sleep_for(std::chrono::seconds(10));
    const long idleTicks = TicksOfThreads({"pikoran-cues", "pikoran-sound"}) - idleBefore;

    const Onsets& game = onsets[0];
    const Onsets& floor = onsets[1];
    const Onsets& cached = onsets[2];
    const double med = Median(game.ms), worst = Percentile(game.ms, 1.0);
    const double openMed = Median(floor.ms), openWorst = Percentile(floor.ms, 1.0);
    const double cacheMed = Median(cached.ms), cacheWorst = Percentile(cached.ms, 1.0);
    const char* name = pipewire ? "PipeWire" : "PulseAudio";
    // On PipeWire the goal is the open stream; on PulseAudio, the sample cache the game used before.
    const double base = pipewire ? openMed : cacheMed;
    const double baseWorst = pipewire ? openWorst : cacheWorst;
    PrintRow({Format("Cue on %s: event to first audible sample, median (%zu plays, %d unheard)", name, game.ms.size(), game.missed),
              Format("%.1f ms", med),
              Format("open stream %.1f ms, sample cache %.1f ms (%d/%d unheard)", openMed, cacheMed, floor.missed, cached.missed),
              Format("%+.1f ms", med - base),
              pipewire ? "within 10 ms of the open stream" : "within 5 ms of the sample cache",
              MetIf(game.missed == 0 && med - base <= (pipewire ? 10.0 : 5.0))});
    PrintRow({Format("Cue on %s: event to first audible sample, slowest", name), Format("%.1f ms", worst),
              Format("open stream %.1f ms, sample cache %.1f ms", openWorst, cacheWorst), Format("%+.1f ms", worst - baseWorst),
              pipewire ? "within 30 ms of the open stream" : "-",
              pipewire ? MetIf(worst - openWorst <= 30.0) : Met::NotApplicable});
    PrintRow({Format("Cue on %s: the cue threads idle over 10 s, stream corked (1 tick = 10 ms)", name),
              Format("%ld ticks", idleTicks), "-", "-", "0 ticks", MetIf(idleTicks == 0)});
    return 0;
}

}  // namespace
}  // namespace pikoran::bench

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::fprintf(stderr, "usage: cue_latency <folder holding the cues> [plays] [pulseaudio|pipewire]\n");
        return 2;
    }
    return pikoran::bench::Run(argv[1], argc >= 3 ? std::atoi(argv[2]) : 40, argc == 4 ? argv[3] : "pulseaudio");
}
