// Inline completion by item prefix, done by hand so the chosen item follows every keystroke.
#include "speed_combo_box.h"

#include <utility>

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace pikoran::ui {

SpeedComboBox::SpeedComboBox(QWidget* parent, const QString& name, const QRect& geometry, const QStringList& items)
    : QComboBox(parent) {
    setObjectName(name);
    setEditable(true);
    // Qt's own completer is switched off so that textEdited alone does the prefix completion.
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    addItems(items);
    setGeometry(geometry);
    setFocusPolicy(Qt::ClickFocus);
    lineEdit()->setFocusPolicy(Qt::ClickFocus);
    // The filter only notes whether a key press was a deletion, and this runs before the edit
    // signal fires.
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &SpeedComboBox::textEdited);
    // Picked from the list, or chosen by Qt when the typed text equals an item.
    connect(this, &QComboBox::activated, this, &SpeedComboBox::changeIndex);
    {
        // Signals are blocked so that the empty starting selection emits nothing.
        const QSignalBlocker quiet(this);
        setCurrentIndex(-1);
    }
}

void SpeedComboBox::setItemIndex(int index) {
    if (index >= 0 && index < count()) {
        const QSignalBlocker quiet(this);
        setCurrentIndex(index);
    }
    // An out-of-range index leaves the shown item as it is but still reports -1.
    changeIndex(index >= 0 && index < count() ? index : -1);
}

void SpeedComboBox::changeIndex(int index) {
    // A repeated index emits nothing.
    if (index == itemIndex_) return;
    itemIndex_ = index;
    emit itemIndexChanged(index);
}

bool SpeedComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // This is set on every key press. textEdited reads it and clears it, so Backspace does not
        // complete the same text again at once.
        deleting_ = key == Qt::Key_Backspace || key == Qt::Key_Delete;
    }
    return QComboBox::eventFilter(watched, event);
}

void SpeedComboBox::textEdited(const QString& text) {
    const bool deleting = std::exchange(deleting_, false);
    if (deleting || text.isEmpty()) {
        changeIndex(-1);
        return;
    }
    for (int i = 0; i < count(); ++i) {
        const QString item = itemText(i);
        // The first matching item in list order wins. With "Slow" and "Slower", typing "slo" shows
        // "Slow" with the trailing "w" selected (start 3, length 1).
        if (!item.startsWith(text, Qt::CaseInsensitive)) continue;
        {
            const QSignalBlocker quiet(this);
            setCurrentIndex(i);
        }
        lineEdit()->setText(item);
        lineEdit()->setSelection(static_cast<int>(text.size()), static_cast<int>(item.size() - text.size()));
        changeIndex(i);
        return;
    }
    changeIndex(-1);
}

}  // namespace pikoran::ui
