// Labels, shapes and bevels: drawn by their panel, in creation order, with no window of their own.
#pragma once

#include <optional>

#include <QColor>
#include <QFont>
#include <QObject>
#include <QRect>
#include <QString>

class QPainter;

namespace pikoran::controls {

class FormPanel;

// A drawn-only control. It lives on a panel, is painted after the panel's own
// background and caption, under every child widget of the panel, and takes the
// pointer over its whole rectangle (the last one drawn wins where they overlap).
class DrawnItem : public QObject {
    Q_OBJECT
public:
    DrawnItem(FormPanel* panel, const QString& name, const QRect& geometry);

    [[nodiscard]] FormPanel* panel() const;
    [[nodiscard]] QRect geometry() const { return geometry_; }
    [[nodiscard]] bool isVisible() const { return visible_; }

    void setGeometry(const QRect& geometry);
    void setTop(int top) { setGeometry(QRect(QPoint(geometry_.left(), top), geometry_.size())); }
    void setHeight(int height) { setGeometry(QRect(geometry_.topLeft(), QSize(geometry_.width(), height))); }
    void setVisible(bool visible);

    // Paints at the item's top-left corner; the painter is clipped to the item.
    virtual void paint(QPainter& painter) const = 0;

protected:
    void repaint() const;

private:
    QRect geometry_;
    bool visible_ = true;
};

// TLabel: one line of text, top-left aligned, on its own background, sized to the
// text (AutoSize). Colour and font are the panel's unless given.
class DrawnLabel final : public DrawnItem {
    Q_OBJECT
public:
    DrawnLabel(FormPanel* panel, const QString& name, const QPoint& topLeft, const QString& caption = {});

    [[nodiscard]] QString caption() const { return caption_; }
    void setCaption(const QString& caption);
    [[nodiscard]] QFont font() const;
    void setFont(const QFont& font);
    [[nodiscard]] QColor color() const;
    void setColor(const QColor& color);
    [[nodiscard]] QColor fontColor() const;

    void paint(QPainter& painter) const override;

private:
    void autoSize();

    QString caption_;
    std::optional<QFont> font_;
    std::optional<QColor> color_;
};

// TShape with a black pen 1 pixel wide, its outline inside the box.
class DrawnShape final : public DrawnItem {
    Q_OBJECT
public:
    enum class Kind {
        Rectangle,
        Ellipse,  // fills the whole box
        Circle,   // diameter = the smaller side, centred in the box
    };
    DrawnShape(FormPanel* panel, const QString& name, const QRect& geometry, Kind kind, const QColor& brush);

    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] QColor brushColor() const { return brush_; }
    void setBrushColor(const QColor& color);

    void paint(QPainter& painter) const override;

private:
    Kind kind_;
    QColor brush_;
};

// TBevel as a lowered box: shadow on the top and left edges, light on the others.
class DrawnBevel final : public DrawnItem {
    Q_OBJECT
public:
    DrawnBevel(FormPanel* panel, const QString& name, const QRect& geometry);
    void paint(QPainter& painter) const override;
};

}  // namespace pikoran::controls
