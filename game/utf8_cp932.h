// UTF-8 and code page 932: telling a UTF-8 problem file apart, and turning text either
// way (UTF-16 problem files too).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pikoran::game {

inline constexpr std::string_view kUtf8Bom{"\xEF\xBB\xBF", 3};

// What a quick look at a run of bytes finds, to tell whether it is worth handing to
// iconv at all.
enum class Utf8Shape {
    NotUtf8,  // a malformed sequence comes before any sequence of three or four bytes
    Ascii,    // only bytes below 0x80
    Narrow,   // well-formed; its multi-byte sequences are all two bytes long
    Wide,     // well-formed up to a sequence of three or four bytes, where the look stops
};

// Looks at `bytes` by the rules of well-formed UTF-8 (no overlong forms, no
// surrogates, nothing above U+10FFFF), stopping at the first malformed sequence or
// at the first sequence of three or four bytes: behind that, Utf8ToCp932 checks the rest
// as it converts. Runs of ASCII go a word at a time.
[[nodiscard]] Utf8Shape ScanUtf8(std::string_view bytes) noexcept;

// UTF-8 to code page 932 through glibc's "CP932" table. Nothing when some character
// has no code in code page 932, when the input is not UTF-8, or when iconv has no
// such table.
[[nodiscard]] std::optional<std::string> Utf8ToCp932(std::string_view utf8);

// The same in the text's own buffer: text[from, end) becomes code page 932 at the
// front of `text`, which shrinks to it (code page 932 is never longer). When some
// character fails, `text` is left as it was and this returns false.
[[nodiscard]] bool Utf8ToCp932InPlace(std::string& text, std::size_t from = 0);

// Where a line of mostly UTF-8 text could not be converted.
struct Utf8LineFault {
    std::size_t line = 0;    // counted from 1, as CR LF, CR or LF end lines
    std::size_t offset = 0;  // of the first byte that failed, from `from`
    bool malformed = false;  // not UTF-8 there; otherwise a character code page 932 lacks
};

// The same a line at a time: a line holding malformed UTF-8 or a character that
// code page 932 lacks comes out empty (every line break, CR LF, CR or LF, comes out
// as one LF, so the lines after it keep their numbers), and is listed in `faults`.
// False, with `text` as it was, only when iconv has no such table.
[[nodiscard]] bool Utf8LinesToCp932InPlace(std::string& text, std::size_t from, std::vector<Utf8LineFault>& faults);

// UTF-16 text[from, end), in the byte order given, as code page 932 at the front
// of `text`. False when it is not well-formed UTF-16 (an odd byte at the end), or
// holds a surrogate or a character that code page 932 lacks; `text` is then of no
// further use.
[[nodiscard]] bool Utf16ToCp932InPlace(std::string& text, std::size_t from, bool bigEndian);

// How much of `bytes` reads as UTF-8: well-formed sequences of two or more bytes,
// those of three or four among them, and malformed sequences. Gives up counting
// once malformed sequences plainly outnumber the rest.
struct Utf8Tally {
    std::size_t multi = 0;
    std::size_t wide = 0;
    std::size_t malformed = 0;
};
[[nodiscard]] Utf8Tally TallyUtf8(std::string_view bytes) noexcept;

// Code page 932 text as UTF-8 for showing it outside the window (terminal, JSON).
// A letter that doesn't decode (cut as the game cuts letters, so both bytes of a
// two-byte letter) and control characters come out as "\xNN" per byte, in
// lower-case hex. The result is always well-formed UTF-8.
// Holds one iconv descriptor, so reuse one object for many texts.
class Cp932ToUtf8 {
public:
    Cp932ToUtf8();
    ~Cp932ToUtf8();
    Cp932ToUtf8(const Cp932ToUtf8&) = delete;
    Cp932ToUtf8& operator=(const Cp932ToUtf8&) = delete;

    [[nodiscard]] std::string operator()(std::string_view cp932);

private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

}  // namespace pikoran::game
