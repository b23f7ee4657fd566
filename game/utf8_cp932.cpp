// UTF-8 and code page 932 through glibc's iconv.
//
// Only the name "CP932" will do: glibc's "SHIFT_JIS"/"SJIS" reject the circled
// digits and take 0x8160 for U+301C instead of the full-width tilde U+FF5E.
#include "utf8_cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "cp932.h"
#include "utf8_text.h"

namespace pikoran::game {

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

[[nodiscard]] bool IsControl(unsigned char b) noexcept { return b < 0x20 || b == 0x7F; }

// The first byte from p on that is not ASCII, or end. Problem files are mostly
// ASCII: it is skipped eight bytes at a time.
const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* const end) noexcept {
    while (end - p >= 8) {
        std::uint64_t word;
        std::memcpy(&word, p, sizeof word);
        if (word & 0x8080808080808080ULL) break;
        p += 8;
    }
    while (p < end && *p < 0x80) ++p;
    return p;
}

}  // namespace

Utf8Shape ScanUtf8(std::string_view bytes) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    bool multi = false;
    while (p < end) {
        p = SkipAscii(p, end);
        if (p == end) break;

        const std::size_t size = Utf8SequenceSize(p, end);
        if (size == 0) return Utf8Shape::NotUtf8;
        if (size >= 3) return Utf8Shape::Wide;
        multi = true;
        p += size;
    }
    return multi ? Utf8Shape::Narrow : Utf8Shape::Ascii;
}

namespace {

constexpr std::uint16_t kNotAsked = 0xFFFF;
constexpr std::uint16_t kNoCode = 0xFFFE;  // above every code of the code page (0xFCFC)

// Code page 932 codes by code point. iconv is asked once per distinct character and
// its answer kept: even a file of many megabytes holds a few thousand distinct
// characters, and this runs about 1.6 times as fast as one iconv call over the
// whole file. glibc's table still decides every character; code page 932 keeps no
// state between them.
class Cp932Codes {
public:
    Cp932Codes() : codes_(0x10000, kNotAsked) {}
    [[nodiscard]] bool ok() const noexcept { return cd_.ok(); }

    // The code of `cp` (one byte below 0x100, else lead byte << 8 | trail byte), or kNoCode.
    [[nodiscard]] std::uint16_t operator()(std::uint32_t cp) {
        if (cp >= 0x10000) return Ask(cp);  // beyond the table: asked each time (and never found)
        std::uint16_t& code = codes_[cp];
        if (code == kNotAsked) code = Ask(cp);
        return code;
    }

private:
    std::uint16_t Ask(std::uint32_t cp) {
        char seq[4];
        std::size_t size = 0;
        if (cp < 0x80) {
            seq[size++] = static_cast<char>(cp);
        } else if (cp < 0x800) {
            seq[size++] = static_cast<char>(0xC0 | (cp >> 6));
            seq[size++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            seq[size++] = static_cast<char>(0xE0 | (cp >> 12));
            seq[size++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            seq[size++] = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            seq[size++] = static_cast<char>(0xF0 | (cp >> 18));
            seq[size++] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            seq[size++] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            seq[size++] = static_cast<char>(0x80 | (cp & 0x3F));
        }
        const char* in = seq;
        std::size_t inLeft = size;
        std::string code;
        if (cd_.Convert(in, inLeft, code, 1) != 0 || code.empty() || code.size() > 2) return kNoCode;
        const auto first = static_cast<unsigned char>(code[0]);
        return code.size() == 1 ? first : static_cast<std::uint16_t>(first << 8 | static_cast<unsigned char>(code[1]));
    }

    Iconv cd_{"CP932", "UTF-8"};
    std::vector<std::uint16_t> codes_;
};

// What a conversion does with the text.
enum class Pass {
    Check,  // writes nothing: says whether the whole text would convert
    Whole,  // stops at the first character that fails
    Lines,  // empties the line that fails and goes on with the next
};

// UTF-8 [in, in + n) to code page 932 at `out`, which may be `in` itself or lie
// before it in the same buffer: no character comes out longer than it went in, so
// the writing never overtakes the reading. Returns the size written, or nothing
// when a character failed (Check, Whole).
std::optional<std::size_t> ConvertUtf8(Cp932Codes& codes, const char* in, std::size_t n, char* out, Pass pass,
                                       std::vector<Utf8LineFault>* faults) {
    const bool lines = pass == Pass::Lines;
    const bool write = pass != Pass::Check;
    char* o = out;
    const auto* const begin = reinterpret_cast<const unsigned char*>(in);
    const auto* p = begin;
    const auto* const end = p + n;
    std::size_t line = 1;
    char* lineOut = o;  // where the current line's output starts
    while (p < end) {
        if (*p < 0x80) {
            // A run of ASCII: the code page's one-byte codes below 0x80 are ASCII's.
            const auto* const run = lines ? p : SkipAscii(p, end);
            if (run == p) {
                if (lines && (*p == '\n' || *p == '\r')) {
                    // Every break comes out as one LF: an emptied line between a lone CR
                    // and an LF must not let them meet as one CR LF.
                    if (*p == '\r' && p + 1 < end && p[1] == '\n') ++p;
                    ++p;
                    ++line;
                    *o++ = '\n';
                    lineOut = o;
                    continue;
                }
                if (write) *o = static_cast<char>(*p);
                ++o;
                ++p;
                continue;
            }
            const auto size = static_cast<std::size_t>(run - p);
            if (write && o != reinterpret_cast<const char*>(p)) std::memmove(o, p, size);
            o += size;
            p = run;
            continue;
        }
        // Kana and most kanji are three bytes led by 0xE1 ... 0xEF (0xED aside, whose
        // second byte is narrower): taken here without the general look.
        const unsigned lead = *p;
        const bool plainThree = lead >= 0xE1 && lead <= 0xEF && lead != 0xED && end - p >= 3 && (p[1] & 0xC0) == 0x80 &&
                                (p[2] & 0xC0) == 0x80;
        const std::size_t size = plainThree ? 3 : Utf8SequenceSize(p, end);
        std::uint16_t code = kNoCode;
        if (size == 2) {
            code = codes((p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu));
        } else if (size == 3) {
            code = codes((p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu));
        } else if (size == 4) {
            code = codes((p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 | (p[3] & 0x3Fu));
        }
        if (code == kNoCode) {
            if (!lines) return std::nullopt;
            faults->push_back({line, static_cast<std::size_t>(p - begin), size == 0});
            o = lineOut;
            while (p < end && *p != '\n' && *p != '\r') ++p;
            continue;
        }
        if (code > 0xFF) {
            if (write) *o = static_cast<char>(code >> 8);
            ++o;
        }
        if (write) *o = static_cast<char>(code & 0xFF);
        ++o;
        p += size;
    }
    return static_cast<std::size_t>(o - out);
}

}  // namespace

std::optional<std::string> Utf8ToCp932(std::string_view utf8) {
    Cp932Codes codes;
    if (!codes.ok()) return std::nullopt;
    std::string out(utf8.size(), '\0');  // never longer than the UTF-8 it comes from
    const std::optional<std::size_t> size = ConvertUtf8(codes, utf8.data(), utf8.size(), out.data(), Pass::Whole, nullptr);
    if (!size) return std::nullopt;
    out.resize(*size);
    return out;
}

bool Utf8ToCp932InPlace(std::string& text, std::size_t from) {
    Cp932Codes codes;
    if (!codes.ok()) return false;
    const char* const in = text.data() + from;
    const std::size_t n = text.size() - from;
    // Checked first, so a text that fails is left as it was; the second pass only
    // looks up what the first has asked.
    if (!ConvertUtf8(codes, in, n, text.data(), Pass::Check, nullptr)) return false;
    text.resize(*ConvertUtf8(codes, in, n, text.data(), Pass::Whole, nullptr));
    return true;
}

bool Utf8LinesToCp932InPlace(std::string& text, std::size_t from, std::vector<Utf8LineFault>& faults) {
    Cp932Codes codes;
    if (!codes.ok()) return false;
    text.resize(*ConvertUtf8(codes, text.data() + from, text.size() - from, text.data(), Pass::Lines, &faults));
    return true;
}

bool Utf16ToCp932InPlace(std::string& text, std::size_t from, bool bigEndian) {
    if ((text.size() - from) % 2 != 0) return false;
    Cp932Codes codes;
    if (!codes.ok()) return false;
    const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const auto unit = [&](std::size_t i) {
        return static_cast<std::uint32_t>(bigEndian ? bytes[i] << 8 | bytes[i + 1] : bytes[i + 1] << 8 | bytes[i]);
    };
    // Two bytes in, at most two out: the writing stays behind the reading.
    char* o = text.data();
    for (std::size_t i = from; i < text.size(); i += 2) {
        const std::uint32_t cp = unit(i);
        // Code page 932 has nothing beyond the first plane, so a surrogate, paired or
        // not, never converts.
        if (cp >= 0xD800 && cp <= 0xDFFF) return false;
        const std::uint16_t code = cp < 0x80 ? static_cast<std::uint16_t>(cp) : codes(cp);
        if (code == kNoCode) return false;
        if (code > 0xFF) *o++ = static_cast<char>(code >> 8);
        *o++ = static_cast<char>(code & 0xFF);
    }
    text.resize(static_cast<std::size_t>(o - text.data()));
    return true;
}

Utf8Tally TallyUtf8(std::string_view bytes) noexcept {
    Utf8Tally t;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto* const end = p + bytes.size();
    while (p < end) {
        p = SkipAscii(p, end);
        if (p == end) break;
        const std::size_t size = Utf8SequenceSize(p, end);
        if (size == 0) {
            ++t.malformed;
            ++p;
            // Code page 932 text is malformed at nearly every letter: stop early.
            if (t.malformed >= 64 && t.malformed > t.multi) break;
            continue;
        }
        ++t.multi;
        if (size >= 3) ++t.wide;
        p += size;
    }
    return t;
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
            for (std::size_t k = 0; k < size; ++k) AppendHexByte(out, static_cast<unsigned char>(run[at + k]));
            at += size;
        }

        if (runEnd < cp932.size()) AppendHexByte(out, static_cast<unsigned char>(cp932[runEnd]));
        pos = runEnd + 1;
    }
    return out;
}

}  // namespace pikoran::game
