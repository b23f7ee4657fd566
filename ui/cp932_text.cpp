// Code page 932 to Unicode through Qt's ICU codec, or glibc's iconv where Qt lacks it.
#include "cp932_text.h"

#include <iconv.h>

#include <cerrno>

#include <QStringDecoder>

#include "cp932.h"

namespace pikoran::ui {

namespace {

constexpr char16_t kReplacement = u'\uFFFD';

// ICU marks bytes it cannot map with SUB (U+001A), which would draw as nothing,
// and silently drops a lead byte left at the very end.
QString ViaQt(QStringDecoder& decoder, std::string_view bytes) {
    QString text = decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    text.replace(QChar(u'\x1A'), QChar(kReplacement));
    std::size_t pos = 0;
    std::size_t last = 0;
    while (pos < bytes.size()) {
        last = pos;
        pos += LetterSizeAt(bytes, pos);
    }
    if (!bytes.empty() && last == bytes.size() - 1 && IsLeadByte(static_cast<unsigned char>(bytes.back())))
        text.append(QChar(kReplacement));
    return text;
}

}  // namespace

namespace detail {

// glibc's "CP932" (never "SHIFT_JIS": it refuses ① and maps 0x8160 to the wrong tilde).
QString FromCp932ViaIconv(std::string_view bytes) {
    iconv_t cd = iconv_open("UTF-16LE", "CP932");
    if (cd == reinterpret_cast<iconv_t>(-1)) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QString text;
    std::string in(bytes);
    char* src = in.data();
    std::size_t srcLeft = in.size();
    char16_t buffer[256];
    while (srcLeft > 0) {
        char* dst = reinterpret_cast<char*>(buffer);
        std::size_t dstLeft = sizeof buffer;
        const std::size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        text.append(reinterpret_cast<const QChar*>(buffer), static_cast<qsizetype>((sizeof buffer - dstLeft) / 2));
        if (r != static_cast<std::size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // EILSEQ: one byte that is no character; EINVAL: a letter cut off at the end.
        text.append(QChar(kReplacement));
        if (errno == EINVAL) break;
        ++src;
        --srcLeft;
    }
    iconv_close(cd);
    return text;
}

}  // namespace detail

QString FromCp932(std::string_view bytes) {
    if (bytes.empty()) return {};
    // A fresh decoder each time: no state may leak from one caption into the next.
    QStringDecoder decoder("windows-31j", QStringConverter::Flag::Stateless);
    if (decoder.isValid()) return ViaQt(decoder, bytes);
    return detail::FromCp932ViaIconv(bytes);
}

}  // namespace pikoran::ui
