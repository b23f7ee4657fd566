// Plays the game with the mouse, records what the sound server plays, and checks the
// recording against the cues the clicks asked for.
//
//   cue_test_tool play EVENTS < SCRIPT
//       Runs SCRIPT, lines of "click X Y [CUE]" (screen coordinates; the X server's
//       XTEST extension presses and releases the first button there) and "sleep
//       SECONDS" and "close WINDOW" (asks the window to close, as a window manager's
//       close button does). For each click with a CUE, writes "<ns since the epoch> <cue>" to
//       EVENTS at the moment the X server has taken the release.
//   parec ... --raw --format=s16le --channels=1 --rate=48000 | cue_test_tool record REC
//       Writes the samples to REC.raw and, for every block read, a line "<samples so
//       far> <ns since the epoch>" to REC.times: when the listener had the block.
//       A cue's onset is timed from its event to the arrival of its first sample,
//       what a listener on the sink's monitor hears (a null sink renders ahead in
//       bursts, so sample counts alone say little about when).
//   cue_test_tool heard REC HZ
//       Exits 0 when a tone of HZ is in REC.raw so far (the chain from sink to
//       recording is live), 1 when not.
//   cue_test_tool check REC EVENTS TONE...
//       EVENTS holds one line per cue the game was asked for: "<ns since the epoch>
//       <cue>". TONE is <cue>=<hz>:<seconds>. Every event must be heard as its own tone,
//       starting within 100 ms, sounding for its own length (or until the next cue cut
//       it off), and nothing else may sound. Prints one line per event and a summary;
//       exits 1 when anything is wrong.
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tone_runs.h"

using pikoran::test::FindToneRuns;
using pikoran::test::Tone;
using pikoran::test::ToneRun;

namespace {

constexpr double kRate = 48000;
constexpr double kEarlyLimit = -0.030; // the event's time stamp is taken after the click is sent
constexpr double kLengthSlack = 0.040;

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int Record(const std::string& rec) {
    std::ofstream raw(rec + ".raw", std::ios::binary);
    std::ofstream times(rec + ".times");
    std::int64_t bytes = 0;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(0, buffer, sizeof buffer);
        if (n <= 0) break;
        const std::int64_t now = NowNs();
        bytes += n;
        raw.write(buffer, n);
        raw.flush();
        times << bytes / 2 << ' ' << now << '\n';
    }
    times.flush();
    return 0;
}

// When the listener had sample `n`, in ns since the epoch.
class Arrivals {
public:
    explicit Arrivals(const std::string& rec) {
        std::ifstream in(rec + ".times");
        std::int64_t samples = 0, ns = 0;
        while (in >> samples >> ns) blocks_.emplace_back(samples, ns);
    }
    [[nodiscard]] bool empty() const { return blocks_.empty(); }
    [[nodiscard]] std::int64_t of(std::int64_t n) const {
        const auto it = std::lower_bound(blocks_.begin(), blocks_.end(), std::pair{n + 1, std::int64_t{0}});
        return it == blocks_.end() ? blocks_.back().second : it->second;
    }
    // The sample the listener had last at `ns`: for placing events in the recording.
    [[nodiscard]] std::int64_t sampleAt(std::int64_t ns) const {
        std::int64_t n = 0;
        for (const auto& [samples, at] : blocks_) {
            if (at > ns) break;
            n = samples;
        }
        return n;
    }

private:
    std::vector<std::pair<std::int64_t, std::int64_t>> blocks_;
};

std::vector<std::int16_t> ReadRaw(const std::string& rec) {
    std::ifstream in(rec + ".raw", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> pcm(bytes.size() / 2);
    std::memcpy(pcm.data(), bytes.data(), pcm.size() * 2);
    return pcm;
}

int Play(const std::string& eventsFile) {
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x)) {
        std::fprintf(stderr, "cue_test_tool: cannot open the display\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    // Waits until the server has handled everything sent so far.
    const auto sync = [x] { std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr)); };
    std::ofstream events(eventsFile, std::ios::app);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string verb;
        words >> verb;
        if (verb == "sleep") {
            double seconds = 0;
            words >> seconds;
            std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        } else if (verb == "click") {
            int px = 0, py = 0;
            std::string cue;
            words >> px >> py >> cue;
            xcb_test_fake_input(x, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root, static_cast<int16_t>(px), static_cast<int16_t>(py), 0);
            sync();
            xcb_test_fake_input(x, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            xcb_test_fake_input(x, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
            sync();
            if (!cue.empty()) events << NowNs() << ' ' << cue << std::endl;
        } else if (verb == "close") {
            xcb_window_t window = 0;
            words >> window;
            const auto atom = [x](const char* name) {
                auto* reply = xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
                const xcb_atom_t a = reply != nullptr ? reply->atom : XCB_NONE;
                std::free(reply);
                return a;
            };
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = atom("WM_PROTOCOLS");
            event.data.data32[0] = atom("WM_DELETE_WINDOW");
            event.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
            sync();
        } else if (!verb.empty()) {
            std::fprintf(stderr, "cue_test_tool: unknown line: %s\n", line.c_str());
            return 2;
        }
    }
    xcb_disconnect(x);
    return 0;
}

int Heard(const std::string& rec, double hz) {
    const auto runs = FindToneRuns(ReadRaw(rec), kRate, {Tone{"probe", hz, 0}});
    return runs.empty() ? 1 : 0;
}

struct Event {
    std::int64_t ns = 0;  // when the click was sent
    double at = 0;        // seconds into the recording the listener had reached then
    std::size_t tone = 0;
};

int Check(const std::string& rec, const std::string& eventsFile, const std::vector<Tone>& tones, double lateLimit) {
    const Arrivals arrivals(rec);
    if (arrivals.empty()) {
        std::printf("%s.times is empty: nothing was recorded\n", rec.c_str());
        return 1;
    }
    std::vector<Event> events;
    std::ifstream in(eventsFile);
    std::int64_t ns = 0;
    std::string cue;
    while (in >> ns >> cue) {
        const auto it = std::find_if(tones.begin(), tones.end(), [&](const Tone& t) { return t.name == cue; });
        if (it == tones.end()) {
            std::printf("event of an unknown cue %s\n", cue.c_str());
            return 1;
        }
        events.push_back({ns, static_cast<double>(arrivals.sampleAt(ns)) / kRate, static_cast<std::size_t>(it - tones.begin())});
    }
    // A hole in a cue splits it in two, and fails it; PIKORAN_GAP_BRIDGE_MS may let
    // holes up to that long pass as one sound.
    const char* bridge = std::getenv("PIKORAN_GAP_BRIDGE_MS");
    const std::vector<ToneRun> runs =
        FindToneRuns(ReadRaw(rec), kRate, tones, 0.1, bridge != nullptr ? std::atof(bridge) / 1000.0 : 0.015);
    std::vector<bool> used(runs.size(), false);
    int faults = 0, heard = 0;
    double worstOnset = -1;
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Event& e = events[i];
        const Tone& tone = tones[e.tone];
        const ToneRun* match = nullptr;
        for (std::size_t r = 0; r < runs.size(); ++r) {
            if (!used[r] && runs[r].tone == e.tone && runs[r].start - e.at >= -0.3 && runs[r].start - e.at <= 1.0) {
                match = &runs[r];
                used[r] = true;
                break;
            }
        }
        if (match == nullptr) {
            std::printf("%3zu %-6s at %8.3f s: NOT HEARD\n", i, tone.name.c_str(), e.at);
            ++faults;
            continue;
        }
        ++heard;
        const auto firstSample = static_cast<std::int64_t>(match->start * kRate);
        const double onset = static_cast<double>(arrivals.of(firstSample) - e.ns) / 1e9;
        worstOnset = std::max(worstOnset, onset);
        // Cut off by the next cue, or its own length.
        // A cue cut off may end sooner than the next one starts (a server may stop a
        // sound faster than it starts one), but its tail must not go on.
        double expected = tone.seconds;
        const double untilNext = i + 1 < events.size() ? static_cast<double>(events[i + 1].ns - e.ns) / 1e9 : 1e9;
        const bool cutOff = untilNext < expected;
        expected = std::min(expected, untilNext);
        const double tolerance = kLengthSlack + 0.1 * expected;
        const bool onsetOk = onset >= kEarlyLimit && onset <= lateLimit;
        const bool lengthOk = match->length <= expected + tolerance + std::max(0.0, onset) &&
                              (cutOff || match->length >= expected - tolerance);
        std::printf("%3zu %-6s at %8.3f s: onset %+6.1f ms, %4.0f ms long (expected %4.0f)%s%s\n", i, tone.name.c_str(), e.at,
                    onset * 1e3, match->length * 1e3, expected * 1e3, onsetOk ? "" : "  LATE", lengthOk ? "" : "  WRONG LENGTH");
        faults += (onsetOk ? 0 : 1) + (lengthOk ? 0 : 1);
    }
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (used[r]) continue;
        std::printf("    %-6s at %8.3f s, %4.0f ms long: NOT ASKED FOR (a tail left sounding?)\n", tones[runs[r].tone].name.c_str(),
                    runs[r].start, runs[r].length * 1e3);
        ++faults;
    }
    std::printf("cues played %zu, heard %d, worst onset %.1f ms, faults %d\n", events.size(), heard, worstOnset * 1e3, faults);
    return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "play") == 0) return Play(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "record") == 0) return Record(argv[2]);
    if (argc == 4 && std::strcmp(argv[1], "heard") == 0) return Heard(argv[2], std::atof(argv[3]));
    if (argc >= 5 && std::strcmp(argv[1], "check") == 0) {
        // From the event to the first sound; PIKORAN_ONSET_LIMIT_MS may widen it.
        const char* limit = std::getenv("PIKORAN_ONSET_LIMIT_MS");
        const double lateLimit = (limit != nullptr ? std::atof(limit) : 100.0) / 1000.0;
        std::vector<Tone> tones;
        for (int i = 4; i < argc; ++i) {
            const std::string arg = argv[i];
            const auto eq = arg.find('='), colon = arg.find(':');
            if (eq == std::string::npos || colon == std::string::npos) return 2;
            tones.push_back({arg.substr(0, eq), std::atof(arg.substr(eq + 1).c_str()), std::atof(arg.substr(colon + 1).c_str())});
        }
        return Check(argv[2], argv[3], tones, lateLimit);
    }
    std::fprintf(stderr, "usage: cue_test_tool play EVENTS | record REC | heard REC HZ | check REC EVENTS CUE=HZ:SECONDS...\n");
    return 2;
}
