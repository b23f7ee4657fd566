// Problem files as the game takes them.
#include "problem_file.h"

#include "text_lines.h"
#include "utf8_cp932.h"

namespace pikoran::game {

namespace {

// How many bytes of byte-order marks `text` starts with.
std::size_t MarksAt(std::string_view text, std::string_view mark) noexcept {
    std::size_t n = 0;
    while (text.substr(n).starts_with(mark)) n += mark.size();
    return n;
}

// A UTF-8 file's bytes become its code page 932 text, in their own buffer; false
// (the bytes untouched) when they are to be taken as they are. As
// Utf8ProblemFileToCp932 decides.
bool Utf8FileToCp932(std::string& bytes, std::vector<Utf8LineFault>* faults) {
    // A UTF-16 or UTF-32 mark says what the file is, however much of it looks like UTF-8.
    if (HasUtf16Bom(bytes) || HasUtf32Bom(bytes)) return false;
    const std::size_t skipped = MarksAt(bytes, kUtf8Bom);
    const bool bom = skipped > 0;
    const std::string_view text = std::string_view(bytes).substr(skipped);
    // The look stops at the first byte that can't be UTF-8, which in a code page 932
    // file is almost always its first kana or kanji, so the conversion only sees
    // real candidates.
    const Utf8Shape shape = ScanUtf8(text);
    if (shape != Utf8Shape::NotUtf8) {
        if (!bom && shape != Utf8Shape::Wide) return false;
        if (shape == Utf8Shape::Ascii) {  // a BOM in front of plain ASCII
            bytes.erase(0, skipped);
            return true;
        }
        if (Utf8ToCp932InPlace(bytes, skipped)) return true;
    }
    // Something failed: count what is UTF-8 and what is not before blaming lines.
    const Utf8Tally tally = TallyUtf8(text);
    if (!bom && tally.wide == 0) return false;
    if (tally.malformed * 4 > tally.multi) return false;
    std::vector<Utf8LineFault> found;
    if (!Utf8LinesToCp932InPlace(bytes, skipped, found)) return false;
    if (faults != nullptr) {
        for (Utf8LineFault& fault : found) fault.offset += skipped;
        *faults = std::move(found);
    }
    return true;
}

// A UTF-16 file's bytes (its mark first) become its code page 932 text; false when
// it can't be converted, the bytes then of no use.
bool Utf16FileToCp932(std::string& bytes) {
    const bool bigEndian = bytes[0] == '\xFE';
    const std::string_view mark = bigEndian ? std::string_view("\xFE\xFF", 2) : std::string_view("\xFF\xFE", 2);
    return Utf16ToCp932InPlace(bytes, MarksAt(bytes, mark), bigEndian);
}

struct Converted {
    ProblemFileEncoding encoding = ProblemFileEncoding::Cp932;
    bool refused = false;
};

// The file's bytes become the code page 932 text the game plays, in the same
// buffer: a file is never held twice.
Converted ToCp932(std::string& bytes, std::vector<Utf8LineFault>* faults) {
    if (HasUtf32Bom(bytes)) return {ProblemFileEncoding::Utf32, true};
    if (HasUtf16Bom(bytes)) return {ProblemFileEncoding::Utf16, !Utf16FileToCp932(bytes)};
    if (Utf8FileToCp932(bytes, faults)) return {ProblemFileEncoding::Utf8, false};
    return {};
}

}  // namespace

std::optional<std::string> Utf8ProblemFileToCp932(std::string_view bytes, std::vector<Utf8LineFault>* faults) {
    std::string text(bytes);
    if (!Utf8FileToCp932(text, faults)) return std::nullopt;
    return text;
}

bool HasUtf32Bom(std::string_view bytes) noexcept {
    return bytes.starts_with(std::string_view("\xFF\xFE\0\0", 4)) || bytes.starts_with(std::string_view("\0\0\xFE\xFF", 4));
}

bool HasUtf16Bom(std::string_view bytes) noexcept {
    if (HasUtf32Bom(bytes)) return false;
    return bytes.starts_with(std::string_view("\xFF\xFE", 2)) || bytes.starts_with(std::string_view("\xFE\xFF", 2));
}

std::optional<std::string> Utf16ProblemFileToCp932(std::string_view bytes) {
    if (!HasUtf16Bom(bytes)) return std::nullopt;
    std::string text(bytes);
    if (!Utf16FileToCp932(text)) return std::nullopt;
    return text;
}

ProblemFile ReadProblemFile(std::string_view bytes) {
    std::string text(bytes);
    std::vector<Utf8LineFault> faults;
    const Converted converted = ToCp932(text, &faults);
    if (converted.refused) return {{}, false, converted.encoding, true, {}};
    const bool fromUtf8 = converted.encoding == ProblemFileEncoding::Utf8;
    return {SplitLines(text).lines, fromUtf8, converted.encoding, false, std::move(faults)};
}

std::vector<std::string> ProblemFileLines(std::string_view bytes) { return ReadProblemFile(bytes).lines; }

std::optional<ProblemLines> LoadProblemFile(std::string bytes) {
    if (ToCp932(bytes, nullptr).refused) return std::nullopt;
    return ProblemLines::Cut(std::move(bytes));
}

}  // namespace pikoran::game
