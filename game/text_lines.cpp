// Text files as lines.
#include "text_lines.h"

#include "line_breaks.h"

namespace pikoran {

using detail::AfterBreak;
using detail::FindBreak;

TextLines SplitLines(std::string_view bytes) {
    TextLines out;
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();

    // Count first, so the million strings of a large file are placed once and
    // never moved while the vector grows.
    std::size_t count = 0;
    for (const char* p = begin; p < end; ++count) {
        const char* const q = FindBreak(p, end);
        if (q == end) break;
        p = AfterBreak(q, end);
    }
    out.lines.reserve(count + 1);

    const char* p = begin;
    while (p < end) {
        const char* const q = FindBreak(p, end);
        out.lines.emplace_back(p, q);
        if (q == end) {
            out.finalBreak = false;
            return out;
        }
        p = AfterBreak(q, end);
        out.finalBreak = true;
    }
    return out;
}

std::string JoinLines(const TextLines& text) {
    std::size_t size = 0;
    for (const auto& line : text.lines) size += line.size() + 2;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        if (i > 0) out += "\r\n";
        out += text.lines[i];
    }
    if (text.finalBreak && !text.lines.empty()) out += "\r\n";
    return out;
}

}  // namespace pikoran
