// Code page 932 to Unicode through glibc's iconv.
#include "cp932_text.h"

#include <iconv.h>

#include <cerrno>

namespace pikoran::platform {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// An iconv descriptor keeps state between calls, so each thread has its own: file
// names are also read off the window's thread.
struct Cp932Descriptor {
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    Cp932Descriptor() = default;
    Cp932Descriptor(const Cp932Descriptor&) = delete;
    Cp932Descriptor& operator=(const Cp932Descriptor&) = delete;
    ~Cp932Descriptor() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
};

}  // namespace

namespace detail {

// glibc's "CP932" (never "SHIFT_JIS": it refuses ① and maps 0x8160 to the wrong tilde).
QString FromCp932ViaIconv(std::string_view bytes) {
    // One descriptor per thread for the whole run, opened on first use: every
    // caption the window shows passes here.
    static thread_local const Cp932Descriptor descriptor;
    const iconv_t cd = descriptor.cd;
    if (cd == reinterpret_cast<iconv_t>(-1)) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    iconv(cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    QString text;
    char* src = const_cast<char*>(bytes.data());  // iconv's signature; it never writes there
    std::size_t srcLeft = bytes.size();
    char16_t buffer[256];
    while (srcLeft > 0) {
        char* dst = reinterpret_cast<char*>(buffer);
        std::size_t dstLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        const int err = errno;
        text.append(reinterpret_cast<const QChar*>(buffer), static_cast<qsizetype>((sizeof buffer - dstLeft) / 2));
        if (r != static_cast<std::size_t>(-1)) break;
        if (err == E2BIG) continue;
        // EILSEQ: one byte that is no character; EINVAL: a letter cut off at the end.
        text.append(QChar(kReplacement));
        if (err == EINVAL) break;
        ++src;
        --srcLeft;
    }
    return text;
}

}  // namespace detail

QString FromCp932(std::string_view bytes) {
    if (bytes.empty()) return {};
    // glibc's converter, not Qt's: ICU's tables for windows-31j would hold about a
    // megabyte of the window's memory from the first caption on.
    return detail::FromCp932ViaIconv(bytes);
}

}  // namespace pikoran::platform
