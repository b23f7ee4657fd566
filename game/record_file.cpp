// The record file's number format.
#include "record_file.h"

#include "text_lines.h"
#include "utf8_cp932.h"

namespace pikoran {

namespace {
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
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == text.size()) return std::nullopt;  // no digits at all

    // Accumulate the magnitude with room for -2147483648.
    constexpr std::int64_t kLimit = std::int64_t{1} << 31;
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = base == 10 ? ((text[i] >= '0' && text[i] <= '9') ? text[i] - '0' : -1)
                                     : HexValue(text[i]);
        if (digit < 0) return std::nullopt;
        magnitude = magnitude * base + digit;
        if (magnitude > kLimit) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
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

}  // namespace pikoran
