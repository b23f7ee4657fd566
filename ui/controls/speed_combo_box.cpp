// Inline completion by item prefix, done by hand so the chosen item follows every keystroke.
#include "speed_combo_box.h"

#include <utility>

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace pikoran::controls {

SpeedComboBox::SpeedComboBox(QWidget* parent, const QString& name, const QRect& geometry, const QStringList& items)
    : QComboBox(parent) {
    setObjectName(name);
    setEditable(true);
    setCompleter(nullptr);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(8);
    addItems(items);
    setGeometry(geometry);
    setFocusPolicy(Qt::ClickFocus);
    lineEdit()->setFocusPolicy(Qt::ClickFocus);
    lineEdit()->installEventFilter(this);
    connect(lineEdit(), &QLineEdit::textEdited, this, &SpeedComboBox::textEdited);
    // Picked from the list, or chosen by Qt when the typed text equals an item.
    connect(this, &QComboBox::activated, this, &SpeedComboBox::changeIndex);
    {
        const QSignalBlocker quiet(this);
        setCurrentIndex(-1);
    }
}

void SpeedComboBox::setItemIndex(int index) {
    if (index >= 0 && index < count()) {
        {
            const QSignalBlocker quiet(this);
            setCurrentIndex(index);
        }
        // Outside the blocker: the game hears of a choice made by the program too.
        changeIndex(index);
    } else {
        chooseNoItem();
    }
}

void SpeedComboBox::wheelEvent(QWheelEvent* event) {
    if (!hasFocus() && !lineEdit()->hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

void SpeedComboBox::changeIndex(int index) {
    if (index == itemIndex_) return;
    itemIndex_ = index;
    emit itemIndexChanged(index);
}

void SpeedComboBox::showPopup() {
    // Opening the list takes the focus from the line edit, and QComboBox then
    // chooses the item the text names exactly ("100"): mark what is chosen after that.
    QComboBox::showPopup();
    QItemSelectionModel* marks = view()->selectionModel();
    if (itemIndex_ >= 0) {
        marks->setCurrentIndex(model()->index(itemIndex_, modelColumn()), QItemSelectionModel::ClearAndSelect);
    } else {
        // No focus frame on the first row either.
        marks->clear();
    }
}

void SpeedComboBox::chooseNoItem() {
    // QComboBox keeps an item of its own, which the opened list marks; taking it
    // away also empties the line edit, so the text is put back as it was.
    if (currentIndex() != -1) {
        QLineEdit* edit = lineEdit();
        const QString text = edit->text();
        const int cursor = edit->cursorPosition();
        const QSignalBlocker quiet(this);
        setCurrentIndex(-1);
        edit->setText(text);
        edit->setCursorPosition(cursor);
    }
    changeIndex(-1);
}

void SpeedComboBox::noteKey(const QKeyEvent& event) {
    deleting_ = event.key() == Qt::Key_Backspace || event.key() == Qt::Key_Delete;
}

void SpeedComboBox::keyPressEvent(QKeyEvent* event) {
    noteKey(*event);
    QComboBox::keyPressEvent(event);
    deleting_ = false;  // a Backspace that deleted nothing must not count for a later edit
}

bool SpeedComboBox::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lineEdit() && event->type() == QEvent::KeyPress) noteKey(*static_cast<QKeyEvent*>(event));
    return QComboBox::eventFilter(watched, event);
}

void SpeedComboBox::textEdited(const QString& typed) {
    // Full-width digits from an input method ("３００") are the digits they are.
    const QString text = typed.normalized(QString::NormalizationForm_KC);
    const bool deleting = std::exchange(deleting_, false);
    if (deleting || text.isEmpty()) {
        chooseNoItem();
        return;
    }
    for (int i = 0; i < count(); ++i) {
        const QString item = itemText(i);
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
    chooseNoItem();
}

}  // namespace pikoran::controls
