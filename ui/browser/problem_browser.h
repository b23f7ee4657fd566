// The problem-file browser: a folder list and a file list of "*.txt" side by side.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QWidget>

class QListWidget;
class QSplitter;

namespace pikoran::platform {
class BackgroundJob;
}  // namespace pikoran::platform
namespace pikoran::browser {

class DirectoryList;
class FileList;
struct FolderContents;

// Panel18's contents: DirectoryListBox1, Splitter1 and FileListBox1.
class ProblemBrowser : public QWidget {
    Q_OBJECT
public:
    explicit ProblemBrowser(QWidget* parent = nullptr);

    // Opens a folder; a path naming an existing file opens that file's folder.
    // Nothing is selected afterwards. A folder that can't be entered emits
    // errorOccurred and leaves both lists as they were.
    void setDirectory(const QString& pathOrFile);
    // The same for the window's first folder, without keeping the window from its
    // first frame: the folder list shows the path down to the folder at once, and
    // the folder's subfolders and problem files follow in the next frames, read on
    // a thread of its own once the lists have been painted (a folder of many
    // thousand files takes a noticeable while). A folder that can't be entered is
    // reported as by setDirectory.
    void openDirectory(const QString& pathOrFile);
    [[nodiscard]] QString directory() const;

    // A folder the player chose is still being read; the lists show the one before.
    [[nodiscard]] bool enteringFolder() const;
    // Drops the folder still being read, if any: the lists stay as they are.
    void cancelFolderRead();

    // Full path of the selected file, "" when none is selected (FileListBox1's FileName).
    [[nodiscard]] QString fileName() const;
    // The same path as the disk has it, to open the file by.
    [[nodiscard]] QByteArray nativeFileName() const;

    [[nodiscard]] DirectoryList* directoryList() const { return directoryList_; }
    [[nodiscard]] FileList* fileList() const { return fileList_; }
    [[nodiscard]] QSplitter* splitter() const { return splitter_; }

signals:
    // FileListBox1's OnClick: a click on a name, or the selection moved with the keys.
    void fileClicked();
    // Another folder shows in the lists, nothing selected.
    void folderShown();
    // A folder that can't be entered: the window shows the message in its error box.
    void errorOccurred(const QString& message);

protected:
    // Watches the file list's first paint (see openDirectory).
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Going to a folder (absolute, clean path): both lists are read afresh, nothing
    // is selected in the file list. At once, on the window's thread (the start-up
    // folder), or on a thread of its own (the player's choice), the lists staying
    // as they are until it has been read.
    bool enterFolder(const QByteArray& folder);
    void enterFolderInBackground(const QByteArray& folder);
    bool showFolder(const QByteArray& folder, std::optional<FolderContents> contents);
    void listStartFolder();
    // How long a browser that is never painted waits before it reads its first folder.
    static constexpr int kListUnpaintedAfterMs = 500;

    DirectoryList* directoryList_ = nullptr;
    FileList* fileList_ = nullptr;
    QSplitter* splitter_ = nullptr;
    pikoran::platform::BackgroundJob* folderRead_ = nullptr;
    // The first folder while its contents are still to come (see openDirectory),
    // and whether they are being read.
    QByteArray unlistedStartFolder_;
    bool startFolderRead_ = false;
};

}  // namespace pikoran::browser
