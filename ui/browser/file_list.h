// FileListBox1: the problem files ("*.txt") of the browser's current folder.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "browser_list.h"

namespace pikoran::ui {

// A name as the disk has it and as the player sees it.
struct DiskName {
    QString text;
    QByteArray bytes;
};

class FileList : public BrowserList {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    // Shows the given names of `folder` in the order given, none selected.
    void showFiles(const QString& folder, const std::vector<DiskName>& names);

    [[nodiscard]] QString folder() const { return folder_; }
    [[nodiscard]] QStringList names() const;
    // Full path of the selected file as the player sees it, "" when nothing is selected.
    [[nodiscard]] QString fileName() const;
    // The same path as the disk has it: the file is opened by these bytes.
    [[nodiscard]] QByteArray nativeFileName() const;

signals:
    // The player clicked a name or moved the selection with the keys, or a screen
    // reader chose a name.
    void fileClicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    [[nodiscard]] QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event) const override;

private:
    [[nodiscard]] const QListWidgetItem* selectedItem() const;

    QString folder_;
    bool pressedOnName_ = false;  // a left press began on a name: its release is a click
    bool inInput_ = false;        // a mouse or key event, or a refill, is being handled: it says itself whether to load
};

}  // namespace pikoran::ui
