// libpulse and libsndfile, opened when the first cue needs them rather than when the
// program starts: the window's first frame never pays for the sound server's
// two dozen libraries.
#pragma once

#include <pulse/pulseaudio.h>
#include <sndfile.h>

namespace pikoran::sound {

// Every function of the two libraries the cue player calls, under its own name.
#define PIKORAN_PULSE_FUNCTIONS(X)                                                                          \
    X(pa_threaded_mainloop_new) X(pa_threaded_mainloop_free) X(pa_threaded_mainloop_start)                  \
    X(pa_threaded_mainloop_stop) X(pa_threaded_mainloop_lock) X(pa_threaded_mainloop_unlock)                \
    X(pa_threaded_mainloop_get_api) X(pa_threaded_mainloop_set_name) X(pa_proplist_new) X(pa_proplist_free) \
    X(pa_proplist_sets) X(pa_context_new_with_proplist) X(pa_context_unref) X(pa_context_connect)           \
    X(pa_context_disconnect) X(pa_context_get_state) X(pa_context_set_state_callback)                       \
    X(pa_context_rttime_new) X(pa_context_rttime_restart) X(pa_rtclock_now) X(pa_operation_unref)           \
    X(pa_operation_get_state) X(pa_stream_new_with_proplist) X(pa_stream_unref)                             \
    X(pa_stream_set_state_callback) X(pa_stream_set_write_callback) X(pa_stream_connect_playback)           \
    X(pa_stream_disconnect) X(pa_stream_get_state) X(pa_stream_write)                                       \
    X(pa_stream_flush) X(pa_stream_cork) X(pa_stream_proplist_update) X(pa_channel_map_init_extend)

#define PIKORAN_SNDFILE_FUNCTIONS(X) X(sf_open_virtual) X(sf_readf_float) X(sf_close)

struct SoundLibraries {
#define PIKORAN_POINTER(name) decltype(&::name) name = nullptr;
    PIKORAN_PULSE_FUNCTIONS(PIKORAN_POINTER)
    PIKORAN_SNDFILE_FUNCTIONS(PIKORAN_POINTER)
#undef PIKORAN_POINTER
};

// Opens both libraries the first time it is called (from any thread) and keeps them
// for the rest of the run. Null when either is missing or lacks a function: the
// game is silent then.
[[nodiscard]] const SoundLibraries* LoadSoundLibraries();

}  // namespace pikoran::sound
