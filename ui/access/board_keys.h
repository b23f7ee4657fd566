// Playing without a mouse: keys for the letter panels, typing the answer onto the
// board, and keys that take the focus to the browser lists and the speed box.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QKeyEvent;
class Tvorta;

namespace pikoran::ui {

class FormButton;

class BoardKeys final : public QObject {
    Q_OBJECT
public:
    // Listens on the form's three buttons (where the focus stays while playing)
    // and adds the window's own keys. The form outlives this object.
    explicit BoardKeys(Tvorta& form);

    // The slot, from `from` on, whose letter `typed` brings in: the first exact
    // match, else the first that matches loosely (half-width and full-width forms,
    // capitals, hiragana and katakana alike); -1 when none does.
    [[nodiscard]] static int FindLetter(const QStringList& board, int from, const QString& typed);
    // The keys as the player reads them, one per line (the board's hint, --help).
    [[nodiscard]] static QString KeysHelp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPress(const QKeyEvent& key);
    void pressPanelKey(int slot);
    void typeText(const QString& text);
    void typeLetter(const QString& letter);
    void takeBack();
    [[nodiscard]] QStringList board() const;
    int arranged(const QStringList& letters);

    Tvorta& form_;
    QStringList typed_;   // the letters typing has put at the front of the board
    int question_ = -1;   // the question they were typed in
};

}  // namespace pikoran::ui
