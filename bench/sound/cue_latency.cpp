// From a cue's event to its first audible sample on the sound server's sink: the
// game's CuePlayer next to the floor, a minimal libpulse client playing the same
// cached sample, measured the same way in the same run, taking turns.
//
//   cue_latency <folder holding quiz1.wav ... quiz4.wav> [plays]
//
// Both are heard through one recording of the default sink's monitor (5 ms blocks):
// a play's onset is when the block holding its first loud sample arrived, less the
// samples after it in the block. Whatever the recording adds, it adds to both.
// Prints the figure rows of the benchmark table; raw samples go to standard error.
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QString>

#include "cue_player.h"
#include "cue_sound.h"
#include "figure_rows.h"
#include "sound_libraries.h"

namespace pikoran::bench {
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

// The floor: a client of its own, already connected, sending the play request for
// a sample the server already holds, and nothing else.
class FloorClient {
public:
    FloorClient() {
        loop_ = pa_threaded_mainloop_new();
        ctx_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "floor");
        pa_context_set_state_callback(ctx_, [](pa_context*, void* l) { pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(l), 0); }, loop_);
        pa_threaded_mainloop_lock(loop_);
        pa_threaded_mainloop_start(loop_);
        pa_context_connect(ctx_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
        for (;;) {
            const auto state = pa_context_get_state(ctx_);
            if (state == PA_CONTEXT_READY) break;
            if (!PA_CONTEXT_IS_GOOD(state)) Fail("the floor client cannot connect");
            pa_threaded_mainloop_wait(loop_);
        }
        pa_threaded_mainloop_unlock(loop_);
    }
    ~FloorClient() {
        pa_threaded_mainloop_lock(loop_);
        pa_context_disconnect(ctx_);
        pa_context_unref(ctx_);
        pa_threaded_mainloop_unlock(loop_);
        pa_threaded_mainloop_stop(loop_);
        pa_threaded_mainloop_free(loop_);
    }
    void play(const std::string& name) {
        pa_threaded_mainloop_lock(loop_);
        if (pa_operation* op = pa_context_play_sample(ctx_, name.c_str(), nullptr, PA_VOLUME_NORM, nullptr, nullptr))
            pa_operation_unref(op);
        pa_threaded_mainloop_unlock(loop_);
    }

private:
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* ctx_ = nullptr;
};

int Run(const std::string& folder, int plays) {
    const ui::SoundLibraries* libs = ui::LoadSoundLibraries();
    if (libs == nullptr) Fail("libpulse or libsndfile is missing");
    // The deal's cue: long enough to be heard whatever the block.
    const auto decoded = ui::DecodeCueFile(*libs, folder + "/quiz3.wav");
    if (!decoded) Fail("no quiz3.wav in " + folder);
    const std::string sample = decoded->sampleName("quiz3.wav");

    Listener listener;
    ui::CuePlayer player(QString::fromStdString(folder));
    FloorClient floor;
    // The player connects and uploads; the floor then plays what it uploaded.
    player.play(Cue::Dealt);
    std::this_thread::sleep_for(std::chrono::seconds(2));

    std::vector<double> ours, floorMs;
    int missedOurs = 0, missedFloor = 0;
    for (int k = 0; k < 2 * plays; ++k) {
        const bool mine = k % 2 == 0;
        listener.armAfterQuiet(300);
        const auto event = Clock::now();
        if (mine) player.play(Cue::Dealt);
        else floor.play(sample);
        const auto heard = listener.onset(1000);
        if (!heard) {
            ++(mine ? missedOurs : missedFloor);
            std::fprintf(stderr, "%s play %d: not heard within 1 s\n", mine ? "game" : "floor", k / 2);
            continue;
        }
        const double ms = Ms(*heard - event).count();
        (mine ? ours : floorMs).push_back(ms);
        std::fprintf(stderr, "%s play %d: %.2f ms\n", mine ? "game" : "floor", k / 2, ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));  // the cue ends
    }
    const double med = Median(ours), fmed = Median(floorMs);
    const double p99 = Percentile(ours, 0.99), fp99 = Percentile(floorMs, 0.99);
    PrintRow({Format("Cue: event to first audible sample on the sink, median (%zu plays, %d unheard)", ours.size(), missedOurs),
              Format("%.1f ms", med), Format("floor %.1f ms (%d unheard)", fmed, missedFloor), Format("%+.1f ms", med - fmed),
              "within 5 ms of floor", MetIf(missedOurs == 0 && med - fmed <= 5.0)});
    PrintRow({"Cue: event to first audible sample, 99th percentile", Format("%.1f ms", p99), Format("floor %.1f ms", fp99),
              Format("%+.1f ms", p99 - fp99), "within 5 ms of floor", MetIf(p99 - fp99 <= 5.0)});
    return 0;
}

}  // namespace
}  // namespace pikoran::bench

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: cue_latency <folder holding the cues> [plays]\n");
        return 2;
    }
    return pikoran::bench::Run(argv[1], argc == 3 ? std::atoi(argv[2]) : 40);
}
