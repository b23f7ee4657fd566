// The problem-file browser: what the two lists show, clicks, moving between folders,
// and the splitter between the lists.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>

#include "directory_list.h"
#include "file_access.h"
#include "file_list.h"
#include "problem_browser.h"

using pikoran::browser::DirectoryList;
using pikoran::browser::FileList;
using pikoran::browser::ProblemBrowser;
using Kind = DirectoryList::EntryKind;

namespace {

void Touch(const QString& path) {
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("りんご\n");
}

void MakeDir(const QString& path) { QVERIFY2(QDir().mkpath(path), qPrintable(path)); }

QStringList EntryTexts(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) texts << list->item(row)->text();
    return texts;
}

QPoint RowCentre(QListWidget* list, int row) { return list->visualItemRect(list->item(row)).center(); }

void Click(QListWidget* list, QPoint at) { QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at); }

// A real double click: a click, then the second press that Qt reports as a double click.
void DoubleClick(QListWidget* list, QPoint at) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
}

int RowOf(const QListWidget* list, const QString& text) { return EntryTexts(list).indexOf(text); }

}  // namespace

class ProblemBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        tmp_ = std::make_unique<QTemporaryDir>();  // a fresh folder for every case
        QVERIFY(tmp_->isValid());
        root_ = QDir::cleanPath(tmp_->path());
        browser_ = std::make_unique<ProblemBrowser>();
        browser_->resize(223, 95);
        browser_->show();
        QVERIFY(QTest::qWaitForWindowExposed(browser_.get()));
    }
    void cleanup() {
        browser_.reset();
        tmp_.reset();
    }

    void layoutOfThePanel();
    void fileListShowsOnlyProblemFilesInOrder();
    void fileOrFolderPathOpensTheFolderWithNothingSelected();
    void namesInCodePage932();
    void controlCharactersInNamesAreWrittenOut_data();
    void controlCharactersInNamesAreWrittenOut();
    void keyFocusLandsOnTheChosenName();
    void fileNameJoinsFolderAndName_data();
    void fileNameJoinsFolderAndName();
    void clickOrKeyOnANameEmitsFileClicked();
    void clickOnEmptySpaceEmitsNothing();
    void directoryListShowsRootPathCurrentAndSubfolders();
    void rootFolderIsItsOwnCurrentEntry();
    void startFolderShowsThePathAboveIt_data();
    void startFolderShowsThePathAboveIt();
    void singleClickOnlyMovesTheSelection();
    void goingToAnotherFolder_data();
    void goingToAnotherFolder();
    void folderThatCantBeEnteredLeavesTheListsAlone_data();
    void folderThatCantBeEnteredLeavesTheListsAlone();
    void splitterSharesWidthAndFoldsTheDirectoryList_data();
    void splitterSharesWidthAndFoldsTheDirectoryList();

private:
    std::unique_ptr<QTemporaryDir> tmp_;
    QString root_;
    std::unique_ptr<ProblemBrowser> browser_;
};

void ProblemBrowserTest::layoutOfThePanel() {
    Touch(root_ + "/a.txt");
    MakeDir(root_ + "/sub");
    browser_->setDirectory(root_);
    DirectoryList* dirs = browser_->directoryList();
    FileList* files = browser_->fileList();

    QCOMPARE(dirs->objectName(), QString("DirectoryListBox1"));
    QCOMPARE(files->objectName(), QString("FileListBox1"));
    QCOMPARE(browser_->splitter()->objectName(), QString("Splitter1"));

    // Directory list, a 7-pixel grip, the file list filling the rest of 223 pixels.
    QCOMPARE(dirs->geometry(), QRect(0, 0, 104, 95));
    QCOMPARE(browser_->splitter()->handle(1)->geometry(), QRect(104, 0, 7, 95));
    QCOMPARE(files->geometry(), QRect(111, 0, 112, 95));

    QCOMPARE(dirs->visualItemRect(dirs->item(0)).height(), 16);
    QCOMPARE(files->visualItemRect(files->item(0)).height(), 12);
    for (QListWidget* list : {static_cast<QListWidget*>(dirs), static_cast<QListWidget*>(files)}) {
        QCOMPARE(list->font().family(), QString("IPAPGothic"));
        QCOMPARE(list->font().pixelSize(), 12);
        QCOMPARE(list->focusPolicy(), Qt::ClickFocus);  // never reached by Tab
        QCOMPARE(list->viewport()->palette().color(list->viewport()->backgroundRole()),
                 list->palette().color(QPalette::Base));
    }
}

void ProblemBrowserTest::fileListShowsOnlyProblemFilesInOrder() {
    for (const char* name : {"c.Txt", "a.txt", "B.TXT", "A.txt", ".hidden.txt", "notes.md", "a.txt.bak", "txt"})
        Touch(root_ + "/" + name);
    MakeDir(root_ + "/x.txt");
    QCOMPARE(::mkfifo(QFile::encodeName(root_ + "/y.txt").constData(), 0600), 0);
    QVERIFY(QFile::link(root_ + "/a.txt", root_ + "/link.txt"));
    QVERIFY(QFile::link(root_ + "/missing", root_ + "/dangling.txt"));
    QVERIFY(QFile::link(root_ + "/x.txt", root_ + "/folderlink.txt"));
    QVERIFY(QFile::link(root_ + "/y.txt", root_ + "/fifolink.txt"));

    browser_->setDirectory(root_);  // would hang here if the FIFO were opened

    // Case-insensitive order; names equal but for case in byte order ("A" < "a").
    QCOMPARE(browser_->fileList()->names(),
             QStringList({"A.txt", "a.txt", "B.TXT", "c.Txt", "link.txt"}));
    QCOMPARE(browser_->fileList()->selectedItems().size(), 0);
    QCOMPARE(browser_->fileName(), QString());
}

void ProblemBrowserTest::fileOrFolderPathOpensTheFolderWithNothingSelected() {
    MakeDir(root_ + "/sub");
    Touch(root_ + "/sub/q.txt");
    Touch(root_ + "/p.txt");

    browser_->setDirectory(root_ + "/sub");
    Click(browser_->fileList(), RowCentre(browser_->fileList(), 0));
    QCOMPARE(browser_->fileName(), root_ + "/sub/q.txt");

    // The program's own path: a file, so its folder opens; the old choice is gone.
    browser_->setDirectory(root_ + "/sub/../p.txt");
    QCOMPARE(browser_->directory(), root_);
    QCOMPARE(browser_->fileList()->names(), QStringList({"p.txt"}));
    QCOMPARE(browser_->fileName(), QString());
    QCOMPARE(browser_->directoryList()->currentRow(), browser_->directoryList()->currentEntryRow());
}

// Names from archives made on Windows desktops are code page 932 bytes, not UTF-8:
// files and folders are listed by their decoded names, read and entered by their bytes.
void ProblemBrowserTest::namesInCodePage932() {
    const QByteArray folder = QFile::encodeName(root_);
    const QByteArray mondai = "\x96\xe2\x91\xe8.txt";  // 問題.txt
    const auto make = [&](const QByteArray& name, bool isFolder = false) {
        const QByteArray path = folder + "/" + name;
        if (isFolder) {
            QCOMPARE(::mkdir(path.constData(), 0700), 0);
        } else {
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "\x82\xd2\x82\xb1\r\n", 6), 6);  // ぴこ
            ::close(fd);
        }
    };
    make(mondai);
    make("\xff.txt");                   // neither UTF-8 nor code page 932
    make("\x96.txt");                   // a lead byte with no letter behind it
    make("\x85\x40.txt");               // a two-byte code with no character
    make("\x96\xe2\x91\xe8", true);     // 問題, a folder
    make("\x96\xe2\x91\xe8/" + mondai);  // and a file in it
    make("\xff", true);                 // a folder named neither way
    Touch(root_ + "/a.txt");
    Touch(root_ + "/z.txt");
    Touch(root_ + "/り.txt");           // UTF-8, as before

    browser_->setDirectory(root_);
    FileList* files = browser_->fileList();
    QCOMPARE(files->names(), QStringList({"a.txt", "z.txt", "り.txt", "問題.txt"}));
    DirectoryList* dirs = browser_->directoryList();
    QCOMPARE(EntryTexts(dirs).mid(dirs->currentEntryRow() + 1), QStringList{"問題"});

    Click(files, RowCentre(files, 3));
    QCOMPARE(browser_->fileName(), root_ + "/問題.txt");
    QCOMPARE(browser_->nativeFileName(), folder + "/" + mondai);
    QCOMPARE(pikoran::platform::ReadWholeFile(browser_->nativeFileName(), browser_->fileName()),
             std::string("\x82\xd2\x82\xb1\r\n"));
    Click(files, RowCentre(files, 2));
    QCOMPARE(browser_->nativeFileName(), QFile::encodeName(root_ + "/り.txt"));

    // Into the folder 問題: it shows as the current folder, its file is read by the
    // folder's bytes and its own.
    DoubleClick(dirs, RowCentre(dirs, dirs->currentEntryRow() + 1));
    QTRY_VERIFY(!browser_->enteringFolder());
    QCOMPARE(browser_->directory(), root_ + "/問題");
    QCOMPARE(dirs->item(dirs->currentEntryRow())->text(), QString("問題"));
    QCOMPARE(files->names(), QStringList{"問題.txt"});
    Click(files, RowCentre(files, 0));
    QCOMPARE(browser_->fileName(), root_ + "/問題/問題.txt");
    QCOMPARE(browser_->nativeFileName(), folder + "/\x96\xe2\x91\xe8/" + mondai);
    QCOMPARE(pikoran::platform::ReadWholeFile(browser_->nativeFileName(), browser_->fileName()),
             std::string("\x82\xd2\x82\xb1\r\n"));
    // And back up by the folder above it.
    DoubleClick(dirs, RowCentre(dirs, dirs->currentEntryRow() - 1));
    QTRY_VERIFY(!browser_->enteringFolder());
    QCOMPARE(browser_->directory(), root_);
}

// A name that holds a direction mark or another control character shows it written
// out, never reversed or broken; the file is still read by its own name.
void ProblemBrowserTest::controlCharactersInNamesAreWrittenOut_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("right-to-left override") << QString("a\u202Etxt.exe.txt") << QString("a\\u202etxt.exe.txt");
    QTest::newRow("right-to-left isolate") << QString("b\u2067x\u2069.txt") << QString("b\\u2067x\\u2069.txt");
    QTest::newRow("line break") << QString("c\nd.txt") << QString("c\\x0ad.txt");
    QTest::newRow("plain") << QString("りんご.txt") << QString("りんご.txt");
}

void ProblemBrowserTest::controlCharactersInNamesAreWrittenOut() {
    QFETCH(QString, name);
    QFETCH(QString, shown);
    Touch(root_ + "/" + name);
    MakeDir(root_ + "/" + name.chopped(4));
    browser_->setDirectory(root_);
    FileList* files = browser_->fileList();
    QCOMPARE(files->names(), QStringList{shown});
    DirectoryList* dirs = browser_->directoryList();
    QCOMPARE(EntryTexts(dirs).mid(dirs->currentEntryRow() + 1), QStringList{shown.chopped(4)});
    Click(files, RowCentre(files, 0));
    QCOMPARE(browser_->fileName(), root_ + "/" + name);
    QCOMPARE(pikoran::platform::ReadWholeFile(browser_->nativeFileName(), browser_->fileName()), std::string("りんご\n"));
}

// Coming into the file list by key (F3) with no name chosen chooses the first, so
// Down moves to the second; with a name chosen, the keys move on from it.
void ProblemBrowserTest::keyFocusLandsOnTheChosenName() {
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) Touch(root_ + "/" + name);
    browser_->setDirectory(root_);
    FileList* files = browser_->fileList();
    QSignalSpy clicked(browser_.get(), &ProblemBrowser::fileClicked);

    files->setFocus(Qt::ShortcutFocusReason);
    QTRY_VERIFY(files->hasFocus());
    QCOMPARE(browser_->fileName(), root_ + "/a.txt");
    QCOMPARE(clicked.size(), 1);
    QTest::keyClick(files, Qt::Key_Down);
    QCOMPARE(browser_->fileName(), root_ + "/b.txt");

    // A name chosen from outside the keys (a screen reader), the focus elsewhere:
    // back by key, Down goes on from that name.
    files->clearFocus();
    files->selectionModel()->select(files->model()->index(2, 0), QItemSelectionModel::ClearAndSelect);
    QCOMPARE(browser_->fileName(), root_ + "/c.txt");
    files->setFocus(Qt::ShortcutFocusReason);
    QTRY_VERIFY(files->hasFocus());
    QTest::keyClick(files, Qt::Key_Down);
    QCOMPARE(browser_->fileName(), root_ + "/d.txt");

    // A click gives the focus without choosing anything by itself.
    browser_->setDirectory(root_);
    files->clearFocus();
    const int before = static_cast<int>(clicked.size());
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, QPoint(5, files->viewport()->height() - 3));
    QCOMPARE(browser_->fileName(), QString());
    QCOMPARE(static_cast<int>(clicked.size()), before);
}

void ProblemBrowserTest::fileNameJoinsFolderAndName_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("expected");
    QTest::newRow("root") << "/" << 1 << "/b.txt";
    QTest::newRow("nested") << "/home/player/q" << 0 << "/home/player/q/a.txt";
    QTest::newRow("nothing selected") << "/home/player/q" << -1 << "";
}

void ProblemBrowserTest::fileNameJoinsFolderAndName() {
    QFETCH(QString, folder);
    QFETCH(int, row);
    QFETCH(QString, expected);
    FileList list;
    list.showFiles(folder, {{"a.txt", "a.txt"}, {"b.txt", "b.txt"}});
    if (row >= 0) list.setCurrentRow(row);
    QCOMPARE(list.fileName(), expected);
}

void ProblemBrowserTest::clickOrKeyOnANameEmitsFileClicked() {
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) Touch(root_ + "/" + name);
    browser_->setDirectory(root_);
    FileList* files = browser_->fileList();
    QSignalSpy clicked(browser_.get(), &ProblemBrowser::fileClicked);

    Click(files, RowCentre(files, 1));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(browser_->fileName(), root_ + "/b.txt");
    QVERIFY(files->hasFocus());  // a click gives the list the focus

    // The same name again: read again, the file may have changed on disk.
    Click(files, RowCentre(files, 1));
    QCOMPARE(clicked.size(), 2);

    // A quick double click is two clicks.
    DoubleClick(files, RowCentre(files, 0));
    QCOMPARE(clicked.size(), 4);
    QCOMPARE(browser_->fileName(), root_ + "/a.txt");

    QTest::keyClick(files, Qt::Key_Down);
    QCOMPARE(clicked.size(), 5);
    QCOMPARE(browser_->fileName(), root_ + "/b.txt");
    QTest::keyClick(files, Qt::Key_End);
    QCOMPARE(clicked.size(), 6);
    QCOMPARE(browser_->fileName(), root_ + "/c.txt");
    QTest::keyClick(files, Qt::Key_Down);  // already at the end: nothing moved
    QCOMPARE(clicked.size(), 6);

    // Ctrl+click or Ctrl+Space never leave the list without a choice; the right button
    // chooses nothing.
    QTest::keyClick(files, Qt::Key_Space, Qt::ControlModifier);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, Qt::ControlModifier, RowCentre(files, 2));
    QCOMPARE(browser_->fileName(), root_ + "/c.txt");
    QTest::mouseClick(files->viewport(), Qt::RightButton, {}, RowCentre(files, 0));
    QCOMPARE(browser_->fileName(), root_ + "/c.txt");
    QCOMPARE(clicked.size(), 7);  // only the Ctrl+click on the name counted
}

void ProblemBrowserTest::clickOnEmptySpaceEmitsNothing() {
    browser_->setDirectory(root_);  // no problem files at all
    FileList* files = browser_->fileList();
    QSignalSpy clicked(browser_.get(), &ProblemBrowser::fileClicked);
    Click(files, QPoint(20, 10));
    QTest::keyClick(files, Qt::Key_Down);
    QCOMPARE(clicked.size(), 0);

    Touch(root_ + "/a.txt");
    browser_->setDirectory(root_);
    const QPoint below = RowCentre(files, 0) + QPoint(0, 40);
    Click(files, below);
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(browser_->fileName(), QString());

    // Pressing below the names and dragging onto one chooses nothing either.
    QTest::mousePress(files->viewport(), Qt::LeftButton, {}, below);
    QTest::mouseMove(files->viewport(), RowCentre(files, 0));
    QTest::mouseRelease(files->viewport(), Qt::LeftButton, {}, RowCentre(files, 0));
    QCOMPARE(clicked.size(), 0);
    QCOMPARE(browser_->fileName(), QString());

    // Once chosen, a click below the names keeps the choice and reads nothing.
    Click(files, RowCentre(files, 0));
    Click(files, below);
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(browser_->fileName(), root_ + "/a.txt");
}

void ProblemBrowserTest::directoryListShowsRootPathCurrentAndSubfolders() {
    const QString current = root_ + "/a/b";
    for (const char* sub : {"z", "Y", ".h", "x.txt", "m/deeper"}) MakeDir(current + "/" + sub);
    Touch(current + "/f.txt");
    QVERIFY(QFile::link(current + "/z", current + "/link"));

    browser_->setDirectory(current);
    const DirectoryList* dirs = browser_->directoryList();

    const QStringList path = current.split('/', Qt::SkipEmptyParts);
    QCOMPARE(EntryTexts(dirs), QStringList({"/"}) + path + QStringList({"link", "m", "x.txt", "Y", "z"}));
    const int currentRow = static_cast<int>(path.size());
    QCOMPARE(dirs->currentEntryRow(), currentRow);
    QCOMPARE(dirs->currentRow(), currentRow);
    QCOMPARE(dirs->selectedItems(), QList<QListWidgetItem*>({dirs->item(currentRow)}));
    for (int row = 0; row < dirs->count(); ++row) {
        const Kind kind = row < currentRow ? Kind::Path : row == currentRow ? Kind::Current : Kind::Subfolder;
        QCOMPARE(dirs->entryKind(row), kind);
        QCOMPARE(dirs->entryLevel(row), std::min(row, currentRow + 1));
    }
    QCOMPARE(dirs->entryPath(0), QString("/"));
    QCOMPARE(dirs->entryPath(currentRow - 1), root_ + "/a");
    QCOMPARE(dirs->entryPath(currentRow), current);
    QCOMPARE(dirs->entryPath(currentRow + 4), current + "/Y");
}

void ProblemBrowserTest::rootFolderIsItsOwnCurrentEntry() {
    browser_->setDirectory("/");
    const DirectoryList* dirs = browser_->directoryList();
    QCOMPARE(browser_->directory(), QString("/"));
    QCOMPARE(dirs->item(0)->text(), QString("/"));
    QCOMPARE(dirs->entryKind(0), Kind::Current);
    QCOMPARE(dirs->currentRow(), 0);
    const int tmpRow = RowOf(dirs, "tmp");
    QVERIFY(tmpRow > 0);
    QCOMPARE(dirs->entryPath(tmpRow), QString("/tmp"));
    QCOMPARE(dirs->entryLevel(tmpRow), 1);
}

void ProblemBrowserTest::startFolderShowsThePathAboveIt_data() {
    QTest::addColumn<QString>("below");  // the start folder, under the temporary folder
    QTest::addColumn<bool>("listedLater");  // opened as the window does, listed on a thread
    for (const bool later : {false, true}) {
        const char* how = later ? ", listed later" : ", listed at once";
        QTest::addRow("short path%s", how) << "" << later;
        QTest::addRow("path longer than the list%s", how) << "/1/2/3/4/5/6/7" << later;
    }
}

// The window opens the browser on the program's folder before the lists have their
// size: the folder list must still look as it does when the player goes there later,
// and the folder's contents, listed while the window shows, must not move it.
void ProblemBrowserTest::startFolderShowsThePathAboveIt() {
    QFETCH(QString, below);
    QFETCH(bool, listedLater);
    const QString start = root_ + below;
    for (const char* sub : {"/sub1", "/sub2", "/sub3"}) MakeDir(start + sub);
    Touch(start + "/q.txt");

    ProblemBrowser opening;
    if (listedLater) opening.openDirectory(start);
    else opening.setDirectory(start);
    opening.resize(223, 95);
    DirectoryList* dirs = opening.directoryList();
    QRect beforeListed;
    int scrolledBeforeListed = 0;
    if (listedLater) {
        // The path is there at once; the subfolders and the file are still being read.
        QVERIFY(opening.enteringFolder());
        QCOMPARE(opening.directory(), start);
        QCOMPARE(dirs->count(), dirs->currentEntryRow() + 1);
        QCOMPARE(opening.fileList()->count(), 0);
        // As the window is shown: laid out, and painted before the contents come.
        opening.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opening));
        beforeListed = dirs->visualItemRect(dirs->item(dirs->currentEntryRow()));
        scrolledBeforeListed = dirs->verticalScrollBar()->value();
        QTRY_VERIFY(!opening.enteringFolder());
        QCOMPARE(EntryTexts(dirs).mid(dirs->currentEntryRow() + 1).size(), 3);
        QCOMPARE(opening.fileList()->names(), QStringList{"q.txt"});
        QCOMPARE(opening.fileList()->currentRow(), -1);
    } else {
        opening.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opening));
    }
    const int currentRow = dirs->currentEntryRow();
    const QRect current = dirs->visualItemRect(dirs->item(currentRow));
    const QRect view = dirs->viewport()->rect();
    if (listedLater) {
        // The rows stay put (a scroll bar may come with the subfolders).
        QCOMPARE(current.topLeft(), beforeListed.topLeft());
        QCOMPARE(current.height(), beforeListed.height());
        QCOMPARE(dirs->verticalScrollBar()->value(), scrolledBeforeListed);
    }

    // In view, with the path above it as far as it fits: the current folder is the
    // last whole row, or "/" is the top row.
    QVERIFY(view.contains(current));
    const bool pathFits = dirs->visualItemRect(dirs->item(0)).top() == 0;
    QCOMPARE(pathFits, (currentRow + 1) * 16 <= view.height());
    if (!pathFits) QVERIFY(current.bottom() + 16 > view.bottom());

    // Into a subfolder and back by the folder's entry: the list looks the same.
    const int scrolled = dirs->verticalScrollBar()->value();
    DoubleClick(dirs, RowCentre(dirs, currentRow + 1));
    QTRY_VERIFY(!opening.enteringFolder());
    QCOMPARE(opening.directory(), start + "/sub1");
    DoubleClick(dirs, RowCentre(dirs, dirs->currentEntryRow() - 1));
    QTRY_VERIFY(!opening.enteringFolder());
    QCOMPARE(opening.directory(), start);
    QCOMPARE(dirs->verticalScrollBar()->value(), scrolled);
    QCOMPARE(dirs->visualItemRect(dirs->item(currentRow)), current);
}

void ProblemBrowserTest::singleClickOnlyMovesTheSelection() {
    MakeDir(root_ + "/sub");
    Touch(root_ + "/sub/q.txt");
    browser_->setDirectory(root_ + "/sub");
    DirectoryList* dirs = browser_->directoryList();
    Click(browser_->fileList(), RowCentre(browser_->fileList(), 0));

    const int parentRow = dirs->currentEntryRow() - 1;
    Click(dirs, RowCentre(dirs, parentRow));
    QCOMPARE(dirs->currentRow(), parentRow);
    QCOMPARE(browser_->directory(), root_ + "/sub");
    QCOMPARE(browser_->fileName(), root_ + "/sub/q.txt");
}

void ProblemBrowserTest::goingToAnotherFolder_data() {
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("parent, double click") << false << "a" << QStringList{"parent.txt"};
    QTest::newRow("parent, Enter") << true << "a" << QStringList{"parent.txt"};
    QTest::newRow("subfolder, double click") << false << "deeper" << QStringList{"deep.txt"};
    QTest::newRow("subfolder, Enter") << true << "deeper" << QStringList{"deep.txt"};
    // The folder itself: read afresh, so a file added meanwhile shows up.
    QTest::newRow("current, double click") << false << "b" << QStringList{"here.txt", "new.txt"};
}

void ProblemBrowserTest::goingToAnotherFolder() {
    QFETCH(bool, byEnter);
    QFETCH(QString, target);
    QFETCH(QStringList, files);
    MakeDir(root_ + "/a/b/deeper");
    Touch(root_ + "/a/parent.txt");
    Touch(root_ + "/a/b/here.txt");
    Touch(root_ + "/a/b/deeper/deep.txt");
    browser_->setDirectory(root_ + "/a/b");
    DirectoryList* dirs = browser_->directoryList();
    FileList* fileList = browser_->fileList();
    Click(fileList, RowCentre(fileList, 0));
    QCOMPARE(browser_->fileName(), root_ + "/a/b/here.txt");
    Touch(root_ + "/a/b/new.txt");

    QSignalSpy clicked(browser_.get(), &ProblemBrowser::fileClicked);
    QSignalSpy errors(browser_.get(), &ProblemBrowser::errorOccurred);
    const int row = RowOf(dirs, target);
    const QString expectedFolder = dirs->entryPath(row);
    if (byEnter) {
        Click(dirs, RowCentre(dirs, row));
        QTest::keyClick(dirs, Qt::Key_Return);
    } else {
        DoubleClick(dirs, RowCentre(dirs, row));
    }
    // The chosen folder is read on a thread of its own and shows when it has been.
    QTRY_VERIFY(!browser_->enteringFolder());

    QCOMPARE(browser_->directory(), expectedFolder);
    QCOMPARE(fileList->folder(), expectedFolder);
    QCOMPARE(fileList->names(), files);
    QCOMPARE(fileList->selectedItems().size(), 0);
    QCOMPARE(browser_->fileName(), QString());
    QCOMPARE(dirs->entryPath(dirs->currentEntryRow()), expectedFolder);
    QCOMPARE(dirs->currentRow(), dirs->currentEntryRow());
    QCOMPARE(clicked.size(), 0);  // going to a folder reads no file
    QCOMPARE(errors.size(), 0);
}

void ProblemBrowserTest::folderThatCantBeEnteredLeavesTheListsAlone_data() {
    QTest::addColumn<bool>("removed");
    QTest::newRow("removed") << true;
    QTest::newRow("no permission") << false;
}

void ProblemBrowserTest::folderThatCantBeEnteredLeavesTheListsAlone() {
    QFETCH(bool, removed);
    if (!removed && ::geteuid() == 0) QSKIP("root enters every folder");
    const QString target = root_ + "/a/b";
    MakeDir(target);
    Touch(root_ + "/a/one.txt");
    Touch(root_ + "/a/two.txt");
    browser_->setDirectory(root_ + "/a");
    DirectoryList* dirs = browser_->directoryList();
    FileList* files = browser_->fileList();
    Click(files, RowCentre(files, 1));
    const QStringList entriesBefore = EntryTexts(dirs);

    if (removed) QVERIFY(QDir(target).removeRecursively());
    else QVERIFY(QFile::setPermissions(target, QFileDevice::ReadOwner));

    QSignalSpy errors(browser_.get(), &ProblemBrowser::errorOccurred);
    DoubleClick(dirs, RowCentre(dirs, RowOf(dirs, "b")));
    QTRY_VERIFY(!browser_->enteringFolder());
    if (!removed) QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toString(), QString("フォルダ %1 に移動できません").arg(target));
    QCOMPARE(browser_->directory(), root_ + "/a");
    QCOMPARE(EntryTexts(dirs), entriesBefore);
    QCOMPARE(dirs->currentRow(), dirs->currentEntryRow());
    QCOMPARE(files->names(), QStringList({"one.txt", "two.txt"}));
    QCOMPARE(browser_->fileName(), root_ + "/a/two.txt");

    // The same through setDirectory, e.g. a folder that is gone.
    browser_->setDirectory(root_ + "/gone");
    QCOMPARE(errors.size(), 2);
    QCOMPARE(errors.at(1).at(0).toString(), QString("フォルダ %1/gone に移動できません").arg(root_));
    QCOMPARE(browser_->directory(), root_ + "/a");
    QCOMPARE(browser_->fileName(), root_ + "/a/two.txt");
}

void ProblemBrowserTest::splitterSharesWidthAndFoldsTheDirectoryList_data() {
    // Dragging the grip's left edge from 104 to `to`; 223 = directory + 7 + files.
    QTest::addColumn<QList<int>>("to");
    QTest::addColumn<int>("dirWidth");
    QTest::newRow("wider") << QList<int>{150} << 150;
    QTest::newRow("narrower") << QList<int>{60} << 60;
    QTest::newRow("31 stays") << QList<int>{31} << 31;
    QTest::newRow("30 folds") << QList<int>{30} << 0;
    QTest::newRow("far left folds") << QList<int>{-20} << 0;
    QTest::newRow("file list keeps 30") << QList<int>{300} << 186;
    QTest::newRow("folded, dragged out again") << QList<int>{10, 80} << 80;
    QTest::newRow("folded, not far enough") << QList<int>{10, 25} << 0;
}

void ProblemBrowserTest::splitterSharesWidthAndFoldsTheDirectoryList() {
    QFETCH(QList<int>, to);
    QFETCH(int, dirWidth);
    browser_->setDirectory(root_);
    QSplitter* splitter = browser_->splitter();
    for (const int left : to) {
        QWidget* grip = splitter->handle(1);
        const QPoint grab(3, 40);
        QTest::mousePress(grip, Qt::LeftButton, {}, grab);
        QTest::mouseMove(grip, grab + QPoint(left - grip->x(), 0));
        QTest::mouseRelease(grip, Qt::LeftButton, {}, grab + QPoint(left - grip->x(), 0));
    }
    QCOMPARE(splitter->sizes(), QList<int>({dirWidth, 223 - 7 - dirWidth}));
    // A folded list is moved out of sight rather than hidden, so the grip stays.
    QCOMPARE(browser_->directoryList()->geometry().intersected(splitter->rect()).width(), dirWidth);
    QCOMPARE(browser_->fileList()->geometry(), QRect(dirWidth + 7, 0, 223 - 7 - dirWidth, 95));
}

QTEST_MAIN(ProblemBrowserTest)
#include "problem_browser_test.moc"
