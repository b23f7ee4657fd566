// The skull is laid out on a 32 × 32 grid and scaled, so every size shows the same face.
#include "app_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace pikoran::controls {

QImage PikoranIconImage(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.scale(size / 32.0, size / 32.0);

    const QColor outline(48, 48, 48);
    const QColor bone(160, 160, 160);
    p.setPen(QPen(outline, 1.2));
    p.setBrush(bone);

    // Cranium and jaw as one outline.
    QPainterPath head;
    head.addEllipse(QRectF(3.5, 1.5, 25, 22));
    QPainterPath jaw;
    jaw.addRoundedRect(QRectF(8.5, 16, 15, 13.5), 3, 3);
    p.drawPath(head.united(jaw));

    // Eye sockets, glowing red.
    p.setBrush(QColor(220, 0, 0));
    p.drawEllipse(QRectF(7.5, 9, 7, 6.5));
    p.drawEllipse(QRectF(17.5, 9, 7, 6.5));

    // The nose: a small dark triangle.
    p.setBrush(outline);
    p.drawPolygon(QPolygonF({QPointF(16, 16.5), QPointF(14.2, 19.5), QPointF(17.8, 19.5)}));

    // A row of white teeth.
    p.setBrush(Qt::white);
    p.setPen(QPen(outline, 0.9));
    const QRectF teeth(10.5, 21.5, 11, 5.5);
    p.drawRect(teeth);
    for (int i = 1; i < 4; ++i) {
        const double x = teeth.left() + teeth.width() * i / 4.0;
        p.drawLine(QPointF(x, teeth.top()), QPointF(x, teeth.bottom()));
    }
    p.end();
    return image;
}

QIcon PikoranIcon() {
    // The task bar, the window list and the title bar each ask for their own size;
    // an image drawn at that size keeps the skull's lines sharp where a scaled one
    // would blur. 32 is the size the window was designed with.
    QIcon icon;
    for (const int size : kWindowIconSizes) icon.addPixmap(QPixmap::fromImage(PikoranIconImage(size)));
    return icon;
}

}  // namespace pikoran::controls
