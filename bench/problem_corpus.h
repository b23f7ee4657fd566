// A large problem file made up for the benchmarks: a million lines, about 20 MB.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace pikoran::bench {

struct ProblemCorpus {
    std::string folder;      // a fresh temporary folder holding both files
    std::string cp932Path;   // the lines in code page 932, CR LF after each
    std::string utf8Path;    // the same lines saved as UTF-8
    std::size_t lineCount = 0;
    std::size_t emptyLines = 0;
};

// Writes the two files: katakana answers of four to eight letters, half of them
// with a second answer, zero to four level marks, and every eighth line empty.
// The same seed always gives the same bytes.
[[nodiscard]] ProblemCorpus WriteProblemCorpus(std::size_t lines);

// The lines of a problem file the window benchmarks deal from: ten-letter answers,
// so every letter panel is in use. Code page 932 bytes, CR LF after each line.
[[nodiscard]] std::string TenLetterProblemFile(std::size_t lines);

// Removes the folder and what it holds.
void RemoveFolder(const std::string& folder);

}  // namespace pikoran::bench
