// Quoting outside text in messages.
#include "message_text.h"

#include <QList>

namespace pikoran::platform {

namespace {

bool NeedsEscape(char32_t c) {
    switch (QChar::category(c)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return true;
        default:
            return false;
    }
}

}  // namespace

QString VisibleText(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const char32_t c : text.toUcs4()) {
        if (!NeedsEscape(c)) {
            out += QString::fromUcs4(&c, 1);
        } else if (c < 0x100) {
            // Code points below 0x100 get two hex digits, so ESC (0x1b) becomes "\x1b".
            out += QStringLiteral("\\x%1").arg(static_cast<uint>(c), 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

QString ShortQuote(const QString& text, int maxChars) {
    // Counted in characters, so a pair of surrogates is never cut in two.
    qsizetype end = 0;
    int chars = 0;
    while (end < text.size() && chars < maxChars) {
        // A high surrogate with a unit after it counts as one character and advances two units. A
        // high surrogate at the very end advances one.
        end += (text[end].isHighSurrogate() && end + 1 < text.size()) ? 2 : 1;
        ++chars;
    }
    QString shown = VisibleText(text.left(end));
    // "…" is added only when text was cut. For example, 45 characters with maxChars 40 give 40
    // characters plus "…".
    if (end < text.size()) shown += u'…';
    return shown;
}

QString SizeText(std::size_t bytes) {
    // Only exact multiples take a unit. 65536 gives "64 KB", but 1536 gives "1536 バイト".
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
        return QStringLiteral("%1 MB").arg(bytes >> 20);
    if (bytes >= (std::size_t{1} << 10) && bytes % (std::size_t{1} << 10) == 0)
        return QStringLiteral("%1 KB").arg(bytes >> 10);
    return QStringLiteral("%1 バイト").arg(bytes);
}

}  // namespace pikoran::platform
