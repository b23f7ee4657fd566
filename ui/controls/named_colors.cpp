// The form's fixed palette, and the one control that keeps the desktop's.
#include "named_colors.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QWidget>

namespace pikoran::controls {

namespace {

// A palette with every role marked as set, so a widget given it takes none of
// its parent's colours.
QPalette Explicit(const QPalette& source) {
    // Roles are copied as brushes, group by group, from `source`. Each copied brush counts as set
    // on the new palette.
    QPalette palette;
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            palette.setBrush(g, r, source.brush(g, r));
        }
    }
    return palette;
}

class DesktopPaletteFollower final : public QObject {
public:
    // The follower becomes a child of `widget`, so it is deleted along with that widget. It sets
    // the palette once at once, before any change event arrives.
    explicit DesktopPaletteFollower(QWidget* widget) : QObject(widget), widget_(widget) {
        apply();
        // The application hears of every change of the desktop's palette.
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false lets the palette-change event go on to the application and to any other
        // filters.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) apply();
        return false;
    }

private:
    // Each call reads the current application palette again. Because every role comes out
    // explicit, the fixed form palette set higher up does not pass down to this widget.
    void apply() { widget_->setPalette(Explicit(QGuiApplication::palette())); }
    QWidget* widget_;
};

}  // namespace

QPalette FormPalette() {
    QPalette palette;
    // Each role gets the same colour in every colour group. This way disabled and inactive
    // controls show the same colours as active ones.
    const auto set = [&palette](QPalette::ColorRole role, const QColor& color) {
        for (int group = 0; group < QPalette::NColorGroups; ++group) {
            palette.setColor(static_cast<QPalette::ColorGroup>(group), role, color);
        }
    };
    set(QPalette::Window, kBtnFace);
    set(QPalette::WindowText, kWindowText);
    set(QPalette::Base, kWindow);
    set(QPalette::AlternateBase, kWindow);
    set(QPalette::Text, kWindowText);
    set(QPalette::PlaceholderText, kEdgeDark);
    set(QPalette::Button, kBtnFace);
    set(QPalette::ButtonText, kWindowText);
    set(QPalette::BrightText, kEdgeLight);
    set(QPalette::Light, kEdgeLight);
    set(QPalette::Midlight, kEdgeMidlight);
    set(QPalette::Mid, kEdgeMid);
    set(QPalette::Dark, kEdgeDark);
    set(QPalette::Shadow, kEdgeShadow);
    set(QPalette::Highlight, kHighlight);
    set(QPalette::HighlightedText, kHighlightedText);
    set(QPalette::Link, kBlue);
    set(QPalette::LinkVisited, QColor(255, 0, 255));
    set(QPalette::ToolTipBase, QColor(255, 255, 220));
    set(QPalette::ToolTipText, kWindowText);
    return palette;
}

// Nothing keeps the pointer, because the widget owns the follower. Calling this twice on one
// widget adds a second follower that applies the same palette.
void FollowDesktopPalette(QWidget* widget) { new DesktopPaletteFollower(widget); }

}  // namespace pikoran::controls
