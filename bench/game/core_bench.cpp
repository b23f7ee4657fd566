// Loading and dealing: splitting lines, loading a 20 MB problem file, the first deal
// from it and every later one, each a median over several repetitions.
//
// Prints the figure rows of the benchmark table on standard output; Google
// Benchmark's own report goes to standard error.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include "figure_rows.h"
#include "process_status.h"
#include "file_access.h"
#include "game.h"
#include "problem_corpus.h"
#include "problem_file.h"
#include "problem_line.h"

extern char** environ;

namespace pikoran::bench {

using pikoran::game::Effects;
using pikoran::game::Game;
using pikoran::game::LoadProblemFile;
using pikoran::game::ProblemFileLines;
using pikoran::game::ProblemLines;
using pikoran::game::RandomSource;
using pikoran::game::SplitLine;
using pikoran::game::SplitProblemLine;
using pikoran::game::kMaxProblemFileBytes;
namespace {

constexpr std::size_t kCorpusLines = 1'000'000;
// The largest file of the kind a player has: 30 MB, near the 32 MiB limit.
constexpr std::size_t kLargeCorpusLines = 1'500'000;
constexpr int kRepetitions = 5;

using Clock = std::chrono::steady_clock;

const ProblemCorpus& Corpus() {
    static const ProblemCorpus corpus = WriteProblemCorpus(kCorpusLines);
    return corpus;
}

// The million lines as the game holds them after loading, empty ones included.
const std::vector<std::string>& CorpusLines() {
    static const std::vector<std::string> lines =
        ProblemFileLines(pikoran::platform::ReadWholeFile(QString::fromStdString(Corpus().cp932Path), kMaxProblemFileBytes));
    return lines;
}

// ---- splitting one line ----------------------------------------------------------

struct LineCase {
    const char* name;
    const char* bytes;
};

// ピコラン; ten katakana with two more answers and marks; eleven letters (refused).
const LineCase kLineCases[] = {
    {"four kana", "\x83\x73\x83\x52\x83\x89\x83\x93"},
    {"ten kana, three answers, ???",
     "\x83\x73\x83\x52\x83\x89\x83\x93\x83\x7C\x83\x8D\x83\x8A\x83\x93\x83\x41\x83\x43,"
     "\x83\x43\x83\x41\x83\x93\x83\x8A\x83\x8D\x83\x7C\x83\x93\x83\x89\x83\x52\x83\x73,"
     "\x83\x41\x83\x43\x83\x73\x83\x52\x83\x89\x83\x93\x83\x7C\x83\x8D\x83\x8A\x83\x93???"},
    {"eleven letters (too long)", "abcdefghijk"},
};

void BM_SplitLine(benchmark::State& state) {
    const std::string line = kLineCases[state.range(0)].bytes;
    for (auto _ : state) {
        SplitLine split = SplitProblemLine(line);
        benchmark::DoNotOptimize(split);
    }
}

// ---- loading the file --------------------------------------------------------------

// What the window does when the player picks the file: read it whole, cut it into
// lines. Freeing the lines afterwards is timed on its own: a load frees the lines
// of the file before it, but that is not part of reading this one.
void LoadFile(benchmark::State& state, const std::string& path) {
    const QString file = QString::fromStdString(path);
    std::size_t lines = 0;
    std::vector<double> freeing;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto memo1 = std::make_unique<ProblemLines>(*LoadProblemFile(pikoran::platform::ReadWholeFile(file, kMaxProblemFileBytes)));
        const auto loaded = Clock::now();
        lines = memo1->size();
        benchmark::DoNotOptimize(memo1.get());
        memo1.reset();
        freeing.push_back(std::chrono::duration<double, std::milli>(Clock::now() - loaded).count());
        state.SetIterationTime(std::chrono::duration<double>(loaded - start).count());
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["free_ms"] = Median(freeing);
}

// ---- what a load costs in memory ------------------------------------------------------

struct LoadMemory {
    double fileMb = 0;
    double peakMb = 0;  // resident memory added at the highest point of the load
    double heldMb = 0;  // added once it is done, the lines kept
    std::size_t lines = 0;
};

// The window's load, once, in a fresh copy of this program (`--load-memory PATH`),
// so no memory freed before is there to be taken again: the peak of resident
// memory is the load's own. Prints "peak held lines", the first two in kB added.
int LoadForMemory(const char* path) {
    const long before = StatusKb("VmRSS");
    std::optional<ProblemLines> lines = LoadProblemFile(pikoran::platform::ReadWholeFile(QString::fromLocal8Bit(path), kMaxProblemFileBytes));
    const long peak = StatusKb("VmHWM");
    const long held = StatusKb("VmRSS");
    std::printf("%ld %ld %zu\n", peak - before, held - before, lines ? lines->size() : 0);
    return 0;
}

LoadMemory MeasureLoadMemory(const std::string& path) {
    LoadMemory out;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    out.fileMb = static_cast<double>(file.tellg()) / 1e6;
    const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe --load-memory '" + path + "'";
    std::FILE* child = ::popen(command.c_str(), "r");
    if (child == nullptr) return out;
    long peak = 0, held = 0;
    if (std::fscanf(child, "%ld %ld %zu", &peak, &held, &out.lines) != 3) out.lines = 0;
    ::pclose(child);
    out.peakMb = static_cast<double>(peak) * 1024 / 1e6;
    out.heldMb = static_cast<double>(held) * 1024 / 1e6;
    return out;
}

// `wc -l` on the same file, started as a process the way a shell would.
void CountLinesWithWc(benchmark::State& state, const std::string& path) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string wc = "wc";
    std::string flag = "-l";
    std::string file = path;
    char* argv[] = {wc.data(), flag.data(), file.data(), nullptr};
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ) != 0) {
            state.SkipWithError("cannot start wc");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
    }
    posix_spawn_file_actions_destroy(&actions);
}

void BM_LoadCp932(benchmark::State& state) { LoadFile(state, Corpus().cp932Path); }
void BM_WcCp932(benchmark::State& state) { CountLinesWithWc(state, Corpus().cp932Path); }
void BM_LoadUtf8(benchmark::State& state) { LoadFile(state, Corpus().utf8Path); }
void BM_WcUtf8(benchmark::State& state) { CountLinesWithWc(state, Corpus().utf8Path); }

// ---- dealing -------------------------------------------------------------------------

Game ReadyGame(std::vector<std::string> lines) {
    Game game(RandomSource(12345u));
    (void)game.StartUp("0\r\n");
    game.SetSelectedFile("problems.txt");
    game.LoadProblemLines(std::move(lines));
    return game;
}

// The first deal after a load: it drops the empty lines of Memo1, then draws.
// Only the deal is timed; making a fresh copy of the lines is not.
void BM_FirstDeal(benchmark::State& state) {
    const auto& all = CorpusLines();
    const auto count = static_cast<std::size_t>(state.range(0));
    const std::vector<std::string> lines(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(count));
    for (auto _ : state) {
        Game game = ReadyGame(lines);
        const auto start = Clock::now();
        Effects effects = game.Button2Click();
        const auto stop = Clock::now();
        benchmark::DoNotOptimize(effects);
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
        if (game.fields().inPlay != 1) state.SkipWithError("the deal was refused");
    }
    state.SetComplexityN(state.range(0));
}

// Every later deal: the question before has ended (here by giving up).
void BM_LaterDeal(benchmark::State& state) {
    Game game = ReadyGame(CorpusLines());
    (void)game.Button2Click();
    for (auto _ : state) {
        while (game.view().Timer1.enabled) (void)game.Timer1Timer();
        (void)game.Button3Click();
        const auto start = Clock::now();
        Effects effects = game.Button2Click();
        const auto stop = Clock::now();
        benchmark::DoNotOptimize(effects);
        state.SetIterationTime(std::chrono::duration<double>(stop - start).count());
    }
    state.counters["lines"] = static_cast<double>(game.Memo1().size());
}

void Register() {
    for (int i = 0; i < static_cast<int>(std::size(kLineCases)); ++i) {
        benchmark::RegisterBenchmark((std::string("split/") + kLineCases[i].name).c_str(), BM_SplitLine)
            ->Arg(i)
            ->MinTime(0.05)
            ->Repetitions(kRepetitions);
    }
    // Each load next to its baseline, so both see the same state of the machine.
    const std::pair<const char*, void (*)(benchmark::State&)> loads[] = {
        {"load/cp932", BM_LoadCp932}, {"wc/cp932", BM_WcCp932}, {"load/utf8", BM_LoadUtf8}, {"wc/utf8", BM_WcUtf8}};
    for (const auto& [name, fn] : loads) {
        auto* b = benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond);
        if (name[0] == 'w')
            b->UseRealTime();
        else
            b->UseManualTime();
        b
            ->MinTime(0.3)
            ->Repetitions(kRepetitions);
    }
    benchmark::RegisterBenchmark("first_deal", BM_FirstDeal)
        ->Arg(250'000)
        ->Arg(500'000)
        ->Arg(1'000'000)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(8)
        ->Repetitions(kRepetitions);
    benchmark::RegisterBenchmark("later_deal", BM_LaterDeal)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->MinTime(0.2)
        ->Repetitions(kRepetitions);
}

// Keeps the medians of the repetitions by benchmark name; passes everything on
// to the usual console report.
class MedianCollector : public benchmark::ConsoleReporter {
public:
    MedianCollector() : ConsoleReporter(OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) failed_ = true;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] = run;
        }
    }

    // Real time per iteration in milliseconds; NaN when the benchmark did not run.
    [[nodiscard]] double Ms(const std::string& name) const {
        const auto it = medians_.find(name);
        if (it == medians_.end()) return std::nan("");
        const Run& run = it->second;
        double scale = 1.0;
        switch (run.time_unit) {
            case benchmark::kNanosecond: scale = 1e-6; break;
            case benchmark::kMicrosecond: scale = 1e-3; break;
            case benchmark::kMillisecond: scale = 1.0; break;
            case benchmark::kSecond: scale = 1e3; break;
        }
        return run.GetAdjustedRealTime() * scale;
    }

    [[nodiscard]] double Counter(const std::string& name, const std::string& counter) const {
        const auto it = medians_.find(name);
        if (it == medians_.end()) return std::nan("");
        const auto c = it->second.counters.find(counter);
        return c == it->second.counters.end() ? std::nan("") : static_cast<double>(c->second);
    }

    [[nodiscard]] bool failed() const { return failed_; }

private:
    std::map<std::string, Run> medians_;
    bool failed_ = false;
};

// Measured before the benchmarks run, while nothing else is held.
std::vector<std::pair<std::string, LoadMemory>> gLoadMemory;

void MeasureMemory() {
    const ProblemCorpus large = WriteProblemCorpus(kLargeCorpusLines);
    gLoadMemory.emplace_back("cp932", MeasureLoadMemory(Corpus().cp932Path));
    gLoadMemory.emplace_back("saved as UTF-8", MeasureLoadMemory(Corpus().utf8Path));
    gLoadMemory.emplace_back("cp932, the largest kind", MeasureLoadMemory(large.cp932Path));
    RemoveFolder(large.folder);
}

void PrintMemoryRows() {
    for (const auto& [name, m] : gLoadMemory) {
        PrintRow({Format("Load problem file: resident memory added, peak / held (%s, %zu lines)", name.c_str(), m.lines),
                  Format("%.1f / %.1f MB", m.peakMb, m.heldMb), Format("file %.1f MB", m.fileMb), Ratio(m.peakMb, m.fileMb),
                  "<= 1.5x file", MetIf(m.peakMb <= 1.5 * m.fileMb)});
    }
}

void PrintFigures(const MedianCollector& r) {
    const ProblemCorpus& corpus = Corpus();
    // A row whose benchmark was filtered out is left out.
    const auto PrintRow = [](const FigureRow& row) {
        if (row.measured.find("nan") == std::string::npos) bench::PrintRow(row);
    };
    for (std::size_t i = 0; i < std::size(kLineCases); ++i) {
        const std::string name = std::string("split/") + kLineCases[i].name + "/" + std::to_string(i);
        PrintRow({Format("Split one problem line: %s", kLineCases[i].name), Format("%.0f ns", r.Ms(name) * 1e6), "-", "-",
                  "-", Met::NotApplicable});
    }

    const auto fileMb = [](const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return 0.0;
        std::fseek(f, 0, SEEK_END);
        const double mb = static_cast<double>(std::ftell(f)) / 1e6;
        std::fclose(f);
        return mb;
    };
    const double loadCp932 = r.Ms("load/cp932");
    const double wcCp932 = r.Ms("wc/cp932");
    PrintRow({Format("Load problem file: read + cut into lines (%.1f MB, %zu lines, cp932)", fileMb(corpus.cp932Path),
                     corpus.lineCount),
              Format("%.1f ms", loadCp932), Format("wc -l %.1f ms", wcCp932), Ratio(loadCp932, wcCp932), "<= 3x wc -l",
              MetIf(loadCp932 <= 3 * wcCp932)});
    PrintRow({"Free those lines again (when the next file replaces them)",
              Format("%.1f ms", r.Counter("load/cp932", "free_ms")), "-", "-", "-", Met::NotApplicable});
    const double loadUtf8 = r.Ms("load/utf8");
    const double wcUtf8 = r.Ms("wc/utf8");
    PrintRow({Format("Load the same lines saved as UTF-8 (%.1f MB)", fileMb(corpus.utf8Path)), Format("%.1f ms", loadUtf8),
              Format("wc -l %.1f ms", wcUtf8), Ratio(loadUtf8, wcUtf8), "<= 3x wc -l", MetIf(loadUtf8 <= 3 * wcUtf8)});

    PrintMemoryRows();

    const double d250 = r.Ms("first_deal/250000");
    const double d500 = r.Ms("first_deal/500000");
    const double d1m = r.Ms("first_deal/1000000");
    // Linear work grows 4x from 250k to 1M lines, a deletion that moves the rest of
    // the lines for every empty one 16x; memory that no longer fits the caches puts
    // a linear walk somewhat above 4x. Closer to 4 than to 16 (below 8) is linear.
    const auto perLine = [](double ms, double lines) { return ms * 1e6 / lines; };
    PrintRow({"First deal after a load (drops the empty lines): 250k lines", Format("%.2f ms (%.1f ns/line)", d250, perLine(d250, 250e3)),
              "-", "-", "-", Met::NotApplicable});
    PrintRow({"First deal after a load: 500k lines", Format("%.2f ms (%.1f ns/line)", d500, perLine(d500, 500e3)),
              "250k lines", Ratio(d500, d250), "-", Met::NotApplicable});
    PrintRow({Format("First deal after a load: 1M lines (%zu of them empty)", corpus.emptyLines),
              Format("%.2f ms (%.1f ns/line)", d1m, perLine(d1m, 1e6)), "250k lines", Ratio(d1m, d250),
              "linear 4x, not quadratic 16x", MetIf(d1m / d250 < 8.0)});
    const double later = r.Ms("later_deal");
    PrintRow({Format("Every later deal (%.0f lines)", r.Counter("later_deal", "lines")), Format("%.1f us", later * 1e3), "-",
              "-", "< 1 ms", MetIf(later < 1.0)});
}

}  // namespace
}  // namespace pikoran::bench

int main(int argc, char** argv) {
    using namespace pikoran::bench;
    if (argc == 3 && std::string(argv[1]) == "--load-memory") return LoadForMemory(argv[2]);
    benchmark::Initialize(&argc, argv);
    MeasureMemory();
    Register();
    MedianCollector reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintFigures(reporter);
    RemoveFolder(Corpus().folder);
    return reporter.failed() ? 1 : 0;
}
