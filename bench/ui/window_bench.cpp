// The real window under a real X server: the clock's accuracy, how fast a click on a
// letter panel shows, what a cue costs, and the processor time a countdown takes.
//
//   window_bench <folder holding the four cue files>
//
// Builds the form on a temporary folder (hi.dat, the cues, a problem file of
// ten-letter answers), picks the file in the browser and deals with "はじめる", as a
// player would. Timer ticks are stamped as the timers deliver them, before the
// form's handlers run. Prints the figure rows of the benchmark table; raw samples
// go to standard error.
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include "Unit1.h"
#include "cue_player.h"
#include "dialogs.h"
#include "figure_rows.h"
#include "process_status.h"
#include "file_list.h"
#include "form_button.h"
#include "form_panel.h"
#include "form_probe.h"
#include "problem_browser.h"
#include "problem_corpus.h"
#include "random_source.h"
#include "record_store.h"
#include "speed_combo_box.h"

namespace pikoran::bench {

using pikoran::game::Cue;
using pikoran::game::QuestionState;
using pikoran::game::RandomSource;
using pikoran::platform::RecordStore;
namespace {

using Clock = std::chrono::steady_clock;
using pikoran::ui::FormProbe;
using Ms = std::chrono::duration<double, std::milli>;

constexpr int kClickCount = 300;
constexpr int kCueCalls = 200;
constexpr const char* kProblemFile = "bench.txt";
// The largest kind of problem file a player has: 1.5M lines, 30 MB, near the limit.
constexpr const char* kLargeProblemFile = "large.txt";
constexpr std::size_t kLargeProblemLines = 1'500'000;

[[noreturn]] void Fail(const std::string& why) {
    std::fprintf(stderr, "window_bench: %s\n", why.c_str());
    std::exit(2);
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Processor time so far of each thread of this process, by thread name, in ms.
std::map<std::string, double> CpuMsByThread() {
    std::map<std::string, double> byName;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        double runNs = 0;
        std::ifstream(task.path() / "schedstat") >> runNs;
        byName[name] += runNs / 1e6;
    }
    return byName;
}

// Runs the event loop until `done` says so (checked after every timer tick the
// form gets and every `pollMs`), or until `limitMs` has passed.
bool RunUntil(const std::function<bool()>& done, int limitMs, int pollMs = 50) {
    if (done()) return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(pollMs);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(FormProbe(*vorta).timer("Timer1"), &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    QObject::connect(FormProbe(*vorta).timer("Timer2"), &QTimer::timeout, &loop, [&] {
        if (done()) loop.quit();
    });
    poll.start();
    limit.start(limitMs);
    loop.exec();
    return done();
}

void Pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Stamps every tick of the form's two timers as it arrives, before the form's
// own handler for it runs.
class TickStamps : public QObject {
public:
    explicit TickStamps(Tvorta& form)
        : timer1_(FormProbe(form).timer("Timer1")), timer2_(FormProbe(form).timer("Timer2")) {
        timer1_->installEventFilter(this);
        timer2_->installEventFilter(this);
    }
    void clear() {
        drop.clear();
        countdown.clear();
    }
    std::vector<Clock::time_point> drop;       // Timer1
    std::vector<Clock::time_point> countdown;  // Timer2

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer) {
            const auto now = Clock::now();
            if (watched == timer1_) drop.push_back(now);
            if (watched == timer2_) countdown.push_back(now);
        }
        return false;
    }

private:
    QTimer* timer1_;
    QTimer* timer2_;
};

// ---- the clock -------------------------------------------------------------------------

struct QuestionClock {
    double dropMs = 0;        // deal to the step that lands the letters
    double countdownMs = 0;   // that step to the time-out
    double worstStepMs = 0;   // largest |interval - nominal| among the countdown's steps
    std::vector<double> stepErrorsMs;
    double cpuShare = 0;      // processor time / real time during the countdown
};

QuestionClock PlayOneQuestion(Tvorta& form, TickStamps& ticks, int speedChoice) {
    FormProbe(form).speedBox()->setItemIndex(speedChoice);
    ticks.clear();
    const auto deal = Clock::now();
    FormProbe(form).button("Button2")->click();
    if (form.game().fields().inPlay != 1) Fail("the deal was refused");
    if (!RunUntil([&] { return !FormProbe(form).timer("Timer1")->isActive(); }, 2000)) Fail("the drop-in never ended");
    const double cpu0 = CpuSeconds();
    const auto threads0 = CpuMsByThread();
    const auto landed = Clock::now();
    if (!RunUntil([&] { return form.game().fields().inPlay == 0; }, 70'000, 1000)) Fail("the countdown never ended");
    const auto over = Clock::now();
    const double cpu1 = CpuSeconds();
    std::string perThread;
    for (const auto& [name, ms] : CpuMsByThread()) {
        const auto before = threads0.find(name);
        const double spent = ms - (before == threads0.end() ? 0.0 : before->second);
        if (spent >= 0.05) perThread += Format(" %s %.1f ms;", name.c_str(), spent);
    }

    const int interval = (speedChoice + 1) * 100;
    if (ticks.drop.size() != 18 || ticks.countdown.size() != 59)
        Fail("expected 18 drop-in ticks and 59 countdown ticks, got " + std::to_string(ticks.drop.size()) + " and " +
             std::to_string(ticks.countdown.size()));
    QuestionClock q;
    const auto switchOver = ticks.drop.back();
    q.dropMs = Ms(switchOver - deal).count();
    q.countdownMs = Ms(ticks.countdown.back() - switchOver).count();
    auto previous = switchOver;
    for (const auto& tick : ticks.countdown) {
        q.stepErrorsMs.push_back(std::abs(Ms(tick - previous).count() - interval));
        q.worstStepMs = std::max(q.worstStepMs, q.stepErrorsMs.back());
        previous = tick;
    }
    q.cpuShare = (cpu1 - cpu0) / std::chrono::duration<double>(over - landed).count();
    std::fprintf(stderr, "clock at %d ms: drop-in %.2f ms, countdown %.2f ms (nominal %d), worst step error %.2f ms, cpu %.3f %% (%s )\n",
                 interval, q.dropMs, q.countdownMs, 59 * interval, q.worstStepMs, 100 * q.cpuShare, perThread.c_str());
    return q;
}

struct SpeedFigures {
    int interval = 0;
    std::vector<double> countdownMs, worstStepMs, stepErrorsMs, cpuShare;
};

// ---- clicks ----------------------------------------------------------------------------

// Waits for the first repaint of a letter panel, then for the frame to reach the X server.
class RepaintWatch : public QObject {
public:
    explicit RepaintWatch(Tvorta& form) {
        for (int slot = 0; slot < 10; ++slot) FormProbe(form).letterPanel(slot)->installEventFilter(this);
        if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) conn_ = x11->connection();
    }

    // Milliseconds from `start` until the repaint has been drawn by the X server, or
    // a negative number when nothing repainted within a second.
    double waitFrom(Clock::time_point start) {
        shown_ = false;
        armed_ = true;
        QEventLoop loop;
        loop_ = &loop;
        QTimer::singleShot(1000, &loop, &QEventLoop::quit);
        loop.exec();
        loop_ = nullptr;
        armed_ = false;
        return shown_ ? Ms(shownAt_ - start).count() : -1.0;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (armed_ && event->type() == QEvent::Paint) {
            armed_ = false;
            // The paint runs inside the window's update, which then flushes the frame;
            // a zero timer fires once that is over.
            QTimer::singleShot(0, this, [this] {
                // One round trip: the server has drawn everything sent before it.
                if (conn_ != nullptr) std::free(xcb_get_input_focus_reply(conn_, xcb_get_input_focus(conn_), nullptr));
                shownAt_ = Clock::now();
                shown_ = true;
                if (loop_ != nullptr) loop_->quit();
            });
        }
        return false;
    }

private:
    xcb_connection_t* conn_ = nullptr;
    QEventLoop* loop_ = nullptr;
    bool armed_ = false;
    bool shown_ = false;
    Clock::time_point shownAt_;
};

// A press and a release on a letter panel, posted to the window as the window
// system would deliver them. Each click is a second later than the one before on
// the event clock, so none pairs up with an earlier one into a double click.
void PostClick(Tvorta& form, int slot, ulong& timestamp) {
    QWindow* window = form.windowHandle();
    const pikoran::controls::FormPanel* panel = FormProbe(form).letterPanel(slot);
    const QPointF local = panel->mapTo(&form, QPointF(panel->rect().center()));
    const QPointF global = form.mapToGlobal(local);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        auto* event = new QMouseEvent(type, local, local, global, Qt::LeftButton, held, Qt::NoModifier);
        event->setTimestamp(timestamp);
        QCoreApplication::postEvent(window, event);
    }
    timestamp += 1000;
}

void EnsurePlaying(Tvorta& form) {
    if (form.game().questionState() == QuestionState::Playing) return;
    if (form.game().fields().inPlay != 1) FormProbe(form).button("Button2")->click();
    if (!RunUntil([&] { return form.game().questionState() == QuestionState::Playing; }, 2000))
        Fail("no question came into play");
}

// ---- cue files ---------------------------------------------------------------------------

// Counts the times a cue file is opened or read in a folder.
class CueFileWatch {
public:
    explicit CueFileWatch(const std::string& folder) {
        fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0 || inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS) < 0) Fail("inotify is not available");
    }
    ~CueFileWatch() { ::close(fd_); }
    CueFileWatch(const CueFileWatch&) = delete;
    CueFileWatch& operator=(const CueFileWatch&) = delete;

    // Cue-file events since the last call.
    int take() {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0) break;
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
                if (e->len > 0 && std::string(e->name).rfind("quiz", 0) == 0) ++count;
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        }
        return count;
    }

private:
    int fd_ = -1;
};

// Copies what it can; a build without sox has no cues, and the game is silent then.
std::string MakeGameFolder(const std::string& cueSource, bool& haveCues) {
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/pikoran-window-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr) Fail("cannot create a temporary folder");
    std::ofstream(folder + "/hi.dat", std::ios::binary) << "0\r\n";
    std::ofstream(folder + "/" + kProblemFile, std::ios::binary) << TenLetterProblemFile(200);
    const ProblemCorpus large = WriteProblemCorpus(kLargeProblemLines);
    std::filesystem::copy_file(large.cp932Path, folder + "/" + kLargeProblemFile);
    RemoveFolder(large.folder);
    for (const char* cue : {"quiz1.wav", "quiz2.wav", "quiz3.wav", "quiz4.wav"}) {
        std::error_code error;
        std::filesystem::copy_file(cueSource + "/" + cue, folder + "/" + cue, error);
        if (error) {
            std::fprintf(stderr, "window_bench: no %s in %s: the cue figures are for a silent game\n", cue, cueSource.c_str());
            haveCues = false;
        }
    }
    return folder;
}

void PickProblemFile(Tvorta& form, const char* name = kProblemFile) {
    auto* list = FormProbe(form).browser()->fileList();
    const auto found = list->findItems(QString::fromLatin1(name), Qt::MatchExactly);
    if (found.isEmpty()) Fail("the browser does not list the problem file");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    // Read on a thread of its own.
    for (int i = 0; i < 500 && form.loadingProblemFile(); ++i) QTest::qWait(10);
    if (form.game().Memo1().empty()) Fail("picking the problem file loaded no lines");
}

struct LargeLoad {
    double fileMb = 0;
    double peakMb = 0;  // resident memory added at the highest point, from the click on
    double heldMb = 0;  // added once the lines are in the game
    std::size_t lines = 0;
};

// The player picks the largest kind of file in the browser; the peak of resident
// memory is set back to the present just before (clear_refs).
LargeLoad PickLargeProblemFile(Tvorta& form, const std::string& folder) {
    LargeLoad out;
    out.fileMb = static_cast<double>(std::filesystem::file_size(folder + "/" + kLargeProblemFile)) / 1e6;
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long before = StatusKb("VmRSS");
    PickProblemFile(form, kLargeProblemFile);
    out.peakMb = static_cast<double>(StatusKb("VmHWM") - before) * 1024 / 1e6;
    out.heldMb = static_cast<double>(StatusKb("VmRSS") - before) * 1024 / 1e6;
    out.lines = form.game().Memo1().size();
    return out;
}

int Run(const std::string& cueSource) {
    bool haveCues = true;
    const std::string folder = MakeGameFolder(cueSource, haveCues);
    const char* silent = haveCues ? "" : " (NO CUE FILES: silent)";
    CueFileWatch cueFiles(folder);
    const QString programDir = QString::fromStdString(folder);
    pikoran::ui::ModalDialogs dialogs;
    pikoran::ui::CuePlayer formCues(programDir);
    pikoran::platform::RecordStore records(pikoran::platform::RecordFilePath(programDir));
    Tvorta form(programDir, {RandomSource(1), dialogs, formCues, records});
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) Fail("the window never showed");
    Pause(1500);  // the cues load a moment after start-up
    const int opensAtStartUp = cueFiles.take();
    const LargeLoad large = PickLargeProblemFile(form, folder);
    PickProblemFile(form);
    TickStamps ticks(form);

    // The clock: "100" five times, "500" three times; the drop-in every time.
    std::vector<double> drops;
    std::vector<SpeedFigures> speeds;
    for (const auto& [choice, runs] : {std::pair{0, 5}, std::pair{4, 3}}) {
        SpeedFigures s;
        s.interval = (choice + 1) * 100;
        for (int run = 0; run < runs; ++run) {
            const QuestionClock q = PlayOneQuestion(form, ticks, choice);
            drops.push_back(q.dropMs);
            s.countdownMs.push_back(q.countdownMs);
            s.worstStepMs.push_back(q.worstStepMs);
            s.stepErrorsMs.insert(s.stepErrorsMs.end(), q.stepErrorsMs.begin(), q.stepErrorsMs.end());
            s.cpuShare.push_back(q.cpuShare);
            Pause(200);
        }
        speeds.push_back(s);
    }

    // Clicks, at the fastest pace ("100"), so countdown steps keep arriving meanwhile.
    FormProbe(form).speedBox()->setItemIndex(0);
    RepaintWatch repaint(form);
    // Each panel is pressed once every ten clicks: first clicks and second clicks alternate.
    constexpr int kOrder[] = {0, 5, 1, 6, 2, 7, 3, 8, 4, 9};
    ulong timestamp = 1'000'000;
    std::vector<double> clickMs;
    int unseen = 0;
    for (int k = 0; k < kClickCount; ++k) {
        EnsurePlaying(form);
        Pause(20);
        if (form.game().questionState() != QuestionState::Playing) continue;
        const auto start = Clock::now();
        PostClick(form, kOrder[k % 10], timestamp);
        const double ms = repaint.waitFrom(start);
        if (ms < 0)
            ++unseen;
        else
            clickMs.push_back(ms);
    }
    std::fprintf(stderr, "clicks: %zu measured, %d without a repaint\n", clickMs.size(), unseen);
    // Every sample in the order taken, so two runs can be compared beyond their percentiles.
    std::fprintf(stderr, "clicks: click to repaint, ms:");
    for (const double ms : clickMs) std::fprintf(stderr, " %.3f", ms);
    std::fprintf(stderr, "\n");
    int opensDuringPlay = cueFiles.take();  // the form's own cues: deals, clicks, time-outs

    // Cues: how long the call takes that starts one, on a player like the window's.
    pikoran::ui::CuePlayer cues(QString::fromStdString(folder));
    cues.play(Cue::Click);  // connects and uploads the four cues
    Pause(1000);
    (void)cueFiles.take();  // this player's own loading
    std::vector<double> cueMs;
    constexpr Cue kCues[] = {Cue::Dealt, Cue::Click, Cue::Click, Cue::Correct, Cue::Lost};
    for (int k = 0; k < kCueCalls; ++k) {
        const auto start = Clock::now();
        cues.play(kCues[k % 5]);
        cueMs.push_back(Ms(Clock::now() - start).count());
        Pause(15);
    }
    opensDuringPlay += cueFiles.take();
    std::fprintf(stderr, "cue files: %d opens or reads at start-up, %d during play\n", opensAtStartUp, opensDuringPlay);

    // ---- the rows ----
    const double drop = Median(drops);
    std::vector<double> runWorst, stepErrors;
    for (const SpeedFigures& s : speeds) {
        const double total = Median(s.countdownMs);
        const double nominal = 59.0 * s.interval;
        PrintRow({Format("Clock at \"%d\": landing to time-out, 59 steps (median of %zu)", s.interval, s.countdownMs.size()),
                  Format("%.1f ms", total), Format("nominal %.0f ms", nominal), Format("%+.1f ms", total - nominal),
                  "within 5 ms", MetIf(std::abs(total - nominal) <= 5.0)});
        runWorst.insert(runWorst.end(), s.worstStepMs.begin(), s.worstStepMs.end());
        stepErrors.insert(stepErrors.end(), s.stepErrorsMs.begin(), s.stepErrorsMs.end());
    }
    // A step can be late when the machine is busy; the next one is still on time,
    // since the timer keeps to its schedule. The typical run's worst step is the
    // goal; the worst of all is shown beside it.
    const double typicalWorst = Median(runWorst);
    const double worstStep = *std::max_element(stepErrors.begin(), stepErrors.end());
    PrintRow({Format("Clock: largest single-step error in a run (median of %zu runs)", runWorst.size()),
              Format("%.2f ms", typicalWorst), "-", "-", "within 5 ms", MetIf(typicalWorst <= 5.0)});
    PrintRow({Format("Clock: single-step error, 99th percentile / largest of all %zu steps", stepErrors.size()),
              Format("%.2f / %.2f ms", Percentile(stepErrors, 0.99), worstStep), "-", "-", "-", Met::NotApplicable});
    PrintRow({Format("Drop-in: deal to landing, 18 steps of 5 ms (median of %zu)", drops.size()), Format("%.1f ms", drop),
              "nominal 90 ms", Format("%+.1f ms", drop - 90.0), "within 10 ms", MetIf(std::abs(drop - 90.0) <= 10.0)});
    PrintRow({Format("Click on a letter panel to its repaint on the X server: median (%zu clicks)", clickMs.size()),
              Format("%.2f ms", Median(clickMs)), "-", "-", "-", Met::NotApplicable});
    const double p99 = Percentile(clickMs, 0.99);
    PrintRow({"Click on a letter panel to its repaint: 99th percentile", Format("%.2f ms", p99), "one frame 16.7 ms",
              Ratio(p99, 16.7), "< 16.7 ms", MetIf(p99 < 16.7 && unseen == 0)});
    PrintRow({Format("PlayCue: time to return (median of %d calls)%s", kCueCalls, silent), Format("%.3f ms", Median(cueMs)), "-", "-",
              "< 3 ms", MetIf(Median(cueMs) < 3.0)});
    const double cueP99 = Percentile(cueMs, 0.99);
    PrintRow({Format("PlayCue: time to return, 99th percentile / slowest call%s", silent),
              Format("%.3f / %.3f ms", cueP99, *std::max_element(cueMs.begin(), cueMs.end())), "-", "-", "< 3 ms (p99)",
              MetIf(cueP99 < 3.0)});
    PrintRow({"Cue files opened or read during play (clicks, deals, time-outs, cues)", Format("%d", opensDuringPlay), "-",
              "-", "0", MetIf(opensDuringPlay == 0)});
    PrintRow({Format("Pick a problem file in the window: resident memory added, peak / held (%zu lines)", large.lines),
              Format("%.1f / %.1f MB", large.peakMb, large.heldMb), Format("file %.1f MB", large.fileMb),
              Ratio(large.peakMb, large.fileMb), "<= 1.5x file", MetIf(large.peakMb <= 1.5 * large.fileMb)});
    for (const SpeedFigures& s : speeds) {
        const double share = Median(s.cpuShare) * 100.0;
        PrintRow({Format("Processor time during a countdown at \"%d\"", s.interval), Format("%.2f %% of a core", share),
                  "-", "-", "< 1 %", MetIf(share < 1.0)});
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}

}  // namespace
}  // namespace pikoran::bench

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: window_bench <folder holding quiz1.wav ... quiz4.wav>\n");
        return 2;
    }
    QApplication app(argc, argv);
    return pikoran::bench::Run(argv[1]);
}
