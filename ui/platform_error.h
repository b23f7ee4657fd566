// Failures of the platform (files, numbers, timers), carrying the message the player sees.
#pragma once

#include <stdexcept>
#include <string>

#include <QString>

namespace pikoran::ui {

class PlatformError : public std::runtime_error {
public:
    explicit PlatformError(const QString& message) : std::runtime_error(message.toStdString()) {}
    [[nodiscard]] QString message() const { return QString::fromStdString(what()); }
};

// "ファイル <path> は開けません"
[[nodiscard]] inline PlatformError CannotOpen(const QString& path) {
    return PlatformError(QStringLiteral("ファイル %1 は開けません").arg(path));
}
// "ファイル <path> を作成できません"
[[nodiscard]] inline PlatformError CannotCreate(const QString& path) {
    return PlatformError(QStringLiteral("ファイル %1 を作成できません").arg(path));
}
// "ストリームへの書き込みエラー"
[[nodiscard]] inline PlatformError WriteFailed() {
    return PlatformError(QStringLiteral("ストリームへの書き込みエラー"));
}

}  // namespace pikoran::ui
