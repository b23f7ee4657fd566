// The problem-file browser: a folder list and a file list of "*.txt" side by side.
#pragma once

#include <QString>
#include <QWidget>

class QListWidget;
class QSplitter;

namespace pikoran::ui {

class DirectoryList;
class FileList;

// Panel18's contents: DirectoryListBox1, Splitter1 and FileListBox1.
class ProblemBrowser : public QWidget {
    Q_OBJECT
public:
    explicit ProblemBrowser(QWidget* parent = nullptr);

    // Opens a folder; a path naming an existing file opens that file's folder.
    // Nothing is selected afterwards. A folder that can't be entered emits
    // errorOccurred and leaves both lists as they were.
    void setDirectory(const QString& pathOrFile);
    [[nodiscard]] QString directory() const;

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
    // A folder that can't be entered: the window shows the message in its error box.
    void errorOccurred(const QString& message);

private:
    // Going to a folder (absolute, clean path): both lists are read afresh, nothing
    // is selected in the file list.
    bool enterFolder(const QString& folder);

    DirectoryList* directoryList_ = nullptr;
    FileList* fileList_ = nullptr;
    QSplitter* splitter_ = nullptr;
};

}  // namespace pikoran::ui
