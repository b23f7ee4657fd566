// The lines of a loaded problem file.
#include "problem_lines.h"

#include <cassert>
#include <cstring>

#include "line_breaks.h"

namespace pikoran {

ProblemLines ProblemLines::Cut(std::string bytes) {
    assert(bytes.size() <= UINT32_MAX);
    ProblemLines out;
    out.bytes_ = std::move(bytes);
    out.Index();
    return out;
}

ProblemLines::ProblemLines(const std::vector<std::string>& lines) {
    std::size_t total = 0;
    for (const auto& line : lines) total += line.size() + 1;
    bytes_.reserve(total);
    for (const auto& line : lines) {
        assert(line.find_first_of("\r\n") == std::string::npos);
        bytes_ += line;
        bytes_ += '\n';
    }
    Index();
}

void ProblemLines::Index() {
    starts_.clear();
    count_ = 0;
    char* const data = bytes_.data();
    const std::size_t n = bytes_.size();
    detail::ForEachLine(data, n, [&](std::size_t begin, std::size_t size) {
        // A lone CR becomes an LF, so every line ends at the next LF. The cutter
        // looks at the break only after this, and takes an LF and a lone CR alike.
        const std::size_t end = begin + size;
        if (end < n && data[end] == '\r' && (end + 1 == n || data[end + 1] != '\n')) data[end] = '\n';
        if (size == 0 && emptyDropped_) return;
        if (count_ % kStride == 0) starts_.push_back(static_cast<std::uint32_t>(begin));
        ++count_;
    });
}

std::string_view ProblemLines::line(std::size_t i) const noexcept {
    assert(i < count_);
    const char* p = bytes_.data() + starts_[i / kStride];
    const char* const end = bytes_.data() + bytes_.size();
    std::size_t skip = i % kStride;
    for (;;) {
        const auto* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
        const char* stop = lf != nullptr ? lf : end;
        const char* textEnd = stop > p && stop[-1] == '\r' ? stop - 1 : stop;
        const bool counts = !(emptyDropped_ && textEnd == p);
        if (counts && skip == 0) return {p, static_cast<std::size_t>(textEnd - p)};
        if (counts) --skip;
        p = stop + 1;  // there is a next line, so there was an LF
    }
}

void ProblemLines::EraseEmpty() {
    if (emptyDropped_) return;
    emptyDropped_ = true;
    Index();
}

std::vector<std::string> ProblemLines::ToVector() const {
    std::vector<std::string> out;
    out.reserve(size());
    detail::ForEachLine(bytes_.data(), bytes_.size(), [&](std::size_t begin, std::size_t size) {
        if (size > 0 || !emptyDropped_) out.emplace_back(bytes_.data() + begin, size);
    });
    return out;
}

}  // namespace pikoran
