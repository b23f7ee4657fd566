// Every move made here is the same two clicks a mouse would make on the panels, so
// the game's own rules (refusals, cues, highlight) apply unchanged.
#include "board_keys.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QShortcut>
#include <QtGui/qguiapplication_platform.h>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <xcb/xcb.h>

#include "cp932_text.h"
#include "form_button.h"
#include "accessibility.h"
#include "form_font.h"
#include "form_panel.h"
#include "game.h"
#include "keyed_form.h"
#include "named_colors.h"
#include "speed_combo_box.h"
#include "spoken_text.h"

namespace pikoran::access {

using pikoran::controls::FormFont;
using pikoran::controls::kBlack;
using pikoran::controls::kRed;
using pikoran::controls::kYellow;
using pikoran::platform::FromCp932;

namespace {

// Keys that are still free for typing: no Ctrl, Alt or Meta.
bool PlainKey(const QKeyEvent& key) {
    return (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
}

}  // namespace

// An input method takes the keys before the focused control sees them, once it
// knows the control takes typed text. So the X key press is looked at first: while
// a key that must reach a button is on its way, the button takes no typed text,
// and the input method hands the key on untouched.
class KeyPeek final : public QAbstractNativeEventFilter {
public:
    explicit KeyPeek(BoardKeys& keys) : keys_(keys) {}

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
            keys_.keyComing(KeysymOf(reinterpret_cast<const xcb_key_press_event_t*>(event)->detail));
            break;
        case XCB_MAPPING_NOTIFY:
            keysyms_.fill(kUnknown);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr unsigned kUnknown = ~0u;

    // The key's first keysym, as the keyboard map names it (asked once a key).
    unsigned KeysymOf(xcb_keycode_t code) {
        if (keysyms_[code] != kUnknown) return keysyms_[code];
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 != nullptr ? x11->connection() : nullptr;
        if (connection == nullptr) return 0;
        unsigned keysym = 0;
        xcb_get_keyboard_mapping_reply_t* reply =
            xcb_get_keyboard_mapping_reply(connection, xcb_get_keyboard_mapping(connection, code, 1), nullptr);
        if (reply != nullptr) {
            if (xcb_get_keyboard_mapping_keysyms_length(reply) > 0) keysym = xcb_get_keyboard_mapping_keysyms(reply)[0];
            std::free(reply);
        }
        keysyms_[code] = keysym;
        return keysym;
    }

    BoardKeys& keys_;
    std::array<unsigned, 256> keysyms_ = [] {
        std::array<unsigned, 256> unknown{};
        unknown.fill(kUnknown);
        return unknown;
    }();
};

bool BoardKeys::PassesInputMethod(unsigned keysym, bool composing) {
    // While something is being composed every key is the input method's: a digit
    // then chooses a candidate, Space converts, Enter commits.
    if (composing) return false;
    const bool digit = (keysym >= 0x30 && keysym <= 0x39) || (keysym >= 0xffb0 && keysym <= 0xffb9);
    const bool functionKey = keysym >= 0xffbe && keysym <= 0xffc4;  // F1 … F7
    // A kana layout already makes the letter: it goes to the board as it is.
    const bool kana = keysym >= 0x4a1 && keysym <= 0x4df;
    if (digit || functionKey || kana) return true;
    switch (keysym) {
    case 0x20:    // space
    case 0xff0d:  // Return
    case 0xff8d:  // KP_Enter
    case 0xff1b:  // Escape
    case 0xff09:  // Tab
    case 0xff08:  // BackSpace
        return true;
    default:
        return false;
    }
}

BoardKeys::BoardKeys(KeyedForm& keyed) : QObject(&keyed.formWindow()), form_(keyed), window_(keyed.formWindow()) {
    QWidget& form = window_;
    for (QWidget* button : keyed.playButtons()) {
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
    key(Qt::Key_F2, keyed.folderList());
    key(Qt::Key_F3, keyed.fileList());
    key(Qt::Key_F4, keyed.speedBox());
    key(Qt::Key_Escape, keyed.dealButton());

    // The focus ring shows from the start, not only after the first Tab: Qt hides
    // it whenever the window is activated, so it is put back then.
    form.installEventFilter(this);

    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), &form);
    connect(help, &QShortcut::activated, this, &BoardKeys::toggleKeyList);
    // As a click on the bare yellow box does; two modifiers, so no slip of a finger does it.
    auto* status = new QShortcut(QKeySequence(Qt::Key_F7), &form);
    connect(status, &QShortcut::activated, this, &BoardKeys::sayStatus);
    auto* reset = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete), &form);
    connect(reset, &QShortcut::activated, this, [this] { form_.Panel15Click(); });
    auto* hint = new QShortcut(QKeySequence(Qt::Key_F5), &form);
    connect(hint, &QShortcut::activated, this, [this] { form_.AskHint(); });
    auto* mute = new QShortcut(QKeySequence(Qt::Key_F6), &form);
    connect(mute, &QShortcut::activated, this, [this] { form_.SwitchCues(); });

    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        peek_ = new KeyPeek(*this);
        qApp->installNativeEventFilter(peek_);
        connect(this, &QObject::destroyed, [peek = peek_] {
            qApp->removeNativeEventFilter(peek);
            delete peek;
        });
    }
}

QString BoardKeys::KeysHelp() {
    return QStringLiteral(
        "1〜9, 0: 1〜10番目の文字をクリック\n"
        "文字を打つ: その文字をまだならべていない先頭へ (BackSpace で一つもどす)\n"
        "F2: フォルダ  F3: 問題ファイル  F4: タイマー (もう一度で一覧)\n"
        "Esc: 「はじめる」へ  Tab: ボタンをえらぶ  Space, Enter: ボタンをおす\n"
        "F5: ヒント (とけたら点は半分、全問正解のボーナスはそのまま)  F6: 音を消す / 出す\n"
        "とけいなし: F4 でタイマーの字を消して Esc\n"
        "F7: いまの問題, のこり時間, 点, ボードをきく\n"
        "Ctrl+Shift+Delete: 最高記録を 0 に  F1: この一覧");
}

void BoardKeys::toggleKeyList() {
    if (keyList_ == nullptr) {
        // Over the board's letters, only while the player asked for it.
        keyList_ = new QLabel(KeysHelp(), form_.boardPanel());
        keyList_->setObjectName(QStringLiteral("keyList"));
        keyList_->setGeometry(8, 8, 489, 121);
        keyList_->setFont(FormFont(12));
        keyList_->setMargin(6);
        keyList_->setWordWrap(true);
        keyList_->setAutoFillBackground(true);
        keyList_->setFrameShape(QFrame::Box);
        QPalette colours = keyList_->palette();
        colours.setColor(QPalette::Window, kYellow);
        colours.setColor(QPalette::WindowText, kBlack);
        keyList_->setPalette(colours);
        // A click on the list goes to what lies under it, and hides the list on the way.
        keyList_->setAttribute(Qt::WA_TransparentForMouseEvents);
        form_.boardPanel()->installEventFilter(this);
        for (QObject* child : form_.boardPanel()->children())
            if (child->isWidgetType() && child != keyList_) child->installEventFilter(this);
        keyList_->hide();
    }
    keyList_->setVisible(!keyList_->isVisible());
    if (keyList_->isVisible()) {
        keyList_->raise();
        Announce(&window_, QString::fromStdString(pikoran::game::SpokenText(KeysHelp().toStdString())));
    }
}

void BoardKeys::sayStatus() {
    const pikoran::game::Game& game = form_.game();
    const pikoran::game::Fields& fields = game.fields();
    const pikoran::game::View& view = game.view();
    pikoran::game::StatusReport status;
    status.inPlay = fields.inPlay == 1;
    status.questionNo = fields.questionNo;
    status.level = view.Label14;
    if (status.inPlay && view.Timer2.intervalMs > 0)
        status.secondsLeft = (view.ProgressBar1 * view.Timer2.intervalMs + 500) / 1000;
    status.score = fields.score;
    status.best = fields.bestScore;
    if (status.inPlay) {
        for (int i = 0; i < fields.boardLength && i < 10; ++i)
            status.board.push_back(view.panels[static_cast<std::size_t>(i)].caption);
        // Typing fills the board from the front: the first place not yet arranged.
        const int place = arranged();
        if (place < fields.boardLength) status.nextPlace = place + 1;
    }
    Announce(&window_, QString::fromStdString(pikoran::game::SpokenStatus(status)));
}

void BoardKeys::refresh() {
    if (mark_ == nullptr) return;
    const pikoran::game::Fields& fields = form_.game().fields();
    if (fields.inPlay != 1 || fields.questionNo != question_) typing_ = false;
    const int place = typing_ ? arranged() : -1;
    if (place < 0 || place >= fields.boardLength || place >= 10) {
        mark_->hide();
        return;
    }
    const QRect slot = form_.letterPanel(place)->geometry();
    mark_->setGeometry(slot.x(), 92, slot.width(), 4);
    mark_->show();
    mark_->raise();
}

void BoardKeys::showComposition(const QString& text) {
    composing_ = !text.isEmpty();
    if (preedit_ == nullptr) {
        if (text.isEmpty()) return;
        preedit_ = new QLabel(form_.boardPanel());
        preedit_->setObjectName(QStringLiteral("composition"));
        preedit_->setFont(FormFont(16));
        preedit_->setMargin(2);
        preedit_->setAutoFillBackground(true);
        preedit_->setFrameShape(QFrame::Box);
        QPalette colours = preedit_->palette();
        colours.setColor(QPalette::Window, kYellow);
        colours.setColor(QPalette::WindowText, kBlack);
        preedit_->setPalette(colours);
    }
    if (text.isEmpty()) {
        preedit_->hide();
        return;
    }
    // Under the place the committed letters will go.
    const int place = std::min(form_.game().fields().inPlay == 1 ? arranged() : 0, 9);
    preedit_->setText(text);
    preedit_->adjustSize();
    const int x = std::min(form_.letterPanel(place)->x(), form_.boardPanel()->width() - 8 - preedit_->width());
    preedit_->move(std::max(8, x), 98);
    preedit_->show();
    preedit_->raise();
}

int BoardKeys::FindLetter(const QStringList& board, int from, const QString& typed) {
    std::vector<std::u32string> letters;
    for (const QString& letter : board) letters.push_back(letter.toStdU32String());
    return pikoran::game::FindLetter(letters, from, typed.toStdU32String());
}

bool BoardKeys::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_) {
        if (event->type() == QEvent::WindowActivate) {
            window_.setAttribute(Qt::WA_KeyboardFocusChange);
            if (QWidget* focus = window_.focusWidget()) focus->update();
        }
        return QObject::eventFilter(watched, event);
    }
    if (watched == form_.boardPanel() || watched->parent() == form_.boardPanel()) {
        const auto type = event->type();
        if (keyList_ != nullptr && (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick))
            keyList_->hide();
        // "まいった" lies on the board and goes on below as a button; the rest take no keys.
        const auto buttons = form_.playButtons();
        if (std::find(buttons.begin(), buttons.end(), watched) == buttons.end()) return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::InputMethodQuery: {
        auto* query = static_cast<QInputMethodQueryEvent*>(event);
        if (!inputMethodOn() && (query->queries() & Qt::ImEnabled)) {
            // The button answers the rest of the question itself.
            auto* widget = static_cast<QWidget*>(watched);
            for (Qt::InputMethodQuery asked : {Qt::ImHints, Qt::ImCursorRectangle, Qt::ImFont, Qt::ImEnterKeyType}) {
                if (query->queries() & asked) query->setValue(asked, widget->inputMethodQuery(asked));
            }
            query->setValue(Qt::ImEnabled, false);
            query->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
    case QEvent::KeyPress: {
        keyArrived();
        auto* key = static_cast<QKeyEvent*>(event);
        return handToInputMethod(*key) || keyPress(*key);
    }
    case QEvent::InputMethod: {
        // What the input method commits is typed; what it composes is drawn on the board.
        auto* input = static_cast<QInputMethodEvent*>(event);
        if (!input->commitString().isEmpty()) typeText(input->commitString());
        showComposition(input->preeditString());
        if (!composing_) handingOver(false);
        event->accept();
        return true;
    }
    case QEvent::FocusOut:
        if (preedit_ != nullptr) showComposition(QString());
        handingOver(false);
        return QObject::eventFilter(watched, event);
    default:
        return QObject::eventFilter(watched, event);
    }
}

void BoardKeys::keyComing(unsigned keysym) {
    QObject* focus = QGuiApplication::focusObject();
    const auto buttons = form_.playButtons();
    const bool onButton = std::find(buttons.begin(), buttons.end(), focus) != buttons.end();
    const bool passing = onButton && PassesInputMethod(keysym, composing_);
    if (passing == passing_) return;
    // Until the key arrives (a shortcut may take it on the way: then until the next).
    passing_ = passing;
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

bool BoardKeys::inputMethodOn() const {
    if (peek_ != nullptr) return !passing_;
    return composing_ || handing_;
}

void BoardKeys::handingOver(bool handing) {
    if (peek_ != nullptr || handing == handing_) return;
    handing_ = handing;
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
}

// Where no key can be looked at before the input method has it (Wayland), the
// buttons take no typed text while nothing is being composed, so Space, Enter and
// the digits reach them; a letter that comes then is handed to the input method,
// which composes from it on. One it gives back is typed as it is.
bool BoardKeys::handToInputMethod(const QKeyEvent& key) {
    if (peek_ != nullptr || composing_) return false;
    if (handing_) {
        handingOver(false);  // given back: the input method had no use for it
        return false;
    }
    const QString text = key.text();
    if (!PlainKey(key) || text.isEmpty() || !text[0].isLetter()) return false;
    // Kana already are letters of the board.
    if (key.nativeVirtualKey() >= 0x4a1 && key.nativeVirtualKey() <= 0x4df) return false;
    QPlatformInputContext* context = QGuiApplicationPrivate::platformIntegration()->inputContext();
    if (context == nullptr || !context->isValid()) return false;
    handingOver(true);
    QKeyEvent copy(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                   key.nativeModifiers(), key.text(), key.isAutoRepeat(), key.count());
    copy.setTimestamp(key.timestamp());
    if (context->filterEvent(&copy)) return true;
    handingOver(false);
    return false;
}

void BoardKeys::keyArrived() {
    if (!passing_) return;
    passing_ = false;
    QGuiApplication::inputMethod()->update(Qt::ImEnabled);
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

std::vector<std::u32string> BoardKeys::board() const {
    std::vector<std::u32string> letters;
    const pikoran::game::Game& game = form_.game();
    const int length = game.fields().boardLength;
    for (int i = 0; i < length && i < 10; ++i)
        letters.push_back(FromCp932(game.view().panels[static_cast<std::size_t>(i)].caption).toStdU32String());
    return letters;
}

// How many letters at the front of the board are still the ones typed there.
int BoardKeys::arranged() { return row_.Arranged(board(), form_.game().fields().questionNo); }

void BoardKeys::typeText(const QString& text) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype width = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        typeLetter(text.mid(i, width));
        i += width;
    }
    refresh();
}

void BoardKeys::typeLetter(const QString& letter) {
    const pikoran::game::Fields& fields = form_.game().fields();
    if (fields.inPlay != 1) return;
    if (mark_ == nullptr) {
        mark_ = new QWidget(form_.boardPanel());
        mark_->setObjectName(QStringLiteral("typingMark"));
        mark_->setAutoFillBackground(true);
        QPalette colours = mark_->palette();
        colours.setColor(QPalette::Window, kRed);
        mark_->setPalette(colours);
        mark_->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark_->hide();
    }
    typing_ = true;
    question_ = fields.questionNo;
    const int picked = fields.clickCount == 1 ? fields.fromPanel - 2 : -1;
    row_.Type(board(), fields.questionNo, picked, letter.toStdU32String(),
              [this](int slot) { form_.pclick(form_.letterPanel(slot)); });
}

void BoardKeys::takeBack() {
    if (form_.game().fields().inPlay != 1) return;
    row_.TakeBack(board(), form_.game().fields().questionNo);
    refresh();
}

}  // namespace pikoran::access
