// What the browser's two lists share: one choice at a time, made with the left button only.
#pragma once

#include <QListWidget>
#include <QString>

namespace pikoran::ui {

class BrowserList : public QListWidget {
    Q_OBJECT
protected:
    // Single selection, no editing, rows of one height, focus only by click.
    BrowserList(QWidget* parent, const QString& name);

    // `name` inside `folder`, without a doubled "/" at the root.
    [[nodiscard]] static QString ChildPath(const QString& folder, const QString& name);

    // Only the left button chooses; the others must not move the selection behind
    // the window's back.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // Once made, a choice stays: Ctrl+click or Ctrl+Space doesn't undo it.
    [[nodiscard]] QItemSelectionModel::SelectionFlags selectionCommand(
        const QModelIndex& index, const QEvent* event) const override;
};

}  // namespace pikoran::ui
