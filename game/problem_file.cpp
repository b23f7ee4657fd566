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

}  // namespace

std::optional<std::string> Utf8ProblemFileToCp932(std::string_view bytes) {
    const bool bom = bytes.starts_with(kUtf8Bom);
    if (bom) bytes.remove_prefix(kUtf8Bom.size());
    // The look stops at the first byte that can't be UTF-8, which in a code page 932
    // file is almost always its first kana or kanji, so iconv only sees real
    // candidates; the conversion rejects any malformed UTF-8 further on.
    const Utf8Shape shape = ScanUtf8(bytes);
    if (shape == Utf8Shape::NotUtf8) return std::nullopt;
    if (!bom && shape != Utf8Shape::Wide) return std::nullopt;
    if (shape == Utf8Shape::Ascii) return std::string(bytes);  // a BOM in front of plain ASCII
    return Utf8ToCp932(bytes);
}

bool HasUtf16Bom(std::string_view bytes) noexcept {
    return bytes.starts_with(std::string_view("\xFF\xFE", 2)) || bytes.starts_with(std::string_view("\xFE\xFF", 2));
}

std::optional<std::string> Utf16ProblemFileToCp932(std::string_view bytes) {
    if (!HasUtf16Bom(bytes)) return std::nullopt;
    const bool bigEndian = bytes[0] == '\xFE';
    const std::optional<std::string> utf8 = Utf16ToUtf8(bytes.substr(2), bigEndian);
    if (!utf8) return std::nullopt;
    if (ScanUtf8(*utf8) == Utf8Shape::Ascii) return utf8;
    return Utf8ToCp932(*utf8);
}

ProblemFile ReadProblemFile(std::string_view bytes) {
    if (HasUtf16Bom(bytes)) {
        const std::optional<std::string> cp932 = Utf16ProblemFileToCp932(bytes);
        if (!cp932) return {{}, false, ProblemFileEncoding::Utf16, true};
        return {SplitLines(*cp932).lines, false, ProblemFileEncoding::Utf16, false};
    }
    if (auto cp932 = Utf8ProblemFileToCp932(bytes)) return {SplitLines(*cp932).lines, true, ProblemFileEncoding::Utf8};
    return {SplitLines(bytes).lines, false, ProblemFileEncoding::Cp932};
}

std::vector<std::string> ProblemFileLines(std::string_view bytes) { return ReadProblemFile(bytes).lines; }

std::optional<ProblemLines> LoadProblemFile(std::string bytes) {
    if (HasUtf16Bom(bytes)) {
        std::optional<std::string> cp932 = Utf16ProblemFileToCp932(bytes);
        if (!cp932) return std::nullopt;
        return ProblemLines::Cut(std::move(*cp932));
    }
    if (auto cp932 = Utf8ProblemFileToCp932(bytes)) return ProblemLines::Cut(std::move(*cp932));
    return ProblemLines::Cut(std::move(bytes));
}

}  // namespace pikoran
