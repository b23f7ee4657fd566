// Hint resolution along the chain of parents, shared by panels and the window.
#include "hints.h"

#include <QToolTip>
#include <QVariant>
#include <QWidget>

#include "drawn_items.h"
#include "form_font.h"
#include "form_panel.h"

namespace pikoran::controls {

namespace {

constexpr const char* kHint = "pikoranHint";
constexpr const char* kShowHint = "pikoranShowHint";

bool EffectiveShowHint(const QObject* control) {
    for (const QObject* c = control; c != nullptr; c = c->parent()) {
        const QVariant own = c->property(kShowHint);
        if (own.isValid()) return own.toBool();
    }
    return false;
}

// The area of a control in `host`'s coordinates, so the tip goes when the pointer leaves it.
QRect AreaOf(QWidget* host, QObject* control) {
    if (auto* item = qobject_cast<DrawnItem*>(control)) {
        return QRect(item->panel()->mapTo(host, item->geometry().topLeft()), item->geometry().size());
    }
    if (auto* widget = qobject_cast<QWidget*>(control); widget != nullptr && widget != host && host->isAncestorOf(widget)) {
        return QRect(widget->mapTo(host, QPoint(0, 0)), widget->size());
    }
    return host->rect();
}

}  // namespace

void SetHint(QObject* control, const QString& text) { control->setProperty(kHint, text); }

void SetShowHint(QObject* control, bool show) { control->setProperty(kShowHint, show); }

QString ResolveHint(const QObject* control) {
    const QObject* c = control;
    while (c != nullptr && !EffectiveShowHint(c)) c = c->parent();
    for (; c != nullptr; c = c->parent()) {
        const QString text = c->property(kHint).toString();
        if (!text.isEmpty()) return text;
    }
    return {};
}

QObject* ControlAt(QWidget* root, const QPoint& pos) {
    QWidget* w = root->childAt(pos);
    if (w == nullptr) w = root;
    if (auto* panel = qobject_cast<FormPanel*>(w)) {
        const QPoint local = panel == root ? pos : panel->mapFrom(root, pos);
        if (DrawnItem* item = panel->itemAt(local)) return item;
    }
    return w;
}

void ShowHintAt(QWidget* host, const QPoint& pos, const QPoint& globalPos) {
    QObject* control = ControlAt(host, pos);
    const QString text = ResolveHint(control);
    if (text.isEmpty()) {
        QToolTip::hideText();
        return;
    }
    // The pop-up is a window of its own and takes the desktop's tip font, which may
    // have no Japanese letters: hints are shown in the window's font.
    const QFont font = FormFont(12);
    if (QToolTip::font() != font) QToolTip::setFont(font);
    QToolTip::showText(globalPos, text, host, AreaOf(host, control));
}

}  // namespace pikoran::controls
