// Problem lines: the splitting the start button runs on the drawn line.
#include "problem_line.h"

#include <algorithm>

#include "cp932.h"

namespace pikoran::game {

std::string LevelText(std::size_t marks) {
    return std::string(std::min<std::size_t>(marks, 5), '?');
}

SplitLine SplitProblemLine(std::string_view line) {
    SplitLine out;

    // Level marks: the run of one-byte "?" at the very end of the line.
    std::size_t k = line.size();
    std::size_t marks = 0;
    while (k >= 1 && line[k - 1] == '?') {
        ++marks;
        --k;
    }
    const std::string_view body = line.substr(0, k);
    out.level = LevelText(marks);

    // Fields: answer 1 before the first comma, answer 2 up to the second comma,
    // answer 3 behind it but never longer (in bytes) than answer 1.
    std::string_view first = body;
    if (const std::size_t p1 = FindComma(body); p1 != std::string_view::npos) {
        first = body.substr(0, p1);
        const std::string_view rest = body.substr(p1 + 1);
        if (const std::size_t p2 = FindComma(rest); p2 != std::string_view::npos) {
            out.answers[2] = std::string(rest.substr(p2 + 1, first.size()));
            out.answers[1] = std::string(rest.substr(0, p2));
        } else {
            out.answers[1] = std::string(rest);
        }
    }
    out.answers[0] = std::string(first);

    // Letters of the first field; the eleventh letter refuses the line at once.
    std::size_t pos = 0;
    while (pos < first.size()) {
        const std::size_t size = LetterSizeAt(first, pos);
        if (out.letterCount == kMaxLetters) {
            out.refusal = LineRefusal::TooLong;
            return out;
        }
        out.letters.emplace_back(first.substr(pos, size));
        ++out.letterCount;
        pos += size;
    }
    if (out.letterCount == 0) out.refusal = LineRefusal::NoText;
    return out;
}

}  // namespace pikoran::game
