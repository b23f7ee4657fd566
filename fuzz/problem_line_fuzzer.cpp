// Splitting any bytes as a problem line: the letters, the answers and the level text
// must always fit together, whatever the line holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game_driver.h"
#include "problem_line.h"

namespace {

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "problem line: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pikoran::game;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    const SplitLine s = SplitProblemLine(line);

    // Level text: nothing but "?", at most five, and only when the line ends in "?".
    Require(s.level.size() <= 5, "level text longer than five marks");
    Require(s.level.find_first_not_of('?') == std::string::npos, "level text holds something else than ?");
    Require(s.level.empty() == (line.empty() || line.back() != '?'), "level text without marks, or marks without it");

    // Answers: the first is the start of the line, the third never longer than the first.
    Require(line.starts_with(s.answers[0]), "answer 1 is not the start of the line");
    Require(s.answers[2].size() <= s.answers[0].size(), "answer 3 longer than answer 1");
    Require(s.answers[0].size() + s.answers[1].size() + s.answers[2].size() <= line.size(),
            "the answers hold more bytes than the line");

    // Letters: at most ten, one or two bytes each, and they spell the first answer.
    Require(s.letters.size() <= 10, "more than ten letters");
    Require(s.letterCount == static_cast<int>(s.letters.size()), "letterCount differs from the letters found");
    std::string joined;
    for (const std::string& letter : s.letters) {
        Require(letter.size() == 1 || letter.size() == 2, "a letter of neither one nor two bytes");
        joined += letter;
    }
    switch (s.refusal) {
        case LineRefusal::None:
            Require(joined == s.answers[0], "the letters do not join back to answer 1");
            Require(s.letterCount >= 1, "a dealt line without letters");
            Require(s.letters == pikoran::driver::CutLetters(s.answers[0]), "letters cut differently");
            break;
        case LineRefusal::TooLong:
            Require(s.letterCount == 10, "too long, but letterCount is not 10");
            Require(pikoran::driver::CutLetters(s.answers[0]).size() > 10, "refused as too long with ten letters or fewer");
            Require(s.answers[0].starts_with(joined), "the letters found are not the start of answer 1");
            break;
        case LineRefusal::NoText:
            Require(s.answers[0].empty() && s.letterCount == 0, "refused as empty with letters");
            break;
    }
    return 0;
}
