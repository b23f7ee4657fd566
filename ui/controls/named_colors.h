// The named colours of the form and the game's colours as Qt colours.
#pragma once

#include <QColor>
#include <QPalette>

#include "view.h"

class QWidget;

namespace pikoran::controls {

inline const QColor kBlack(0, 0, 0);
inline const QColor kWhite(255, 255, 255);
inline const QColor kLime(0, 255, 0);
inline const QColor kYellow(255, 255, 0);
inline const QColor kBlue(0, 0, 255);
inline const QColor kRed(255, 0, 0);
inline const QColor kAqua(0, 255, 255);
inline const QColor kCream(255, 251, 240);

// The desktop colours the form was designed with (button face, edit and list
// backgrounds, their text, the 3-D edges and the countdown's blocks), fixed: under
// a dark or high-contrast desktop the window keeps its light grey and black, or
// its labels would turn white on the yellow boxes.
inline const QColor kBtnFace(239, 239, 239);
inline const QColor kWindow(255, 255, 255);
inline const QColor kWindowText(0, 0, 0);
inline const QColor kEdgeLight(255, 255, 255);
inline const QColor kEdgeMidlight(202, 202, 202);
inline const QColor kEdgeMid(184, 184, 184);
inline const QColor kEdgeDark(159, 159, 159);
inline const QColor kEdgeShadow(118, 118, 118);
inline const QColor kHighlight(48, 140, 198);
inline const QColor kHighlightedText(255, 255, 255);

// Every role of every colour group set from the colours above, so nothing of the
// desktop's palette shows through on the form's controls.
[[nodiscard]] QPalette FormPalette();

// Lets `widget` (and its drop-down list) follow the desktop's palette, now and
// whenever the desktop changes it, inside a form whose palette is fixed.
void FollowDesktopPalette(QWidget* widget);

[[nodiscard]] inline QColor ToQColor(pikoran::game::Color color) {
    switch (color) {
        case pikoran::game::Color::Black: return kBlack;
        case pikoran::game::Color::White: return kWhite;
        case pikoran::game::Color::Lime: return kLime;
        case pikoran::game::Color::Yellow: return kYellow;
        case pikoran::game::Color::Blue: return kBlue;
        case pikoran::game::Color::Red: return kRed;
        case pikoran::game::Color::Aqua: return kAqua;
        case pikoran::game::Color::Cream: return kCream;
    }
    return kBlack;
}

}  // namespace pikoran::controls
