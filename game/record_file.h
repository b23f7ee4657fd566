// The record file "hi.dat": the best score on line 0, other lines kept byte for byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pikoran {

inline constexpr std::string_view kRecordFileName = "hi.dat";

// Reads an integer the way the record file has always been read: leading spaces,
// an optional sign, then decimal digits, or hexadecimal after "$" or "0x";
// nothing may follow, and the value must fit in 32 signed bits.
[[nodiscard]] std::optional<std::int32_t> ParseInteger(std::string_view text) noexcept;

// Plain decimal: digits, "-" in front of a negative value, no padding.
[[nodiscard]] std::string FormatDecimal(std::int32_t value);

}  // namespace pikoran
