// Painting and sizing of the drawn-only controls.
#include "drawn_items.h"

#include <QFontMetrics>
#include <QPainter>

#include "form_panel.h"
#include "frame3d.h"
#include "named_colors.h"

namespace pikoran::controls {

namespace {

// Far more than any panel can show; a record line of a million blanks must not
// cost a million glyphs at every repaint.
constexpr qsizetype kMaxDrawnChars = 1024;

QString Drawn(const QString& caption) { return caption.left(kMaxDrawnChars); }

}  // namespace

// ---- DrawnItem ------------------------------------------------------------------

DrawnItem::DrawnItem(FormPanel* panel, const QString& name, const QRect& geometry)
    : QObject(panel), geometry_(geometry) {
    setObjectName(name);
}

FormPanel* DrawnItem::panel() const { return static_cast<FormPanel*>(parent()); }

void DrawnItem::setGeometry(const QRect& geometry) {
    if (geometry == geometry_) return;
    if (visible_) panel()->update(geometry_);
    geometry_ = geometry;
    repaint();
}

void DrawnItem::setVisible(bool visible) {
    if (visible == visible_) return;
    visible_ = visible;
    panel()->update(geometry_);
}

void DrawnItem::repaint() const {
    if (visible_) panel()->update(geometry_);
}

// ---- DrawnLabel -----------------------------------------------------------------

DrawnLabel::DrawnLabel(FormPanel* panel, const QString& name, const QPoint& topLeft, const QString& caption)
    : DrawnItem(panel, name, QRect(topLeft, QSize(0, 0))), caption_(caption) {
    autoSize();
}

void DrawnLabel::setCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    autoSize();
    repaint();
}

QFont DrawnLabel::font() const { return font_ ? *font_ : panel()->font(); }

void DrawnLabel::setFont(const QFont& font) {
    font_ = font;
    autoSize();
    repaint();
}

QColor DrawnLabel::color() const { return color_ ? *color_ : panel()->color(); }

void DrawnLabel::setColor(const QColor& color) {
    color_ = color;
    repaint();
}

QColor DrawnLabel::fontColor() const { return kWindowText; }

// As high as the font's character height and as wide as the text; an empty
// caption measures as one blank, so the label never collapses to nothing.
void DrawnLabel::autoSize() {
    const QFont f = font();
    const QFontMetrics metrics(f);
    const QString text = caption_.isEmpty() ? QStringLiteral(" ") : Drawn(caption_);
    const int height = f.pixelSize() > 0 ? f.pixelSize() : metrics.height();
    setGeometry(QRect(geometry().topLeft(), QSize(metrics.horizontalAdvance(text), height)));
}

void DrawnLabel::paint(QPainter& painter) const {
    const QRect box(QPoint(0, 0), geometry().size());
    painter.fillRect(box, color());
    painter.setFont(font());
    painter.setPen(fontColor());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, Drawn(caption_));
}

// ---- DrawnShape -----------------------------------------------------------------

DrawnShape::DrawnShape(FormPanel* panel, const QString& name, const QRect& geometry, Kind kind, const QColor& brush)
    : DrawnItem(panel, name, geometry), kind_(kind), brush_(brush) {}

void DrawnShape::setBrushColor(const QColor& color) {
    if (color == brush_) return;
    brush_ = color;
    repaint();
}

void DrawnShape::paint(QPainter& painter) const {
    int x = 0, y = 0, w = geometry().width(), h = geometry().height();
    if (kind_ == Kind::Circle) {
        const int s = std::min(w, h);
        x += (w - s) / 2;
        y += (h - s) / 2;
        w = h = s;
    }
    if (w <= 0 || h <= 0) return;
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(brush_);
    // With a one-pixel pen Qt covers right and bottom edges inclusive: one less keeps
    // the outline inside the box.
    const QRect outline(x, y, w - 1, h - 1);
    if (kind_ == Kind::Rectangle) {
        painter.drawRect(outline);
    } else {
        painter.drawEllipse(outline);
    }
}

// ---- DrawnBevel -----------------------------------------------------------------

DrawnBevel::DrawnBevel(FormPanel* panel, const QString& name, const QRect& geometry)
    : DrawnItem(panel, name, geometry) {}

void DrawnBevel::paint(QPainter& painter) const {
    QRect box(QPoint(0, 0), geometry().size());
    Frame3D(painter, box, kEdgeDark, kEdgeLight, 1);
}

}  // namespace pikoran::controls
