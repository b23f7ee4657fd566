// Problem files as the game takes them: the file's bytes cut into lines.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "problem_lines.h"
#include "utf8_cp932.h"

namespace pikoran::game {

// The largest problem file the game and the checker read: 32 MiB. The largest set
// we know of, the million-line benchmark file, is 20 MB; anything far beyond is no
// set of questions, and a file under /proc or a sparse file would otherwise be
// read for ever. A loaded file is held once: converted in the buffer it was read
// into, with a table of a quarter of a byte a line beside it.
inline constexpr std::size_t kMaxProblemFileBytes = std::size_t{32} << 20;

// The code page 932 bytes a problem file plays as when it was saved as UTF-8, or
// nothing when its bytes are to be taken as they are.
//
// A file counts as UTF-8 when it starts with a byte-order mark (which is dropped,
// with any more marks right behind it) or holds at least one character of three or
// four bytes, and malformed UTF-8 is rare in it: no more than one malformed
// sequence for every four well-formed ones of two or more bytes. So a UTF-8 file
// with a stray byte, or one cut inside a character, is still UTF-8, while code page
// 932 text, malformed at nearly every letter, is not. A line holding malformed
// UTF-8 or a character that code page 932 lacks comes out empty, which the game
// never deals, and is listed in `faults` (line numbers from 1, byte offsets from
// the start of the file). A file that starts with a UTF-16 or UTF-32 mark is never
// UTF-8. Files whose only non-ASCII characters are two-byte
// sequences stay code page 932: a line of half-width katakana such as "ﾎｲ" (0xCE
// 0xB2) is also well-formed UTF-8 ("β"), while real Japanese UTF-8 always has
// three-byte kana or kanji. ASCII-only files are the same either way.
[[nodiscard]] std::optional<std::string> Utf8ProblemFileToCp932(std::string_view bytes,
                                                                std::vector<Utf8LineFault>* faults = nullptr);

// How a problem file was written.
enum class ProblemFileEncoding {
    Cp932,  // taken byte for byte
    Utf8,   // converted as above
    Utf16,  // starts with a UTF-16 byte-order mark (either byte order)
    Utf32,  // starts with a UTF-32 byte-order mark: refused, never read
};

// Whether `bytes` start with a UTF-32 byte-order mark (FF FE 00 00 or 00 00 FE FF).
// Taken for UTF-16, or byte for byte, its NULs would be dealt as letters.
[[nodiscard]] bool HasUtf32Bom(std::string_view bytes) noexcept;

// Whether `bytes` start with a UTF-16 byte-order mark (and are no UTF-32). Neither 0xFF nor 0xFE is a
// character of code page 932, so no code page 932 file starts that way.
[[nodiscard]] bool HasUtf16Bom(std::string_view bytes) noexcept;

// A UTF-16 file (with its byte-order mark) as code page 932, or nothing when it is
// not well-formed UTF-16 or holds a character that code page 932 lacks: taken byte
// for byte its NULs would be dealt as letters. More marks right behind the first
// (an editor that added its own) are dropped too.
[[nodiscard]] std::optional<std::string> Utf16ProblemFileToCp932(std::string_view bytes);

struct ProblemFile {
    std::vector<std::string> lines;  // code page 932, without their line breaks
    bool fromUtf8 = false;           // the file was UTF-8 and has been converted
    ProblemFileEncoding encoding = ProblemFileEncoding::Cp932;
    bool refused = false;            // UTF-16 that can't be converted, or UTF-32: no lines
    std::vector<Utf8LineFault> faults;  // UTF-8 lines that came out empty
};

// Reads a loaded problem file: UTF-8 and UTF-16 converted as above, then CR LF, CR
// or LF end a line, and a break at the very end adds no empty line. Never fails on
// any bytes; a UTF-16 file that can't be converted and a UTF-32 file come back
// refused.
[[nodiscard]] ProblemFile ReadProblemFile(std::string_view bytes);

// The lines of a loaded problem file (Memo1), as ReadProblemFile gives them.
[[nodiscard]] std::vector<std::string> ProblemFileLines(std::string_view bytes);

// The same lines as the game keeps them: in one buffer, the file's own, converted
// where it lies when it was UTF-8 or UTF-16. Nothing for a refused file.
[[nodiscard]] std::optional<ProblemLines> LoadProblemFile(std::string bytes);

}  // namespace pikoran::game
