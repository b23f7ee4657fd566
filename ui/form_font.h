// The window's typeface: a proportional Japanese gothic at the layout's pixel heights.
#pragma once

#include <QFont>

namespace pikoran::ui {

[[nodiscard]] inline QFont FormFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

}  // namespace pikoran::ui
