// Outside a dialog Qt's buttons ignore Enter; on our form the focused button takes it.
#include "form_button.h"

#include <QKeyEvent>

namespace pikoran::controls {

FormButton::FormButton(QWidget* parent, const QString& name, const QRect& geometry, const QString& caption)
    : QPushButton(caption, parent) {
    setObjectName(name);
    setGeometry(geometry);
    setAutoDefault(false);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(caption);
}

void FormButton::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (!event->isAutoRepeat()) click();
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

}  // namespace pikoran::controls
