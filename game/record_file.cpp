// The record file's number format.
#include "record_file.h"

#include <algorithm>

#include "text_lines.h"
#include "utf8_cp932.h"

namespace pikoran::game {

namespace {
// Digit value of a hexadecimal character in either case; -1 for any other byte, which ParseInteger
// takes as a refusal.
int HexValue(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

std::optional<std::int32_t> ParseInteger(std::string_view text) noexcept {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // "$" is looked for before "0x", so "$0x1" is hexadecimal with the digits "0x1" and fails at
    // the "x".
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with nothing behind it, such as "-" or "0x", ends here too.
    if (i == text.size()) return std::nullopt;  // no digits at all

    // Accumulate the magnitude with room for -2147483648.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = base == 10 ? ((text[i] >= '0' && text[i] <= '9') ? text[i] - '0' : -1)
                                     : HexValue(text[i]);
        if (digit < 0) return std::nullopt;
        magnitude = magnitude * base + digit;
        // Checking after every digit keeps the 64-bit sum far from overflow; 2^31 itself passes,
        // so "-2147483648" is read, while "2147483648" is refused by the range check below.
        if (magnitude > kLimit) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string WithLine0(std::string_view text, std::string_view line0) {
    const std::size_t end0 = std::min(text.find_first_of("\r\n"), text.size());
    std::string out;
    out.reserve(line0.size() + text.size() - end0);
    out.append(line0).append(text.substr(end0));
    if (out.size() <= kMaxRecordFileBytes) return out;

    // Where line 0 and its break end: nothing before may go.
    std::size_t keep = line0.size();
    if (keep < out.size() && out[keep] == '\r') ++keep;
    if (keep < out.size() && out[keep] == '\n' && (keep == line0.size() || out[keep - 1] == '\r')) ++keep;
    // The empty lines at the end: the run of breaks after the last line's text.
    std::size_t last = out.find_last_not_of("\r\n");
    std::size_t cut = last == std::string::npos || last < keep ? keep : last + 1;
    // The last line with text keeps one break of its own; only the run behind it goes.
    if (cut < out.size() && out[cut] == '\r') ++cut;
    if (cut < out.size() && out[cut] == '\n') ++cut;
    cut = std::max(cut, keep);
    if (cut < out.size()) out.resize(cut);
    // Then whole lines from the end, with their breaks.
    while (out.size() > kMaxRecordFileBytes) {
        std::size_t start = out.size();
        while (start > keep && (out[start - 1] == '\r' || out[start - 1] == '\n')) --start;
        while (start > keep && out[start - 1] != '\r' && out[start - 1] != '\n') --start;
        out.resize(start);
    }
    return out;
}

std::string FormatDecimal(std::int32_t value) { return std::to_string(value); }

std::string_view RecordText(std::string_view bytes) noexcept {
    while (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
    return bytes;
}

std::optional<std::int32_t> RecordBest(std::string_view bytes) {
    const std::string_view text = RecordText(bytes);
    return ParseInteger(text.substr(0, text.find_first_of("\r\n")));
}

}  // namespace pikoran::game
