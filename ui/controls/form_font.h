// The window's typeface: a proportional Japanese gothic at the layout's pixel heights,
// upright and plain whatever the desktop's font is (a widget's font takes every
// property not set here from the application's).
#pragma once

#include <QFont>

namespace pikoran::controls {

[[nodiscard]] inline QFont FormFont(int pixels, bool bold = false) {
    QFont font(QStringLiteral("IPAPGothic"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    font.setBold(bold);
    font.setStyle(QFont::StyleNormal);
    font.setUnderline(false);
    font.setStrikeOut(false);
    font.setOverline(false);
    return font;
}

}  // namespace pikoran::controls
