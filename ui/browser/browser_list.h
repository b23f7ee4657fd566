// What the browser's two lists share: one choice at a time, made with the left button only.
#pragma once

#include <QByteArray>
#include <QListWidget>
#include <QString>
#include <QStringList>

namespace pikoran::browser {

// A name as the disk has it and as the player sees it.
struct DiskName {
    QString text;
    QByteArray bytes;
};

class BrowserList : public QListWidget {
    Q_OBJECT
public:
    // The name as the player sees it: UTF-8, as names are written here, or code
    // page 932, as they come out of archives made on Windows desktops. Empty when
    // it is neither.
    [[nodiscard]] static QString ShownName(const QByteArray& bytes);

protected:
    // Single selection, no editing, rows of one height, focus only by click.
    BrowserList(QWidget* parent, const QString& name);

    // `name` inside `folder`, without a doubled "/" at the root.
    [[nodiscard]] static QString ChildPath(const QString& folder, const QString& name);
    [[nodiscard]] static QByteArray ChildPath(const QByteArray& folder, const QByteArray& name);
    // A name as a row shows it: a direction mark or other control character in it
    // is written out ("\u202e"), so no name shows reversed or runs into the next.
    [[nodiscard]] static QString RowText(const QString& name);
    // Puts the rows in at once: a folder of a hundred thousand names must not
    // take the window away while they go in one by one.
    void setRows(const QStringList& texts);

    // Only the left button chooses; the others must not move the selection behind
    // the window's back.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Once made, a choice stays: Ctrl+click or Ctrl+Space doesn't undo it.
    [[nodiscard]] QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event) const override;
};

}  // namespace pikoran::browser
