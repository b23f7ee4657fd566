// The window: controls as designed, start-up and its failures, clicks, keys, hints,
// the speed list, rendering of a deal, and a whole game played through the form.
#include <QAbstractItemView>
#include <QAccessible>
#include <QLabel>
#include <QInputMethodEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <fstream>
#include <memory>

#include <unistd.h>

#include "Unit1.h"
#include "form_doubles.h"
#include "form_probe.h"
#include "app_icon.h"
#include "accessibility.h"
#include "block_progress_bar.h"
#include "board_keys.h"
#include "cp932_text.h"
#include "dialogs.h"
#include "directory_list.h"
#include "drawn_items.h"
#include "file_list.h"
#include "form_button.h"
#include "form_panel.h"
#include "platform_error.h"
#include "problem_file.h"
#include "scoring.h"
#include "problem_browser.h"
#include "speed_combo_box.h"
#include "spoken_text.h"
#include "utf8_cp932.h"

using pikoran::controls::DrawnItem;
using pikoran::controls::DrawnLabel;
using pikoran::controls::DrawnShape;
using pikoran::controls::FormPanel;
using pikoran::platform::PlatformError;
using pikoran::ui::Dialogs;
using pikoran::ui::FormProbe;
using pikoran::ui::testing::FormDoubles;

Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace {

// Board letters by the names a screen reader is given, each followed by its pause.
QString Named(const QString& letters) {
    return QString::fromStdString(pikoran::game::SpokenLetters(pikoran::game::Utf8ToCp932(letters.toStdString()).value()));
}
// One letter's name, as its panel says it.
QString NameOf(const QString& letter) { return Named(letter).chopped(1); }


void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write(bytes);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return "<unreadable>";
    return file.readAll();
}

// The folder the program lies in: its record file and, if asked, a problem file.
struct ProgramFolder {
    QTemporaryDir dir;
    QString path() const { return QDir::cleanPath(dir.path()); }
    QString file(const QString& name) const { return QDir(path()).filePath(name); }
};

QString Letter(const char* cp932) { return pikoran::platform::FromCp932(cp932); }

// The point of a widget or drawn item in client coordinates.
QPoint InClient(const Tvorta& form, const QWidget* widget, QPoint local) {
    return widget->mapTo(FormProbe(form).clientArea(), local);
}
QPoint InClient(const Tvorta& form, const DrawnItem* item, QPoint local) {
    return item->panel()->mapTo(FormProbe(form).clientArea(), item->geometry().topLeft() + local);
}

// Mouse input through the window, the way the platform delivers it.
QPoint InWindow(const Tvorta& form, const QWidget* widget, QPoint local) {
    return widget->mapTo(&form, local);
}
void ClickAt(Tvorta& form, const QWidget* widget, QPoint local) {
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, InWindow(form, widget, local));
}
void ClickOn(Tvorta& form, const QWidget* widget) { ClickAt(form, widget, widget->rect().center()); }

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ProgramFolder> folder_;
    std::unique_ptr<FormDoubles> doubles_;  // outlives the form
    std::unique_ptr<Tvorta> form_;
    pikoran::ui::testing::RecordingDialogs* boxes_ = nullptr;

    [[nodiscard]] FormProbe probe() const { return FormProbe(*form_); }

    // A form on a fresh folder whose record file holds `record`, shown on screen.
    void open(const QByteArray& record = "0\r\n") {
        form_.reset();
        folder_ = std::make_unique<ProgramFolder>();  // a fresh folder for every case
        QVERIFY(folder_->dir.isValid());
        WriteFile(folder_->file("hi.dat"), record);
        doubles_ = std::make_unique<FormDoubles>();
        boxes_ = &doubles_->dialogs;
        form_ = std::make_unique<Tvorta>(folder_->path(), doubles_->services(folder_->path()));
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    // Puts a problem file beside the program and picks it in the browser with a click.
    void pickProblemFile(const QByteArray& lines, const QString& name = QStringLiteral("words.txt")) {
        WriteFile(folder_->file(name), lines);
        probe().browser()->setDirectory(folder_->path());
        auto* list = probe().browser()->fileList();
        const auto found = list->findItems(name, Qt::MatchExactly);
        QVERIFY(!found.isEmpty());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
        QCOMPARE(probe().browser()->fileName(), folder_->file(name));
        QTRY_VERIFY(!form_->loadingProblemFile());  // read on a thread of its own
    }

    // "はじめる", then the drop-in ticks until the countdown runs.
    void dealAndLand() {
        ClickOn(*form_, probe().button("Button2"));
        QVERIFY(probe().timer("Timer1")->isActive());
        for (int i = 0; i < 18 && probe().timer("Timer1")->isActive(); ++i) form_->Timer1Timer();
        QVERIFY(!probe().timer("Timer1")->isActive());
        QVERIFY(probe().timer("Timer2")->isActive());
    }

    QStringList boardCaptions() const {
        QStringList captions;
        for (int slot = 0; slot < 10; ++slot) {
            if (probe().letterPanel(slot)->isVisibleTo(form_.get())) captions << probe().letterPanel(slot)->caption();
        }
        return captions;
    }

    // Arranges the board into the first accepted answer with two clicks per move.
    void solveBoard() {
        const QString answer = probe().edit("Edit2")->text();
        for (int target = 0; target < answer.size(); ++target) {
            const QStringList captions = boardCaptions();
            const int from = static_cast<int>(captions.indexOf(QString(answer[target]), target));
            QVERIFY(from >= target);
            if (from == target) continue;
            ClickOn(*form_, probe().letterPanel(from));
            ClickOn(*form_, probe().letterPanel(target));
        }
        QCOMPARE(boardCaptions().join(QString()), answer);
    }

private slots:
    void cleanup() {
        form_.reset();
        doubles_.reset();
        folder_.reset();
        QCOMPARE(vorta, nullptr);
    }

    void controlsAsDesigned_data();
    void controlsAsDesigned();
    void drawnItemsAsDesigned_data();
    void drawnItemsAsDesigned();
    void titleBoardAndGreeting();
    void windowTitleSizeScrollingAndCentre();
    void startUpReadsTheRecord_data();
    void startUpReadsTheRecord();
    void startUpFailures_data();
    void startUpFailures();
    void clicksOnLetterPanels();
    void secondPressOnAnotherPanelIsAClick();
    void bestRecordBoxOnlyResetsFromItsBareArea();
    void hints_data();
    void hints();
    void hintEventsShowAndHideTips();
    void keyboardReachesOnlyTheThreeButtons();
    void typedLettersFindTheirSlot_data();
    void typedLettersFindTheirSlot();
    void keysPlayAQuestion();
    void keysShowWhereTypingGoes();
    void keysForTheBrowserAndTheSpeedList();
    void screenReaderTree();
    void speedListTyping_data();
    void speedListTyping();
    void speedListPickedFromTheDropDown();
    void dealRendersTheBoard();
    void giveUpShowsTheAnswer();
    void cuesGoToTheSinkInOrder();
    void fullGameSetsANewBest();
    void failuresInHandlersShowTheErrorBox();
    void problemFileNamedInCodePage932();
    void errorBoxText_data();
    void errorBoxText();
    void realBoxesHaveNoTitle();
    void cp932Decoding_data();
    void cp932Decoding();
    void iconAndScreenshot();
    void desktopFontStyleStaysOut();
    void hintKeyShowsSaysAndCharges();
    void hintsFileThatGivesNoHints_data();
    void hintsFileThatGivesNoHints();
    void muteKeySilencesTheCues();
    void untimedPaceByKeys();
    void clickOnTheKeyListGoesThrough();
};

// ---- the design ---------------------------------------------------------------------

void WindowTest::controlsAsDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QColor>("color");  // panels only; invalid to skip
    QTest::addColumn<QString>("text");  // button caption, edit text or panel caption
    QTest::addColumn<bool>("shown");

    const QColor none;
    const QColor btnFace = QPalette().color(QPalette::Button);
    QTest::newRow("Panel17") << "Panel17" << "client" << QRect(16, 16, 505, 137) << QColor(0, 255, 0) << "" << true;
    QTest::newRow("Panel1") << "Panel1" << "client" << QRect(16, 168, 505, 177) << QColor(255, 255, 255) << "" << true;
    QTest::newRow("Panel15") << "Panel15" << "Panel17" << QRect(240, 8, 129, 33) << QColor(255, 255, 0) << "" << true;
    QTest::newRow("Panel12") << "Panel12" << "Panel17" << QRect(240, 48, 49, 25) << QColor(255, 255, 0) << "" << true;
    QTest::newRow("Panel13") << "Panel13" << "Panel17" << QRect(296, 48, 73, 25) << QColor(255, 255, 0) << "" << true;
    QTest::newRow("Panel16") << "Panel16" << "Panel17" << QRect(376, 8, 121, 97) << QColor(0, 255, 0) << "Panel16" << true;
    QTest::newRow("Panel18") << "Panel18" << "Panel17" << QRect(8, 8, 225, 97) << btnFace << "" << true;
    QTest::newRow("Panel20") << "Panel20" << "Panel17" << QRect(240, 80, 129, 25) << QColor(255, 255, 255) << "" << true;
    QTest::newRow("Panel19") << "Panel19" << "Panel1" << QRect(8, 32, 489, 65) << btnFace << "" << true;
    QTest::newRow("Panel2") << "Panel2" << "Panel1" << QRect(16, 40, 41, 49) << QColor(0, 0, 255) << "*" << true;
    QTest::newRow("Panel7") << "Panel7" << "Panel1" << QRect(256, 40, 41, 49) << QColor(0, 0, 255) << "ポ" << true;
    QTest::newRow("Panel11") << "Panel11" << "Panel1" << QRect(448, 40, 41, 49) << QColor(0, 0, 255) << "*" << true;
    QTest::newRow("Panel14") << "Panel14" << "client" << QRect(56, 280, 153, 49) << QColor(255, 255, 0) << "" << false;
    QTest::newRow("ProgressBar1") << "ProgressBar1" << "Panel17" << QRect(8, 112, 361, 17) << none << "" << true;
    QTest::newRow("ComboBox1") << "ComboBox1" << "Panel17" << QRect(440, 109, 57, 20) << none << "500" << true;
    QTest::newRow("Button3") << "Button3" << "Panel1" << QRect(256, 136, 65, 33) << none << "まいった" << true;
    QTest::newRow("Button1") << "Button1" << "client" << QRect(352, 304, 65, 33) << none << "できたよ!!" << true;
    QTest::newRow("Button2") << "Button2" << "client" << QRect(432, 304, 65, 33) << none << "はじめる" << true;
    QTest::newRow("Edit2") << "Edit2" << "client" << QRect(32, 176, 137, 20) << none << "" << false;
    QTest::newRow("Edit3") << "Edit3" << "client" << QRect(176, 176, 97, 20) << none << "Edit3" << false;
    QTest::newRow("Edit4") << "Edit4" << "client" << QRect(280, 176, 97, 20) << none << "Edit4" << false;
    QTest::newRow("Edit1") << "Edit1" << "client" << QRect(8, 296, 57, 20) << none << "*.txt" << false;
    QTest::newRow("FilterComboBox1") << "FilterComboBox1" << "client" << QRect(8, 272, 57, 20) << none
                                     << "問題ファイル(*.txt)" << false;
    QTest::newRow("Memo1") << "Memo1" << "client" << QRect(200, 336, 89, 33) << none << "" << false;
    QTest::newRow("Memo3") << "Memo3" << "client" << QRect(368, 336, 73, 33) << none << "" << false;
}

void WindowTest::controlsAsDesigned() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QColor, color);
    QFETCH(QString, text);
    QFETCH(bool, shown);
    open();
    auto* widget = probe().clientArea()->findChild<QWidget*>(name);
    QVERIFY2(widget, qPrintable(name));
    QCOMPARE(widget->parentWidget()->objectName(), parent);
    QCOMPARE(widget->geometry(), geometry);
    QCOMPARE(widget->isVisibleTo(probe().clientArea()), shown);
    if (auto* panel = qobject_cast<FormPanel*>(widget)) {
        QCOMPARE(panel->color(), color);
        QCOMPARE(panel->caption(), text);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(button->text(), text);
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        QCOMPARE(edit->text(), text);
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        QCOMPARE(combo->currentText(), text);
    }
}

void WindowTest::drawnItemsAsDesigned_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QRect>("geometry");  // labels: a width of 0 is not checked (it follows the font)
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("shown");

    QTest::newRow("Label6") << "Label6" << "Panel17" << QRect(392, 114, 0, 12) << "タイマー" << true;
    QTest::newRow("Label4") << "Label4" << "Panel17" << QRect(16, 0, 0, 12) << "" << false;
    QTest::newRow("Bevel2") << "Bevel2" << "Panel17" << QRect(376, 107, 121, 22) << "" << true;
    QTest::newRow("Label3") << "Label3" << "Panel15" << QRect(8, 8, 0, 12) << "最高記録" << true;
    QTest::newRow("Label12") << "Label12" << "Panel15" << QRect(64, 8, 0, 16) << "0" << true;
    QTest::newRow("Label9") << "Label9" << "Panel12" << QRect(22, 4, 0, 16) << "0" << true;
    QTest::newRow("Label8") << "Label8" << "Panel12" << QRect(4, 4, 0, 12) << "問" << true;
    QTest::newRow("Label11") << "Label11" << "Panel13" << QRect(5, 5, 0, 12) << "正解数" << true;
    QTest::newRow("Label10") << "Label10" << "Panel13" << QRect(46, 4, 0, 16) << "0" << true;
    QTest::newRow("Label5") << "Label5" << "Panel20" << QRect(13, 8, 0, 12) << "レベル" << true;
    QTest::newRow("Label14") << "Label14" << "Panel20" << QRect(72, 8, 0, 16) << "?????" << true;
    QTest::newRow("Label13") << "Label13" << "Panel1" << QRect(288, 104, 0, 12) << "" << true;
    QTest::newRow("Shape9") << "Shape9" << "Panel1" << QRect(32, 104, 169, 65) << "" << false;
    QTest::newRow("Bevel1") << "Bevel1" << "Panel1" << QRect(8, 8, 489, 161) << "" << true;
    QTest::newRow("Label7") << "Label7" << "Panel14" << QRect(19, 22, 0, 21) << "0" << true;
    QTest::newRow("Label2") << "Label2" << "Panel14" << QRect(11, 8, 0, 12) << "*ただいまの記録*" << true;
}

void WindowTest::drawnItemsAsDesigned() {
    QFETCH(QString, name);
    QFETCH(QString, panel);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    QFETCH(bool, shown);
    open();
    auto* item = probe().clientArea()->findChild<DrawnItem*>(name);
    QVERIFY2(item, qPrintable(name));
    QCOMPARE(item->panel()->objectName(), panel);
    QCOMPARE(item->geometry().topLeft(), geometry.topLeft());
    QCOMPARE(item->geometry().height(), geometry.height());
    if (geometry.width() > 0) QCOMPARE(item->geometry().width(), geometry.width());
    QCOMPARE(item->isVisible(), shown);
    if (auto* label = qobject_cast<DrawnLabel*>(item)) {
        if (!caption.isEmpty()) QCOMPARE(label->caption(), caption);
        // AutoSize: the label is as wide as its text in its font.
        const QString measured = label->caption().isEmpty() ? QStringLiteral(" ") : label->caption();
        QCOMPARE(item->geometry().width(), QFontMetrics(label->font()).horizontalAdvance(measured));
        // The credit line fits its place on the board.
        if (name == "Label13") QVERIFY(item->geometry().width() <= 190);
    }
}

void WindowTest::titleBoardAndGreeting() {
    open();
    const QStringList title = {"*", "ピ", "コ", "ラ", "ン", "ポ", "ロ", "リ", "ン", "*"};
    QCOMPARE(boardCaptions(), title);
    for (int slot = 0; slot < 10; ++slot) {
        const FormPanel* panel = probe().letterPanel(slot);
        QCOMPARE(panel->objectName(), QStringLiteral("Panel%1").arg(slot + 2));
        QCOMPARE(panel->fontColor(), QColor(Qt::white));
        QCOMPARE(panel->font().pixelSize(), 21);
        QVERIFY(panel->font().bold());
        QCOMPARE(panel->font().family(), QStringLiteral("IPAPGothic"));
        QCOMPARE(panel->accessibleName(), NameOf(title[slot]));
        QCOMPARE(panel->cursor().shape(), Qt::PointingHandCursor);
    }
    QCOMPARE(probe().label("Label1")->caption(), QStringLiteral("もんだいだすよー"));
    QCOMPARE(probe().shape("Shape4")->geometry(), QRect(8, 72, 97, 9));
    QCOMPARE(probe().shape("Shape1")->brushColor(), QColor(255, 251, 240));
    QCOMPARE(probe().speedBox()->itemIndex(), 4);
    QCOMPARE(form_->game().speedChoice(), 4);
    QCOMPARE(probe().progressBar()->value(), 60);
    QCOMPARE(probe().progressBar()->maximum(), 60);
    QVERIFY(!probe().timer("Timer1")->isActive());
    QVERIFY(!probe().timer("Timer2")->isActive());
    QCOMPARE(probe().timer("Timer1")->interval(), 5);
    QCOMPARE(probe().browser()->directory(), folder_->path());
    QCOMPARE(probe().panel("Panel15")->accessibleName(), QStringLiteral("さいこうきろく 0"));
    QCOMPARE(probe().button("Button2")->accessibleName(), QStringLiteral("はじめる"));
    // Nothing happens on the title board until a question is dealt.
    ClickOn(*form_, probe().panel("Panel3"));
    ClickOn(*form_, probe().button("Button1"));
    ClickOn(*form_, probe().button("Button3"));
    QCOMPARE(boardCaptions(), title);
    QCOMPARE(form_->game().fields(), pikoran::game::Fields{.bestScore = 0});
    QVERIFY(boxes_->messages.isEmpty());
}

void WindowTest::windowTitleSizeScrollingAndCentre() {
    open();
    QCOMPARE(vorta, form_.get());
    QCOMPARE(form_->windowTitle(), QStringLiteral("ピコランポロリンVer1.0"));
    QCOMPARE(form_->size(), QSize(536, 370));
    QCOMPARE(probe().clientArea()->size(), QSize(536, 370));
    QVERIFY(!form_->windowIcon().isNull());
    // Centred on the screen when first shown.
    const QRect screen = form_->screen()->availableGeometry();
    QVERIFY(qAbs(form_->frameGeometry().center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(form_->frameGeometry().center().y() - screen.center().y()) <= 1);

    auto* area = form_->findChild<QScrollArea*>();
    QVERIFY(area);
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    const QPoint boardAt = probe().panel("Panel1")->mapTo(form_.get(), QPoint(0, 0));

    // Smaller than the controls: scroll bars, and nothing moves inside the client.
    form_->resize(300, 200);
    QTRY_VERIFY(area->horizontalScrollBar()->isVisible());
    QVERIFY(area->verticalScrollBar()->isVisible());
    QCOMPARE(probe().panel("Panel1")->pos(), QPoint(16, 168));
    // Larger: more black, controls still at the top left.
    form_->resize(800, 600);
    QTRY_VERIFY(!area->horizontalScrollBar()->isVisible());
    QCOMPARE(probe().panel("Panel1")->mapTo(form_.get(), QPoint(0, 0)), boardAt);
    const QImage grabbed = form_->grab().toImage();
    QCOMPARE(grabbed.pixelColor(700, 500), QColor(Qt::black));
}

// ---- start-up ----------------------------------------------------------------------------

void WindowTest::startUpReadsTheRecord_data() {
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("best");
    QTest::newRow("plain") << QByteArray("1234\r\n") << "1234" << 1234;
    QTest::newRow("leading blank shows as read") << QByteArray(" 42") << " 42" << 42;
    QTest::newRow("dollar hex") << QByteArray("$1F\n") << "$1F" << 31;
    QTest::newRow("0x hex") << QByteArray("0x1F\r\nmore\r\n") << "0x1F" << 31;
    QTest::newRow("negative") << QByteArray("-5") << "-5" << -5;
    QTest::newRow("largest") << QByteArray("2147483647") << "2147483647" << 2147483647;
}

void WindowTest::startUpReadsTheRecord() {
    QFETCH(QByteArray, record);
    QFETCH(QString, shown);
    QFETCH(int, best);
    open(record);
    QCOMPARE(probe().label("Label12")->caption(), shown);
    QCOMPARE(form_->game().fields().bestScore, best);
}

void WindowTest::startUpFailures_data() {
    QTest::addColumn<bool>("present");
    QTest::addColumn<QByteArray>("record");
    QTest::addColumn<QString>("message");  // "%1" stands for the record file's path
    QTest::newRow("missing") << false << QByteArray() << "ファイル %1 は開けません";
    QTest::newRow("letters") << true << QByteArray("abc\r\n") << "'abc' は整数ではありません";
    QTest::newRow("empty file") << true << QByteArray() << "'' は整数ではありません";
    QTest::newRow("too large") << true << QByteArray("2147483648") << "'2147483648' は整数ではありません";
    QTest::newRow("trailing blank") << true << QByteArray("7 ") << "'7 ' は整数ではありません";
    QTest::newRow("code page 932 shown decoded") << true << QByteArray("\x83\x5c\x81\x5b") << "'ソー' は整数ではありません";
}

void WindowTest::startUpFailures() {
    QFETCH(bool, present);
    QFETCH(QByteArray, record);
    QFETCH(QString, message);
    ProgramFolder folder;
    if (present) WriteFile(folder.file("hi.dat"), record);
    try {
        FormDoubles doubles;
        Tvorta form(folder.path(), doubles.services(folder.path()));
        QFAIL("the form started without a usable record");
    } catch (const PlatformError& error) {
        QCOMPARE(error.message(), message.contains("%1") ? message.arg(folder.file("hi.dat")) : message);
    }
    QCOMPARE(vorta, nullptr);
    QCOMPARE(ReadFile(folder.file("hi.dat")), present ? record : QByteArray("<unreadable>"));
}

// ---- the pointer ----------------------------------------------------------------------

void WindowTest::clicksOnLetterPanels() {
    open();
    pickProblemFile("ABCDE\r\n");
    dealAndLand();
    const auto& fields = [this] { return form_->game().fields(); };

    // Pressed and released on the panel: a first click.
    ClickOn(*form_, probe().panel("Panel2"));
    QCOMPARE(fields().clickCount, 1);
    QCOMPARE(fields().fromPanel, 2);
    QCOMPARE(probe().panel("Panel2")->y(), 30);

    // Pressed on a panel, released elsewhere: nothing.
    const QStringList before = boardCaptions();
    QTest::mousePress(form_->windowHandle(), Qt::LeftButton, {}, InWindow(*form_, probe().panel("Panel4"), {20, 20}));
    QTest::mouseRelease(form_->windowHandle(), Qt::LeftButton, {}, InWindow(*form_, probe().panel("Panel19"), {5, 5}));
    QCOMPARE(fields().clickCount, 1);
    QCOMPARE(boardCaptions(), before);

    // The second click moves the letter.
    ClickOn(*form_, probe().panel("Panel4"));
    QCOMPARE(fields().clickCount, 0);
    QCOMPARE(boardCaptions(), (QStringList{before[1], before[2], before[0], before[3], before[4]}));

    // A double click is one click: it selects, it does not also complete a move.
    QTest::mouseDClick(form_->windowHandle(), Qt::LeftButton, {}, InWindow(*form_, probe().panel("Panel5"), {20, 20}));
    QCOMPARE(fields().clickCount, 1);
    QCOMPARE(fields().fromPanel, 5);

    // Another button than the left one does nothing.
    QTest::mouseClick(form_->windowHandle(), Qt::RightButton, {}, InWindow(*form_, probe().panel("Panel6"), {20, 20}));
    QCOMPARE(fields().clickCount, 1);
}

// Qt turns a quick second press into a double click even when it lands on another
// widget; for the panels that press is a click of its own.
void WindowTest::secondPressOnAnotherPanelIsAClick() {
    QWidget top;
    top.resize(100, 50);
    auto* left = new FormPanel(&top, QStringLiteral("A"), QRect(0, 0, 50, 50));
    auto* right = new FormPanel(&top, QStringLiteral("B"), QRect(50, 0, 50, 50));
    int leftClicks = 0, rightClicks = 0;
    connect(left, &FormPanel::clicked, [&] { ++leftClicks; });
    connect(right, &FormPanel::clicked, [&] { ++rightClicks; });
    top.show();
    QVERIFY(QTest::qWaitForWindowExposed(&top));
    QWindow* window = top.windowHandle();
    int time = 100000;
    const auto send = [&](QPoint at, QEvent::Type type) {
        const bool press = type == QEvent::MouseButtonPress;
        qt_handleMouseEvent(window, at, window->mapToGlobal(at), press ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton,
                            type, {}, time += 10);
        QCoreApplication::processEvents();
    };
    const auto click = [&](QPoint at) {
        send(at, QEvent::MouseButtonPress);
        send(at, QEvent::MouseButtonRelease);
    };
    QVERIFY(QGuiApplication::styleHints()->mouseDoubleClickDistance() >= 3);
    click({48, 25});
    click({51, 25});  // 3 pixels on, other panel, within the double-click time
    QCOMPARE(leftClicks, 1);
    QCOMPARE(rightClicks, 1);
    click({51, 25});  // the same panel again: a true double click, no click
    QCOMPARE(rightClicks, 1);
    time += 10000;
    click({51, 25});
    QCOMPARE(rightClicks, 2);
}

namespace {
// What the window's notifications last said, "|" between them.
QString Notifications(const QWidget& form) {
    QStringList texts;
    for (QWidget* n : form.findChildren<QWidget*>(QStringLiteral("announcement"), Qt::FindDirectChildrenOnly)) {
        if (QAccessible::queryAccessibleInterface(n)->role() != QAccessible::Notification) texts << "(no notification)";
        texts << n->accessibleName();
    }
    return texts.join(u'|');
}
}  // namespace

void WindowTest::bestRecordBoxOnlyResetsFromItsBareArea() {
    open("1500\r\nkeep me\r\n");
    const QString record = folder_->file("hi.dat");
    ClickAt(*form_, probe().panel("Panel15"), probe().label("Label12")->geometry().center());
    ClickAt(*form_, probe().panel("Panel15"), probe().label("Label3")->geometry().center());
    QCOMPARE(probe().label("Label12")->caption(), QStringLiteral("1500"));
    QCOMPARE(ReadFile(record), QByteArray("1500\r\nkeep me\r\n"));

    ClickAt(*form_, probe().panel("Panel15"), {120, 28});
    QCOMPARE(probe().label("Label12")->caption(), QStringLiteral("0"));
    QCOMPARE(form_->game().fields().bestScore, 0);
    QTRY_COMPARE(ReadFile(record), QByteArray("0\r\nkeep me\r\n"));
    QCOMPARE(probe().panel("Panel15")->accessibleName(), QStringLiteral("さいこうきろく 0"));
    QVERIFY2(Notifications(*form_).contains(QStringLiteral("さいこうきろくを 0 にした")), qPrintable(Notifications(*form_)));
}

void WindowTest::hints_data() {
    QTest::addColumn<QString>("where");  // a control's name
    QTest::addColumn<QPoint>("at");      // a point inside it
    QTest::addColumn<QString>("hint");

    const QString record = "ここをクリックすると記録が 0 になるよ";
    const QString question = "10問おわると成績がでるからね";
    const QString correct = "全問正解でボーナス点!";
    const QString level = " ? が多いほど難問だぞ";
    const QString timer = "時間をかえれるんだ";
    QTest::newRow("best-record box") << "Panel15" << QPoint(120, 28) << record;
    QTest::newRow("最高記録 label") << "Label3" << QPoint(3, 3) << record;
    QTest::newRow("best score label") << "Label12" << QPoint(2, 5) << record;
    QTest::newRow("question box label") << "Label9" << QPoint(2, 5) << question;
    QTest::newRow("correct-count box") << "Panel13" << QPoint(65, 20) << correct;
    QTest::newRow("level marks") << "Label14" << QPoint(5, 5) << level;
    QTest::newRow("タイマー under the bevel") << "Label6" << QPoint(5, 5) << timer;
    QTest::newRow("bevel edge above the list") << "Bevel2" << QPoint(80, 1) << timer;
    QTest::newRow("speed list") << "ComboBox1" << QPoint(10, 10) << "";
    QTest::newRow("face corner outside the oval") << "Shape1" << QPoint(1, 55) << "むずかしいぞー";
    QTest::newRow("mouth") << "Shape4" << QPoint(48, 4) << "目がまわりそう";
    QTest::newRow("eye") << "Shape3" << QPoint(3, 10) << "";
    QTest::newRow("pupil") << "Shape5" << QPoint(2, 4) << "";
    QTest::newRow("bubble") << "Shape8" << QPoint(110, 12) << "";
    QTest::newRow("speech") << "Label1" << QPoint(10, 5) << "";
    QTest::newRow("black disc above the head") << "Shape7" << QPoint(16, 3) << "";
    QTest::newRow("top panel") << "Panel17" << QPoint(372, 60) << "";
    QTest::newRow("countdown bar") << "ProgressBar1" << QPoint(100, 8) << "";
    QTest::newRow("browser") << "Panel18" << QPoint(50, 50) << "";
    QTest::newRow("letter panel") << "Panel4" << QPoint(20, 20) << "";
    QTest::newRow("board") << "Panel1" << QPoint(4, 100) << "";
    // No hint pops up over the board: F1 shows its keys.
    QTest::newRow("board inside its frame") << "Bevel1" << QPoint(100, 120) << "";
    QTest::newRow("credit on the board") << "Label13" << QPoint(10, 5) << "";
    QTest::newRow("board beside the letters") << "Panel1" << QPoint(184, 22) << "";
    QTest::newRow("letter row") << "Panel19" << QPoint(470, 30) << "";
    QTest::newRow("button on the board") << "Button3" << QPoint(30, 15) << "";
    QTest::newRow("button") << "Button2" << QPoint(30, 15) << "";
    QTest::newRow("window") << "client" << QPoint(4, 4) << "";
}

void WindowTest::hints() {
    QFETCH(QString, where);
    QFETCH(QPoint, at);
    QFETCH(QString, hint);
    open();
    QPoint point;
    if (where == "client") {
        point = at;
    } else if (auto* item = probe().clientArea()->findChild<DrawnItem*>(where)) {
        point = InClient(*form_, item, at);
    } else {
        auto* widget = probe().clientArea()->findChild<QWidget*>(where);
        QVERIFY2(widget, qPrintable(where));
        point = InClient(*form_, widget, at);
    }
    QCOMPARE(form_->hintAt(point), hint);
}

void WindowTest::hintEventsShowAndHideTips() {
    open();
    const auto ask = [this](QWidget* widget, QPoint local) {
        QHelpEvent event(QEvent::ToolTip, local, widget->mapToGlobal(local));
        QApplication::sendEvent(widget, &event);
    };
    ask(probe().panel("Panel13"), {65, 20});
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("全問正解でボーナス点!"));
    // In the window's Japanese font, as it is drawn, not a fixed-width one.
    QWidget* tip = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("qtooltip_label") && w->isVisible()) tip = w;
    QVERIFY(tip != nullptr);
    const QFontInfo tipFont(tip->font());
    QCOMPARE(tipFont.family(), QStringLiteral("IPAPGothic"));
    QCOMPARE(tipFont.pixelSize(), 12);
    QVERIFY(!tipFont.fixedPitch());
    // Over the speed list the tip goes, although the list lies inside Bevel2.
    ask(probe().speedBox()->lineEdit(), {5, 5});
    QTRY_VERIFY(!QToolTip::isVisible());
    ask(probe().panel("Panel16"), {50, 76});
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QStringLiteral("目がまわりそう"));
    QToolTip::hideText();
}

// ---- the keyboard -------------------------------------------------------------------------

void WindowTest::keyboardReachesOnlyTheThreeButtons() {
    open();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(QApplication::focusWidget(), probe().button("Button2"));
    const QList<QWidget*> cycle = {probe().button("Button3"), probe().button("Button1"), probe().button("Button2"), probe().button("Button3")};
    for (QWidget* next : cycle) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), next);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), probe().button("Button2"));

    // Space and Enter click the focused button: "はじめる" with no file chosen.
    QTest::keyClick(probe().button("Button2"), Qt::Key_Space);
    QTest::keyClick(probe().button("Button2"), Qt::Key_Return);
    QTest::keyClick(probe().button("Button2"), Qt::Key_Enter);
    QCOMPARE(boxes_->messages, QStringList(3, QStringLiteral("問題ファイルを選んでね")));

    // The lists and the speed list take the focus by a click only.
    QTest::mouseClick(probe().speedBox()->lineEdit(), Qt::LeftButton);
    QVERIFY(probe().speedBox()->isAncestorOf(QApplication::focusWidget()) ||
            QApplication::focusWidget() == probe().speedBox());
}

// ---- without a mouse ------------------------------------------------------------------

void WindowTest::typedLettersFindTheirSlot_data() {
    QTest::addColumn<QStringList>("board");
    QTest::addColumn<int>("from");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("slot");
    QTest::newRow("latin") << QStringList{"c", "a", "b"} << 0 << "a" << 1;
    QTest::newRow("only where nothing is arranged yet") << QStringList{"a", "b", "a"} << 1 << "a" << 2;
    QTest::newRow("an exact match first") << QStringList{"Ａ", "a", "A"} << 0 << "A" << 2;
    QTest::newRow("capital on the board") << QStringList{"x", "Q"} << 0 << "q" << 1;
    QTest::newRow("full-width on the board") << QStringList{"x", "Ｂ"} << 0 << "b" << 1;
    QTest::newRow("full-width typed") << QStringList{"x", "b"} << 0 << "ｂ" << 1;
    QTest::newRow("full-width tilde") << QStringList{"～"} << 0 << "~" << 0;
    QTest::newRow("hiragana typed, katakana on the board") << QStringList{"ピ", "コ"} << 0 << "こ" << 1;
    QTest::newRow("half-width kana on the board") << QStringList{"x", "ｶ"} << 0 << "カ" << 1;
    QTest::newRow("kanji") << QStringList{"漢", "字"} << 0 << "字" << 1;
    QTest::newRow("voiced kana is another letter") << QStringList{"か"} << 0 << "が" << -1;
    QTest::newRow("all of them arranged") << QStringList{"a", "b"} << 1 << "a" << -1;
    QTest::newRow("not on the board") << QStringList{"a"} << 0 << "z" << -1;
}

void WindowTest::typedLettersFindTheirSlot() {
    QFETCH(QStringList, board);
    QFETCH(int, from);
    QFETCH(QString, typed);
    QFETCH(int, slot);
    QCOMPARE(pikoran::access::BoardKeys::FindLetter(board, from, typed), slot);
}

// A question played from the focused button: number keys click panels, typing
// arranges the answer, an input method's commit counts as typing.
void WindowTest::keysPlayAQuestion() {
    open();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    pickProblemFile("ABCDE\r\n");
    probe().button("Button2")->setFocus();
    const auto press = [](const QString& keys) {
        for (const QChar c : keys) {
            if (c == u'\b') QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            else QTest::keyClicks(QApplication::focusWidget(), QString(c));
        }
    };
    // Before a question the board takes no keys.
    press("1a");
    QCOMPARE(form_->game().fields().clickCount, 0);
    QCOMPARE(boardCaptions().join(QString()), QStringLiteral("*ピコランポロリン*"));

    QTest::keyClick(probe().button("Button2"), Qt::Key_Return);
    for (int i = 0; i < 18 && probe().timer("Timer1")->isActive(); ++i) form_->Timer1Timer();
    QStringList board = boardCaptions();
    QCOMPARE(board.size(), 5);

    // 1 picks the first panel, 1 again puts it back; 6 is no panel of a five-letter board.
    press("1");
    QCOMPARE(form_->game().fields().clickCount, 1);
    QCOMPARE(probe().panel("Panel2")->y(), 30);
    QVERIFY(pikoran::access::IsPicked(probe().panel("Panel2")));
    press("1");
    QCOMPARE(form_->game().fields().clickCount, 0);
    QCOMPARE(probe().panel("Panel2")->y(), 40);
    QVERIFY(!pikoran::access::IsPicked(probe().panel("Panel2")));
    press("6");
    QCOMPARE(form_->game().fields().clickCount, 0);
    // 5 then 1: the last letter to the front, as two clicks would.
    press("51");
    board.move(4, 0);
    QCOMPARE(boardCaptions(), board);

    // Typing brings each letter to the first place not yet typed; Backspace takes the
    // last one back, so the next letter goes there instead.
    press("ab");
    QCOMPARE(boardCaptions().mid(0, 2), (QStringList{"A", "B"}));
    press("\bc");
    QCOMPARE(boardCaptions().mid(0, 2), (QStringList{"A", "C"}));
    press("bde");
    QCOMPARE(boardCaptions().join(QString()), QStringLiteral("ACBDE"));
    press("\b\b\b\bbcde");
    QCOMPARE(boardCaptions().join(QString()), QStringLiteral("ABCDE"));
    // Letters that are all arranged already, or not on the board, change nothing.
    press("az ");
    QCOMPARE(boardCaptions().join(QString()), QStringLiteral("ABCDE"));
    QCOMPARE(form_->game().fields().clickCount, 0);
    // A picked panel: its own letter puts it back.
    press("3");
    QVERIFY(pikoran::access::IsPicked(probe().panel("Panel4")));
    press("c");
    QCOMPARE(form_->game().fields().clickCount, 0);
    QCOMPARE(boardCaptions().join(QString()), QStringLiteral("ABCDE"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), probe().button("Button1"));
    QTest::keyClick(probe().button("Button1"), Qt::Key_Return);
    QCOMPARE(probe().label("Label10")->caption(), QStringLiteral("1"));

    // The next question, typed through an input method in full-width letters, from
    // whichever button has the focus.
    form_->Button2Click();
    for (int i = 0; i < 18 && probe().timer("Timer1")->isActive(); ++i) form_->Timer1Timer();
    QInputMethodEvent preedit(QStringLiteral("ｅｄ"), {});
    QApplication::sendEvent(probe().button("Button1"), &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ＡＢＣＤＥ"));
    QApplication::sendEvent(probe().button("Button1"), &commit);
    QCOMPARE(boardCaptions().join(QString()), QStringLiteral("ABCDE"));
    QVERIFY(probe().button("Button1")->testAttribute(Qt::WA_InputMethodEnabled));
    QTest::keyClick(probe().button("Button1"), Qt::Key_Space);
    QCOMPARE(probe().label("Label10")->caption(), QStringLiteral("2"));
    QVERIFY(boxes_->messages.isEmpty());
}

// What the keyboard shows, and only once it is used: the typing mark after the first
// typed letter, moved back by Backspace, gone with the next deal; the text an input
// method composes, under the typing place; F1's key list; the record's reset key;
// full-width digits in the speed list.
void WindowTest::keysShowWhereTypingGoes() {
    open("1500\r\nkeep me\r\n");
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    pickProblemFile("ABCDE\r\n");
    const auto typingMark = [this] { return probe().panel("Panel1")->findChild<QWidget*>(QStringLiteral("typingMark")); };
    const auto markAt = [&](int slot) {
        QWidget* mark = typingMark();
        return mark != nullptr && mark->isVisible() && mark->x() == probe().letterPanel(slot)->x();
    };
    QTest::keyClick(probe().button("Button2"), Qt::Key_Return);
    for (int i = 0; i < 18 && probe().timer("Timer1")->isActive(); ++i) form_->Timer1Timer();
    QVERIFY(typingMark() == nullptr || !typingMark()->isVisible());
    QTest::keyClick(probe().button("Button2"), Qt::Key_1);  // a number key moves, but types nothing
    QTest::keyClick(probe().button("Button2"), Qt::Key_1);
    QVERIFY(typingMark() == nullptr || !typingMark()->isVisible());

    QTest::keyClicks(probe().button("Button2"), QStringLiteral("ab"));
    QVERIFY(markAt(2));
    QTest::keyClick(probe().button("Button2"), Qt::Key_Backspace);
    QVERIFY(markAt(1));
    QTest::keyClick(probe().button("Button2"), Qt::Key_Backspace);
    QVERIFY(markAt(0));
    QTest::keyClicks(probe().button("Button2"), QStringLiteral("abcde"));
    QVERIFY(!typingMark()->isVisible());  // no place is left to type

    // The composition shows under the typing place, and goes once committed.
    QTest::keyClick(probe().button("Button2"), Qt::Key_Backspace);
    QInputMethodEvent composing(QStringLiteral("ｅ"), {});
    QApplication::sendEvent(probe().button("Button2"), &composing);
    auto* composition = probe().panel("Panel1")->findChild<QLabel*>(QStringLiteral("composition"));
    QVERIFY(composition != nullptr && composition->isVisible());
    QCOMPARE(composition->text(), QStringLiteral("ｅ"));
    QCOMPARE(composition->x(), probe().letterPanel(4)->x());
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("ｅ"));
    QApplication::sendEvent(probe().button("Button2"), &committed);
    QVERIFY(!composition->isVisible());

    // A new deal starts without the mark.
    form_->Button2Click();
    for (int i = 0; i < 18 && probe().timer("Timer1")->isActive(); ++i) form_->Timer1Timer();
    QVERIFY(!typingMark()->isVisible());

    // F1 shows the keys over the board, F1 again hides them.
    QTest::keyClick(probe().button("Button2"), Qt::Key_F1);
    auto* keys = probe().panel("Panel1")->findChild<QLabel*>(QStringLiteral("keyList"));
    QVERIFY(keys != nullptr && keys->isVisible());
    QCOMPARE(keys->text(), pikoran::access::BoardKeys::KeysHelp());
    QVERIFY(keys->text().contains(QStringLiteral("Ctrl+Shift+Delete")));
    QTest::keyClick(probe().button("Button2"), Qt::Key_F1);
    QVERIFY(!keys->isVisible());

    // Ctrl+Shift+Delete resets the best record as a click on its box does; Delete
    // alone or with one modifier does nothing.
    QCOMPARE(form_->game().fields().bestScore, 1500);
    for (const Qt::KeyboardModifiers mods : {Qt::KeyboardModifiers(Qt::NoModifier), Qt::KeyboardModifiers(Qt::ControlModifier),
                                              Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        QTest::keyClick(probe().button("Button2"), Qt::Key_Delete, mods);
        QCOMPARE(form_->game().fields().bestScore, 1500);
    }
    QTest::keyClick(probe().button("Button2"), Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(form_->game().fields().bestScore, 0);
    QCOMPARE(probe().label("Label12")->caption(), QStringLiteral("0"));
    QTRY_COMPARE(ReadFile(folder_->file("hi.dat")), QByteArray("0\r\nkeep me\r\n"));

    // Full-width digits committed into the speed list choose their item.
    QLineEdit* edit = probe().speedBox()->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QInputMethodEvent digits;
    digits.setCommitString(QStringLiteral("３００"));
    QApplication::sendEvent(edit, &digits);
    QCOMPARE(probe().speedBox()->itemIndex(), 2);
    QCOMPARE(edit->text(), QStringLiteral("300"));
}

void WindowTest::keysForTheBrowserAndTheSpeedList() {
    open();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    WriteFile(folder_->file("a.txt"), "AB\r\n");
    WriteFile(folder_->file("b.txt"), "CD\r\nEF\r\n");
    probe().browser()->setDirectory(folder_->path());
    auto* files = probe().browser()->fileList();

    // F3: the file list; moving in it loads the file there; Escape: back to "はじめる".
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
    QCOMPARE(QApplication::focusWidget(), files);
    QTest::keyClick(files, Qt::Key_Down);
    QTest::keyClick(files, Qt::Key_Down);
    QCOMPARE(probe().browser()->fileName(), folder_->file("b.txt"));
    QTRY_COMPARE(form_->game().Memo1().size(), 2u);  // read off the window's thread
    QTest::keyClick(files, Qt::Key_Up);
    QTRY_COMPARE(form_->game().Memo1().size(), 1u);
    QTest::keyClick(files, Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), probe().button("Button2"));

    // F2: the folder list, whose own keys then go to a folder.
    QTest::keyClick(probe().button("Button2"), Qt::Key_F2);
    QCOMPARE(QApplication::focusWidget(), probe().browser()->directoryList());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), probe().button("Button2"));

    // F4: the speed list, its text selected so typing replaces it.
    QTest::keyClick(probe().button("Button2"), Qt::Key_F4);
    QVERIFY(QApplication::focusWidget() == probe().speedBox() || probe().speedBox()->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_1);
    QCOMPARE(probe().speedBox()->itemIndex(), 0);
    // F4 there opens its list, as it always did.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QTRY_VERIFY(probe().speedBox()->view()->isVisible());
    probe().speedBox()->hidePopup();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), probe().button("Button2"));

    // And the question is dealt at that pace.
    QTest::keyClick(probe().button("Button2"), Qt::Key_Return);
    for (int i = 0; i < 18 && probe().timer("Timer1")->isActive(); ++i) form_->Timer1Timer();
    QCOMPARE(probe().timer("Timer2")->interval(), 100);
    QCOMPARE(boardCaptions().size(), 2);
}

namespace {
// Every text of every node below `node`, one string.
QString AllTexts(QAccessibleInterface* node) {
    QString all;
    for (QAccessible::Text t : {QAccessible::Name, QAccessible::Value, QAccessible::Description, QAccessible::Help}) {
        all += node->text(t) + u'|';
    }
    if (QAccessibleTextInterface* text = node->textInterface()) all += text->text(0, text->characterCount()) + u'|';
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* child = node->child(i)) all += AllTexts(child);
    }
    return all;
}
}  // namespace


void WindowTest::screenReaderTree() {
    const auto node = [](QObject* object) { return QAccessible::queryAccessibleInterface(object); };
    open();
    pickProblemFile("QRS,SRQ?\r\n");
    QAccessibleInterface* root = node(form_.get());

    // Before the deal the placeholders say nothing; after it, the answers can't be found.
    QVERIFY(!AllTexts(root).contains(QStringLiteral("Edit3")));
    ClickOn(*form_, probe().button("Button2"));
    for (int i = 0; i < 18 && probe().timer("Timer1")->isActive(); ++i) form_->Timer1Timer();
    for (QLineEdit* box : {probe().edit("Edit2"), probe().edit("Edit3"), probe().edit("Edit4")}) {
        QCOMPARE(node(box)->text(QAccessible::Name), QString());
        QCOMPARE(node(box)->text(QAccessible::Value), QString());
    }
    QVERIFY(!AllTexts(root).contains(QStringLiteral("QRS")));
    QVERIFY(!AllTexts(root).contains(QStringLiteral("SRQ")));

    // The window is a frame; only the controls on screen are in the tree: the board
    // lists its three letters, none of the seven hidden panels.
    QCOMPARE(root->role(), QAccessible::Window);
    QAccessibleInterface* boardNode = node(probe().panel("Panel1"));
    QList<QObject*> listed;
    for (int i = 0; i < boardNode->childCount(); ++i) {
        listed << boardNode->child(i)->object();
        QCOMPARE(boardNode->indexOfChild(boardNode->child(i)), i);
    }
    for (int slot = 0; slot < 10; ++slot) QCOMPARE(listed.contains(probe().letterPanel(slot)), slot < 3);
    QVERIFY(!listed.contains(probe().edit("Edit2")) && node(probe().edit("Edit2"))->parent()->indexOfChild(node(probe().edit("Edit2"))) == -1);
    // The buttons, where the focus stays, say the board and where the keys are.
    QCOMPARE(node(probe().button("Button3"))->text(QAccessible::Description),
             QStringLiteral("ボード: %1 エフ 1: キーのいちらん").arg(Named(boardCaptions().join(QString()))));

    // Letter panels: buttons with their letter, place and picked state, and a press.
    const QStringList board = boardCaptions();
    for (int slot = 0; slot < 10; ++slot) {
        QAccessibleInterface* panel = node(probe().letterPanel(slot));
        QCOMPARE(panel->role(), QAccessible::Button);
        if (slot >= 3) {
            QCOMPARE(panel->text(QAccessible::Description), QString());
            continue;
        }
        QCOMPARE(panel->text(QAccessible::Name), NameOf(board[slot]));
        QCOMPARE(panel->text(QAccessible::Description), QStringLiteral("%1 / 3").arg(slot + 1));
        QVERIFY(panel->state().checkable);
        QVERIFY(!panel->state().checked);
    }
    node(probe().panel("Panel3"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(node(probe().panel("Panel3"))->state().checked);
    node(probe().panel("Panel6"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());  // hidden
    QVERIFY(node(probe().panel("Panel3"))->state().checked);
    node(probe().panel("Panel3"))->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QVERIFY(!node(probe().panel("Panel3"))->state().checked);

    // A wrong answer: the mascot says so. (The offscreen platform sends no events
    // to a screen reader: the test on the accessibility bus listens for those.)
    if (boardCaptions().join(QString()) == "QRS" || boardCaptions().join(QString()) == "SRQ") {
        ClickOn(*form_, probe().panel("Panel2"));
        ClickOn(*form_, probe().panel("Panel3"));
    }
    ClickOn(*form_, probe().button("Button1"));
    QCOMPARE(node(probe().panel("Panel16"))->text(QAccessible::Name), QStringLiteral("ちがうよー"));
    // What was said came as notifications: the deal with its letters, the picks, the
    // judgement; none of them says the answer.
    const auto said = [this] { return Notifications(*form_); };
    QVERIFY2(said().contains(QStringLiteral("ちがうよー")), qPrintable(said()));
    QVERIFY(!said().contains(Named(QStringLiteral("QRS"))) && !said().contains(Named(QStringLiteral("SRQ"))));
    QVERIFY(!said().contains(QStringLiteral("(no notification)")));

    // Giving up shows the first answer, and now it may be read.
    ClickOn(*form_, probe().button("Button3"));
    QCOMPARE(node(probe().panel("Panel16"))->text(QAccessible::Name), QStringLiteral("まいったか"));
    QCOMPARE(node(probe().edit("Edit2"))->text(QAccessible::Name), QStringLiteral("こたえ QRS"));
    QVERIFY(node(probe().edit("Edit2"))->parent()->indexOfChild(node(probe().edit("Edit2"))) >= 0);  // now in the tree
    QVERIFY2(said().contains(QStringLiteral("まいったか。 こたえ ") + Named(QStringLiteral("QRS"))), qPrintable(said()));
    QCOMPARE(node(probe().edit("Edit3"))->text(QAccessible::Name), QString());

    // Names for what has no text of its own.
    QCOMPARE(node(probe().speedBox())->text(QAccessible::Name), QStringLiteral("タイマー (ミリびょう)"));
    QCOMPARE(node(probe().speedBox())->text(QAccessible::Value), QStringLiteral("500"));
    QCOMPARE(node(probe().progressBar())->text(QAccessible::Name), QStringLiteral("のこりじかん"));
    QVERIFY(node(probe().progressBar())->valueInterface() != nullptr);
    QCOMPARE(node(probe().browser()->directoryList())->text(QAccessible::Name), QStringLiteral("フォルダ"));
    QCOMPARE(node(probe().browser()->fileList())->text(QAccessible::Name), QStringLiteral("もんだいファイル"));

    // Choosing a file through the list's own accessible selection loads it.
    WriteFile(folder_->file("zz.txt"), "AB\r\nCD\r\nEF\r\n");
    probe().browser()->setDirectory(folder_->path());
    QAccessibleTableInterface* files = node(probe().browser()->fileList())->tableInterface();
    QVERIFY(files != nullptr);
    QVERIFY(files->selectRow(1));
    QCOMPARE(probe().browser()->fileName(), folder_->file("zz.txt"));
    QTRY_COMPARE(form_->game().Memo1().size(), 3u);
    // Toggled through its own action, the chosen name stays chosen.
    QAccessibleInterface* chosen = files->cellAt(1, 0);
    QVERIFY(chosen != nullptr && chosen->actionInterface() != nullptr);
    chosen->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    QCOMPARE(probe().browser()->fileName(), folder_->file("zz.txt"));
}

void WindowTest::speedListTyping_data() {
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("listed");  // the item marked, and chosen, once the list is opened
    QTest::newRow("a digit picks and completes") << QList<int>{Qt::Key_2} << "200" << 1 << "00" << 1;
    QTest::newRow("typing on follows the items") << QList<int>{Qt::Key_1, Qt::Key_0, Qt::Key_0, Qt::Key_0} << "1000" << 9
                                                 << "" << 9;
    QTest::newRow("typed over the completion") << QList<int>{Qt::Key_9, Qt::Key_0} << "900" << 8 << "0" << 8;
    // Opening the list leaves the box, and text that names an item then chooses it.
    QTest::newRow("backspace chooses none") << QList<int>{Qt::Key_1, Qt::Key_0, Qt::Key_0, Qt::Key_0, Qt::Key_Backspace}
                                            << "100" << -1 << "" << 0;
    QTest::newRow("backspace takes the completion away") << QList<int>{Qt::Key_3, Qt::Key_Backspace} << "3" << -1 << ""
                                                         << -1;
    QTest::newRow("backspace after no item") << QList<int>{Qt::Key_3, Qt::Key_5, Qt::Key_Backspace} << "3" << -1 << ""
                                             << -1;
    QTest::newRow("delete chooses none") << QList<int>{Qt::Key_4, Qt::Key_Delete} << "4" << -1 << "" << -1;
    QTest::newRow("no such item") << QList<int>{Qt::Key_9, Qt::Key_X} << "9x" << -1 << "" << -1;
    QTest::newRow("letters") << QList<int>{Qt::Key_A} << "a" << -1 << "" << -1;
}

void WindowTest::speedListTyping() {
    QFETCH(QList<int>, keys);
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, selected);
    QFETCH(int, listed);
    open();
    auto* combo = probe().speedBox();
    QLineEdit* edit = combo->lineEdit();
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    // Keys go where the window sends them: the box has the focus and hands them
    // on to its line edit.
    QCOMPARE(QApplication::focusWidget(), combo);
    for (const int key : keys) QTest::keyClick(QApplication::focusWidget(), static_cast<Qt::Key>(key));
    QCOMPARE(edit->text(), text);
    QCOMPARE(edit->selectedText(), selected);
    QCOMPARE(combo->itemIndex(), index);
    QCOMPARE(form_->game().speedChoice(), index);

    // The opened list marks the chosen item, and none when none is chosen; the
    // typed text stays.
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndexList marked = view->selectionModel()->selectedIndexes();
    QCOMPARE(marked.isEmpty() ? -1 : marked.front().row(), listed);
    QCOMPARE(view->currentIndex().row(), listed);
    QCOMPARE(combo->itemIndex(), listed);
    QCOMPARE(edit->text(), text);
    combo->hidePopup();
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(combo->itemIndex(), listed);
}

void WindowTest::speedListPickedFromTheDropDown() {
    open();
    auto* combo = probe().speedBox();
    QCOMPARE(combo->maxVisibleItems(), 8);
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) items << combo->itemText(i);
    QCOMPARE(items, QString("100 200 300 400 500 600 700 800 900 1000").split(' '));
    // After typing had chosen none, picking from the list chooses again.
    QTest::mouseClick(combo->lineEdit(), Qt::LeftButton);
    combo->lineEdit()->selectAll();
    QTest::keyClick(combo->lineEdit(), Qt::Key_X);
    QCOMPARE(form_->game().speedChoice(), -1);
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(4, 0)).center());
    QTRY_COMPARE(form_->game().speedChoice(), 4);
    QCOMPARE(combo->currentText(), QStringLiteral("500"));

    // Text that names an item chooses it when the player leaves the box (Enter or
    // another control), so the list never shows "100" while the game has none.
    combo->lineEdit()->selectAll();
    for (const auto key : {Qt::Key_1, Qt::Key_0, Qt::Key_0, Qt::Key_0, Qt::Key_Backspace})
        QTest::keyClick(combo->lineEdit(), key);
    QCOMPARE(form_->game().speedChoice(), -1);
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QCOMPARE(form_->game().speedChoice(), 0);

    // A choice the program makes reaches the game as well.
    combo->setItemIndex(2);
    QCOMPARE(form_->game().speedChoice(), 2);
    combo->setItemIndex(-1);
    QCOMPARE(form_->game().speedChoice(), -1);
}

// ---- playing through the window -------------------------------------------------------------

void WindowTest::dealRendersTheBoard() {
    open();
    // ソー～① with two level marks, in code page 932.
    pickProblemFile("\x83\x5c\x81\x5b\x81\x60\x87\x40??\r\n");
    QCOMPARE(form_->game().Memo1().size(), std::size_t{1});
    // The handler itself, so no drop-in tick can run before the start is checked:
    // the first cue of a run may open the sound libraries inside it, and a click
    // through the window lets pending timers run once the handler returns.
    form_->Button2Click();

    QStringList dealt = boardCaptions();
    QCOMPARE(dealt.size(), 4);
    QStringList sorted = dealt;
    sorted.sort();
    QStringList expected = {"ソ", "ー", "～", "①"};
    expected.sort();
    QCOMPARE(sorted, expected);
    QVERIFY(dealt.contains(QString(QChar(0xFF5E))));  // 0x8160 is the full-width tilde
    for (int slot = 0; slot < 10; ++slot) {
        FormPanel* panel = probe().letterPanel(slot);
        QCOMPARE(panel->isVisibleTo(form_.get()), slot < 4);
        if (slot < 4) QCOMPARE(panel->accessibleName(), NameOf(dealt[slot]));
        QCOMPARE(panel->y(), -50);
    }
    QCOMPARE(probe().label("Label14")->caption(), QStringLiteral("??"));
    QCOMPARE(probe().label("Label9")->caption(), QStringLiteral("1"));
    QCOMPARE(probe().label("Label10")->caption(), QStringLiteral("0"));
    QVERIFY(!probe().label("Label13")->isVisible());
    QCOMPARE(probe().label("Label1")->caption(), QStringLiteral("わかんないだろー"));
    QCOMPARE(probe().shape("Shape4")->geometry(), QRect(8, 67, 97, 9));
    QCOMPARE(probe().edit("Edit2")->text(), QStringLiteral("ソー～①"));
    QVERIFY(!probe().edit("Edit2")->isVisibleTo(form_.get()));

    // The real timers drop the panels in and start the countdown at the chosen pace.
    QTRY_VERIFY(probe().timer("Timer2")->isActive());
    QVERIFY(!probe().timer("Timer1")->isActive());
    QCOMPARE(probe().timer("Timer2")->interval(), 500);
    QCOMPARE(probe().timer("Timer2")->timerType(), Qt::PreciseTimer);
    for (int slot = 0; slot < 4; ++slot) QCOMPARE(probe().letterPanel(slot)->y(), 40);
    QCOMPARE(probe().progressBar()->value(), 59);
    form_->Timer2Timer();
    QCOMPARE(probe().progressBar()->value(), 58);
    // "はじめる" during play does nothing.
    ClickOn(*form_, probe().button("Button2"));
    QCOMPARE(probe().label("Label9")->caption(), QStringLiteral("1"));
}

void WindowTest::giveUpShowsTheAnswer() {
    open();
    pickProblemFile("ABC,BCA,CAB\r\n");
    ClickOn(*form_, probe().button("Button2"));
    ClickOn(*form_, probe().button("Button3"));  // during the drop-in: refused
    QVERIFY(!probe().edit("Edit2")->isVisibleTo(form_.get()));
    for (int i = 0; i < 18 && probe().timer("Timer1")->isActive(); ++i) form_->Timer1Timer();
    ClickOn(*form_, probe().button("Button3"));
    QVERIFY(probe().edit("Edit2")->isVisibleTo(form_.get()));
    QCOMPARE(probe().edit("Edit2")->text(), QStringLiteral("ABC"));
    QVERIFY(!probe().edit("Edit3")->isVisibleTo(form_.get()));
    QVERIFY(!probe().timer("Timer2")->isActive());
    QCOMPARE(probe().panel("Panel2")->color(), QColor(255, 0, 0));
    QCOMPARE(probe().label("Label1")->caption(), QStringLiteral("まいったか"));
    QCOMPARE(probe().shape("Shape4")->geometry(), QRect(8, 67, 97, 25));

    // With no speed chosen the countdown stands still after its first step.
    QTest::mouseClick(probe().speedBox()->lineEdit(), Qt::LeftButton);
    probe().speedBox()->lineEdit()->selectAll();
    QTest::keyClick(probe().speedBox()->lineEdit(), Qt::Key_X);
    ClickOn(*form_, probe().button("Button2"));
    for (int i = 0; i < 18 && probe().timer("Timer1")->isActive(); ++i) form_->Timer1Timer();
    QCOMPARE(probe().progressBar()->value(), 59);
    QVERIFY(!probe().timer("Timer2")->isActive());
    QVERIFY(!probe().edit("Edit2")->isVisibleTo(form_.get()));
}

// The cue sink the form was handed hears every cue of the game's, in order.
void WindowTest::cuesGoToTheSinkInOrder() {
    using pikoran::game::Cue;
    open();
    pickProblemFile("ABCD\r\n");
    std::vector<pikoran::game::Cue>& played = doubles_->cues.played;
    QVERIFY(played.empty());
    dealAndLand();
    ClickOn(*form_, probe().letterPanel(0));
    ClickOn(*form_, probe().letterPanel(1));
    ClickOn(*form_, probe().button("Button3"));
    QCOMPARE(played, (std::vector<Cue>{Cue::Dealt, Cue::Click, Cue::Click, Cue::Lost}));

    played.clear();
    dealAndLand();
    solveBoard();
    ClickOn(*form_, probe().button("Button1"));
    QVERIFY(played.size() >= 2);
    QCOMPARE(played.front(), Cue::Dealt);
    QCOMPARE(played.back(), Cue::Correct);
    QCOMPARE(std::count(played.begin(), played.end(), Cue::Click), static_cast<std::ptrdiff_t>(played.size() - 2));
}

void WindowTest::fullGameSetsANewBest() {
    open("0\r\nsecond line\r\n");
    pickProblemFile("ABCD\r\nWXYZ?\r\nKLMNOP??\r\n");
    for (int question = 1; question <= 10; ++question) {
        dealAndLand();
        QCOMPARE(probe().label("Label9")->caption(), QString::number(question));
        solveBoard();
        ClickOn(*form_, probe().button("Button1"));
        QCOMPARE(probe().label("Label10")->caption(), QString::number(question));
        QCOMPARE(probe().panel("Panel2")->color(), QColor(0, 255, 255));
        QCOMPARE(probe().shape("Shape1")->brushColor(), QColor(0, 255, 255));
        QCOMPARE(probe().panel("Panel14")->isVisibleTo(form_.get()), question == 10);
    }
    const QString score = probe().label("Label7")->caption();
    QVERIFY(score.toInt() > 0);
    QVERIFY(probe().shape("Shape9")->isVisible());
    QCOMPARE(probe().label("Label12")->caption(), score);
    QCOMPARE(probe().panel("Panel14")->accessibleName(), QStringLiteral("ただいまのきろく ") + score);
    QTRY_COMPARE(ReadFile(folder_->file("hi.dat")), score.toLatin1() + "\r\nsecond line\r\n");
    QVERIFY(boxes_->errors.isEmpty());
    QVERIFY(boxes_->messages.isEmpty());
    // The red frame shows 8 pixels wide around the yellow final-score box.
    const QImage shot = probe().clientArea()->grab().toImage();
    QCOMPARE(shot.pixelColor(16 + 32 + 4, 168 + 104 + 4), QColor(255, 0, 0));
    QCOMPARE(shot.pixelColor(56 + 4, 280 - 4), QColor(255, 0, 0));
    QCOMPARE(shot.pixelColor(56 + 150, 280 + 45), QColor(255, 255, 0));
    QDir().mkpath(QDir(QCoreApplication::applicationDirPath()).filePath("artefacts"));
    shot.save(QDir(QCoreApplication::applicationDirPath()).filePath("artefacts/game_over.png"));

    // The next deal starts a new game and hides the final score.
    dealAndLand();
    QCOMPARE(probe().label("Label9")->caption(), QStringLiteral("1"));
    QVERIFY(!probe().panel("Panel14")->isVisibleTo(form_.get()));
    QVERIFY(!probe().shape("Shape9")->isVisible());
}

void WindowTest::failuresInHandlersShowTheErrorBox() {
    open("10\r\n");
    pickProblemFile("ABC\r\n");
    // A problem file gone since it was listed: the error, and the lines loaded before stay.
    QVERIFY(QFile::remove(folder_->file("words.txt")));
    auto* list = probe().browser()->fileList();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTRY_VERIFY(!form_->loadingProblemFile());
    QCOMPARE(boxes_->errors, QStringList{QStringLiteral("ファイル %1 は開けません").arg(folder_->file("words.txt"))});
    QCOMPARE(form_->game().Memo1().ToVector(), std::vector<std::string>{"ABC"});

    // A record that can't be written: the error, and the new best stays on screen.
    QVERIFY(QFile::remove(folder_->file("hi.dat")));
    QVERIFY(QDir(folder_->path()).mkdir("hi.dat"));
    ClickAt(*form_, probe().panel("Panel15"), {120, 28});
    QCOMPARE(probe().label("Label12")->caption(), QStringLiteral("0"));  // at once, before the save answers
    QTRY_COMPARE(boxes_->errors.size(), 2);
    QCOMPARE(boxes_->errors[1], QStringLiteral("ファイル %1 を作成できません").arg(folder_->file("hi.dat")));
    QCOMPARE(probe().label("Label12")->caption(), QStringLiteral("0"));

    // A folder the browser can't enter is reported in the same box, once the
    // event loop runs.
    probe().browser()->setDirectory(folder_->file("gone"));
    QCOMPARE(boxes_->errors.size(), 2);
    QTRY_COMPARE(boxes_->errors.size(), 3);
    QVERIFY(boxes_->errors[2].contains(folder_->file("gone")));

    // Lines that deal nothing answer with the simple message box.
    pickProblemFile("\r\n\r\n", QStringLiteral("empty.txt"));
    ClickOn(*form_, probe().button("Button2"));
    QCOMPARE(boxes_->messages, QStringList{QStringLiteral("問題文がないよ")});
    QCOMPARE(boardCaptions(), QStringList{});
}

// A file from a Windows archive, its name in code page 932: listed by its decoded
// name, read by its own bytes, and named so in the error box once it has gone.
void WindowTest::problemFileNamedInCodePage932() {
    open();
    const QByteArray native = QFile::encodeName(folder_->path()) + "/\x96\xe2\x91\xe8.txt";  // 問題.txt
    {
        std::ofstream file(native.constData(), std::ios::binary);
        file << "\x82\xd2\x82\xb1\r\n";  // ぴこ
    }
    probe().browser()->setDirectory(folder_->path());
    auto* list = probe().browser()->fileList();
    QCOMPARE(list->names(), QStringList{QStringLiteral("問題.txt")});
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTRY_VERIFY(!form_->loadingProblemFile());
    QCOMPARE(form_->game().Memo1().ToVector(), std::vector<std::string>{"\x82\xd2\x82\xb1"});
    ClickOn(*form_, probe().button("Button2"));
    QStringList dealt = boardCaptions();
    dealt.sort();
    QCOMPARE(dealt, QStringList({"こ", "ぴ"}));

    QCOMPARE(::unlink(native.constData()), 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTRY_VERIFY(!form_->loadingProblemFile());
    QCOMPARE(boxes_->errors, QStringList{QStringLiteral("ファイル %1 は開けません").arg(folder_->file("問題.txt"))});
}

// ---- boxes, text and icon -------------------------------------------------------------------

void WindowTest::errorBoxText_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("Japanese gets a full stop") << "ファイル /x/hi.dat は開けません" << "ファイル /x/hi.dat は開けません.";
    QTest::newRow("empty stays empty") << "" << "";
    QTest::newRow("already a full stop") << "done." << "done.";
    QTest::newRow("below the full stop: !") << "oops!" << "oops!";
    QTest::newRow("below the full stop: -") << "a-" << "a-";
    QTest::newRow("just above: /") << "a/" << "a/.";
    QTest::newRow("a digit") << "code 1" << "code 1.";
    QTest::newRow("a closing quote") << "'abc'" << "'abc'";
    QTest::newRow("a letter") << "std::bad_alloc" << "std::bad_alloc.";
}

void WindowTest::errorBoxText() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(pikoran::ui::ErrorBoxText(message), shown);
}

void WindowTest::realBoxesHaveNoTitle() {
    struct Seen {
        QString title, text;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        int buttons = 0;
    };
    const auto inspect = [](Seen& seen) {
        QTimer::singleShot(0, [&seen] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            seen = {box->windowHandle() ? box->windowHandle()->title() : QStringLiteral("<no window>"), box->text(),
                    box->icon(), static_cast<int>(box->buttons().size())};
            box->accept();
        });
    };
    Seen error;
    inspect(error);
    pikoran::ui::ShowErrorBox(nullptr, QStringLiteral("ファイル /x は開けません"));
    QCOMPARE(error.title.trimmed(), QString());  // blank, so no name is put in its place
    QCOMPARE(error.text, QStringLiteral("ファイル /x は開けません."));
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.buttons, 1);
    Seen message;
    inspect(message);
    pikoran::ui::ShowMessageBox(nullptr, QStringLiteral("問題ファイルを選んでね"));
    QCOMPARE(message.title.trimmed(), QString());
    QCOMPARE(message.text, QStringLiteral("問題ファイルを選んでね"));
    QCOMPARE(message.icon, QMessageBox::NoIcon);
    QCOMPARE(message.buttons, 1);
}

void WindowTest::cp932Decoding_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("ソ with a 0x5C trail byte") << QByteArray("\x83\x5c") << "ソ";
    QTest::newRow("long vowel mark") << QByteArray("\x81\x5b") << "ー";
    QTest::newRow("wave dash is the full-width tilde") << QByteArray("\x81\x60") << QString(QChar(0xFF5E));
    QTest::newRow("circled one") << QByteArray("\x87\x40") << "①";
    QTest::newRow("ascii and backslash") << QByteArray("a\\b") << "a\\b";
    QTest::newRow("half-width katakana") << QByteArray("\xb1") << "ｱ";
    QTest::newRow("no character") << QByteArray("\xff") << QString(QChar(0xFFFD));
    QTest::newRow("lead byte at the end") << QByteArray("A\x81") << QStringLiteral("A") + QChar(0xFFFD);
    QTest::newRow("bad trail byte") << QByteArray("\x81\x20Z") << QString(QChar(0xFFFD)) + QStringLiteral(" Z");
    QTest::newRow("empty") << QByteArray() << "";
}

void WindowTest::cp932Decoding() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const std::string_view view(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    QCOMPARE(pikoran::platform::FromCp932(view), text);
    QCOMPARE(pikoran::platform::detail::FromCp932ViaIconv(view), text);
}

void WindowTest::iconAndScreenshot() {
    const QString artefacts = QDir(QCoreApplication::applicationDirPath()).filePath("artefacts");
    QVERIFY(QDir().mkpath(artefacts));
    for (const int size : {32, 64, 128}) {
        const QImage icon = pikoran::controls::PikoranIconImage(size);
        QCOMPARE(icon.size(), QSize(size, size));
        const auto at = [&](double x, double y) { return icon.pixelColor(int(x * size / 32), int(y * size / 32)); };
        QCOMPARE(at(0, 0).alpha(), 0);            // transparent around the skull
        QVERIFY(at(11, 12).red() > 200 && at(11, 12).green() < 40);  // a red eye
        QCOMPARE(at(11.5, 24), QColor(Qt::white));  // a tooth
        const QColor bone = at(16, 5);
        QVERIFY(bone.red() == bone.green() && bone.green() == bone.blue() && bone.red() > 100 && bone.red() < 220);
        QVERIFY(icon.save(QDir(artefacts).filePath(QStringLiteral("icon%1.png").arg(size))));
    }
    // The window icon comes at several sizes, each drawn for itself.
    const QList<QSize> sizes = pikoran::controls::PikoranIcon().availableSizes();
    for (const int size : {16, 24, 32, 48, 64}) QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));

    open();
    const QImage shot = probe().clientArea()->grab().toImage();
    QVERIFY(shot.save(QDir(artefacts).filePath("window.png")));
    // A few pixels against the design: black window, lime top panel, white board,
    // blue letter panels, yellow boxes.
    QCOMPARE(shot.pixelColor(5, 5), QColor(0, 0, 0));
    QCOMPARE(shot.pixelColor(16 + 236, 16 + 50), QColor(0, 255, 0));
    QCOMPARE(shot.pixelColor(16 + 100, 168 + 120), QColor(255, 255, 255));
    QCOMPARE(shot.pixelColor(16 + 16 + 6, 168 + 40 + 6), QColor(0, 0, 255));
    QCOMPARE(shot.pixelColor(16 + 240 + 120, 16 + 8 + 28), QColor(255, 255, 0));
}

// A desktop whose font is italic and underlined: the form's own lettering stays upright
// and plain, on every control that draws text.
void WindowTest::desktopFontStyleStaysOut() {
    const QFont desktop = QApplication::font();
    QFont slanted = desktop;
    slanted.setItalic(true);
    slanted.setUnderline(true);
    slanted.setStrikeOut(true);
    QApplication::setFont(slanted);
    const auto restore = qScopeGuard([&desktop] { QApplication::setFont(desktop); });
    open();
    const QList<QWidget*> widgets = form_->findChildren<QWidget*>();
    QVERIFY(widgets.size() > 20);
    for (const QWidget* widget : widgets) {
        const QFont font = widget->font();
        QVERIFY2(!font.italic() && !font.underline() && !font.strikeOut(), qPrintable(widget->objectName()));
    }
}

// ---- hints, mute, the untimed pace, the key list -----------------------------------------

// F5: nothing of the hint shows or is said before it; then the mascot's balloon holds
// it wrapped, the screen reader hears it, and the solved question scores half.
void WindowTest::hintKeyShowsSaysAndCharges() {
    open();
    const QString hint = QStringLiteral("アルファベットのはじめから五つの文字をじゅんばんにならべよう");
    WriteFile(folder_->file("words.hints"), "ABCDE\t" + hint.toUtf8() + "\n");
    pickProblemFile("ABCDE\r\n");
    dealAndLand();
    const auto balloon = [this] { return probe().panel("Panel16")->findChild<QLabel*>(QStringLiteral("balloon")); };
    QVERIFY(!Notifications(*form_).contains(hint));
    QVERIFY(balloon() == nullptr);
    QVERIFY(probe().label("Label1")->caption() != hint);

    QTest::keyClick(probe().button("Button2"), Qt::Key_F5);
    QCOMPARE(probe().label("Label1")->caption(), hint);
    QVERIFY2(Notifications(*form_).contains(QStringLiteral("ヒント: ") + hint), qPrintable(Notifications(*form_)));
    QLabel* shown = balloon();
    QVERIFY(shown != nullptr && shown->isVisible());
    QCOMPARE(shown->text(), hint);
    QCOMPARE(shown->width(), probe().panel("Panel16")->width());
    QVERIFY(shown->height() > 2 * shown->fontMetrics().height());  // wrapped, not cut
    QVERIFY(shown->height() <= probe().panel("Panel16")->height());

    solveBoard();
    const int left = probe().progressBar()->value();
    ClickOn(*form_, probe().button("Button1"));
    QCOMPARE(form_->game().fields().score, pikoran::game::HintedPoints(pikoran::game::AnswerPoints(left, 4, 5)));
    QVERIFY(!balloon()->isVisible());  // "やるね" fits the bubble again
    QVERIFY(boxes_->errors.isEmpty() && boxes_->messages.isEmpty());
}

void WindowTest::hintsFileThatGivesNoHints_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << "missing";
    QTest::newRow("not UTF-8") << "cp932";
    QTest::newRow("larger than a problem file may be") << "large";
    QTest::newRow("a folder by that name") << "folder";
    QTest::newRow("no tab") << "notab";
}

// The mascot says there is no hint; no box opens and nothing is charged.
void WindowTest::hintsFileThatGivesNoHints() {
    QFETCH(QString, kind);
    open();
    const QString hints = folder_->file("words.hints");
    if (kind == "cp932") WriteFile(hints, "ABCDE\t\x83\x71\x83\x93\x83\x67\n");
    if (kind == "notab") WriteFile(hints, "ABCDE hint\n");
    if (kind == "folder") QVERIFY(QDir().mkdir(hints));
    if (kind == "large") {
        QFile file(hints);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("ABCDE\thint\n");
        QVERIFY(file.resize(static_cast<qint64>(pikoran::game::kMaxProblemFileBytes) + 1));  // sparse
    }
    pickProblemFile("ABCDE\r\n");
    dealAndLand();
    QTest::keyClick(probe().button("Button2"), Qt::Key_F5);
    QCOMPARE(probe().label("Label1")->caption(), QStringLiteral("ヒントはないよ"));
    QVERIFY(Notifications(*form_).contains(QStringLiteral("ヒントはないよ")));
    QVERIFY(!form_->game().hinted());
    QVERIFY(boxes_->errors.isEmpty() && boxes_->messages.isEmpty());
}

// F6: the cues stop reaching the sink, and come back; the game says which.
void WindowTest::muteKeySilencesTheCues() {
    open();
    pickProblemFile("ABCDE\r\n");
    QTest::keyClick(probe().button("Button2"), Qt::Key_F6);
    QVERIFY(Notifications(*form_).contains(QStringLiteral("おとをけしたよ")));
    dealAndLand();
    ClickOn(*form_, probe().letterPanel(0));
    ClickOn(*form_, probe().button("Button1"));
    QVERIFY(doubles_->cues.played.empty());
    QTest::keyClick(probe().button("Button2"), Qt::Key_F6);
    QVERIFY(Notifications(*form_).contains(QStringLiteral("おとをだすよ")));
    ClickOn(*form_, probe().button("Button1"));
    QCOMPARE(doubles_->cues.played, std::vector<pikoran::game::Cue>{pikoran::game::Cue::Lost});

    // Started with the cues off: silent from the first deal, until F6.
    form_.reset();
    doubles_ = std::make_unique<FormDoubles>();
    Tvorta::Services muted = doubles_->services(folder_->path());
    muted.cuesOn = false;
    form_ = std::make_unique<Tvorta>(folder_->path(), muted);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    pickProblemFile("ABCDE\r\n");
    ClickOn(*form_, probe().button("Button2"));
    QVERIFY(doubles_->cues.played.empty());
    QTest::keyClick(probe().button("Button2"), Qt::Key_F6);
    ClickOn(*form_, probe().button("Button1"));
    QCOMPARE(doubles_->cues.played, std::vector<pikoran::game::Cue>{pikoran::game::Cue::Lost});
}

// F4, clear the text, Esc: no pace is chosen, the deal says that no clock runs, and
// the countdown waits.
void WindowTest::untimedPaceByKeys() {
    open();
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    pickProblemFile("ABCDE\r\n");
    QTest::keyClick(probe().button("Button2"), Qt::Key_Escape);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    QCOMPARE(QApplication::focusWidget(), probe().speedBox());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    QCOMPARE(probe().speedBox()->lineEdit()->text(), QString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), probe().button("Button2"));
    QCOMPARE(form_->game().speedChoice(), -1);

    QTest::keyClick(probe().button("Button2"), Qt::Key_Return);
    QCOMPARE(probe().label("Label1")->caption(), QStringLiteral("とけいなしだよ"));
    QVERIFY2(Notifications(*form_).contains(QStringLiteral("とけいなしだよ")), qPrintable(Notifications(*form_)));
    for (int i = 0; i < 18 && probe().timer("Timer1")->isActive(); ++i) form_->Timer1Timer();
    QVERIFY(!probe().timer("Timer2")->isActive());
    QCOMPARE(probe().progressBar()->value(), 59);
}

// With the key list shown, a click on a letter hides the list and picks the letter.
void WindowTest::clickOnTheKeyListGoesThrough() {
    open();
    pickProblemFile("ABCDE\r\n");
    dealAndLand();
    QTest::keyClick(probe().button("Button2"), Qt::Key_F1);
    auto* keys = probe().panel("Panel1")->findChild<QLabel*>(QStringLiteral("keyList"));
    QVERIFY(keys != nullptr && keys->isVisible());
    QVERIFY(keys->geometry().contains(probe().letterPanel(1)->geometry().center()));
    ClickOn(*form_, probe().letterPanel(1));
    QVERIFY(!keys->isVisible());
    QCOMPARE(form_->game().fields().clickCount, 1);
    QCOMPARE(form_->game().fields().fromPanel, 3);
    // Shown again: a click elsewhere on the board hides it too, and does its work ("まいった").
    QTest::keyClick(probe().button("Button2"), Qt::Key_F1);
    QVERIFY(keys->isVisible());
    ClickOn(*form_, probe().button("Button3"));
    QVERIFY(!keys->isVisible());
    QCOMPARE(form_->game().fields().inPlay, 0);
}

QTEST_MAIN(WindowTest)
#include "window_test.moc"
