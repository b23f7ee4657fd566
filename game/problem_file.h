// Problem files as the game takes them: the file's bytes cut into lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "problem_lines.h"

namespace pikoran {

// The code page 932 bytes a problem file plays as when it was saved as UTF-8, or
// nothing when its bytes are to be taken as they are.
//
// A file counts as UTF-8 when all of it is well-formed UTF-8, every character in it
// has a code in code page 932, and it either starts with a byte-order mark (which is
// dropped) or holds at least one character of three or four bytes. Files whose only
// non-ASCII characters are two-byte sequences stay code page 932: a line of half-width
// katakana such as "ﾎｲ" (0xCE 0xB2) is also well-formed UTF-8 ("β"), while real
// Japanese UTF-8 always has three-byte kana or kanji. ASCII-only files are the same
// either way.
[[nodiscard]] std::optional<std::string> Utf8ProblemFileToCp932(std::string_view bytes);

struct ProblemFile {
    std::vector<std::string> lines;  // code page 932, without their line breaks
    bool fromUtf8 = false;           // the file was UTF-8 and has been converted
};

// Reads a loaded problem file: UTF-8 converted as above, then CR LF, CR or LF end a
// line, and a break at the very end adds no empty line. Never fails on any bytes.
[[nodiscard]] ProblemFile ReadProblemFile(std::string_view bytes);

// The lines of a loaded problem file (Memo1), as ReadProblemFile gives them.
[[nodiscard]] std::vector<std::string> ProblemFileLines(std::string_view bytes);

// The same lines as the game keeps them: in one buffer, taking over the file's
// bytes when they need no conversion.
[[nodiscard]] ProblemLines LoadProblemFile(std::string bytes);

}  // namespace pikoran
