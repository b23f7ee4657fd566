// Problem files as the game takes them.
#include "problem_file.h"

#include <cstdint>

#include "text_lines.h"
#include "utf8_cp932.h"

namespace pikoran {

namespace {

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16 after its byte-order mark as UTF-8; nothing for an odd byte at the end or
// a surrogate without its partner.
std::optional<std::string> Utf16ToUtf8(std::string_view units, bool bigEndian) {
    if (units.size() % 2 != 0) return std::nullopt;
    const auto unit = [&](std::size_t i) {
        const auto hi = static_cast<unsigned char>(units[bigEndian ? i : i + 1]);
        const auto lo = static_cast<unsigned char>(units[bigEndian ? i + 1 : i]);
        return static_cast<std::uint32_t>(hi << 8 | lo);
    };
    std::string out;
    out.reserve(units.size() / 2 * 3);
    for (std::size_t i = 0; i < units.size(); i += 2) {
        std::uint32_t cp = unit(i);
        if (cp >= 0xDC00 && cp <= 0xDFFF) return std::nullopt;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            if (i + 2 >= units.size()) return std::nullopt;
            const std::uint32_t low = unit(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

// `text` without the byte-order marks in front of it, as UTF-8.
std::string_view WithoutMarks(std::string_view text) noexcept {
    while (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    return text;
}

}  // namespace

std::optional<std::string> Utf8ProblemFileToCp932(std::string_view bytes, std::vector<Utf8LineFault>* faults) {
    // A UTF-16 or UTF-32 mark says what the file is, however much of it looks like UTF-8.
    if (HasUtf16Bom(bytes) || HasUtf32Bom(bytes)) return std::nullopt;
    const bool bom = bytes.starts_with(kUtf8Bom);
    const std::string_view text = bom ? WithoutMarks(bytes) : bytes;
    const std::size_t skipped = bytes.size() - text.size();
    // The look stops at the first byte that can't be UTF-8, which in a code page 932
    // file is almost always its first kana or kanji, so iconv only sees real
    // candidates.
    const Utf8Shape shape = ScanUtf8(text);
    if (shape != Utf8Shape::NotUtf8) {
        if (!bom && shape != Utf8Shape::Wide) return std::nullopt;
        if (shape == Utf8Shape::Ascii) return std::string(text);  // a BOM in front of plain ASCII
        if (auto whole = Utf8ToCp932(text)) return whole;
    }
    // Something failed: count what is UTF-8 and what is not before blaming lines.
    const Utf8Tally tally = TallyUtf8(text);
    if (!bom && tally.wide == 0) return std::nullopt;
    if (tally.malformed * 4 > tally.multi) return std::nullopt;
    std::vector<Utf8LineFault> found;
    std::optional<std::string> out = Utf8LinesToCp932(text, found);
    if (!out) return std::nullopt;
    if (faults != nullptr) {
        for (Utf8LineFault& fault : found) fault.offset += skipped;
        *faults = std::move(found);
    }
    return out;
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
    const bool bigEndian = bytes[0] == '\xFE';
    const std::optional<std::string> utf8 = Utf16ToUtf8(bytes.substr(2), bigEndian);
    if (!utf8) return std::nullopt;
    const std::string_view text = WithoutMarks(*utf8);
    if (ScanUtf8(text) == Utf8Shape::Ascii) return std::string(text);
    return Utf8ToCp932(text);
}

ProblemFile ReadProblemFile(std::string_view bytes) {
    if (HasUtf32Bom(bytes)) return {{}, false, ProblemFileEncoding::Utf32, true, {}};
    if (HasUtf16Bom(bytes)) {
        const std::optional<std::string> cp932 = Utf16ProblemFileToCp932(bytes);
        if (!cp932) return {{}, false, ProblemFileEncoding::Utf16, true, {}};
        return {SplitLines(*cp932).lines, false, ProblemFileEncoding::Utf16, false, {}};
    }
    std::vector<Utf8LineFault> faults;
    if (auto cp932 = Utf8ProblemFileToCp932(bytes, &faults)) {
        return {SplitLines(*cp932).lines, true, ProblemFileEncoding::Utf8, false, std::move(faults)};
    }
    return {SplitLines(bytes).lines, false, ProblemFileEncoding::Cp932, false, {}};
}

std::vector<std::string> ProblemFileLines(std::string_view bytes) { return ReadProblemFile(bytes).lines; }

std::optional<ProblemLines> LoadProblemFile(std::string bytes) {
    if (HasUtf32Bom(bytes)) return std::nullopt;
    if (HasUtf16Bom(bytes)) {
        std::optional<std::string> cp932 = Utf16ProblemFileToCp932(bytes);
        if (!cp932) return std::nullopt;
        return ProblemLines::Cut(std::move(*cp932));
    }
    if (auto cp932 = Utf8ProblemFileToCp932(bytes)) return ProblemLines::Cut(std::move(*cp932));
    return ProblemLines::Cut(std::move(bytes));
}

}  // namespace pikoran
