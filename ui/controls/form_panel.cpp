// Panel painting, clicks that tell double clicks apart, and hints per drawn item.
#include "form_panel.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>

#include "drawn_items.h"
#include "frame3d.h"
#include "hints.h"
#include "named_colors.h"

namespace pikoran::controls {

FormPanel::FormPanel(QWidget* parent, const QString& name, const QRect& geometry)
    : QWidget(parent),
      color_(kBtnFace),
      fontColor_(kWindowText) {
    setObjectName(name);
    setGeometry(geometry);
    setFocusPolicy(Qt::NoFocus);
}

void FormPanel::setColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void FormPanel::setFontColor(const QColor& color) {
    if (color == fontColor_) return;
    fontColor_ = color;
    if (!caption_.isEmpty()) update();
}

void FormPanel::setCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    update();
}

void FormPanel::setBevelOuter(Bevel bevel) {
    bevelOuter_ = bevel;
    update();
}

void FormPanel::setBevelWidth(int width) {
    bevelWidth_ = width;
    update();
}

void FormPanel::setSunkenBorder(bool sunken) {
    sunkenBorder_ = sunken;
    update();
}

QList<DrawnItem*> FormPanel::items() const {
    QList<DrawnItem*> result;
    for (QObject* child : children()) {
        if (auto* item = qobject_cast<DrawnItem*>(child)) result.append(item);
    }
    return result;
}

DrawnItem* FormPanel::itemAt(const QPoint& pos) const {
    const QList<DrawnItem*> all = items();
    for (auto it = all.crbegin(); it != all.crend(); ++it) {
        if ((*it)->isVisible() && (*it)->geometry().contains(pos)) return *it;
    }
    return nullptr;
}

bool FormPanel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        ShowHintAt(this, help->pos(), help->globalPos());
        return true;
    }
    return QWidget::event(event);
}

void FormPanel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    QRect inner = rect();
    if (sunkenBorder_) {
        Frame3D(painter, inner, kEdgeDark, kEdgeLight, 1);
        Frame3D(painter, inner, kEdgeShadow, kEdgeMidlight, 1);
    }
    if (bevelOuter_ == Bevel::Raised) {
        Frame3D(painter, inner, kEdgeLight, kEdgeDark, bevelWidth_);
    } else if (bevelOuter_ == Bevel::Lowered) {
        Frame3D(painter, inner, kEdgeDark, kEdgeLight, bevelWidth_);
    }
    painter.fillRect(inner, color_);
    if (!caption_.isEmpty()) {
        painter.setFont(font());
        painter.setPen(fontColor_);
        painter.drawText(inner, Qt::AlignCenter | Qt::TextSingleLine, caption_);
    }
    // Only the items the repaint reaches: a countdown step repaints a strip of the top
    // panel, and laying out every label's text again for it was most of the step's work.
    const QRegion& dirty = event->region();
    for (DrawnItem* item : items()) {
        if (!item->isVisible() || !dirty.intersects(item->geometry())) continue;
        painter.save();
        painter.translate(item->geometry().topLeft());
        painter.setClipRect(QRect(QPoint(0, 0), item->geometry().size()));
        item->paint(painter);
        painter.restore();
    }
}

void FormPanel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) press(*event);
}

void FormPanel::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) press(*event);
}

void FormPanel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    const bool click = pressedBare_ && rect().contains(event->position().toPoint());
    pressedBare_ = false;
    if (click) emit clicked();
}

// Qt's own double-click report can't be taken as it stands: it pairs a press with
// the one before even when that landed on another widget, and after one double
// click it starts afresh. A double click here is a second press on this same
// panel within the desktop's double-click time and distance of its first.
void FormPanel::press(const QMouseEvent& event) {
    const QStyleHints* hints = QGuiApplication::styleHints();
    const qint64 now = static_cast<qint64>(event.timestamp());
    const QPointF moved = event.globalPosition() - lastPressPos_;
    const double distance = hints->mouseDoubleClickDistance();
    const bool secondPress = lastPressTime_ >= 0 && now - lastPressTime_ >= 0 &&
                             now - lastPressTime_ <= hints->mouseDoubleClickInterval() &&
                             std::abs(moved.x()) <= distance && std::abs(moved.y()) <= distance;
    if (secondPress) {
        // A double click has no handler and runs no click; the next press starts afresh.
        pressedBare_ = false;
        lastPressTime_ = -1;
        return;
    }
    lastPressTime_ = now;
    lastPressPos_ = event.globalPosition();
    // A press on a label or shape belongs to that item, which has no click of its own.
    pressedBare_ = itemAt(event.position().toPoint()) == nullptr;
}

}  // namespace pikoran::controls
