// The problem sets beside the game: their size, and loading and dealing from the
// largest made from the dictionaries next to the largest hand-written file.
//
//   problem_sets_bench BIN_DIR
//
// Prints the figure rows of the benchmark table on standard output; each time is
// the median of many runs.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QString>

#include "figure_rows.h"
#include "file_access.h"
#include "game.h"
#include "problem_file.h"

using pikoran::game::Game;
using pikoran::game::LoadProblemFile;
using pikoran::game::RandomSource;
using pikoran::game::kMaxProblemFileBytes;

namespace fs = std::filesystem;
using namespace pikoran;
using namespace pikoran::bench;
using Clock = std::chrono::steady_clock;

namespace {

// Each run yields one load sample and one first-deal sample, and five later-deal samples, so the
// medians are taken over 41, 41 and 205 samples.
constexpr int kRuns = 41;

// Running totals over one group of files, plus the group's biggest file by bytes; largest stays
// empty until a file of more than zero bytes is added.
struct SetFiles {
    std::vector<fs::path> files;
    std::uintmax_t bytes = 0;
    std::size_t lines = 0;
    fs::path largest;
    std::uintmax_t largestBytes = 0;
};

// Reads the whole file under the same byte cap the game uses and cuts it into lines; a load that
// yields nothing counts as zero lines instead of stopping the count.
std::size_t LineCount(const fs::path& file) {
    const auto lines = LoadProblemFile(pikoran::platform::ReadWholeFile(QString::fromStdString(file.string()), kMaxProblemFileBytes));
    return lines ? lines->size() : 0;
}

void Add(SetFiles& set, const fs::path& file) {
    set.files.push_back(file);
    // fs::file_size throws if the size cannot be read, which ends the program.
    const std::uintmax_t size = fs::file_size(file);
    set.bytes += size;
    set.lines += LineCount(file);
    // Strictly greater, so of two files of equal size the one added first stays the largest.
    if (size > set.largestBytes) {
        set.largest = file;
        set.largestBytes = size;
    }
}

// Fractional milliseconds, e.g. 1500 microseconds gives 1.5.
double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Timings {
    double load = 0;       // read + cut into lines, ms
    double firstDeal = 0;  // the first deal after the load, ms
    double laterDeal = 0;  // every later deal, ms
    std::size_t lines = 0;
};

// What the window does when the player picks the file and presses "はじめる", then
// gives up and deals again.
Timings Time(const fs::path& file) {
    // Converted once, outside the loop, so no run's load time includes the conversion.
    const QString path = QString::fromStdString(file.string());
    std::vector<double> load, first, later;
    Timings t;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        auto lines = LoadProblemFile(pikoran::platform::ReadWholeFile(path, kMaxProblemFileBytes));
        const auto loaded = Clock::now();
        load.push_back(Ms(loaded - start));
        t.lines = lines->size();

        // A fresh game each run, seeded with the run number, so every run deals a different but
        // repeatable sequence.
        Game game(RandomSource(static_cast<unsigned>(run)));
        (void)game.StartUp("0\r\n");
        game.SetSelectedFile(file.filename().string());
        // The lines are handed over before dealStart is taken, so the first-deal time covers only
        // Button2Click.
        game.LoadProblemLines(std::move(*lines));
        const auto dealStart = Clock::now();
        (void)game.Button2Click();
        first.push_back(Ms(Clock::now() - dealStart));
        // Drives Timer1 by hand until the view reports it disabled, then gives up with
        // Button3Click; only the following Button2Click is timed.
        for (int q = 0; q < 5; ++q) {
            while (game.view().Timer1.enabled) (void)game.Timer1Timer();
            (void)game.Button3Click();
            const auto again = Clock::now();
            (void)game.Button2Click();
            later.push_back(Ms(Clock::now() - again));
        }
    }
    t.load = Median(load);
    t.firstDeal = Median(first);
    t.laterDeal = Median(later);
    return t;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: problem_sets_bench BIN_DIR\n");
        return 2;
    }
    const fs::path dir = argv[1];
    SetFiles made, handWritten;
    // The hand-written set is these four names only, each taken if present in BIN_DIR.
    for (const char* name : {"english.txt", "english50.txt", "kana.txt", "nihongo50.txt"}) {
        if (fs::exists(dir / name)) Add(handWritten, dir / name);
    }
    // Not recursive; the order is whatever the directory gives, which decides the largest file
    // only between files of equal size.
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const bool madeName = name.starts_with("english-") || name.starts_with("kana-") || name.starts_with("kanji-");
        if (madeName && name.ends_with(".txt"))
            Add(made, entry.path());
    }
    // Both sets are needed, since every row divides by a hand-written figure.
    if (made.files.empty() || handWritten.files.empty()) {
        std::fprintf(stderr, "problem_sets_bench: no sets in %s\n", dir.c_str());
        return 1;
    }

    // Sizes in decimal units, e.g. 25,000,000 bytes prints as 25.00 MB; the row is met when the
    // largest made file fits under the loader's byte cap.
    PrintRow({Format("Problem sets made from dictionaries: %zu files, %zu lines", made.files.size(), made.lines),
              Format("%.2f MB", static_cast<double>(made.bytes) / 1e6),
              Format("hand-written: %zu files, %zu lines, %.1f kB", handWritten.files.size(), handWritten.lines,
                     static_cast<double>(handWritten.bytes) / 1e3),
              Ratio(static_cast<double>(made.bytes), static_cast<double>(handWritten.bytes)), "<= 32 MB per file",
              MetIf(made.largestBytes <= kMaxProblemFileBytes)});

    // Only the largest file of each set is timed.
    const Timings big = Time(made.largest);
    const Timings small = Time(handWritten.largest);
    const std::string bigName = Format("%s, %zu lines, %.2f MB", made.largest.filename().c_str(), big.lines,
                                       static_cast<double>(made.largestBytes) / 1e6);
    const std::string smallName = handWritten.largest.filename().string();
    PrintRow({"Load the largest set: read + cut into lines (" + bigName + ")", Format("%.2f ms", big.load),
              Format("%s %.3f ms", smallName.c_str(), small.load), Ratio(big.load, small.load), "< 100 ms",
              MetIf(big.load < 100)});
    PrintRow({"First deal from the largest set (drops its empty lines)", Format("%.3f ms", big.firstDeal),
              Format("%s %.3f ms", smallName.c_str(), small.firstDeal), Ratio(big.firstDeal, small.firstDeal), "< 16 ms",
              MetIf(big.firstDeal < 16)});
    // laterDeal is in ms; times 1e3 prints microseconds, e.g. 0.0042 ms shows as 4.2 us, while the
    // goal compares the ms value with 1.
    PrintRow({"Every later deal from the largest set", Format("%.1f us", big.laterDeal * 1e3),
              Format("%s %.1f us", smallName.c_str(), small.laterDeal * 1e3), Ratio(big.laterDeal, small.laterDeal),
              "< 1 ms", MetIf(big.laterDeal < 1)});
    return 0;
}
