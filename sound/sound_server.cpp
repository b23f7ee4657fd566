// The cue player's side of the sound server, all of it on libpulse's threaded main loop.
//
// Lock order: the main loop's own lock is the only one. Calls from the sound thread
// take it for as long as it takes to send a request; callbacks run on the loop's
// thread with it held. Streams that have ended are freed outside their callbacks,
// at the next call.
//
// A cue, step by step: every other stream still sounding is flushed and corked; the
// cue's stream is flushed (and uncorked when it was corked); once the server has
// answered all of that, and the cue is still the latest and not too late, its
// samples are written, then a little silence. When the stream runs dry it is corked
// again, so while nothing plays neither the server nor we do anything.
#include "sound_server.h"

#include <algorithm>
#include <utility>

#include "sound_libraries.h"

namespace pikoran::sound {

namespace {

using Clock = SoundServer::Clock;
using std::chrono::milliseconds;

// Silence written after each cue, so that the sink has taken all of the sound
// before the stream runs dry and is corked.
constexpr milliseconds kTail(50);
// Written at once when a cue starts (the whole of any ordinary cue), so that the
// server has it all and a busy machine cannot leave a hole in it; the rest of a
// longer one as the server asks for it.
constexpr std::size_t kFirstWriteBytes = 2u << 20;
// A cue the server held up this much longer than it lasts (it stopped answering
// meanwhile) is not played on when the server comes back.
constexpr milliseconds kLateEnd(500);
// After the cue and its silence, how long the server gets to play them out before
// the stream is corked.
constexpr milliseconds kCorkAfter(150);

std::size_t FrameBytes(std::uint32_t channels) { return sizeof(float) * channels; }

std::size_t BytesFor(milliseconds time, std::uint32_t rate, std::uint32_t channels) {
    return static_cast<std::size_t>(rate) * static_cast<std::size_t>(time.count()) / 1000 * FrameBytes(channels);
}

Clock::duration LengthOf(const DecodedCue& cue) {
    const auto frames = cue.samples.size() / std::max<std::uint32_t>(cue.channels, 1);
    return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(double(frames) / cue.rate));
}

bool Fresh(Clock::time_point asked) { return Clock::now() - asked <= SoundServer::kLatestStart; }

}  // namespace

class SoundServerLock {
public:
    SoundServerLock(const SoundLibraries& libs, pa_threaded_mainloop* loop) : libs_(libs), loop_(loop) {
        libs_.pa_threaded_mainloop_lock(loop_);
    }
    ~SoundServerLock() { libs_.pa_threaded_mainloop_unlock(loop_); }
    SoundServerLock(const SoundServerLock&) = delete;
    SoundServerLock& operator=(const SoundServerLock&) = delete;

private:
    const SoundLibraries& libs_;
    pa_threaded_mainloop* loop_;
};

// One request sent to the server, until it is answered or cancelled.
struct SoundServer::Pending {
    SoundServer* server = nullptr;
    pa_operation* op = nullptr;
    bool answered = false;
};

SoundServer::SoundServer(const SoundLibraries* libs) : libs_(libs) {
    if (libs_ == nullptr) return;
    loop_ = libs_->pa_threaded_mainloop_new();
    if (loop_ == nullptr) return;
    libs_->pa_threaded_mainloop_set_name(loop_, "pikoran-sound");
    if (libs_->pa_threaded_mainloop_start(loop_) < 0) {
        libs_->pa_threaded_mainloop_free(loop_);
        loop_ = nullptr;
        return;
    }
    const SoundServerLock lock(*libs_, loop_);
    connect();
}

SoundServer::~SoundServer() {
    if (loop_ == nullptr) return;
    {
        const SoundServerLock lock(*libs_, loop_);
        dropConnection();
    }
    // Nothing is waited for: the connection is simply closed, so the game ends at once.
    libs_->pa_threaded_mainloop_stop(loop_);
    libs_->pa_threaded_mainloop_free(loop_);
}

bool SoundServer::usable() const {
    return context_ != nullptr && PA_CONTEXT_IS_GOOD(libs_->pa_context_get_state(context_));
}

bool SoundServer::ready() const {
    return context_ != nullptr && libs_->pa_context_get_state(context_) == PA_CONTEXT_READY;
}

void SoundServer::connect() {
    dropConnection();
    pa_proplist* props = libs_->pa_proplist_new();
    libs_->pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Pikoran");
    libs_->pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "io.github.pikoran.pikoran");
    libs_->pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "pikoran");
    context_ = libs_->pa_context_new_with_proplist(libs_->pa_threaded_mainloop_get_api(loop_), "Pikoran", props);
    libs_->pa_proplist_free(props);
    if (context_ == nullptr) return;
    libs_->pa_context_set_state_callback(context_, OnContextState, this);
    // Never start a sound server of our own: no server means silence.
    if (libs_->pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) forgetServerState();
}

void SoundServer::dropConnection() {
    forgetServerState();
    clearGraves();
    if (context_ == nullptr) return;
    libs_->pa_context_set_state_callback(context_, nullptr, nullptr);
    libs_->pa_context_disconnect(context_);
    libs_->pa_context_unref(context_);
    context_ = nullptr;
}

void SoundServer::forgetServerState() {
    // The streams are opened again on the next connection.
    while (!streams_.empty()) {
        Stream* stream = streams_.begin()->second.get();
        toPrepare_.try_emplace(stream->format, stream->name);
        closeStream(stream);
    }
    starting_.reset();
    startingOn_ = nullptr;
    for (const auto& p : pending_) libs_->pa_operation_unref(p->op);
    pending_.clear();
    // A cue still waiting may yet be heard on the next connection, if that comes soon enough.
}

void SoundServer::prepare(const std::string& name, const Samples& samples) {
    if (loop_ == nullptr || samples == nullptr) return;
    const SoundServerLock lock(*libs_, loop_);
    clearGraves();
    const Format format{samples->rate, samples->channels};
    if (!ready()) {
        toPrepare_.try_emplace(format, name);
        if (!usable()) connect();
        return;
    }
    if (!streams_.contains(format)) openStream(format, name);
}

void SoundServer::play(const std::string& name, Samples samples, Clock::time_point asked) {
    if (loop_ == nullptr) return;
    const SoundServerLock lock(*libs_, loop_);
    clearGraves();
    waiting_ = Request{name, std::move(samples), ++serial_, asked, 0};
    if (waiting_->samples != nullptr && !usable()) connect();  // a server that has appeared since, or come back
    pump();
}

void SoundServer::stop() {
    if (loop_ == nullptr) return;
    const SoundServerLock lock(*libs_, loop_);
    clearGraves();
    waiting_ = Request{std::string(), nullptr, ++serial_, Clock::now(), 0};
    pump();
}

SoundServer::Stream* SoundServer::openStream(const Format& format, const std::string& name) {
    const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32LE, format.rate, static_cast<std::uint8_t>(format.channels)};
    pa_channel_map map;
    libs_->pa_channel_map_init_extend(&map, sampleFormat.channels, PA_CHANNEL_MAP_DEFAULT);
    pa_proplist* props = libs_->pa_proplist_new();
    // Mixers show the cues under the event role, named by the cue's file.
    libs_->pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
    libs_->pa_proplist_sets(props, PA_PROP_MEDIA_NAME, name.c_str());
    pa_stream* handle = libs_->pa_stream_new_with_proplist(context_, name.c_str(), &sampleFormat, &map, props);
    libs_->pa_proplist_free(props);
    if (handle == nullptr) return nullptr;
    auto& stream = streams_[format];
    stream = std::make_unique<Stream>();
    stream->server = this;
    stream->format = format;
    stream->stream = handle;
    stream->name = name;
    libs_->pa_stream_set_state_callback(handle, OnStreamState, stream.get());
    libs_->pa_stream_set_write_callback(handle, OnStreamWrite, stream.get());
    // A short buffer, so a cue is heard soon after it is written; nothing to wait
    // for before playing (the samples are written whole or not at all).
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(BytesFor(kStreamLatency, format.rate, format.channels));
    attr.prebuf = 0;
    attr.minreq = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_ADJUST_LATENCY);
    if (libs_->pa_stream_connect_playback(handle, nullptr, &attr, flags, nullptr, nullptr) < 0) {
        closeStream(stream.get());
        return nullptr;
    }
    return streams_.at(format).get();
}

void SoundServer::closeStream(Stream* stream) {
    pa_stream* handle = stream->stream;
    libs_->pa_stream_set_state_callback(handle, nullptr, nullptr);
    libs_->pa_stream_set_write_callback(handle, nullptr, nullptr);
    if (stream->corkTimer != nullptr) libs_->pa_threaded_mainloop_get_api(loop_)->time_free(stream->corkTimer);
    if (PA_STREAM_IS_GOOD(libs_->pa_stream_get_state(handle))) libs_->pa_stream_disconnect(handle);
    graves_.push_back(handle);
    if (startingOn_ == stream) startingOn_ = nullptr;
    streams_.erase(stream->format);
}

bool SoundServer::awaiting() {
    std::erase_if(pending_, [this](const std::unique_ptr<Pending>& p) {
        if (!p->answered && libs_->pa_operation_get_state(p->op) == PA_OPERATION_RUNNING) return false;
        libs_->pa_operation_unref(p->op);
        return true;
    });
    return !pending_.empty();
}

void SoundServer::send(pa_operation* (*request)(const SoundLibraries&, pa_stream*, pa_stream_success_cb_t, void*),
                       Stream& stream) {
    auto pending = std::make_unique<Pending>();
    pending->server = this;
    pending->op = request(*libs_, stream.stream, OnAnswer, pending.get());
    if (pending->op != nullptr) pending_.push_back(std::move(pending));
}

namespace {

pa_operation* Flush(const SoundLibraries& libs, pa_stream* s, pa_stream_success_cb_t cb, void* user) {
    return libs.pa_stream_flush(s, cb, user);
}
pa_operation* Cork(const SoundLibraries& libs, pa_stream* s, pa_stream_success_cb_t cb, void* user) {
    return libs.pa_stream_cork(s, 1, cb, user);
}
pa_operation* Uncork(const SoundLibraries& libs, pa_stream* s, pa_stream_success_cb_t cb, void* user) {
    return libs.pa_stream_cork(s, 0, cb, user);
}

}  // namespace

void SoundServer::pump() {
    if (!ready() || awaiting()) return;  // never queue behind what the server hasn't answered
    if (starting_) {
        // The server has answered the cue's requests: its stream is flushed and running.
        const Request request = std::move(*starting_);
        starting_.reset();
        Stream* stream = std::exchange(startingOn_, nullptr);
        if (stream != nullptr && request.serial == serial_ && Fresh(request.asked)) {
            stream->playing = request.samples;
            stream->written = 0;
            stream->total = request.samples->bytes() + BytesFor(kTail, stream->format.rate, stream->format.channels);
            stream->started = Clock::now();
            stream->fromReadIndex = true;
            const auto length = LengthOf(*request.samples) + kTail + 2 * kStreamLatency + kCorkAfter;
            armCorkTimer(*stream, std::chrono::duration_cast<std::chrono::microseconds>(length).count());
            feed(*stream, kFirstWriteBytes);
        } else if (stream != nullptr && !waiting_) {
            silence(*stream);  // too late: the server took too long to answer
        }
    }
    if (!waiting_ || awaiting()) return;
    Request request = std::move(*waiting_);
    waiting_.reset();
    begin(std::move(request));
}

void SoundServer::begin(Request request) {
    Stream* target = nullptr;
    if (request.samples != nullptr && Fresh(request.asked)) {
        const Format format{request.samples->rate, request.samples->channels};
        const auto it = streams_.find(format);
        target = it != streams_.end() ? it->second.get() : openStream(format, request.name);
    }
    // Whatever else sounds is cut off.
    std::vector<Stream*> others;
    for (const auto& [format, stream] : streams_) {
        if (stream.get() != target && !stream->corked) others.push_back(stream.get());
    }
    for (Stream* other : others) silence(*other);
    if (target == nullptr) return;
    if (libs_->pa_stream_get_state(target->stream) != PA_STREAM_READY) {
        waiting_ = std::move(request);  // the stream is still being opened
        return;
    }
    target->playing.reset();
    armCorkTimer(*target, PA_USEC_INVALID);
    send(Flush, *target);
    if (target->corked) {
        send(Uncork, *target);
        target->corked = false;
    }
    if (target->name != request.name) {
        // Mixers name the stream after the cue it plays.
        pa_proplist* props = libs_->pa_proplist_new();
        libs_->pa_proplist_sets(props, PA_PROP_MEDIA_NAME, request.name.c_str());
        if (pa_operation* op = libs_->pa_stream_proplist_update(target->stream, PA_UPDATE_REPLACE, props, nullptr, nullptr))
            libs_->pa_operation_unref(op);
        libs_->pa_proplist_free(props);
        target->name = request.name;
    }
    starting_ = std::move(request);
    startingOn_ = target;
    if (!awaiting()) pump();  // nothing could be sent: start at once
}

void SoundServer::silence(Stream& stream) {
    stream.playing.reset();
    armCorkTimer(stream, PA_USEC_INVALID);
    if (libs_->pa_stream_get_state(stream.stream) != PA_STREAM_READY) return;
    send(Flush, stream);
    if (!stream.corked) {
        send(Cork, stream);
        stream.corked = true;
    }
}

void SoundServer::feed(Stream& stream, std::size_t bytes) {
    if (stream.playing == nullptr || stream.written >= stream.total) return;
    if (libs_->pa_stream_get_state(stream.stream) != PA_STREAM_READY) return;
    if (Clock::now() - stream.started > LengthOf(*stream.playing) + kLateEnd) {
        silence(stream);  // held up by the server: the rest would sound late
        return;
    }
    const std::size_t frame = FrameBytes(stream.format.channels);
    bytes = std::min(bytes, stream.total - stream.written) / frame * frame;
    const std::size_t sound = stream.playing->bytes();
    if (stream.written < sound && bytes > 0) {
        const std::size_t n = std::min(bytes, sound - stream.written);
        const auto* data = reinterpret_cast<const char*>(stream.playing->samples.data()) + stream.written;
        // The first block goes where the server reads now: it has played on
        // (silence) since the stream was flushed.
        const pa_seek_mode_t seek = std::exchange(stream.fromReadIndex, false) ? PA_SEEK_RELATIVE_ON_READ : PA_SEEK_RELATIVE;
        if (libs_->pa_stream_write(stream.stream, data, n, nullptr, 0, seek) != 0) return;
        stream.written += n;
        bytes -= n;
    }
    if (stream.written >= sound && bytes > 0) {
        const std::vector<char> zeros(bytes, 0);
        if (libs_->pa_stream_write(stream.stream, zeros.data(), bytes, nullptr, 0, PA_SEEK_RELATIVE) != 0) return;
        stream.written += bytes;
    }
}

void SoundServer::armCorkTimer(Stream& stream, pa_usec_t after) {
    if (stream.corkTimer == nullptr) {
        if (after == PA_USEC_INVALID) return;
        stream.corkTimer = libs_->pa_context_rttime_new(context_, libs_->pa_rtclock_now() + after, OnCorkTime, &stream);
    } else {
        libs_->pa_context_rttime_restart(context_, stream.corkTimer,
                                         after == PA_USEC_INVALID ? PA_USEC_INVALID : libs_->pa_rtclock_now() + after);
    }
}

void SoundServer::clearGraves() {
    for (pa_stream* stream : graves_) libs_->pa_stream_unref(stream);
    graves_.clear();
}

// ---- callbacks, on the loop's thread --------------------------------------------------

void SoundServer::OnContextState(pa_context* c, void* self) {
    auto& s = *static_cast<SoundServer*>(self);
    const pa_context_state_t state = s.libs_->pa_context_get_state(c);
    if (state == PA_CONTEXT_READY) {
        for (const auto& [format, name] : std::exchange(s.toPrepare_, {})) {
            if (!s.streams_.contains(format)) s.openStream(format, name);
        }
        s.pump();
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
        // The server went away (or never was): the next cue connects again.
        s.forgetServerState();
    }
}

void SoundServer::OnStreamState(pa_stream* handle, void* stream) {
    auto& st = *static_cast<Stream*>(stream);
    SoundServer& s = *st.server;
    const pa_stream_state_t state = s.libs_->pa_stream_get_state(handle);
    if (state == PA_STREAM_READY) {
        s.pump();
        return;
    }
    if (PA_STREAM_IS_GOOD(state)) return;
    // The server would not open the stream (no sink, say), or has closed it. The cue
    // that was to play on it may try once more, on a new stream; then it is dropped.
    const Format format = st.format;
    std::optional<Request> cue;
    if (s.startingOn_ == &st) {
        cue = std::move(s.starting_);
        s.starting_.reset();
    } else if (s.waiting_ && s.waiting_->samples != nullptr &&
               Format{s.waiting_->samples->rate, s.waiting_->samples->channels} == format) {
        cue = std::move(s.waiting_);
        s.waiting_.reset();
    }
    s.closeStream(&st);
    if (cue && cue->retries == 0 && cue->serial == s.serial_ && !s.waiting_) {
        cue->retries = 1;
        s.waiting_ = std::move(cue);
    }
    s.pump();
}

void SoundServer::OnStreamWrite(pa_stream*, std::size_t bytes, void* stream) {
    auto& st = *static_cast<Stream*>(stream);
    st.server->feed(st, bytes);
}

void SoundServer::OnCorkTime(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* stream) {
    auto& st = *static_cast<Stream*>(stream);
    SoundServer& s = *st.server;
    s.armCorkTimer(st, PA_USEC_INVALID);
    // The cue and its silence have played out: corked until the next cue. (A cue
    // the server has not even taken whole by now would only sound late.)
    if (s.startingOn_ == &st || st.corked) return;
    s.silence(st);
    s.pump();
}

void SoundServer::OnAnswer(pa_stream*, int, void* pending) {
    auto& p = *static_cast<Pending*>(pending);
    p.answered = true;
    // Answered or failed (a stream that has gone, or libpulse giving up on a server
    // that stopped answering): either way the server is no longer waited for.
    SoundServer& s = *p.server;
    s.pump();
}

}  // namespace pikoran::sound
