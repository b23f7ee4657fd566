// Accessible interfaces of our own: for the form's panels, the countdown and the
// speed list by their class, for the rest by a mark set as they are made.
#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QVariant>

#include "block_progress_bar.h"
#include "form_panel.h"
#include "speed_combo_box.h"

namespace pikoran::access {

using pikoran::controls::BlockProgressBar;
using pikoran::controls::FormPanel;
using pikoran::controls::SpeedComboBox;

namespace {

constexpr const char* kKind = "pikoranAccessible";
constexpr const char* kPicked = "pikoranPicked";

enum class Kind { None, DataHolder, LetterPanel, Status, Frame, Container, Notification };

Kind KindOf(const QObject* object) { return static_cast<Kind>(object->property(kKind).toInt()); }

// The children Qt would list, less those hidden: a control that is not on screen is
// not in the tree either.
template <typename Base>
class ShownChildren : public Base {
public:
    using Base::Base;

    int childCount() const override { return static_cast<int>(shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> children = shown();
        return index >= 0 && index < children.size() ? children[index] : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return static_cast<int>(shown().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

private:
    QList<QAccessibleInterface*> shown() const {
        QList<QAccessibleInterface*> children;
        for (int i = 0, n = Base::childCount(); i < n; ++i) {
            QAccessibleInterface* child = Base::child(i);
            if (child == nullptr) continue;
            const auto* widget = qobject_cast<const QWidget*>(child->object());
            if (widget != nullptr && widget->isHidden()) continue;
            children.append(child);
        }
        return children;
    }
};

// The window, or a plain area inside it.
class ContainerAccessible final : public ShownChildren<QAccessibleWidget> {
public:
    ContainerAccessible(QWidget* widget, QAccessible::Role role) : ShownChildren<QAccessibleWidget>(widget, role) {}
};

// Whether the screen reader learns of `widget` coming and going as a child joining
// and leaving its parent (the parent lists only what is shown).
bool InShownTree(const QWidget* widget) {
    const QWidget* parent = widget->parentWidget();
    if (parent == nullptr || widget->isWindow() || KindOf(widget) == Kind::Notification) return false;
    if (qobject_cast<const FormPanel*>(parent) != nullptr) return KindOf(parent) != Kind::Status;
    return KindOf(parent) == Kind::Frame || KindOf(parent) == Kind::Container;
}

void Forward(QAccessibleEvent* event);

// Qt tells a screen reader that a control stopped showing, never that it is visible
// again; a screen reader that first asked about a control while it was hidden keeps
// it "not visible" for good. So a control of the shown tree that goes leaves its
// parent's children instead, and one that comes joins them, asked afresh.
//
// The countdown's bar says nothing as it runs: a screen reader speaks each change of
// a progress bar every few seconds, over whatever it was saying. The form announces
// a few marks instead, and the bar's value is still there to be read.
void OnUpdate(QAccessibleEvent* event) {
    auto* widget = qobject_cast<QWidget*>(event->object());
    const QAccessible::Event type = event->type();
    if (type == QAccessible::ValueChanged && qobject_cast<BlockProgressBar*>(widget) != nullptr) return;
    // A data holder has no text to read, so nothing about its text goes out either.
    if (widget != nullptr && KindOf(widget) == Kind::DataHolder &&
        (type == QAccessible::TextCaretMoved || type == QAccessible::TextInserted || type == QAccessible::TextRemoved ||
         type == QAccessible::TextUpdated || type == QAccessible::TextSelectionChanged))
        return;
    if (widget == nullptr || (type != QAccessible::ObjectShow && type != QAccessible::ObjectHide) ||
        !InShownTree(widget)) {
        Forward(event);
        return;
    }
    if (type == QAccessible::ObjectShow) {
        Forward(event);
        QAccessibleEvent joined(widget, QAccessible::ObjectCreated);
        Forward(&joined);
    } else {
        QAccessibleEvent left(widget, QAccessible::ObjectDestroyed);
        Forward(&left);
    }
}

void Forward(QAccessibleEvent* event) {
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(&OnUpdate);
}

// The text a data holder carries: the line edit's text, or the combo box's.
QString HeldText(const QWidget* control) {
    if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(control)) return combo->currentText();
    return {};
}

// Marked as soon as it is made, before Qt can look at it.
class DataHolderAccessible final : public QAccessibleWidget {
public:
    explicit DataHolderAccessible(QWidget* control) : QAccessibleWidget(control, QAccessible::StaticText) {}

    QString text(QAccessible::Text t) const override {
        if (!widget()->isVisible()) return {};
        switch (t) {
        case QAccessible::Name: {
            const QString name = widget()->accessibleName();
            const QString held = HeldText(widget());
            return name.isEmpty() ? held : held.isEmpty() ? name : name + u' ' + held;
        }
        case QAccessible::Value:
            return HeldText(widget());
        default:
            return {};
        }
    }
    // Nothing inside (a combo box's list, a line edit's buttons) speaks for it.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

// Every panel of the form: most are plain groups, but a letter panel is a button
// and a status panel a message. Asked at each call, so a panel marked after Qt first
// looked at it still answers as what it is.
class PanelAccessible final : public ShownChildren<QAccessibleWidget> {
public:
    explicit PanelAccessible(FormPanel* panel) : ShownChildren<QAccessibleWidget>(panel) {}

    QAccessible::Role role() const override {
        switch (kind()) {
        case Kind::LetterPanel: return QAccessible::Button;
        case Kind::Status: return QAccessible::StatusBar;
        default: return QAccessibleWidget::role();
        }
    }
    QString text(QAccessible::Text t) const override {
        // A message box that is not on screen says nothing.
        if (kind() == Kind::Status && t == QAccessible::Name && !widget()->isVisible()) return {};
        if (t == QAccessible::Description) return widget()->accessibleDescription();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (kind() == Kind::LetterPanel) {
            s.checkable = true;
            s.checked = widget()->property(kPicked).toBool();
        }
        return s;
    }
    QStringList actionNames() const override {
        if (kind() == Kind::LetterPanel) return {pressAction()};
        return QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        auto* panel = static_cast<FormPanel*>(widget());
        // A hidden letter panel is no slot of the board: the mouse can't reach it either.
        if (kind() == Kind::LetterPanel && name == pressAction()) {
            if (panel->isVisible()) emit panel->clicked();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
    // The mascot's face and the score's labels are drawn, not controls.
    int childCount() const override { return kind() == Kind::Status ? 0 : ShownChildren::childCount(); }
    QAccessibleInterface* child(int index) const override {
        return kind() == Kind::Status ? nullptr : ShownChildren::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return kind() == Kind::Status ? -1 : ShownChildren::indexOfChild(child);
    }

private:
    Kind kind() const { return static_cast<Kind>(widget()->property(kKind).toInt()); }
};

// Qt names a combo box on Linux by its text; ours says what it is for, and its
// text is its value. The line edit inside stays what it is.
class NamedComboBoxAccessible final : public QAccessibleWidget {
public:
    explicit NamedComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return static_cast<QComboBox*>(widget())->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = static_cast<QComboBox*>(widget())->isEditable();
        return s;
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) return nullptr;
    if (auto* panel = qobject_cast<FormPanel*>(widget)) return new PanelAccessible(panel);
    if (auto* box = qobject_cast<SpeedComboBox*>(widget)) return new NamedComboBoxAccessible(box);
    switch (KindOf(widget)) {
    case Kind::DataHolder: return new DataHolderAccessible(widget);
    case Kind::Frame: return new ContainerAccessible(widget, QAccessible::Window);
    case Kind::Container: return new ContainerAccessible(widget, QAccessible::Client);
    case Kind::Notification: return new QAccessibleWidget(widget, QAccessible::Notification);
    default: return nullptr;
    }
}

}  // namespace

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        QAccessible::installUpdateHandler(&OnUpdate);
        return true;
    }();
    (void)installed;
}

void MarkAsFrame(QWidget* window) { window->setProperty(kKind, static_cast<int>(Kind::Frame)); }

void MarkAsContainer(QWidget* container) { container->setProperty(kKind, static_cast<int>(Kind::Container)); }


void MarkAsDataHolder(QWidget* control) { control->setProperty(kKind, static_cast<int>(Kind::DataHolder)); }

void MarkAsLetterPanel(FormPanel* panel) { panel->setProperty(kKind, static_cast<int>(Kind::LetterPanel)); }

void SetPicked(FormPanel* panel, bool picked) {
    if (IsPicked(panel) == picked) return;
    panel->setProperty(kPicked, picked);
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(panel, changed);
    QAccessible::updateAccessibility(&event);
}

bool IsPicked(const FormPanel* panel) { return panel->property(kPicked).toBool(); }

void NameSpeedBox(SpeedComboBox* box, const QString& name) {
    box->setAccessibleName(name);
    if (QLineEdit* edit = box->lineEdit()) edit->setAccessibleName(name);
}

void MarkAsStatus(QWidget* control) { control->setProperty(kKind, static_cast<int>(Kind::Status)); }

void SetStatusText(QWidget* control, const QString& text) { control->setAccessibleName(text); }

void Announce(QWidget* window, const QString& text) {
    if (text.isEmpty() || !window->isVisible()) return;
    // A few notifications taken in turn: a screen reader reads each a moment after
    // it came up, so the next message must not rename the one it is reading.
    constexpr int kNotifications = 4;
    static const QString kName = QStringLiteral("announcement");
    QList<QWidget*> ring = window->findChildren<QWidget*>(kName, Qt::FindDirectChildrenOnly);
    while (ring.size() < kNotifications) {
        auto* notification = new QWidget(window);
        notification->setObjectName(kName);
        notification->setProperty(kKind, static_cast<int>(Kind::Notification));
        notification->setAttribute(Qt::WA_TransparentForMouseEvents);
        notification->setFocusPolicy(Qt::NoFocus);
        notification->setGeometry(0, 0, 0, 0);
        notification->hide();
        ring.append(notification);
    }
    const int next = window->property("pikoranNextAnnouncement").toInt();
    window->setProperty("pikoranNextAnnouncement", (next + 1) % kNotifications);
    QWidget* notification = ring[next];
    notification->setAccessibleName(text);
    notification->show();
    notification->hide();
}

}  // namespace pikoran::access
