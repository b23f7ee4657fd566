// The cue player's side of the sound server, all of it on libpulse's threaded main loop.
//
// Lock order: the main loop's own lock is the only one. Calls from the window's
// thread take it for as long as it takes to send a request; callbacks run on the
// loop's thread with it held. Streams of finished uploads are freed outside their
// callbacks, at the next call.
#include "sound_server.h"

#include <algorithm>
#include <utility>

#include "sound_libraries.h"

namespace pikoran::ui {

namespace {

using Clock = std::chrono::steady_clock;

// A cue that could not start within this time (no server yet, or its upload still
// going) is dropped: a cue heard late would sound for the wrong event.
constexpr auto kLatestStart = std::chrono::milliseconds(500);

constexpr char kOurs[] = "pikoran-";

// Everything up to and with the last "-": the samples of one cue file share it.
std::string CuePrefix(const std::string& name) { return name.substr(0, name.rfind('-') + 1); }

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
    return context_ != nullptr && listed_ && libs_->pa_context_get_state(context_) == PA_CONTEXT_READY;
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
    libs_->pa_context_set_subscribe_callback(context_, OnSubscription, this);
    // Never start a sound server of our own: no server means silence.
    if (libs_->pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) forgetServerState();
}

void SoundServer::dropConnection() {
    forgetServerState();
    clearGraves();
    if (context_ == nullptr) return;
    libs_->pa_context_set_state_callback(context_, nullptr, nullptr);
    libs_->pa_context_set_subscribe_callback(context_, nullptr, nullptr);
    libs_->pa_context_disconnect(context_);
    libs_->pa_context_unref(context_);
    context_ = nullptr;
}

void SoundServer::forgetServerState() {
    listed_ = false;
    held_.clear();
    while (!uploads_.empty()) bury(uploads_.begin()->second.get());
    starting_.clear();
    killing_.clear();
    killWhenSeen_.clear();
    sounding_ = PA_INVALID_INDEX;
    waiting_.reset();
}

void SoundServer::prepare(const std::string& name, Samples samples) {
    if (loop_ == nullptr || samples == nullptr) return;
    const SoundServerLock lock(*libs_, loop_);
    clearGraves();
    if (!ready()) {
        toPrepare_[name] = std::move(samples);
        if (!usable()) connect();
        return;
    }
    if (held_.contains(name)) removeOtherVersions(name);
    else upload(name, samples);
}

void SoundServer::play(const std::string& name, Samples samples) {
    if (loop_ == nullptr || samples == nullptr) return;
    const SoundServerLock lock(*libs_, loop_);
    clearGraves();
    cutOff();
    if (!usable()) connect();  // a server that has appeared since, or come back
    waiting_ = Request{name, std::move(samples), ++serial_, Clock::now()};
    if (ready()) serveWaiting();
}

void SoundServer::stop() {
    if (loop_ == nullptr) return;
    const SoundServerLock lock(*libs_, loop_);
    clearGraves();
    ++serial_;
    waiting_.reset();
    cutOff();
}

void SoundServer::cutOff() {
    if (sounding_ != PA_INVALID_INDEX && usable()) kill(sounding_);
    sounding_ = PA_INVALID_INDEX;
}

void SoundServer::kill(std::uint32_t sinkInput) {
    pa_operation* op = libs_->pa_context_kill_sink_input(context_, sinkInput, OnKilled, this);
    if (op == nullptr) return;
    killing_.push_back(sinkInput);
    Unref(op);
}

void SoundServer::serveWaiting() {
    if (!waiting_) return;
    if (Clock::now() - waiting_->at > kLatestStart) {
        waiting_.reset();
        return;
    }
    if (held_.contains(waiting_->name)) {
        startPlaying(*waiting_);
        waiting_.reset();
    } else {
        upload(waiting_->name, waiting_->samples);  // plays when the upload is in
    }
}

void SoundServer::upload(const std::string& name, const Samples& samples) {
    if (uploads_.contains(name)) return;
    const pa_sample_spec format{PA_SAMPLE_FLOAT32LE, samples->rate, static_cast<std::uint8_t>(samples->channels)};
    pa_channel_map map;
    libs_->pa_channel_map_init_extend(&map, format.channels, PA_CHANNEL_MAP_DEFAULT);
    pa_stream* stream = libs_->pa_stream_new(context_, name.c_str(), &format, &map);
    if (stream == nullptr) return;
    auto& u = uploads_[name];
    u = std::make_unique<Upload>(Upload{this, name, samples, 0, stream});
    libs_->pa_stream_set_state_callback(stream, OnUploadState, u.get());
    libs_->pa_stream_set_write_callback(stream, OnUploadWrite, u.get());
    if (libs_->pa_stream_connect_upload(stream, samples->bytes()) < 0) bury(u.get());
}

void SoundServer::startPlaying(const Request& request) {
    pa_proplist* props = libs_->pa_proplist_new();
    libs_->pa_proplist_sets(props, PA_PROP_MEDIA_ROLE, "event");
    libs_->pa_proplist_sets(props, PA_PROP_EVENT_ID, request.name.c_str());
    pa_operation* op = libs_->pa_context_play_sample_with_proplist(context_, request.name.c_str(), nullptr,
                                                                   PA_VOLUME_INVALID, props, OnPlaying, this);
    libs_->pa_proplist_free(props);
    if (op == nullptr) return;
    starting_.push_back(request);
    Unref(op);
}

void SoundServer::removeOtherVersions(const std::string& name) {
    const std::string prefix = CuePrefix(name);
    for (auto it = held_.begin(); it != held_.end();) {
        if (*it != name && it->starts_with(prefix)) {
            Unref(libs_->pa_context_remove_sample(context_, it->c_str(), nullptr, nullptr));
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
}

void SoundServer::bury(Upload* upload) {
    const auto it = uploads_.find(upload->name);
    if (it == uploads_.end() || it->second.get() != upload) return;
    libs_->pa_stream_set_state_callback(upload->stream, nullptr, nullptr);
    libs_->pa_stream_set_write_callback(upload->stream, nullptr, nullptr);
    graves_.push_back(std::move(it->second));
    uploads_.erase(it);
}

void SoundServer::clearGraves() {
    for (const auto& upload : graves_) libs_->pa_stream_unref(upload->stream);
    graves_.clear();
}

void SoundServer::Unref(pa_operation* op) const {
    if (op != nullptr) libs_->pa_operation_unref(op);
}

// ---- callbacks, on the loop's thread --------------------------------------------------

void SoundServer::OnContextState(pa_context* c, void* self) {
    auto& s = *static_cast<SoundServer*>(self);
    const pa_context_state_t state = s.libs_->pa_context_get_state(c);
    if (state == PA_CONTEXT_READY) {
        // To know when our cue has ended, so that cutting it off never hits a sink
        // input the server has since given to someone else.
        s.Unref(s.libs_->pa_context_subscribe(c, PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr));
        s.Unref(s.libs_->pa_context_get_sample_info_list(c, OnSampleInfo, self));
    } else if (!PA_CONTEXT_IS_GOOD(state)) {
        // The server went away (or never was): the next cue connects again.
        s.forgetServerState();
    }
}

void SoundServer::OnSampleInfo(pa_context*, const pa_sample_info* info, int eol, void* self) {
    auto& s = *static_cast<SoundServer*>(self);
    if (eol == 0) {
        if (info != nullptr && info->name != nullptr && std::string_view(info->name).starts_with(kOurs))
            s.held_.insert(info->name);
        return;
    }
    // The samples of an earlier run are there now (or the list failed: then they are
    // uploaded again, which replaces them).
    s.listed_ = true;
    for (const auto& [name, samples] : std::exchange(s.toPrepare_, {})) {
        if (s.held_.contains(name)) s.removeOtherVersions(name);
        else s.upload(name, samples);
    }
    s.serveWaiting();
}

void SoundServer::OnSubscription(pa_context*, pa_subscription_event_type_t type, std::uint32_t index, void* self) {
    auto& s = *static_cast<SoundServer*>(self);
    if ((type & PA_SUBSCRIPTION_EVENT_FACILITY_MASK) != PA_SUBSCRIPTION_EVENT_SINK_INPUT) return;
    if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) == PA_SUBSCRIPTION_EVENT_REMOVE) {
        if (index == s.sounding_) s.sounding_ = PA_INVALID_INDEX;
        s.killWhenSeen_.erase(index);
    } else if (s.killWhenSeen_.erase(index) > 0) {
        s.kill(index);  // it exists now
    }
}

void SoundServer::OnKilled(pa_context*, int success, void* self) {
    auto& s = *static_cast<SoundServer*>(self);
    if (s.killing_.empty()) return;
    const std::uint32_t sinkInput = s.killing_.front();
    s.killing_.pop_front();
    // PipeWire answers a play before its sink input can be killed: try again when
    // the server shows it (a sink input that has ended is never shown again).
    if (!success) s.killWhenSeen_.insert(sinkInput);
}

void SoundServer::OnPlaying(pa_context*, std::uint32_t sinkInput, void* self) {
    auto& s = *static_cast<SoundServer*>(self);
    if (s.starting_.empty()) return;
    const Request request = std::move(s.starting_.front());
    s.starting_.pop_front();
    if (sinkInput == PA_INVALID_INDEX) {
        // The sample may be gone (another program removed it), or the server failed
        // to start it: upload it again and try again, for as long as it is still wanted.
        s.held_.erase(request.name);
        if (request.serial == s.serial_ && !s.waiting_) {
            s.waiting_ = request;
            s.serveWaiting();
        }
    } else if (request.serial == s.serial_) {
        s.sounding_ = sinkInput;
    } else {
        // A newer cue was asked for while this one was starting.
        s.kill(sinkInput);
    }
}

void SoundServer::OnUploadWrite(pa_stream* stream, std::size_t bytes, void* upload) {
    auto& u = *static_cast<Upload*>(upload);
    const auto* data = reinterpret_cast<const char*>(u.samples->samples.data());
    const std::size_t n = std::min(bytes, u.samples->bytes() - u.written);
    if (n > 0 && u.server->libs_->pa_stream_write(stream, data + u.written, n, nullptr, 0, PA_SEEK_RELATIVE) == 0)
        u.written += n;
    if (u.written == u.samples->bytes()) u.server->libs_->pa_stream_finish_upload(stream);
}

void SoundServer::OnUploadState(pa_stream* stream, void* upload) {
    auto& u = *static_cast<Upload*>(upload);
    SoundServer& s = *u.server;
    const pa_stream_state_t state = s.libs_->pa_stream_get_state(stream);
    if (state == PA_STREAM_TERMINATED) {
        // The sample is in the server's cache: earlier versions of the file go.
        const std::string name = u.name;
        s.bury(&u);
        s.held_.insert(name);
        s.removeOtherVersions(name);
        s.serveWaiting();
    } else if (state == PA_STREAM_FAILED) {
        if (s.waiting_ && s.waiting_->name == u.name) s.waiting_.reset();
        s.bury(&u);
    }
}

}  // namespace pikoran::ui
