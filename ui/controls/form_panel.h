// TPanel: a coloured box with 3-D edges and a centred caption that hosts drawn items.
#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <QWidget>

namespace pikoran::controls {

class DrawnItem;

class FormPanel : public QWidget {
    Q_OBJECT
public:
    enum class Bevel { None, Raised, Lowered };

    // A raised panel with a 1-pixel bevel in the button face colour and no caption.
    FormPanel(QWidget* parent, const QString& name, const QRect& geometry);

    [[nodiscard]] QColor color() const { return color_; }
    void setColor(const QColor& color);
    [[nodiscard]] QColor fontColor() const { return fontColor_; }
    void setFontColor(const QColor& color);
    [[nodiscard]] QString caption() const { return caption_; }
    void setCaption(const QString& caption);

    [[nodiscard]] Bevel bevelOuter() const { return bevelOuter_; }
    void setBevelOuter(Bevel bevel);
    void setBevelWidth(int width);
    // BorderStyle single: a sunken 2-pixel edge around everything else.
    void setSunkenBorder(bool sunken);

    // The drawn items on this panel in creation order, which is their painting order.
    [[nodiscard]] QList<DrawnItem*> items() const;
    // The topmost visible drawn item at `pos`, or null.
    [[nodiscard]] DrawnItem* itemAt(const QPoint& pos) const;

signals:
    // The left button went down on the bare panel (not on a drawn item) and came
    // up over the panel. The second press of a double click is no click.
    void clicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void press(const QMouseEvent& event);

    QColor color_;
    QColor fontColor_;
    QString caption_;
    Bevel bevelOuter_ = Bevel::Raised;
    int bevelWidth_ = 1;
    bool sunkenBorder_ = false;

    bool pressedBare_ = false;     // a left press on the bare panel awaits its release
    qint64 lastPressTime_ = -1;    // time and place of this panel's last left press
    QPointF lastPressPos_;
};

}  // namespace pikoran::controls
