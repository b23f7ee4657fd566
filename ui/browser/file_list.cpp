// FileListBox1: plain names in 12-pixel rows; a click on a name, or a move of the
// selection by key, tells the window to read the file.
#include "file_list.h"

#include <QFile>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>

namespace pikoran::browser {

namespace {

constexpr int kItemHeight = 12;

// One name per 12-pixel row, drawn without the style's padding so it fits the row.
class FileNameDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {1, kItemHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        const bool selected = option.state & QStyle::State_Selected;
        // The selection stays plainly visible when the list has lost the focus.
        if (selected) painter->fillRect(option.rect, option.palette.color(QPalette::Active, QPalette::Highlight));
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Active,
                                             selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect textRect = option.rect.adjusted(2, 0, -2, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(option.palette.color(QPalette::Active, QPalette::Text), 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }
};

}  // namespace

FileList::FileList(QWidget* parent) : BrowserList(parent, QStringLiteral("FileListBox1")) {
    setItemDelegate(new FileNameDelegate(this));
    // A choice made from outside the mouse and keys (a screen reader selecting or
    // toggling a name) loads the file as a click does. (Qt refuses to toggle the only
    // chosen name off, so a choice, once made, stays.)
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!inInput_ && selectedRow() >= 0) emit fileClicked();
    });
}

void FileList::showFiles(const QString& folder, std::vector<DiskName> names, const QByteArray& nativeFolder) {
    const QScopedValueRollback refill(inInput_, true);
    pressedOnName_ = false;
    folder_ = folder;
    nativeFolder_ = nativeFolder.isEmpty() ? QFile::encodeName(folder) : nativeFolder;
    files_ = std::move(names);
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(files_.size()));
    for (const DiskName& name : files_) texts << RowText(name.text);
    setRows(texts);
    setCurrentRow(-1);
    scrollToTop();
}

QStringList FileList::names() const {
    QStringList result;
    for (int row = 0; row < count(); ++row) result << item(row)->text();
    return result;
}

QString FileList::fileName() const {
    const int row = selectedRow();
    if (row < 0) return {};
    return ChildPath(folder_, files_[static_cast<std::size_t>(row)].text);
}

QByteArray FileList::nativeFileName() const {
    const int row = selectedRow();
    if (row < 0) return {};
    return ChildPath(nativeFolder_, files_[static_cast<std::size_t>(row)].bytes);
}

int FileList::selectedRow() const {
    const QModelIndexList chosen = selectionModel()->selectedIndexes();
    if (chosen.isEmpty()) return -1;
    const int row = chosen.front().row();
    return row >= 0 && static_cast<std::size_t>(row) < files_.size() ? row : -1;
}

void FileList::mousePressEvent(QMouseEvent* event) {
    const QScopedValueRollback input(inInput_, true);
    if (event->button() == Qt::LeftButton) pressedOnName_ = itemAt(event->position().toPoint()) != nullptr;
    BrowserList::mousePressEvent(event);
}

void FileList::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second press of a quick double click is one more click on the name:
    // the window reads the file again.
    mousePressEvent(event);
}

void FileList::mouseMoveEvent(QMouseEvent* event) {
    const QScopedValueRollback input(inInput_, true);
    // A press on empty space must not drag a selection onto a name unannounced.
    if ((event->buttons() & Qt::LeftButton) && !pressedOnName_) {
        event->accept();
        return;
    }
    QListWidget::mouseMoveEvent(event);
}

void FileList::mouseReleaseEvent(QMouseEvent* event) {
    const QScopedValueRollback input(inInput_, true);
    BrowserList::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const bool click = pressedOnName_;
    pressedOnName_ = false;
    if (click && selectedRow() >= 0) emit fileClicked();
}

void FileList::keyPressEvent(QKeyEvent* event) {
    const QScopedValueRollback input(inInput_, true);
    const int before = selectedRow();
    QListWidget::keyPressEvent(event);
    const int after = selectedRow();
    if (after >= 0 && after != before) emit fileClicked();
}

void FileList::focusInEvent(QFocusEvent* event) {
    BrowserList::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason ||
        count() == 0)
        return;
    const int chosen = selectedRow();
    if (chosen >= 0) {
        selectionModel()->setCurrentIndex(model()->index(chosen, 0), QItemSelectionModel::NoUpdate);
        scrollToItem(item(chosen));
        return;
    }
    // Nothing chosen yet: the first name is, as a click on it would choose it.
    const QScopedValueRollback input(inInput_, true);
    setCurrentRow(0);
    scrollToTop();
    emit fileClicked();
}

QItemSelectionModel::SelectionFlags FileList::selectionCommand(const QModelIndex& index,
                                                               const QEvent* event) const {
    // A press on empty space chooses nothing, even when released over a name.
    if (event != nullptr && event->type() == QEvent::MouseButtonRelease && !pressedOnName_)
        return QItemSelectionModel::NoUpdate;
    return BrowserList::selectionCommand(index, event);
}

}  // namespace pikoran::browser
