// The record file "hi.dat": the best score on line 0, other lines kept byte for byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pikoran::game {

inline constexpr std::string_view kRecordFileName = "hi.dat";

// The largest record file read: 64 KiB. The game writes a dozen bytes; the lines
// after the first are kept as they are, but a file far larger is no record (a
// crash's leftovers, a link to something else) and is refused before it is read.
inline constexpr std::size_t kMaxRecordFileBytes = std::size_t{64} << 10;

// The record file's text: its bytes without the UTF-8 byte-order marks in front,
// which an editor may have put there (one, or one more behind another's).
[[nodiscard]] std::string_view RecordText(std::string_view bytes) noexcept;

// Line 0 of the record file's contents as a number, or nothing.
[[nodiscard]] std::optional<std::int32_t> RecordBest(std::string_view bytes);

// Reads an integer the way the record file has always been read: leading spaces,
// an optional sign, then decimal digits, or hexadecimal after "$" or "0x";
// nothing may follow, and the value must fit in 32 signed bits.
[[nodiscard]] std::optional<std::int32_t> ParseInteger(std::string_view text) noexcept;

// The record file's text with its line 0 made `line0`. Every other byte stays,
// each line keeping the break it ended with (CR LF, LF or CR), so a save never
// makes the file grow by more than line 0 does. The result stays within
// kMaxRecordFileBytes, so the game can always read what it saved: when it would
// not, the empty lines at the end go first, then whole lines from the end; line 0
// always stays.
[[nodiscard]] std::string WithLine0(std::string_view text, std::string_view line0);

// Plain decimal: digits, "-" in front of a negative value, no padding.
[[nodiscard]] std::string FormatDecimal(std::int32_t value);

}  // namespace pikoran::game
