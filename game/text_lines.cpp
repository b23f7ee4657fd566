// Text files as lines.
#include "text_lines.h"

#include <cstring>

namespace pikoran {

TextLines SplitLines(std::string_view bytes) {
    TextLines out;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p < end) {
        const char* q = p;
        while (q < end && *q != '\r' && *q != '\n') ++q;
        out.lines.emplace_back(p, q);
        if (q == end) {
            out.finalBreak = false;
            return out;
        }
        if (*q == '\r' && q + 1 < end && q[1] == '\n') ++q;
        p = q + 1;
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
