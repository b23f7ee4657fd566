// The lines of a loaded problem file.
#include "problem_lines.h"

#include <algorithm>

#include "line_breaks.h"

namespace pikoran {

ProblemLines ProblemLines::Cut(std::string bytes) {
    ProblemLines out;
    out.bytes_ = std::move(bytes);
    // A guess at the count keeps the span list from being copied as it grows:
    // problem lines are short.
    out.spans_.reserve(out.bytes_.size() / 16 + 1);
    detail::ForEachLine(out.bytes_.data(), out.bytes_.size(),
                [&out](std::size_t begin, std::size_t size) { out.spans_.push_back({begin, size}); });
    return out;
}

ProblemLines::ProblemLines(const std::vector<std::string>& lines) {
    std::size_t total = 0;
    for (const auto& line : lines) total += line.size();
    bytes_.reserve(total);
    spans_.reserve(lines.size());
    for (const auto& line : lines) {
        spans_.push_back({bytes_.size(), line.size()});
        bytes_ += line;
    }
}

void ProblemLines::EraseEmpty() {
    std::erase_if(spans_, [](const Span& s) { return s.size == 0; });
}

std::vector<std::string> ProblemLines::ToVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.emplace_back((*this)[i]);
    return out;
}

}  // namespace pikoran
