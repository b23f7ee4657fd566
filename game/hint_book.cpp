// Reading NAME.hints: UTF-8 lines of an answer, a tab and its hint.
#include "hint_book.h"

#include <algorithm>
#include <cctype>

#include "utf8_cp932.h"

namespace pikoran::game {

HintBook HintBook::Parse(std::string_view utf8) {
    HintBook book;
    // A leading UTF-8 byte-order mark is dropped before the byte check, so it never becomes part
    // of the first line's answer.
    if (utf8.substr(0, kUtf8Bom.size()) == kUtf8Bom) utf8.remove_prefix(kUtf8Bom.size());
    // One check of the whole file: a hint shown must be text, never stray bytes.
    if (TallyUtf8(utf8).malformed != 0) return {};
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = utf8.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = utf8.size();
        const std::string_view line = utf8.substr(start, end - start);
        start = end + 1;
        // A line ends at the first CR or LF. When that CR is followed by LF, start also steps past
        // the LF, so "a\tb\r\nc\td" gives two lines and no empty one between them.
        if (end < utf8.size() && utf8[end] == '\r' && start < utf8.size() && utf8[start] == '\n') ++start;
        const std::size_t tab = line.find('\t');
        // The hint is everything after the first tab, so any later tabs stay inside the hint.
        if (tab == std::string_view::npos || tab == 0 || tab + 1 == line.size()) continue;
        const auto answer = Utf8ToCp932(line.substr(0, tab));
        if (!answer) continue;
        // try_emplace leaves an answer already in the map untouched, which is why the first hint
        // for an answer counts.
        book.hints_.try_emplace(*answer, line.substr(tab + 1));
    }
    return book;
}

std::optional<std::string_view> HintBook::find(std::string_view answerCp932) const {
    const auto it = hints_.find(std::string(answerCp932));
    if (it == hints_.end()) return std::nullopt;
    return std::string_view(it->second);
}

std::string HintsFileName(std::string_view problemFileName) {
    constexpr std::string_view kTxt = ".txt";
    // A name no longer than ".txt" gets "", so ".txt" on its own has no hints file.
    if (problemFileName.size() <= kTxt.size()) return {};
    const std::string_view ending = problemFileName.substr(problemFileName.size() - kTxt.size());
    // Only the name's bytes are lowered, and kTxt is already lower case, so "A.TXT" and "a.txt"
    // both match and give "A.hints" and "a.hints".
    const bool txt = std::equal(ending.begin(), ending.end(), kTxt.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
    if (!txt) return {};
    return std::string(problemFileName.substr(0, problemFileName.size() - kTxt.size())) + std::string(kHintsSuffix);
}

}  // namespace pikoran::game
