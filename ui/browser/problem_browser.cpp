// The problem-file browser: reads a folder once, shows its subfolders in the
// directory list and its problem files in the file list.
#include "problem_browser.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTimer>

#include "background_job.h"
#include "browser_list.h"
#include "directory_list.h"
#include "file_list.h"
#include "form_font.h"
#include "message_text.h"

namespace pikoran::browser {

using pikoran::controls::FormFont;
using pikoran::platform::BackgroundJob;
using pikoran::platform::VisibleText;

// What a folder holds that the browser shows.
struct FolderContents {
    std::vector<DiskName> subfolders;
    std::vector<DiskName> problemFiles;
};

namespace {

constexpr int kDirectoryListWidth = 104;
constexpr int kFileListWidth = 112;
constexpr int kSplitterWidth = 7;
constexpr int kMinListWidth = 30;  // narrower than this, the directory list folds away

// Case-insensitive, so "B.TXT" sits between "a.txt" and "c.txt"; names equal but for
// case (Linux allows both) are then put in byte order, so the order never depends on
// the order the disk returned them in.
bool NameLess(const DiskName& a, const DiskName& b) {
    const int folded = a.text.compare(b.text, Qt::CaseInsensitive);
    if (folded != 0) return folded < 0;
    return a.bytes < b.bytes;
}

std::vector<DiskName> Sorted(std::vector<DiskName> names) {
    std::sort(names.begin(), names.end(), NameLess);
    return names;
}

// "*.txt" in any letter case.
bool IsProblemFileName(const QByteArray& name) {
    return name.size() > 4 && name.right(4).toLower() == ".txt";
}

// Reads a folder's entries without opening any of them: a FIFO or a device would
// block. Hidden entries (a leading ".") are left out. Folders and problem files
// keep their bytes, to be entered and read by, so their names may be UTF-8 or code
// page 932 text; one that is neither is left out.
// Empty when the folder can't be entered or listed.
std::optional<FolderContents> ReadFolder(const QByteArray& path) {
    if (path.isEmpty() || ::access(path.constData(), X_OK) != 0) return std::nullopt;
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path.constData()), &::closedir);
    if (!dir) return std::nullopt;
    const int dirFd = ::dirfd(dir.get());

    std::vector<DiskName> subfolders;
    std::vector<DiskName> files;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (entry == nullptr) {
            if (errno != 0) return std::nullopt;
            break;
        }
        const QByteArray bytes(entry->d_name);
        if (bytes.startsWith('.')) continue;
        // Only folders and problem files matter; skip the rest without a stat.
        const unsigned char type = entry->d_type;
        const bool maybeFile = IsProblemFileName(bytes);
        if (type != DT_UNKNOWN && type != DT_LNK && type != DT_DIR && !(type == DT_REG && maybeFile)) continue;

        bool isDir = type == DT_DIR;
        bool isFile = type == DT_REG;
        if (type == DT_UNKNOWN || type == DT_LNK) {
            struct stat info {};
            // Follows links, so a link to a folder or to a file counts as one; a
            // dangling link fails and is left out.
            if (::fstatat(dirFd, entry->d_name, &info, 0) != 0) continue;
            isDir = S_ISDIR(info.st_mode);
            isFile = S_ISREG(info.st_mode);
        }
        if (!isDir && !(isFile && maybeFile)) continue;
        const QString text = BrowserList::ShownName(bytes);
        if (text.isEmpty()) continue;
        (isDir ? subfolders : files).push_back({text, bytes});
    }
    return FolderContents{Sorted(std::move(subfolders)), Sorted(std::move(files))};
}

// Splitter1's grip: shares the width between the lists, keeps each at least 30 pixels
// wide, and folds the directory list away when it is dragged to 30 pixels or less.
class BrowserSplitterHandle : public QSplitterHandle {
public:
    explicit BrowserSplitterHandle(QSplitter* parent) : QSplitterHandle(Qt::Horizontal, parent) {}

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) grabOffset_ = event->position().toPoint().x();
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (!grabOffset_ || !(event->buttons() & Qt::LeftButton)) return;
        QSplitter* owner = splitter();
        const int left = owner->mapFromGlobal(event->globalPosition().toPoint()).x() - *grabOffset_;
        const int room = owner->contentsRect().width() - owner->handleWidth();
        int dirWidth = 0;
        if (left > kMinListWidth) dirWidth = std::clamp(left, kMinListWidth + 1, std::max(room - kMinListWidth, kMinListWidth + 1));
        owner->setSizes({dirWidth, room - dirWidth});
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton) grabOffset_.reset();
        event->accept();
    }

private:
    std::optional<int> grabOffset_;  // where in the grip the drag began
};

class BrowserSplitter : public QSplitter {
public:
    explicit BrowserSplitter(QWidget* parent) : QSplitter(Qt::Horizontal, parent) {}

protected:
    QSplitterHandle* createHandle() override { return new BrowserSplitterHandle(this); }
};

QString CannotEnterMessage(const QString& folder) {
    return QStringLiteral("フォルダ %1 に移動できません").arg(VisibleText(folder));
}

// The folder as the player sees it, for a message.
QString ShownPath(const QByteArray& folder) {
    QStringList parts;
    for (const QByteArray& part : folder.split('/')) {
        const QString text = BrowserList::ShownName(part);
        parts << (text.isEmpty() && !part.isEmpty() ? QFile::decodeName(part) : text);
    }
    return parts.join(QLatin1Char('/'));
}

}  // namespace

ProblemBrowser::ProblemBrowser(QWidget* parent) : QWidget(parent) {
    splitter_ = new BrowserSplitter(this);
    splitter_->setObjectName(QStringLiteral("Splitter1"));
    splitter_->setHandleWidth(kSplitterWidth);
    splitter_->setOpaqueResize(true);

    directoryList_ = new DirectoryList(splitter_);
    fileList_ = new FileList(splitter_);
    for (QListWidget* list : {static_cast<QListWidget*>(directoryList_), static_cast<QListWidget*>(fileList_)}) {
        list->setFont(FormFont(12));
        list->setMinimumWidth(kMinListWidth);
    }
    splitter_->addWidget(directoryList_);
    splitter_->addWidget(fileList_);
    splitter_->setCollapsible(0, true);
    splitter_->setCollapsible(1, false);
    // The file list takes whatever width the directory list leaves.
    splitter_->setStretchFactor(0, 0);
    splitter_->setStretchFactor(1, 1);
    splitter_->setSizes({kDirectoryListWidth, kFileListWidth});

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(splitter_);

    // The player's choice of a folder is read on a thread of its own: a folder on a
    // mount that stopped answering must not freeze the window.
    folderRead_ = new BackgroundJob(this);
    connect(directoryList_, &DirectoryList::folderChosen, this,
            [this](const QByteArray& folder) { enterFolderInBackground(folder); });
    // No thread for the read (a limit on processes): the lists stay, the window says so.
    connect(folderRead_, &BackgroundJob::cannotStart, this, [this] {
        // The first folder is listed here then, as it would have been at once.
        if (!unlistedStartFolder_.isEmpty()) {
            enterFolder(std::exchange(unlistedStartFolder_, {}));
            return;
        }
        directoryList_->selectCurrentEntry();
        emit errorOccurred(QStringLiteral("フォルダを読み込めません (スレッドを開始できません)"));
    });
    connect(fileList_, &FileList::fileClicked, this, &ProblemBrowser::fileClicked);
}

namespace {

// The folder a path names, absolute and clean; a path naming an existing file
// names that file's folder.
QByteArray FolderOf(const QString& pathOrFile) {
    const QFileInfo info(pathOrFile);
    QString folder = pathOrFile.isEmpty() ? QString() : QDir::cleanPath(info.absoluteFilePath());
    if (info.exists() && !info.isDir()) folder = QDir::cleanPath(info.absolutePath());
    return QFile::encodeName(folder);
}

}  // namespace

void ProblemBrowser::setDirectory(const QString& pathOrFile) { enterFolder(FolderOf(pathOrFile)); }

void ProblemBrowser::openDirectory(const QString& pathOrFile) {
    const QByteArray folder = FolderOf(pathOrFile);
    // A folder that can't be entered at all fails at once, the lists untouched.
    if (folder.isEmpty() || ::access(folder.constData(), X_OK) != 0) {
        enterFolder(folder);
        return;
    }
    folderRead_->cancel();
    // The path alone gives the rows above the folder; its subfolders come below
    // it, so the rows already shown stay where they are when they arrive.
    directoryList_->showFolder(folder, {});
    fileList_->showFiles(directoryList_->folder(), {}, folder);
    unlistedStartFolder_ = folder;
    startFolderRead_ = false;
    // Read once the lists have been painted, so neither the read nor filling the
    // lists holds up that frame; a browser that is never painted reads it anyway.
    fileList_->viewport()->installEventFilter(this);
    fileList_->viewport()->update();
    QTimer::singleShot(kListUnpaintedAfterMs, this, &ProblemBrowser::listStartFolder);
}

bool ProblemBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Paint && watched == fileList_->viewport()) {
        watched->removeEventFilter(this);
        // After this paint has reached the screen.
        QTimer::singleShot(0, this, &ProblemBrowser::listStartFolder);
    }
    return QWidget::eventFilter(watched, event);
}

void ProblemBrowser::listStartFolder() {
    if (unlistedStartFolder_.isEmpty() || startFolderRead_) return;
    startFolderRead_ = true;
    const QByteArray folder = unlistedStartFolder_;
    folderRead_->start<std::optional<FolderContents>>(
        [folder] { return ReadFolder(folder); },
        [this, folder](std::optional<FolderContents> contents) { showFolder(folder, std::move(contents)); });
}

void ProblemBrowser::enterFolderInBackground(const QByteArray& folder) {
    unlistedStartFolder_.clear();
    folderRead_->start<std::optional<FolderContents>>(
        [folder] { return ReadFolder(folder); },
        [this, folder](std::optional<FolderContents> contents) { showFolder(folder, std::move(contents)); });
}

bool ProblemBrowser::enteringFolder() const { return folderRead_->pending() || !unlistedStartFolder_.isEmpty(); }

void ProblemBrowser::cancelFolderRead() { folderRead_->cancel(); }

bool ProblemBrowser::enterFolder(const QByteArray& folder) {
    // A folder given here wins over one the player chose that is still being read.
    folderRead_->cancel();
    unlistedStartFolder_.clear();
    return showFolder(folder, ReadFolder(folder));
}

bool ProblemBrowser::showFolder(const QByteArray& folder, std::optional<FolderContents> contents) {
    unlistedStartFolder_.clear();
    if (!contents) {
        directoryList_->selectCurrentEntry();
        emit errorOccurred(CannotEnterMessage(ShownPath(folder)));
        return false;
    }
    directoryList_->showFolder(folder, contents->subfolders);
    fileList_->showFiles(directoryList_->folder(), std::move(contents->problemFiles), folder);
    emit folderShown();
    return true;
}

QString ProblemBrowser::directory() const { return directoryList_->folder(); }

QString ProblemBrowser::fileName() const { return fileList_->fileName(); }

QByteArray ProblemBrowser::nativeFileName() const { return fileList_->nativeFileName(); }

}  // namespace pikoran::browser
