// The named colours of the form and the game's colours as Qt colours.
#pragma once

#include <QColor>

#include "view.h"

namespace pikoran::ui {

// Being inline variables, each colour is one shared object in every file that includes this
// header.
inline const QColor kBlack(0, 0, 0);
inline const QColor kWhite(255, 255, 255);
inline const QColor kLime(0, 255, 0);
inline const QColor kYellow(255, 255, 0);
inline const QColor kBlue(0, 0, 255);
inline const QColor kRed(255, 0, 0);
inline const QColor kAqua(0, 255, 255);
inline const QColor kCream(255, 251, 240);

// Maps each game colour to the Qt colour of the same name, one case per enumerator.
[[nodiscard]] inline QColor ToQColor(pikoran::Color color) {
    switch (color) {
        case pikoran::Color::Black: return kBlack;
        case pikoran::Color::White: return kWhite;
        case pikoran::Color::Lime: return kLime;
        case pikoran::Color::Yellow: return kYellow;
        case pikoran::Color::Blue: return kBlue;
        case pikoran::Color::Red: return kRed;
        case pikoran::Color::Aqua: return kAqua;
        case pikoran::Color::Cream: return kCream;
    }
    // Reached only for a value outside the listed enumerators, such as an integer cast to Color;
    // such a value is drawn black.
    return kBlack;
}

}  // namespace pikoran::ui
