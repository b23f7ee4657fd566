// Leak driver: the window's start-up and one played question, then a second question
// given up, the window closed and the application gone. Run under valgrind (or built
// with LeakSanitizer): whatever the window allocates for a question must go with it.
//
// Usage: window_question [folder with quiz1.wav .. quiz4.wav]
// Exit 0 when the play went as planned, 3 when it did not (then the leak figures mean
// nothing, since the code that should have run did not), 4 when a widget outlived the
// window.
//
// Why the widget count: a widget that is lost keeps its thread's data alive, and with
// it the buffer of Qt's posted-event queue, where the polish request every new widget
// posts itself once stood. Valgrind and LeakSanitizer find that stale pointer and call
// the widget "still reachable", not lost. Qt's own list of live widgets has no such
// blind spot.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "Unit1.h"
#include "cue_player.h"
#include "dialogs.h"
#include "form_probe.h"
#include "random_source.h"
#include "record_store.h"
#include "file_list.h"
#include "form_button.h"
#include "form_panel.h"
#include "problem_browser.h"

using pikoran::ui::FormProbe;

namespace {

// A step that did not go as planned ends the run with exit code 3.
struct PlayFailed {
    std::string what;
};

void Expect(bool ok, const char* what) {
    if (!ok) throw PlayFailed{what};
}

// Boxes are counted, never shown: a modal loop would stop the run.
class CountingDialogs final : public pikoran::ui::Dialogs {
public:
    explicit CountingDialogs(int& count) : count_(count) {}
    void message(QWidget*, const QString& text) override { note("message", text); }
    void error(QWidget*, const QString& message) override { note("error", message); }

private:
    void note(const char* kind, const QString& text) {
        ++count_;
        std::fprintf(stderr, "unexpected %s box: %s\n", kind, qPrintable(text));
    }
    int& count_;
};

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    Expect(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size(), "writing a file of the folder");
}

// A click the way the platform delivers it: through the window, at the widget's centre.
void ClickOn(Tvorta& form, QWidget* widget) {
    QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, widget->mapTo(&form, widget->rect().center()));
}

QString Board(const Tvorta& form) {
    QString word;
    for (int slot = 0; slot < form.game().fields().boardLength; ++slot) word += FormProbe(form).letterPanel(slot)->caption();
    return word;
}

bool Accepted(const QString& word) {
    return word == QLatin1String("abc") || word == QLatin1String("bca") || word == QLatin1String("cab");
}

// A letter moved with two clicks: the first panel's letter goes to the second's place.
void Move(Tvorta& form, int from, int to) {
    QString expected = Board(form);
    const QChar letter = expected[from];
    expected.remove(from, 1);
    expected.insert(to, letter);
    ClickOn(form, FormProbe(form).letterPanel(from));
    ClickOn(form, FormProbe(form).letterPanel(to));
    Expect(Board(form) == expected, "a move with two clicks");
}

// "はじめる" and the drop-in ticks until the countdown runs.
void DealAndLand(Tvorta& form) {
    ClickOn(form, FormProbe(form).button("Button2"));
    Expect(FormProbe(form).timer("Timer1")->isActive(), "the deal starts the drop-in");
    for (int i = 0; i < 30 && FormProbe(form).timer("Timer1")->isActive(); ++i) form.Timer1Timer();
    Expect(!FormProbe(form).timer("Timer1")->isActive() && FormProbe(form).timer("Timer2")->isActive(), "the letters land and the countdown runs");
    Expect(form.game().fields().boardLength == 3, "three letters dealt");
}

void Play(const QString& programDir) {
    int boxes = 0;
    CountingDialogs dialogs(boxes);
    // The real cue player: the cues are read and played as in a game.
    pikoran::ui::CuePlayer cues(programDir);
    pikoran::platform::RecordStore records(pikoran::platform::RecordFilePath(programDir));
    Tvorta form(programDir, {pikoran::game::RandomSource(1), dialogs, cues, records});
    form.show();
    Expect(QTest::qWaitForWindowExposed(&form), "the window is shown");

    // The problem file, picked with a click in the browser once the start folder
    // has been listed (after the first frame).
    for (int i = 0; i < 500 && FormProbe(form).browser()->enteringFolder(); ++i) QTest::qWait(10);
    pikoran::browser::FileList* list = FormProbe(form).browser()->fileList();
    const auto found = list->findItems(QStringLiteral("words.txt"), Qt::MatchExactly);
    Expect(found.size() == 1, "the browser lists the problem file");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    // Read on a thread of its own.
    for (int i = 0; i < 500 && form.loadingProblemFile(); ++i) QTest::qWait(10);
    Expect(form.game().Memo1().size() == 1, "the problem file is loaded");

    // Question 1: a move that leaves a wrong word, judged; one that makes it right, judged.
    // The accepted words are "abc" read round a ring from each letter: swapping the first
    // two letters reverses the way round, moving the first letter to the end keeps it.
    DealAndLand(form);
    form.Timer2Timer();
    form.Timer2Timer();
    Move(form, 0, Accepted(Board(form)) ? 1 : 2);
    Expect(!Accepted(Board(form)), "a wrong word on the board");
    ClickOn(form, FormProbe(form).button("Button1"));
    Expect(form.game().fields().inPlay == 1, "a wrong word leaves the question in play");
    Move(form, 0, 1);
    Expect(Accepted(Board(form)), "a right word on the board");
    ClickOn(form, FormProbe(form).button("Button1"));
    Expect(form.game().fields().inPlay == 0 && form.game().fields().correctCount == 1, "a right word ends the question");

    // Question 2, given up: the answer is shown.
    DealAndLand(form);
    ClickOn(form, FormProbe(form).button("Button3"));
    Expect(form.game().fields().inPlay == 0 && FormProbe(form).edit("Edit2")->isVisibleTo(&form), "giving up shows the answer");
    Expect(form.game().fields().questionNo == 2, "two questions asked");

    // Let the cue loader, the sound effects and the repaints run before the window goes.
    QTest::qWait(500);
    QCoreApplication::processEvents();
    Expect(boxes == 0, "no message or error box");
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QString cueDir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    try {
        QTemporaryDir dir;
        Expect(dir.isValid(), "a temporary folder");
        const QDir folder(dir.path());
        WriteFile(folder.filePath(QStringLiteral("hi.dat")), "0\r\n");
        WriteFile(folder.filePath(QStringLiteral("words.txt")), "abc,bca,cab\r\n");
        for (const char* cue : {"quiz1.wav", "quiz2.wav", "quiz3.wav", "quiz4.wav"}) {
            const QString from = QDir(cueDir).filePath(QLatin1String(cue));
            if (!cueDir.isEmpty() && QFile::exists(from)) QFile::copy(from, folder.filePath(QLatin1String(cue)));
        }
        Play(dir.path());
        // Whatever the window left behind as deferred deletes goes now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // The driver makes no widget of its own: all there were belonged to the window.
        const QWidgetList left = QApplication::allWidgets();
        for (const QWidget* widget : left) {
            std::fprintf(stderr, "widget left after the window was destroyed: %s \"%s\"\n",
                         widget->metaObject()->className(), qPrintable(widget->objectName()));
        }
        if (!left.isEmpty()) return 4;
    } catch (const PlayFailed& failure) {
        std::fprintf(stderr, "the play did not go as planned: %s\n", failure.what.c_str());
        return 3;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "the window could not start: %s\n", error.what());
        return 3;
    }
    return 0;
}
