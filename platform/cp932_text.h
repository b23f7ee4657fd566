// Code page 932 bytes turned into text for drawing; the game itself only ever sees bytes.
#pragma once

#include <string_view>

#include <QString>

namespace pikoran::platform {

// Decodes code page 932 (Windows-31J): ソ, ー, ～ (0x8160) and ① come out as
// themselves. Bytes that are no character of the code page, including a lead
// byte with nothing behind it, show as U+FFFD; any bytes at all are safe, on any thread.
[[nodiscard]] QString FromCp932(std::string_view bytes);

namespace detail {
// The glibc iconv conversion that FromCp932 uses.
[[nodiscard]] QString FromCp932ViaIconv(std::string_view bytes);
}  // namespace detail

}  // namespace pikoran::platform
