// Any bytes as the record file: reading and writing it back keeps every line byte for
// byte (with CR LF), and line 0 is read as a number exactly when it is one.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "record_file.h"
#include "text_lines.h"

namespace {

void Require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "record file: %s\n", what);
    std::abort();
}

// The number format, read a second way: spaces, a sign, "$" or "0x" for hexadecimal,
// then nothing but digits, within 32 signed bits.
std::optional<std::int64_t> ReadNumber(std::string_view t) {
    t.remove_prefix(std::min(t.find_first_not_of(' '), t.size()));
    bool negative = false;
    if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
        negative = t[0] == '-';
        t.remove_prefix(1);
    }
    int base = 10;
    if (t.starts_with('$')) {
        base = 16;
        t.remove_prefix(1);
    } else if (t.starts_with("0x") || t.starts_with("0X")) {
        base = 16;
        t.remove_prefix(2);
    }
    if (t.empty() || t[0] == '-' || t[0] == '+') return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [ptr, ec] = std::from_chars(t.data(), t.data() + t.size(), magnitude, base);
    if (ec != std::errc{} || ptr != t.data() + t.size()) return std::nullopt;
    if (magnitude > (std::uint64_t{1} << 31)) return std::nullopt;
    const std::int64_t value = negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    if (value > INT32_MAX) return std::nullopt;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pikoran::game;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const TextLines read = SplitLines(bytes);

    // Written back: the same lines, each break now CR LF, a final break only if there was one.
    std::string expected;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            expected += "\r\n";
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            expected += bytes[i];
        }
    }
    const std::string written = JoinLines(read);
    Require(written == expected, "the file written back differs from the one read");
    const TextLines again = SplitLines(written);
    Require(again.lines == read.lines && again.finalBreak == read.finalBreak, "reading the written file differs");

    // Line 0 as a number.
    const std::string line0 = read.lines.empty() ? std::string{} : read.lines.front();
    const auto value = ParseInteger(line0);
    const auto reference = ReadNumber(line0);
    Require(value.has_value() == reference.has_value(), "line 0 read as a number when it is none, or not when it is");
    if (!value) return 0;
    Require(*value == *reference, "line 0 read as the wrong number");
    Require(ParseInteger(FormatDecimal(*value)) == value, "a written number does not read back");

    // A new best replaces line 0 only.
    TextLines saved = read;
    saved.lines.front() = FormatDecimal(*value == INT32_MIN ? 0 : -*value);
    const TextLines reread = SplitLines(JoinLines(saved));
    Require(reread.lines.size() == read.lines.size() && reread.finalBreak == read.finalBreak &&
                std::equal(read.lines.begin() + 1, read.lines.end(), reread.lines.begin() + 1),
            "saving a new best changed another line");
    return 0;
}
