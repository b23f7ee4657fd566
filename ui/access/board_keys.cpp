// Every move made here is the same two clicks a mouse would make on the panels, so
// the game's own rules (refusals, cues, highlight) apply unchanged.
#include "board_keys.h"

#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QShortcut>

#include "Unit1.h"
#include "cp932_text.h"
#include "directory_list.h"
#include "file_list.h"
#include "form_button.h"
#include "form_panel.h"
#include "problem_browser.h"
#include "speed_combo_box.h"

namespace pikoran::ui {

namespace {

// A letter with the differences a typist doesn't make folded away: compatibility
// forms (full-width Latin, half-width kana), capitals, katakana against hiragana.
QString Loose(const QString& letter) {
    QString folded = letter.normalized(QString::NormalizationForm_KC).toCaseFolded();
    for (QChar& c : folded) {
        if (c.unicode() >= 0x30A1 && c.unicode() <= 0x30F6) c = QChar(c.unicode() - 0x60);
    }
    return folded;
}

// Keys that are still free for typing: no Ctrl, Alt or Meta.
bool PlainKey(const QKeyEvent& key) {
    return (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
}

}  // namespace

BoardKeys::BoardKeys(Tvorta& form) : QObject(&form), form_(form) {
    for (QWidget* button : {static_cast<QWidget*>(form.Button1), static_cast<QWidget*>(form.Button2),
                            static_cast<QWidget*>(form.Button3)}) {
        button->installEventFilter(this);
        // So an input method hands its committed kana and kanji to the board.
        button->setAttribute(Qt::WA_InputMethodEnabled);
    }
    const auto key = [&form](Qt::Key k, QWidget* target) {
        auto* shortcut = new QShortcut(QKeySequence(k), &form);
        QObject::connect(shortcut, &QShortcut::activated, target, [target] {
            // F4 in the speed list still opens its list, as it always did.
            auto* box = qobject_cast<QComboBox*>(target);
            if (box != nullptr && (box->hasFocus() || box->isAncestorOf(QApplication::focusWidget()))) {
                box->showPopup();
                return;
            }
            target->setFocus(Qt::ShortcutFocusReason);
        });
    };
    key(Qt::Key_F2, form.browser->directoryList());
    key(Qt::Key_F3, form.browser->fileList());
    key(Qt::Key_F4, form.ComboBox1);
    key(Qt::Key_Escape, form.Button2);
}

QString BoardKeys::KeysHelp() {
    return QStringLiteral(
        "1〜9, 0: 1〜10番目の文字をクリック\n"
        "文字を打つ: その文字をまだならべていない先頭へ (BackSpace で一つもどす)\n"
        "F2: フォルダ  F3: 問題ファイル  F4: タイマー (もう一度で一覧)\n"
        "Esc: 「はじめる」へ  Tab: ボタンをえらぶ  Space, Enter: ボタンをおす");
}

int BoardKeys::FindLetter(const QStringList& board, int from, const QString& typed) {
    for (int i = from; i < board.size(); ++i) {
        if (board[i] == typed) return i;
    }
    const QString loose = Loose(typed);
    for (int i = from; i < board.size(); ++i) {
        if (Loose(board[i]) == loose) return i;
    }
    return -1;
}

bool BoardKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        return keyPress(*static_cast<QKeyEvent*>(event));
    case QEvent::InputMethod: {
        // Only what the input method commits counts; its preedit stays its own.
        auto* input = static_cast<QInputMethodEvent*>(event);
        if (!input->commitString().isEmpty()) typeText(input->commitString());
        event->accept();
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

bool BoardKeys::keyPress(const QKeyEvent& key) {
    if (!PlainKey(key)) return false;
    const int code = key.key();
    if (code >= Qt::Key_0 && code <= Qt::Key_9 && key.text().size() == 1 && key.text()[0].isDigit()) {
        if (!key.isAutoRepeat()) pressPanelKey(code == Qt::Key_0 ? 9 : code - Qt::Key_1);
        return true;
    }
    if (code == Qt::Key_Backspace) {
        if (!key.isAutoRepeat()) takeBack();
        return true;
    }
    const QString text = key.text();
    // Space, Enter and Tab keep working the buttons.
    if (text.isEmpty() || !text[0].isPrint() || text[0].isSpace()) return false;
    if (!key.isAutoRepeat()) typeText(text);
    return true;
}

void BoardKeys::pressPanelKey(int slot) {
    // A hidden panel is no place on the board; the mouse can't click it either.
    if (!form_.game().view().panels[static_cast<std::size_t>(slot)].visible) return;
    form_.pclick(form_.letterPanel(slot));
}

QStringList BoardKeys::board() const {
    QStringList letters;
    const pikoran::Game& game = form_.game();
    const int length = game.fields().boardLength;
    for (int i = 0; i < length && i < 10; ++i) letters << FromCp932(game.view().panels[static_cast<std::size_t>(i)].caption);
    return letters;
}

// How many letters at the front of the board are still the ones typed there: a move
// by mouse or by number that disturbs them shortens the typed row to what is left.
int BoardKeys::arranged(const QStringList& letters) {
    if (form_.game().fields().questionNo != question_) {
        question_ = form_.game().fields().questionNo;
        typed_.clear();
    }
    int n = 0;
    while (n < typed_.size() && n < letters.size() && typed_[n] == letters[n]) ++n;
    typed_.resize(n);
    return n;
}

void BoardKeys::typeText(const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        typeLetter(text.mid(i, width));
        i += width;
    }
}

void BoardKeys::typeLetter(const QString& letter) {
    const pikoran::Fields& fields = form_.game().fields();
    if (fields.inPlay != 1) return;
    QStringList letters = board();
    // The picked panel's own letter puts it back, as a second click on it does;
    // any other letter puts it back first and then goes its own way.
    if (fields.clickCount == 1) {
        const int picked = fields.fromPanel - 2;
        form_.pclick(form_.letterPanel(picked));
        if (FindLetter(QStringList{letters.value(picked)}, 0, letter) == 0) return;
    }
    const int place = arranged(letters);
    const int from = FindLetter(letters, place, letter);
    if (from < 0) return;
    form_.pclick(form_.letterPanel(from));
    form_.pclick(form_.letterPanel(place));
    typed_.append(letters[from]);
}

void BoardKeys::takeBack() {
    if (form_.game().fields().inPlay != 1) return;
    arranged(board());
    if (!typed_.isEmpty()) typed_.removeLast();
}

}  // namespace pikoran::ui
