// FileListBox1: the problem files ("*.txt") of the browser's current folder.
#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "browser_list.h"

namespace pikoran::browser {

class FileList : public BrowserList {
    Q_OBJECT
public:
    explicit FileList(QWidget* parent = nullptr);

    // Shows the given names of `folder` in the order given, none selected.
    // `nativeFolder` is the folder as the disk has it (by default, `folder` encoded).
    void showFiles(const QString& folder, std::vector<DiskName> names, const QByteArray& nativeFolder = {});

    [[nodiscard]] QString folder() const { return folder_; }
    // The names as the rows show them.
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
    // Coming in by key (F3), the focus lands on the chosen name, or chooses the
    // first when none is: Down and Up then move on from the name that shows chosen.
    void focusInEvent(QFocusEvent* event) override;
    [[nodiscard]] QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event) const override;

private:
    // Row of the chosen name, -1 when none is chosen.
    [[nodiscard]] int selectedRow() const;

    QString folder_;
    QByteArray nativeFolder_;
    std::vector<DiskName> files_;  // row by row
    bool pressedOnName_ = false;  // a left press began on a name: its release is a click
    bool inInput_ = false;        // a mouse or key event, or a refill, is being handled: it says itself whether to load
};

}  // namespace pikoran::browser
