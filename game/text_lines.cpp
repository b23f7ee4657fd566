// Text files as lines.
#include "text_lines.h"

#include "line_breaks.h"

namespace pikoran::game {

TextLines SplitLines(std::string_view bytes) {
    TextLines out;
    detail::ForEachLine(bytes.data(), bytes.size(),
                        [&](std::size_t begin, std::size_t size) { out.lines.emplace_back(bytes.substr(begin, size)); });
    // Only the last byte decides: "a\r\nb\n" gives lines "a" and "b" with finalBreak set, and
    // empty contents leave it false.
    out.finalBreak = !bytes.empty() && (bytes.back() == '\r' || bytes.back() == '\n');
    return out;
}

std::string JoinLines(const TextLines& text) {
    std::size_t size = 0;
    // Two bytes per line reserve room for its CR LF.
    for (const auto& line : text.lines) size += line.size() + 2;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        if (i > 0) out += "\r\n";
        out += text.lines[i];
    }
    // No lines give empty output even when finalBreak is set.
    if (text.finalBreak && !text.lines.empty()) out += "\r\n";
    return out;
}

}  // namespace pikoran::game
