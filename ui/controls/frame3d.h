// The classic 3-D edges: light on one side, shadow on the other, one ring per pixel.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>

namespace pikoran::controls {

// Draws `width` rings inside `rect`: the top row and left column in `topLeft`,
// the right column and bottom row in `bottomRight` (which owns both far corners),
// and shrinks `rect` by the rings drawn.
inline void Frame3D(QPainter& painter, QRect& rect, const QColor& topLeft, const QColor& bottomRight, int width) {
    for (int i = 0; i < width && rect.width() > 0 && rect.height() > 0; ++i) {
        const int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
        painter.fillRect(l, t, r - l, 1, topLeft);
        painter.fillRect(l, t, 1, b - t, topLeft);
        painter.fillRect(r, t, 1, b - t + 1, bottomRight);
        painter.fillRect(l, b, r - l + 1, 1, bottomRight);
        rect.adjust(1, 1, -1, -1);
    }
}

}  // namespace pikoran::controls
