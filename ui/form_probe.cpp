// Looking the form's controls up by name among its children.
#include "form_probe.h"

#include <QLineEdit>
#include <QTimer>
#include <QWidget>

#include "Unit1.h"
#include "block_progress_bar.h"
#include "drawn_items.h"
#include "form_button.h"
#include "form_panel.h"
#include "problem_browser.h"
#include "speed_combo_box.h"

namespace pikoran::ui {

using pikoran::browser::ProblemBrowser;
using pikoran::controls::BlockProgressBar;
using pikoran::controls::DrawnBevel;
using pikoran::controls::DrawnLabel;
using pikoran::controls::DrawnShape;
using pikoran::controls::FormButton;
using pikoran::controls::FormPanel;
using pikoran::controls::SpeedComboBox;

// Every lookup goes through here. findChild searches all descendants of the form, not only its
// direct children, and an empty name matches any object of type T. A missing control ends the
// program through qFatal, so callers never get null back.
template <class T>
T* FormProbe::find(const QString& name) const {
    T* found = form_.findChild<T*>(name);
    // The class name comes from T's meta-object, so T has to be a type Qt's meta-object system
    // knows, as every type looked up below is.
    if (found == nullptr) qFatal("the form has no %s named %s", T::staticMetaObject.className(), qPrintable(name));
    return found;
}

FormButton* FormProbe::button(const QString& name) const { return find<FormButton>(name); }
FormPanel* FormProbe::panel(const QString& name) const { return find<FormPanel>(name); }
DrawnLabel* FormProbe::label(const QString& name) const { return find<DrawnLabel>(name); }
DrawnShape* FormProbe::shape(const QString& name) const { return find<DrawnShape>(name); }
DrawnBevel* FormProbe::bevel(const QString& name) const { return find<DrawnBevel>(name); }
QLineEdit* FormProbe::edit(const QString& name) const { return find<QLineEdit>(name); }
QTimer* FormProbe::timer(const QString& name) const { return find<QTimer>(name); }
QWidget* FormProbe::widget(const QString& name) const { return find<QWidget>(name); }

// Designer names run two ahead of the board slot: slot 0 is Panel2, slot 9 is Panel11. The assert
// checks the range only in debug builds.
FormPanel* FormProbe::letterPanel(int slot) const {
    Q_ASSERT(slot >= 0 && slot < 10);
    return panel(QStringLiteral("Panel%1").arg(slot + 2));
}

SpeedComboBox* FormProbe::speedBox() const { return find<SpeedComboBox>(QStringLiteral("ComboBox1")); }
BlockProgressBar* FormProbe::progressBar() const { return find<BlockProgressBar>(QStringLiteral("ProgressBar1")); }
// With an empty name, the first ProblemBrowser found is returned whatever its object name, which
// relies on the form holding just one.
ProblemBrowser* FormProbe::browser() const { return find<ProblemBrowser>(QString()); }
QWidget* FormProbe::clientArea() const { return widget(QStringLiteral("client")); }

}  // namespace pikoran::ui
