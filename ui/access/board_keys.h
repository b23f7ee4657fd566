// Playing without a mouse: keys for the letter panels, typing the answer onto the
// board (through an input method too), keys that take the focus to the browser
// lists and the speed box, the key list (F1), and the best record's reset.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

#include "letter_match.h"

class QKeyEvent;

namespace pikoran::controls {
class FormButton;
}  // namespace pikoran::controls
namespace pikoran::access {

class KeyPeek;
class KeyedForm;

class BoardKeys final : public QObject {
    Q_OBJECT
public:
    // Listens on the form's three buttons (where the focus stays while playing)
    // and adds the window's own keys. The form outlives this object.
    explicit BoardKeys(KeyedForm& form);

    // The slot, from `from` on, whose letter `typed` brings in: the first exact
    // match, else the first that matches loosely (half-width and full-width forms,
    // capitals, hiragana and katakana alike); -1 when none does.
    [[nodiscard]] static int FindLetter(const QStringList& board, int from, const QString& typed);
    // The keys as the player reads them, one per line (F1, --help).
    [[nodiscard]] static QString KeysHelp();
    // Whether a key (its X keysym) goes past an input method to the buttons and the
    // board: digits, F1…F4, kana, Space, Enter, Esc, Tab and Backspace while nothing
    // is being composed; no key while something is.
    [[nodiscard]] static bool PassesInputMethod(unsigned keysym, bool composing);

    // An X key press is on its way (its keysym): a key that must pass the input
    // method makes the focused button take no typed text until the key arrives.
    void keyComing(unsigned keysym);

    // Moves or hides the typing mark after the board changed.
    void refresh();
    // The key list F1 shows over the board; null until first shown.
    [[nodiscard]] QLabel* keyList() const { return keyList_; }
    [[nodiscard]] QWidget* typingMark() const { return mark_; }
    [[nodiscard]] QLabel* composition() const { return preedit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void keyArrived();
    [[nodiscard]] bool inputMethodOn() const;
    void handingOver(bool handing);
    bool handToInputMethod(const QKeyEvent& key);
    bool keyPress(const QKeyEvent& key);
    void toggleKeyList();
    // Says the state of the game (F7): question, level, time, score, record, board.
    void sayStatus();
    void showComposition(const QString& text);
    void pressPanelKey(int slot);
    void typeText(const QString& text);
    void typeLetter(const QString& letter);
    void takeBack();
    // The board's letters in place order, as the player reads them.
    [[nodiscard]] std::vector<std::u32string> board() const;
    int arranged();

    KeyedForm& form_;
    QWidget& window_;  // the form's window
    pikoran::game::TypedRow row_;  // the letters typing has put at the front of the board
    int question_ = -1;   // the question the typing mark was last shown in
    bool typing_ = false; // a letter was typed in this question: the mark shows
    bool composing_ = false;  // an input method holds text not yet committed
    bool passing_ = false;    // a key on its way goes past the input method
    bool handing_ = false;    // a letter went to the input method, which composes from it
    // Children of the board, which may go before this object does.
    QPointer<QLabel> keyList_;
    QPointer<QWidget> mark_;
    QPointer<QLabel> preedit_;
    KeyPeek* peek_ = nullptr;
};

}  // namespace pikoran::access
