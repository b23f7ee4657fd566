// UTF-8 checked and made printable.
#include "utf8_text.h"

namespace pikoran::game {

namespace {

// C1 controls (U+0080 to U+009F), and U+200E/F, U+202A to U+202E, U+2066 to U+2069.
[[nodiscard]] bool Hidden(const unsigned char* p, std::size_t size) noexcept {
    // One byte: the C0 controls and DEL.
    if (size == 1) return p[0] < 0x20 || p[0] == 0x7F;
    // C1 controls U+0080 to U+009F are encoded as C2 80 to C2 9F.
    if (size == 2) return p[0] == 0xC2 && p[1] < 0xA0;
    if (size == 3 && p[0] == 0xE2) {
        // E2 80 8E/8F are U+200E/F, E2 80 AA to AE are U+202A to U+202E, and E2 81 A6 to A9 are
        // U+2066 to U+2069.
        return (p[1] == 0x80 && (p[2] == 0x8E || p[2] == 0x8F || (p[2] >= 0xAA && p[2] <= 0xAE))) ||
               (p[1] == 0x81 && p[2] >= 0xA6 && p[2] <= 0xA9);
    }
    return false;
}

}  // namespace

bool IsUtf8(std::string_view bytes) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    // Empty input counts as UTF-8.
    while (p < end) {
        const std::size_t size = Utf8SequenceSize(p, end);
        if (size == 0) return false;
        p += size;
    }
    return true;
}

void AppendHexByte(std::string& out, unsigned char b) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    // High nibble first: byte 0x1B gives "\x1b".
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
}

namespace {

std::string Escaped(std::string_view bytes, bool controlsToo) {
    std::string out;
    out.reserve(bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        const std::size_t size = Utf8SequenceSize(p, end);
        // A malformed sequence gives up only its first byte, so the scan picks up again at the
        // next one: "\xE3\x81A" comes out as "\xe3\x81A".
        const std::size_t taken = size == 0 ? 1 : size;
        if (size == 0 || (controlsToo && Hidden(p, size))) {
            for (std::size_t k = 0; k < taken; ++k) AppendHexByte(out, p[k]);
        } else {
            out.append(reinterpret_cast<const char*>(p), taken);
        }
        p += taken;
    }
    return out;
}

}  // namespace

std::string PrintableText(std::string_view bytes) { return Escaped(bytes, true); }

std::string WellFormedText(std::string_view bytes) { return Escaped(bytes, false); }

}  // namespace pikoran::game
