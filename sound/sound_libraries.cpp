// Opening libpulse and libsndfile by hand, once, the first time a cue needs them.
#include "sound_libraries.h"

#include <dlfcn.h>

#include <memory>

namespace pikoran::sound {

namespace {

std::unique_ptr<SoundLibraries> Open() {
    // Kept open for the rest of the run: the threaded main loop may outlive nothing
    // of ours, but unloading a library with threads of its own is never worth it.
    void* pulse = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL);
    void* sndfile = ::dlopen("libsndfile.so.1", RTLD_NOW | RTLD_LOCAL);
    if (pulse == nullptr || sndfile == nullptr) return nullptr;
    auto libs = std::make_unique<SoundLibraries>();
    bool complete = true;
#define PIKORAN_RESOLVE(library, name)                                                   \
    libs->name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name));          \
    complete = complete && libs->name != nullptr;
#define PIKORAN_PULSE(name) PIKORAN_RESOLVE(pulse, name)
#define PIKORAN_SNDFILE(name) PIKORAN_RESOLVE(sndfile, name)
    PIKORAN_PULSE_FUNCTIONS(PIKORAN_PULSE)
    PIKORAN_SNDFILE_FUNCTIONS(PIKORAN_SNDFILE)
#undef PIKORAN_SNDFILE
#undef PIKORAN_PULSE
#undef PIKORAN_RESOLVE
    return complete ? std::move(libs) : nullptr;
}

}  // namespace

const SoundLibraries* LoadSoundLibraries() {
    // Never freed: the sound threads may still run while the program exits.
    static const SoundLibraries* const libs = Open().release();
    return libs;
}

}  // namespace pikoran::sound
