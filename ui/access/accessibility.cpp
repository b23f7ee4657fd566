// Accessible interfaces of our own: for the form's panels and the speed list by
// their class, for the data holders by a mark set as they are made.
#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QVariant>

#include "form_panel.h"
#include "speed_combo_box.h"

namespace pikoran::ui {

namespace {

constexpr const char* kKind = "pikoranAccessible";
constexpr const char* kPicked = "pikoranPicked";

enum class Kind { None, DataHolder, LetterPanel, Status };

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
class PanelAccessible final : public QAccessibleWidget {
public:
    explicit PanelAccessible(FormPanel* panel) : QAccessibleWidget(panel) {}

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
    int childCount() const override { return kind() == Kind::Status ? 0 : QAccessibleWidget::childCount(); }
    QAccessibleInterface* child(int index) const override {
        return kind() == Kind::Status ? nullptr : QAccessibleWidget::child(index);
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
    if (static_cast<Kind>(widget->property(kKind).toInt()) == Kind::DataHolder) return new DataHolderAccessible(widget);
    return nullptr;
}

}  // namespace

void InstallAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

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

void Announce(QWidget* control, const QString& text) {
    // setAccessibleName sends the name-change event itself.
    control->setAccessibleName(text);
}

void AnnounceAgain(QWidget* control) {
    QAccessibleEvent event(control, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

}  // namespace pikoran::ui
