// A large problem file made up for the benchmarks.
#include "problem_corpus.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

namespace pikoran::bench {

namespace {

// Letter numbers 0 to 82, one per katakana in the range.
constexpr int kKana = 83;  // ァ (U+30A1) ... ン (U+30F3)

// Code page 932 puts the katakana at 0x8340 ... 0x8393, skipping 0x837F.
void AppendCp932(std::string& out, int k) {
    // Trail bytes start at 0x40 and step over 0x7F: k = 63 gives 0x7F, bumped to 0x80; k = 82
    // gives 0x93.
    int trail = 0x40 + k;
    if (trail >= 0x7F) ++trail;
    out += static_cast<char>(0x83);
    out += static_cast<char>(trail);
}

// The code points lie between 0x0800 and 0xFFFF, so each takes three bytes; k = 0 gives E3 82 A1.
void AppendUtf8(std::string& out, int k) {
    const unsigned cp = 0x30A1u + static_cast<unsigned>(k);
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
}

// One problem line as letter numbers: the first answer, an optional second one
// (the first read backwards) and the level marks.
struct LineShape {
    std::vector<int> letters;
    bool second = false;
    int marks = 0;
};

template <typename Append>
void AppendLine(std::string& out, const LineShape& line, Append append) {
    for (int k : line.letters) append(out, k);
    if (line.second) {
        out += ',';
        for (auto it = line.letters.rbegin(); it != line.letters.rend(); ++it) append(out, *it);
    }
    out.append(static_cast<std::size_t>(line.marks), '?');
    out += "\r\n";
}

// mkdtemp fills in the XXXXXX in place, hence the writable buffer and returning the pattern
// itself.
std::string MakeTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pikoran-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    return pattern;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace

ProblemCorpus WriteProblemCorpus(std::size_t lines) {
    // A fixed seed; below drops the lowest bit before the modulo, so below(5) gives 0 to 4.
    std::mt19937 random(20240501u);
    auto below = [&random](int m) { return static_cast<int>((random() >> 1) % static_cast<unsigned>(m)); };

    ProblemCorpus corpus;
    corpus.folder = MakeTempFolder();
    corpus.cp932Path = corpus.folder + "/problems.txt";
    corpus.utf8Path = corpus.folder + "/problems-utf8.txt";
    corpus.lineCount = lines;

    std::string cp932;
    std::string utf8;
    // The reserves only save reallocations; the bytes written do not depend on them.
    cp932.reserve(lines * 21);
    utf8.reserve(lines * 31);
    LineShape line;
    for (std::size_t i = 0; i < lines; ++i) {
        if (i % 8 == 7) {
            cp932 += "\r\n";
            utf8 += "\r\n";
            ++corpus.emptyLines;
            continue;
        }
        // Four to eight letters.
        line.letters.resize(static_cast<std::size_t>(4 + below(5)));
        for (int& k : line.letters) k = below(kKana);
        line.second = below(2) == 1;
        line.marks = below(5);
        // One shape written twice, so both files hold the same lines in two encodings.
        AppendLine(cp932, line, AppendCp932);
        AppendLine(utf8, line, AppendUtf8);
    }
    WriteFile(corpus.cp932Path, cp932);
    WriteFile(corpus.utf8Path, utf8);
    return corpus;
}

// A seed of its own; answers on even lines get a second answer, marks run 0, 1, 2, 3, and no line
// is empty.
std::string TenLetterProblemFile(std::size_t lines) {
    std::mt19937 random(7u);
    std::string out;
    LineShape line;
    line.letters.resize(10);
    for (std::size_t i = 0; i < lines; ++i) {
        for (int& k : line.letters) k = static_cast<int>((random() >> 1) % kKana);
        line.second = i % 2 == 0;
        line.marks = static_cast<int>(i % 4);
        AppendLine(out, line, AppendCp932);
    }
    return out;
}

void RemoveFolder(const std::string& folder) {
    std::error_code ignored;
    // Errors are swallowed, and an empty name removes nothing.
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

}  // namespace pikoran::bench
