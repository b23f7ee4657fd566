// UTF-8 and code page 932 through glibc's iconv.
//
// Only the name "CP932" will do: glibc's "SHIFT_JIS"/"SJIS" reject the circled
// digits and take 0x8160 for U+301C instead of the full-width tilde U+FF5E.
#include "utf8_cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "cp932.h"

namespace pikoran {

namespace {

// One iconv descriptor, closed with its owner.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    [[nodiscard]] bool ok() const noexcept { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of [in, in + inLeft) as it can, appending to `out` with room
    // for `growth` bytes out per byte in (more is found when that runs short).
    // Returns 0 when all of it went through, else the errno that stopped it (EILSEQ,
    // EINVAL); `in` and `inLeft` then point at the byte that did not convert.
    int Convert(const char*& in, std::size_t& inLeft, std::string& out, std::size_t growth) {
        while (inLeft > 0) {
            const std::size_t start = out.size();
            const std::size_t room = inLeft * growth + 16;
            out.resize(start + room);
            char* o = out.data() + start;
            std::size_t outLeft = room;
            char* src = const_cast<char*>(in);  // iconv's signature; it never writes there
            const std::size_t r = iconv(cd_, &src, &inLeft, &o, &outLeft);
            const int err = errno;
            in = src;
            out.resize(start + (room - outLeft));
            if (r != static_cast<std::size_t>(-1)) return 0;
            if (err != E2BIG) return err;
        }
        return 0;
    }

private:
    iconv_t cd_;
};

void AppendEscaped(std::string& out, unsigned char b) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0x0F];
}

[[nodiscard]] bool IsControl(unsigned char b) noexcept { return b < 0x20 || b == 0x7F; }

}  // namespace

Utf8Shape ScanUtf8(std::string_view bytes) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    bool multi = false;
    while (p < end) {
        // Problem files are mostly ASCII: skip it eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ULL) break;
            p += 8;
        }
        while (p < end && *p < 0x80) ++p;
        if (p == end) break;

        // The well-formed sequences of the Unicode standard (table 3-7).
        const unsigned char b = *p;
        std::ptrdiff_t trail = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (b >= 0xC2 && b <= 0xDF) {
            trail = 1;
        } else if (b == 0xE0) {
            trail = 2;
            lo = 0xA0;  // no overlong forms
        } else if (b == 0xED) {
            trail = 2;
            hi = 0x9F;  // no surrogates
        } else if (b >= 0xE1 && b <= 0xEF) {
            trail = 2;
        } else if (b == 0xF0) {
            trail = 3;
            lo = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            trail = 3;
        } else if (b == 0xF4) {
            trail = 3;
            hi = 0x8F;  // nothing above U+10FFFF
        } else {
            return Utf8Shape::NotUtf8;
        }
        if (end - p <= trail) return Utf8Shape::NotUtf8;
        if (p[1] < lo || p[1] > hi) return Utf8Shape::NotUtf8;
        for (std::ptrdiff_t k = 2; k <= trail; ++k) {
            if ((p[k] & 0xC0) != 0x80) return Utf8Shape::NotUtf8;
        }
        if (trail >= 2) return Utf8Shape::Wide;
        multi = true;
        p += trail + 1;
    }
    return multi ? Utf8Shape::Narrow : Utf8Shape::Ascii;
}

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
    Iconv cd("CP932", "UTF-8");
    if (!cd.ok()) return std::nullopt;
    std::string out;
    const char* in = utf8.data();
    std::size_t inLeft = utf8.size();
    // Code page 932 never takes more bytes than UTF-8 for the same character.
    if (cd.Convert(in, inLeft, out, 1) != 0) return std::nullopt;
    return out;
}

struct Cp932ToUtf8::Handle {
    Iconv cd{"UTF-8", "CP932"};
};

Cp932ToUtf8::Cp932ToUtf8() : handle_(std::make_unique<Handle>()) {}
Cp932ToUtf8::~Cp932ToUtf8() = default;

std::string Cp932ToUtf8::operator()(std::string_view cp932) {
    std::string out;
    out.reserve(cp932.size() * 3 / 2 + 8);
    std::size_t pos = 0;
    while (pos < cp932.size()) {
        // Controls never reach iconv: they are escaped, and the text between them converted.
        std::size_t runEnd = pos;
        while (runEnd < cp932.size() && !IsControl(static_cast<unsigned char>(cp932[runEnd]))) ++runEnd;
        const std::string_view run = cp932.substr(pos, runEnd - pos);

        std::size_t at = 0;
        while (at < run.size()) {
            const char* in = run.data() + at;
            std::size_t inLeft = run.size() - at;
            const int err = handle_->cd.ok() ? handle_->cd.Convert(in, inLeft, out, 2) : EILSEQ;
            at = run.size() - inLeft;
            if (err == 0) break;
            // The letter at `at` did not decode: show its bytes and go on behind it.
            const std::size_t size = LetterSizeAt(run, at);
            for (std::size_t k = 0; k < size; ++k) AppendEscaped(out, static_cast<unsigned char>(run[at + k]));
            at += size;
        }

        if (runEnd < cp932.size()) AppendEscaped(out, static_cast<unsigned char>(cp932[runEnd]));
        pos = runEnd + 1;
    }
    return out;
}

}  // namespace pikoran
