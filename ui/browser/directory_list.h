// DirectoryListBox1: the root, the folders down to the current one, and its subfolders.
#pragma once

#include <QString>
#include <QStringList>

#include "browser_list.h"

namespace pikoran::ui {

class DirectoryList : public BrowserList {
    Q_OBJECT
public:
    // What an entry stands for; each has its own folder picture.
    enum class EntryKind { Path, Current, Subfolder };

    explicit DirectoryList(QWidget* parent = nullptr);

    // Shows `folder` (an absolute, clean path) with the given subfolder names in the
    // order given, and selects the folder's own entry.
    void showFolder(const QString& folder, const QStringList& subfolders);
    // Moves the selection back to the current folder's entry (after a failed move).
    void selectCurrentEntry();

    [[nodiscard]] QString folder() const { return folder_; }
    [[nodiscard]] int currentEntryRow() const { return currentEntryRow_; }
    [[nodiscard]] QString entryPath(int row) const;
    [[nodiscard]] EntryKind entryKind(int row) const;
    [[nodiscard]] int entryLevel(int row) const;

signals:
    // A double click or Enter chose the folder at `path`.
    void folderChosen(const QString& path);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void addEntry(const QString& text, const QString& path, EntryKind kind, int level);
    // Scrolls so the current folder's entry is the last row in view and the path
    // above it shows as far as it fits ("/" at the top when it all fits).
    void showPathToCurrentEntry();

    QString folder_;
    int currentEntryRow_ = -1;
};

}  // namespace pikoran::ui
