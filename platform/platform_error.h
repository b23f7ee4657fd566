// Failures of the platform (files, numbers, timers), carrying the message the player sees.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

#include <QString>

#include "message_text.h"

namespace pikoran::platform {

class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    // The whole message, also past a NUL that what() would stop at.
    [[nodiscard]] QString message() const { return message_; }

private:
    QString message_;
};

// "ファイル <path> は開けません"
[[nodiscard]] inline PlatformError CannotOpen(const QString& path) {
    return PlatformError(QStringLiteral("ファイル %1 は開けません").arg(VisibleText(path)));
}
// "ファイル <path> を作成できません"
[[nodiscard]] inline PlatformError CannotCreate(const QString& path) {
    return PlatformError(QStringLiteral("ファイル %1 を作成できません").arg(VisibleText(path)));
}
// "ストリームへの書き込みエラー"
[[nodiscard]] inline PlatformError WriteFailed() {
    return PlatformError(QStringLiteral("ストリームへの書き込みエラー"));
}
// A file over the size the game reads, refused before it is read.
[[nodiscard]] inline PlatformError TooLarge(const QString& path, std::size_t maxBytes) {
    return PlatformError(QStringLiteral("ファイル %1 は大きすぎて読めません (%2 まで)")
                             .arg(VisibleText(path), SizeText(maxBytes)));
}
// A UTF-16 problem file that can't be turned into code page 932.
[[nodiscard]] inline PlatformError CannotConvertUtf16(const QString& path) {
    return PlatformError(QStringLiteral("ファイル %1 の UTF-16 を変換できません").arg(VisibleText(path)));
}
// A UTF-32 problem file, refused by name.
[[nodiscard]] inline PlatformError Utf32Refused(const QString& path) {
    return PlatformError(QStringLiteral("ファイル %1 は UTF-32 なので読めません").arg(VisibleText(path)));
}
// "'<text>' は整数ではありません", quoting a few dozen characters of the text.
[[nodiscard]] inline PlatformError NotAnInteger(const QString& text) {
    return PlatformError(QStringLiteral("'%1' は整数ではありません").arg(ShortQuote(text)));
}

}  // namespace pikoran::platform
