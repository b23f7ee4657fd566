// Problem files as the game takes them.
#include "problem_file.h"

#include "text_lines.h"
#include "utf8_cp932.h"

namespace pikoran {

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

ProblemFile ReadProblemFile(std::string_view bytes) {
    if (auto cp932 = Utf8ProblemFileToCp932(bytes)) return {SplitLines(*cp932).lines, true};
    return {SplitLines(bytes).lines, false};
}

std::vector<std::string> ProblemFileLines(std::string_view bytes) { return ReadProblemFile(bytes).lines; }

ProblemLines LoadProblemFile(std::string bytes) {
    if (auto cp932 = Utf8ProblemFileToCp932(bytes)) return ProblemLines::Cut(std::move(*cp932));
    return ProblemLines::Cut(std::move(bytes));
}

}  // namespace pikoran
