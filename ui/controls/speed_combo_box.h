// The speed list: an editable drop-down whose typing picks and completes items.
#pragma once

#include <QComboBox>

namespace pikoran::controls {

// Keeps its own item index, the one the game reads: typing the beginning of an
// item chooses that item and completes its text (the completion selected, so
// typing on replaces it); Backspace, Delete or text that begins no item leave
// no item chosen (-1). Choosing from the list works as usual.
class SpeedComboBox final : public QComboBox {
    Q_OBJECT
public:
    SpeedComboBox(QWidget* parent, const QString& name, const QRect& geometry, const QStringList& items);

    [[nodiscard]] int itemIndex() const { return itemIndex_; }
    // Chooses an item (its text shows) or, with -1, none (the text stays).
    void setItemIndex(int index);

    // The opened list marks the chosen item, or none.
    void showPopup() override;

signals:
    void itemIndexChanged(int index);

protected:
    // Keys reach the box (its line edit hands the focus to it) and the box passes
    // them on to the line edit; both paths are watched for Backspace and Delete.
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The wheel changes the pace only once the list has the focus: scrolling past
    // it must not change the game.
    void wheelEvent(QWheelEvent* event) override;

private:
    void noteKey(const QKeyEvent& event);
    void textEdited(const QString& text);
    void changeIndex(int index);
    // No item chosen, in the opened list too, while the typed text stays as it is.
    void chooseNoItem();

    int itemIndex_ = -1;
    bool deleting_ = false;  // the edit in progress came from Backspace or Delete
};

}  // namespace pikoran::controls
