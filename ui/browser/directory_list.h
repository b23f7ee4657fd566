// DirectoryListBox1: the root, the folders down to the current one, and its subfolders.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "browser_list.h"

namespace pikoran::browser {

class DirectoryList : public BrowserList {
    Q_OBJECT
public:
    // What an entry stands for; each has its own folder picture.
    enum class EntryKind { Path, Current, Subfolder };

    explicit DirectoryList(QWidget* parent = nullptr);

    // Shows `folder` (an absolute, clean path as the disk has it) with the given
    // subfolder names in the order given, and selects the folder's own entry.
    void showFolder(const QByteArray& folder, const std::vector<DiskName>& subfolders);
    // Moves the selection back to the current folder's entry (after a failed move).
    void selectCurrentEntry();

    // The current folder as the player sees it, and as the disk has it.
    [[nodiscard]] QString folder() const { return folder_; }
    [[nodiscard]] QByteArray nativeFolder() const { return nativeFolder_; }
    [[nodiscard]] int currentEntryRow() const { return currentEntryRow_; }
    // An entry's folder as the player sees it, and as the disk has it.
    [[nodiscard]] QString entryPath(int row) const;
    [[nodiscard]] QByteArray entryNativePath(int row) const;
    [[nodiscard]] EntryKind entryKind(int row) const;
    [[nodiscard]] int entryLevel(int row) const;

signals:
    // A double click or Enter chose the folder at `path` (as the disk has it).
    void folderChosen(const QByteArray& path);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        QString path;
        QByteArray nativePath;
        EntryKind kind;
        int level;
    };
    [[nodiscard]] const Entry* entry(int row) const;
    // Scrolls so the current folder's entry is the last row in view and the path
    // above it shows as far as it fits ("/" at the top when it all fits).
    void showPathToCurrentEntry();

    QString folder_;
    QByteArray nativeFolder_;
    std::vector<Entry> entries_;  // row by row
    int currentEntryRow_ = -1;
};

}  // namespace pikoran::browser
