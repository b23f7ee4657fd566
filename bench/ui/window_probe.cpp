// Watches programs from outside, through the X server they draw on: how long from
// exec to the first frame their window shows, how much memory they hold at that
// moment, and how much processor time they take while they sit idle.
//
//   window_probe startup <runs> <game> <bare> <text>   start-up time and memory, runs taking turns
//                                                       (<text>: the bare window drawing a line of text)
//   window_probe idle <seconds> <game> <bare>   processor ticks of both, side by side
//
// Each program runs in its own folder (the one its executable lies in). A window's
// first frame is the first drawing the X server reports on it (the DAMAGE
// extension), so nothing inside the programs needs to know it is being measured.
// Prints the figure rows of the benchmark table; raw samples go to standard error.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "figure_rows.h"

extern char** environ;

namespace pikoran::bench {
namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "window_probe: %s\n", why.c_str());
    std::exit(2);
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

pid_t Spawn(const std::string& program) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string folder = FolderOf(program);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    const int err = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) Fail("cannot start " + program + ": " + std::strerror(err));
    return pid;
}

void Stop(pid_t pid) {
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}

// A line of /proc/<pid>/status, as kilobytes ("VmRSS:  34000 kB").
long StatusKb(pid_t pid, const char* key) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t n = std::strlen(key);
    while (std::getline(in, line)) {
        if (line.compare(0, n, key) == 0) return std::strtol(line.c_str() + n + 1, nullptr, 10);
    }
    return -1;
}

// User plus system time of the whole process (every thread), in clock ticks.
long CpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto close = stat.rfind(')');  // the command name may hold blanks
    if (close == std::string::npos) return -1;
    std::istringstream fields(stat.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    // After the name: state is field 3; utime and stime are fields 14 and 15.
    for (int k = 3; k <= 15 && fields >> field; ++k) {
        if (k == 14) utime = std::stol(field);
        if (k == 15) stime = std::stol(field);
    }
    return utime + stime;
}

// Processor time of every thread of the process so far, in milliseconds
// (/proc/<pid>/task/*/schedstat counts nanoseconds).
double CpuMsAllThreads(pid_t pid) {
    double ns = 0;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream in(task.path() / "schedstat");
        double runNs = 0;
        if (in >> runNs) ns += runNs;
    }
    return ns / 1e6;
}

// One connection to the X server, told about every top-level window and every
// drawing on them.
class Watcher {
public:
    Watcher() {
        conn_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(conn_)) Fail("cannot open the display (is DISPLAY set?)");
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(conn_, &xcb_damage_id);
        if (ext == nullptr || !ext->present) Fail("the X server has no DAMAGE extension");
        damageEvent_ = ext->first_event + XCB_DAMAGE_NOTIFY;
        free(xcb_damage_query_version_reply(conn_, xcb_damage_query_version(conn_, 1, 1), nullptr));
        root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(conn_);
    }
    ~Watcher() { xcb_disconnect(conn_); }
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    struct Frame {
        Clock::time_point at;
        xcb_window_t window = 0;
        int width = 0;
        int height = 0;
    };

    // Waits for the first drawing on a mapped top-level window at least 100 pixels
    // wide that appeared after the call began. Nothing when `pid` exits first or
    // after `limit`.
    std::optional<Frame> FirstFrame(pid_t pid, std::chrono::seconds limit) {
        windows_.clear();
        const auto deadline = Clock::now() + limit;
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(conn_)) {
                std::unique_ptr<xcb_generic_event_t, decltype(&free)> owned(event, &free);
                const auto at = Clock::now();
                if (auto frame = Handle(event, at)) return frame;
            }
            if (xcb_connection_has_error(conn_)) Fail("lost the X server");
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return std::nullopt;
            if (Clock::now() > deadline) return std::nullopt;
            pollfd fd{xcb_get_file_descriptor(conn_), POLLIN, 0};
            poll(&fd, 1, 20);
        }
    }

    // The window's pixels as a PPM picture (24-bit TrueColor screens).
    void Snapshot(const Frame& frame, const std::string& path) {
        auto* reply = xcb_get_image_reply(
            conn_,
            xcb_get_image(conn_, XCB_IMAGE_FORMAT_Z_PIXMAP, frame.window, 0, 0, static_cast<uint16_t>(frame.width),
                          static_cast<uint16_t>(frame.height), ~0u),
            nullptr);
        if (reply == nullptr) return;
        const uint8_t* data = xcb_get_image_data(reply);
        const int length = xcb_get_image_data_length(reply);
        if (length >= frame.width * frame.height * 4) {
            std::ofstream out(path, std::ios::binary);
            out << "P6\n" << frame.width << ' ' << frame.height << "\n255\n";
            for (int i = 0; i < frame.width * frame.height; ++i) {
                const char rgb[3] = {static_cast<char>(data[4 * i + 2]), static_cast<char>(data[4 * i + 1]),
                                     static_cast<char>(data[4 * i])};
                out.write(rgb, 3);
            }
        }
        free(reply);
    }

private:
    struct Window {
        int width = 0;
        int height = 0;
        bool mapped = false;
    };

    std::optional<Frame> Handle(const xcb_generic_event_t* event, Clock::time_point at) {
        const uint8_t type = event->response_type & 0x7F;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* e = reinterpret_cast<const xcb_create_notify_event_t*>(event);
            if (e->parent != root_) return std::nullopt;
            windows_[e->window] = {e->width, e->height, false};
            // Watched from birth, before the program can map it or draw on it.
            xcb_damage_create(conn_, xcb_generate_id(conn_), e->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(conn_);
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* e = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
            if (auto it = windows_.find(e->window); it != windows_.end()) {
                it->second.width = e->width;
                it->second.height = e->height;
            }
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* e = reinterpret_cast<const xcb_map_notify_event_t*>(event);
            if (auto it = windows_.find(e->window); it != windows_.end()) it->second.mapped = true;
        } else if (type == damageEvent_) {
            const auto* e = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
            const auto it = windows_.find(e->drawable);
            if (it != windows_.end() && it->second.mapped && it->second.width >= 100)
                return Frame{at, e->drawable, it->second.width, it->second.height};
        }
        return std::nullopt;
    }

    xcb_connection_t* conn_ = nullptr;
    xcb_window_t root_ = 0;
    uint8_t damageEvent_ = 0;
    std::map<xcb_window_t, Window> windows_;
};

struct Startup {
    double ms = 0;
    double cpuMs = 0;
    double rssMb = 0;
    int width = 0;
    int height = 0;
};

Startup MeasureStartup(Watcher& watcher, const std::string& program, const char* snapshot) {
    const auto start = Clock::now();
    const pid_t pid = Spawn(program);
    const auto frame = watcher.FirstFrame(pid, std::chrono::seconds(20));
    if (!frame) {
        Stop(pid);
        Fail(program + " showed no window");
    }
    Startup s;
    s.rssMb = static_cast<double>(StatusKb(pid, "VmRSS:")) / 1024.0;
    s.cpuMs = CpuMsAllThreads(pid);
    s.ms = std::chrono::duration<double, std::milli>(frame->at - start).count();
    s.width = frame->width;
    s.height = frame->height;
    if (snapshot != nullptr) {
        watcher.Snapshot(*frame, snapshot);
        // Where the memory is, for telling what a start-up holds that a bare window doesn't.
        std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
        std::ofstream(std::string(snapshot) + ".smaps") << smaps.rdbuf();
    }
    Stop(pid);
    return s;
}

int StartupMode(int runs, const std::string& game, const std::string& bare, const std::string& text) {
    Watcher watcher;
    const char* snapshots = std::getenv("PIKORAN_BENCH_SNAPSHOTS");  // a folder, for looking at the frames
    auto snapshot = [&](const char* name) {
        static std::string path;
        if (snapshots == nullptr) return static_cast<const char*>(nullptr);
        path = std::string(snapshots) + "/" + name;
        return path.c_str();
    };
    // One run of each first, unmeasured: font caches and shared libraries warm up.
    (void)MeasureStartup(watcher, game, snapshot("game-first-frame.ppm"));
    (void)MeasureStartup(watcher, bare, snapshot("bare-first-frame.ppm"));
    (void)MeasureStartup(watcher, text, snapshot("text-first-frame.ppm"));

    std::vector<double> gameMs, bareMs, gameMb, bareMb, gameCpu, bareCpu, textMs, textMb, textCpu;
    Startup last;
    for (int run = 0; run < runs; ++run) {
        // Taking turns, so both see the same state of a busy machine.
        const Startup g = MeasureStartup(watcher, game, nullptr);
        const Startup b = MeasureStartup(watcher, bare, nullptr);
        const Startup t = MeasureStartup(watcher, text, nullptr);
        std::fprintf(stderr, "start-up run %d: game %.1f ms (cpu %.1f ms) %.1f MB (%dx%d), bare %.1f ms (cpu %.1f ms) %.1f MB, text %.1f ms (cpu %.1f ms) %.1f MB\n",
                     run, g.ms, g.cpuMs, g.rssMb, g.width, g.height, b.ms, b.cpuMs, b.rssMb, t.ms, t.cpuMs, t.rssMb);
        textMs.push_back(t.ms);
        textMb.push_back(t.rssMb);
        textCpu.push_back(t.cpuMs);
        gameCpu.push_back(g.cpuMs);
        bareCpu.push_back(b.cpuMs);
        gameMs.push_back(g.ms);
        bareMs.push_back(b.ms);
        gameMb.push_back(g.rssMb);
        bareMb.push_back(b.rssMb);
        last = g;
    }
    const double tg = Median(gameMs), tb = Median(bareMs), tt = Median(textMs);
    const double mg = Median(gameMb), mb = Median(bareMb), mt = Median(textMb);
    const double cg = Median(gameCpu), cb = Median(bareCpu), ct = Median(textCpu);
    PrintRow({Format("Start-up: exec to first painted frame under Xvfb (%dx%d window; median of %d)", last.width,
                     last.height, runs),
              Format("%.1f ms", tg), Format("text floor %.1f ms", tt), Ratio(tg, tt), "<= 1.1x text floor",
              MetIf(tg <= 1.1 * tt)});
    PrintRow({"Start-up: the text floor against the bare window", Format("%.1f ms", tt), Format("bare window %.1f ms", tb),
              Ratio(tt, tb), "-", Met::NotApplicable});
    // Less shaken by a busy machine than the time on the clock.
    PrintRow({"Start-up: processor time until that first frame (all threads)", Format("%.1f ms", cg),
              Format("text floor %.1f ms, bare %.1f ms", ct, cb), Ratio(cg, ct), "-", Met::NotApplicable});
    PrintRow({"Resident memory at that first frame", Format("%.1f MB", mg), Format("text floor %.1f MB", mt), Ratio(mg, mt),
              "<= 1.1x text floor", MetIf(mg <= 1.1 * mt)});
    PrintRow({"Resident memory: the text floor against the bare window", Format("%.1f MB", mt), Format("bare window %.1f MB", mb),
              Ratio(mt, mb), "-", Met::NotApplicable});
    return 0;
}

int IdleMode(int seconds, const std::string& game, const std::string& bare) {
    Watcher watcher;
    const pid_t g = Spawn(game);
    if (!watcher.FirstFrame(g, std::chrono::seconds(20))) Fail(game + " showed no window");
    const pid_t b = Spawn(bare);
    if (!watcher.FirstFrame(b, std::chrono::seconds(20))) Fail(bare + " showed no window");
    // Let start-up work (fonts, the cues uploaded a moment later) finish first.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const long g0 = CpuTicks(g), b0 = CpuTicks(b);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const long g1 = CpuTicks(g), b1 = CpuTicks(b);
    Stop(g);
    Stop(b);
    const long hz = sysconf(_SC_CLK_TCK);
    std::fprintf(stderr, "idle: game %ld ticks, bare %ld ticks over %d s (%ld ticks/s)\n", g1 - g0, b1 - b0, seconds, hz);
    PrintRow({Format("Idle: processor time over %d s, window open, connected to the sound server (1 tick = %ld ms)", seconds, 1000 / hz),
              Format("%ld ticks", g1 - g0), Format("bare window %ld ticks", b1 - b0), "-", "0 ticks",
              MetIf(g1 - g0 == 0)});
    return 0;
}

}  // namespace
}  // namespace pikoran::bench

int main(int argc, char** argv) {
    using namespace pikoran::bench;
    if (argc == 6 && std::strcmp(argv[1], "startup") == 0) return StartupMode(std::atoi(argv[2]), argv[3], argv[4], argv[5]);
    if (argc == 5 && std::strcmp(argv[1], "idle") == 0) return IdleMode(std::atoi(argv[2]), argv[3], argv[4]);
    std::fprintf(stderr, "usage: window_probe startup <runs> <game> <bare> <text>\n"
                         "       window_probe idle <seconds> <game> <bare>\n");
    return 2;
}
