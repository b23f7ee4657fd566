// Files that attack the game: a record file that is huge, endless, zero-filled or
// starts with a byte-order mark; problem files that never end or are UTF-16; file
// names with control characters; a record that failed to save; and two copies of
// the game saving their records in one folder.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <iostream>
#include <string>

#include <unistd.h>

#include "Unit1.h"
#include "dialogs.h"
#include "drawn_items.h"
#include "effects.h"
#include "file_access.h"
#include "file_list.h"
#include "form_panel.h"
#include "message_text.h"
#include "platform_error.h"
#include "problem_browser.h"

using pikoran::ui::PlatformError;

namespace {

class RecordingDialogs final : public pikoran::ui::Dialogs {
public:
    explicit RecordingDialogs(QStringList& errors) : errors_(errors) {}
    void message(QWidget*, const QString&) override {}
    void error(QWidget*, const QString& message) override { errors_ << message; }

private:
    QStringList& errors_;
};

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool Sparse(const QString& path, qint64 size) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

// Plays one game on `form` with the file it has loaded: `correct` answers solved at
// once with two clicks a move, the rest given up. Returns the final score.
int PlayGame(Tvorta& form, int correct) {
    for (int q = 0; q < 10; ++q) {
        form.Button2Click();
        for (int i = 0; i < 20 && form.Timer1->isActive(); ++i) form.Timer1Timer();
        if (q >= correct) {
            form.Button3Click();
            continue;
        }
        const QString answer = form.Edit2->text();
        for (int target = 0; target < answer.size(); ++target) {
            int from = target;
            while (form.letterPanel(from)->caption() != QString(answer[target])) ++from;
            if (from == target) continue;
            form.pclick(form.letterPanel(from));
            form.pclick(form.letterPanel(target));
        }
        form.Button1Click();
    }
    return form.Label7->caption().toInt();
}

// A folder with a record file and a problem file, and the window on it.
struct Game {
    QTemporaryDir dir;
    QStringList errors;
    std::unique_ptr<Tvorta> form;

    QString file(const QString& name) const { return QDir(QDir::cleanPath(dir.path())).filePath(name); }
    void open(const QByteArray& record = "0\r\n") {
        QVERIFY(WriteFile(file("hi.dat"), record));
        QVERIFY(WriteFile(file("words.txt"), "ABCD\r\n"));
        form = std::make_unique<Tvorta>(QDir::cleanPath(dir.path()));
        form->setDialogs(std::make_unique<RecordingDialogs>(errors));
        pick("words.txt");
    }
    void pick(const QString& name) {
        form->browser->setDirectory(QDir::cleanPath(dir.path()));
        auto* list = form->browser->fileList();
        // The list shows control characters in a name written out.
        const auto found = list->findItems(pikoran::ui::VisibleText(name), Qt::MatchExactly);
        QVERIFY2(!found.isEmpty(), qPrintable(name));
        list->setCurrentItem(found.first());
        form->FileListBox1Click();
        QTRY_VERIFY(!form->loadingProblemFile());
    }
};

// "--child copy FOLDER CORRECT": one copy of the game on FOLDER. Says "ready" once
// started; on "play" plays a game of CORRECT correct answers and says "score: N"
// and "best: <best-record box>"; ends on "quit".
// "--child save-many FOLDER PARITY": saves the records PARITY, PARITY + 2, ... 1999.
int Child(int argc, char** argv) {
    if (argc != 3) return 2;
    const std::string mode = argv[0];
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (mode == "save-many") {
        // Each copy beats its own last record every time, the two copies in turns:
        // without the lock one reads the other's record, the other saves a higher
        // one, and the first then writes its lower one over it.
        const int parity = std::stoi(argv[2]);
        for (int i = 0; i < 1000; ++i) {
            const std::string value = std::to_string(2 * i + parity);
            (void)pikoran::ui::SaveRecordFile(folder + "/hi.dat", pikoran::SaveRecord{value + "\r\n"});
        }
        return 0;
    }
    QApplication app(argc, argv);
    QStringList errors;
    Tvorta form(folder);
    form.setDialogs(std::make_unique<RecordingDialogs>(errors));
    const int correct = std::stoi(argv[2]);
    std::cout << "ready" << std::endl;
    for (std::string line; std::getline(std::cin, line) && line != "quit";) {
        form.browser->setDirectory(folder);
        form.browser->fileList()->setCurrentRow(0);
        form.FileListBox1Click();
        while (form.loadingProblemFile()) QTest::qWait(5);
        const int score = PlayGame(form, correct);
        std::cout << "score: " << score << "\nbest: " << form.Label12->caption().toStdString()
                  << "\nerrors: " << errors.size() << std::endl;
    }
    return 0;
}

}  // namespace

class HostileFilesTest : public QObject {
    Q_OBJECT

private slots:
    // A record file that is no record: refused at start-up with the whole message,
    // control bytes shown, the quote cut to 40 characters, a huge file not read.
    void startUpWithAHostileRecord_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("message");  // "%1" stands for the record's path
        QTest::newRow("zero-filled") << "zeros" << "'" + QString("\\x00").repeated(16) + "' は整数ではありません";
        QTest::newRow("control bytes") << "controls" << "'1\\x1b[2J\\x07\\x7f' は整数ではありません";
        QTest::newRow("a line 0 of 60 KB") << "long" << "'" + QString(40, 'a') + "…' は整数ではありません";
        QTest::newRow("200 MB, sparse") << "sparse" << "ファイル %1 は大きすぎて読めません (64 KB まで)";
        QTest::newRow("a link to /proc/self/pagemap") << "pagemap" << "ファイル %1 は大きすぎて読めません (64 KB まで)";
    }
    void startUpWithAHostileRecord() {
        QFETCH(QString, how);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString record = QDir(QDir::cleanPath(dir.path())).filePath("hi.dat");
        if (how == "zeros") QVERIFY(WriteFile(record, QByteArray(16, '\0')));
        if (how == "controls") QVERIFY(WriteFile(record, "1\x1b[2J\x07\x7f\r\n"));
        if (how == "long") QVERIFY(WriteFile(record, QByteArray(60000, 'a')));
        if (how == "sparse") QVERIFY(Sparse(record, 200'000'000));
        if (how == "pagemap") {
            if (::access("/proc/self/pagemap", R_OK) != 0) QSKIP("no /proc/self/pagemap here");
            QVERIFY(QFile::link("/proc/self/pagemap", record));
        }
        try {
            Tvorta form(QDir::cleanPath(dir.path()));
            QFAIL("the window started");
        } catch (const PlatformError& error) {
            QCOMPARE(error.message(), message.contains("%1") ? message.arg(record) : message);
        }
    }

    // Saved by an editor with a byte-order mark: line 0 is read past it.
    void recordWithAByteOrderMark() {
        Game g;
        g.open("\xEF\xBB\xBF" "1234\r\nnotes\r\n");
        QCOMPARE(g.form->Label12->caption(), QStringLiteral("1234"));
        QCOMPARE(g.form->game().fields().bestScore, 1234);
    }

    // Problem files that never end, or are UTF-16; names with control characters.
    void hostileProblemFiles() {
        Game g;
        g.open();
        if (::access("/proc/self/pagemap", R_OK) == 0) {
            QVERIFY(QFile::link("/proc/self/pagemap", g.file("x.txt")));
            g.pick("x.txt");
            QCOMPARE(g.errors.value(0), QStringLiteral("ファイル %1 は大きすぎて読めません (32 MB まで)").arg(g.file("x.txt")));
            QCOMPARE(g.form->game().Memo1().ToVector(), std::vector<std::string>{"ABCD"});
        }
        g.errors.clear();
        QVERIFY(Sparse(g.file("huge.txt"), qint64{1} << 30));
        g.pick("huge.txt");
        QCOMPARE(g.errors.value(0), QStringLiteral("ファイル %1 は大きすぎて読めません (32 MB まで)").arg(g.file("huge.txt")));

        // UTF-16 little-endian: "あい,いあ" and "xy".
        QVERIFY(WriteFile(g.file("wide.txt"), QByteArray("\xFF\xFE\x42\x30\x44\x30,\x00\x44\x30\x42\x30\r\x00\n\x00x\x00y\x00", 20)));
        g.pick("wide.txt");
        QCOMPARE(g.form->game().Memo1().ToVector(),
                 (std::vector<std::string>{"\x82\xa0\x82\xa2,\x82\xa2\x82\xa0", "xy"}));

        // Broken UTF-16 under a name that would rewrite the terminal and the message.
        const QString name = QStringLiteral("bad\x1b[31m\nname.txt");
        QVERIFY(WriteFile(g.file(name), QByteArray("\xFF\xFE\x00\xD8", 4)));
        g.errors.clear();
        g.pick(name);
        QCOMPARE(g.errors.value(0), QStringLiteral("ファイル %1 の UTF-16 を変換できません")
                                        .arg(g.file(QStringLiteral("bad\\x1b[31m\\x0aname.txt"))));
        QCOMPARE(g.form->game().Memo1().size(), std::size_t{2});
    }

    // hi.dat can't be written (here: it is a folder) when a game sets a new best; once
    // it can be again, the next game end saves that record whatever its own score.
    void unsavedRecordIsSavedAtTheNextGameEnd() {
        Game g;
        g.open("12345\r\nkeep\r\n");
        QVERIFY(QFile::remove(g.file("hi.dat")));
        QVERIFY(QDir(g.dir.path()).mkdir("hi.dat"));
        const int best = PlayGame(*g.form, 1);
        QVERIFY(best > 12345);
        QCOMPARE(g.errors, QStringList{QStringLiteral("ファイル %1 を作成できません").arg(g.file("hi.dat"))});
        QVERIFY(QDir(g.file("hi.dat")).removeRecursively());
        QVERIFY(WriteFile(g.file("hi.dat"), "12345\r\nkeep\r\n"));
        QCOMPARE(PlayGame(*g.form, 0), 0);
        QCOMPARE(ReadFile(g.file("hi.dat")), QByteArray::number(best) + "\r\nkeep\r\n");
        QCOMPARE(g.errors.size(), 1);
        // Saved: closing saves nothing more.
        QVERIFY(WriteFile(g.file("hi.dat"), "1\r\n"));
        g.form->close();
        QCOMPARE(ReadFile(g.file("hi.dat")), QByteArray("1\r\n"));
    }

    // ... and when the window closes first, then; an ordinary close saves nothing.
    void unsavedRecordIsSavedWhenTheWindowCloses() {
        Game g;
        g.open("100\r\n");
        QVERIFY(QFile::remove(g.file("hi.dat")));
        QVERIFY(QDir(g.dir.path()).mkdir("hi.dat"));
        const int best = PlayGame(*g.form, 1);
        QVERIFY(QDir(g.file("hi.dat")).removeRecursively());
        g.form->close();
        QCOMPARE(ReadFile(g.file("hi.dat")), QByteArray::number(best) + "\r\n");

        Game plain;
        plain.open("100\r\n");
        QVERIFY(QFile::remove(plain.file("hi.dat")));
        plain.form->close();
        QVERIFY(!QFile::exists(plain.file("hi.dat")));
    }

    // The reset still writes 0, whatever another copy saved meanwhile.
    void resetWritesZeroOverAHigherRecord() {
        Game g;
        g.open("100\r\n");
        QVERIFY(WriteFile(g.file("hi.dat"), "999999\r\n"));
        g.form->Panel15Click();
        QCOMPARE(ReadFile(g.file("hi.dat")), QByteArray("0\r\n"));
        QCOMPARE(g.form->Label12->caption(), QStringLiteral("0"));
    }

    // Two copies of the game in one folder, both started on the record 0, each ends a
    // game: whichever ends first, the higher score is what the file holds; a copy
    // that ends lower after the higher one was saved shows the higher record.
    void twoCopiesKeepTheHigherRecord_data() {
        QTest::addColumn<bool>("higherFirst");
        QTest::newRow("higher ends first") << true;
        QTest::newRow("lower ends first") << false;
    }
    void twoCopiesKeepTheHigherRecord() {
        QFETCH(bool, higherFirst);
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("hi.dat"), "0\r\n"));
        QVERIFY(WriteFile(dir.filePath("words.txt"), "ABCD\r\n"));
        // Ten correct answers earn more than five.
        QProcess fast, slow;
        for (auto [copy, correct] : {std::pair{&fast, "10"}, std::pair{&slow, "5"}}) {
            copy->setProcessEnvironment([] {
                auto env = QProcessEnvironment::systemEnvironment();
                env.insert("QT_QPA_PLATFORM", "offscreen");
                return env;
            }());
            copy->start(QCoreApplication::applicationFilePath(), {"--child", "copy", dir.path(), correct});
            QVERIFY(copy->waitForStarted(5000));
            QVERIFY(copy->waitForReadyRead(20000));
            QCOMPARE(copy->readLine().trimmed(), QByteArray("ready"));
        }
        const auto play = [](QProcess* copy) {
            copy->write("play\n");
            QMap<QByteArray, QByteArray> said;
            while (said.size() < 3 && copy->waitForReadyRead(30000)) {
                while (copy->canReadLine()) {
                    const QByteArray line = copy->readLine().trimmed();
                    said[line.left(line.indexOf(':'))] = line.mid(line.indexOf(':') + 2);
                }
            }
            return said;
        };
        const auto first = play(higherFirst ? &fast : &slow);
        const auto second = play(higherFirst ? &slow : &fast);
        const auto& high = higherFirst ? first : second;
        const auto& low = higherFirst ? second : first;
        for (QProcess* copy : {&fast, &slow}) {
            copy->write("quit\n");
            QVERIFY(copy->waitForFinished(10000));
        }
        QVERIFY(high.value("score").toInt() > low.value("score").toInt());
        QCOMPARE(ReadFile(dir.filePath("hi.dat")), high.value("score") + "\r\n");
        QCOMPARE(low.value("best"), higherFirst ? high.value("score") : low.value("score"));
        QCOMPARE(high.value("errors"), QByteArray("0"));
        QCOMPARE(low.value("errors"), QByteArray("0"));
    }

    // Two copies saving at once, over and over: the lock keeps every save whole, and
    // no save lowers what another has just written.
    void savesAtTheSameTimeNeverLowerTheRecord() {
        QTemporaryDir dir;
        QVERIFY(WriteFile(dir.filePath("hi.dat"), "0\r\n"));
        QProcess a, b;
        a.start(QCoreApplication::applicationFilePath(), {"--child", "save-many", dir.path(), "0"});
        b.start(QCoreApplication::applicationFilePath(), {"--child", "save-many", dir.path(), "1"});
        QVERIFY(a.waitForFinished(120000));
        QVERIFY(b.waitForFinished(120000));
        QCOMPARE(ReadFile(dir.filePath("hi.dat")), QByteArray("1999\r\n"));
    }
};

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--child") == 0) return Child(argc - 2, argv + 2);
    QApplication app(argc, argv);
    HostileFilesTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "hostile_files_test.moc"
