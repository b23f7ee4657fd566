// Loading any bytes as a problem file: no line keeps a line break, and the lines
// joined again give the file back (its code page 932 twin when it was UTF-8) with its
// line ends made uniform. Whether a file is taken for UTF-8 is checked against a plain
// byte-by-byte reading of the UTF-8 rules.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "problem_file.h"
#include "utf8_cp932.h"

namespace {

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "problem file: %s\n", what);
    std::abort();
}

// With `quick`, the look stops at the first sequence of three or four bytes, as the
// game's does: what follows is left to the conversion, which refuses bad UTF-8.
pikoran::game::Utf8Shape ReferenceShape(std::string_view s, bool quick) {
    using pikoran::game::Utf8Shape;
    bool narrow = false, wide = false;
    const auto at = [&](std::size_t i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0x100u; };
    const auto cont = [](unsigned b, unsigned lo = 0x80, unsigned hi = 0xBF) { return b >= lo && b <= hi; };
    for (std::size_t i = 0; i < s.size();) {
        const unsigned b = at(i);
        if (b < 0x80) {
            i += 1;
        } else if (b >= 0xC2 && b <= 0xDF && cont(at(i + 1))) {
            narrow = true;
            i += 2;
        } else if (b >= 0xE0 && b <= 0xEF &&
                   cont(at(i + 1), b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF) && cont(at(i + 2))) {
            wide = true;
            if (quick) break;
            i += 3;
        } else if (b >= 0xF0 && b <= 0xF4 &&
                   cont(at(i + 1), b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF) && cont(at(i + 2)) &&
                   cont(at(i + 3))) {
            wide = true;
            if (quick) break;
            i += 4;
        } else {
            return Utf8Shape::NotUtf8;
        }
    }
    return wide ? Utf8Shape::Wide : narrow ? Utf8Shape::Narrow : Utf8Shape::Ascii;
}

// Line breaks: CR LF, a lone CR and a lone LF each count once.
std::size_t Breaks(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' || (s[i] == '\r' && !(i + 1 < s.size() && s[i + 1] == '\n'))) ++n;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pikoran::game;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Require(ScanUtf8(bytes) == ReferenceShape(bytes, true), "the UTF-8 look disagrees with the UTF-8 rules");

    const ProblemFile file = ReadProblemFile(bytes);
    const std::optional<std::string> twin = Utf8ProblemFileToCp932(bytes);
    Require(file.fromUtf8 == twin.has_value(), "converted, but not said so, or the other way round");
    Require(ProblemFileLines(bytes) == file.lines, "the two ways of reading disagree");
    const std::optional<ProblemLines> loaded = LoadProblemFile(std::string(bytes));
    Require(loaded.has_value() != file.refused, "refused one way of reading and not the other");
    Require(!loaded || loaded->ToVector() == file.lines, "the game's buffer of lines disagrees");
    // UTF-16 (its byte-order mark first): converted whole or refused with no lines.
    const std::optional<std::string> wide = Utf16ProblemFileToCp932(bytes);
    Require(HasUtf16Bom(bytes) == (file.encoding == ProblemFileEncoding::Utf16), "UTF-16 told wrongly");
    Require(!file.refused || (((file.encoding == ProblemFileEncoding::Utf16 && !wide) ||
                               (file.encoding == ProblemFileEncoding::Utf32 && HasUtf32Bom(bytes))) &&
                              file.lines.empty()),
            "a refused file that is no broken UTF-16 nor UTF-32, or one with lines");
    Require(!(HasUtf16Bom(bytes) && file.fromUtf8), "UTF-16 taken for UTF-8");
    std::string_view text = bytes;
    if (file.refused) text = {};
    if (wide) text = *wide;
    if (twin) {
        // Conversion never makes or eats a line break: code page 932 has none inside a letter.
        std::string_view utf8 = bytes;
        if (utf8.starts_with(kUtf8Bom)) {
            while (utf8.starts_with(kUtf8Bom)) utf8.remove_prefix(kUtf8Bom.size());
        }
        // Bad UTF-8 only in lines that came out empty and are named.
        Require(!file.faults.empty() || ReferenceShape(utf8, false) != Utf8Shape::NotUtf8,
                "converted a file that is not UTF-8 without naming a line");
        for (const Utf8LineFault& fault : file.faults) {
            Require(fault.offset < bytes.size(), "a fault beyond the file");
            Require(fault.line > file.lines.size() || file.lines[fault.line - 1].empty(), "a named line has letters");
        }
        Require(Breaks(*twin) == Breaks(utf8), "converting changed the line breaks");
        text = *twin;
    }

    // The text with CR LF and lone CR turned into LF.
    std::string uniform;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            uniform += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            uniform += text[i];
        }
    }
    std::string joined;
    for (std::size_t i = 0; i < file.lines.size(); ++i) {
        Require(file.lines[i].find_first_of("\r\n") == std::string::npos, "a line holds a line break");
        if (i > 0) joined += '\n';
        joined += file.lines[i];
    }
    // A break at the very end of the file adds no line.
    if (!uniform.empty() && uniform.back() == '\n') joined += '\n';
    Require(joined == uniform, "the lines do not give the file back");
    return 0;
}
