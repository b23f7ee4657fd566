// DirectoryListBox1: folder entries with small pictures of our own, indented by level.
// A click only moves the selection; a double click or Enter goes to the folder.
#include "directory_list.h"

#include <algorithm>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>
#include <QStyledItemDelegate>

namespace pikoran::ui {

namespace {

constexpr int kItemHeight = 16;
constexpr int kIndentPerLevel = 7;
constexpr int kPictureWidth = 13;
constexpr int kPictureHeight = 11;

constexpr int kPathRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;
constexpr int kLevelRole = Qt::UserRole + 2;

const QColor kOutline(112, 84, 0);
const QColor kFolderBack(232, 184, 40);
const QColor kFolderFront(255, 224, 96);
const QColor kCurrentFront(255, 251, 240);

// A closed folder: a tab on the left of its top edge, the body below.
void DrawClosedFolder(QPainter& p, const QRect& r) {
    p.setPen(kOutline);
    p.setBrush(kFolderFront);
    p.drawPolygon(QPolygon({r.topLeft() + QPoint(0, 1), r.topLeft() + QPoint(1, 0),
                            r.topLeft() + QPoint(5, 0), r.topLeft() + QPoint(6, 1)}));
    p.drawRect(QRect(r.left(), r.top() + 1, kPictureWidth - 2, kPictureHeight - 2));
}

// An open folder: the back of the folder with its front flap tilted forward.
void DrawOpenFolder(QPainter& p, const QRect& r, const QColor& front) {
    p.setPen(kOutline);
    p.setBrush(kFolderBack);
    p.drawPolygon(QPolygon({r.topLeft() + QPoint(0, 1), r.topLeft() + QPoint(1, 0),
                            r.topLeft() + QPoint(5, 0), r.topLeft() + QPoint(6, 1)}));
    p.drawRect(QRect(r.left(), r.top() + 1, kPictureWidth - 3, kPictureHeight - 2));
    p.setBrush(front);
    const int bottom = r.top() + kPictureHeight - 1;
    p.drawPolygon(QPolygon({QPoint(r.left() + 3, r.top() + 4), QPoint(r.left() + kPictureWidth - 1, r.top() + 4),
                            QPoint(r.left() + kPictureWidth - 3, bottom), QPoint(r.left(), bottom)}));
}

void DrawFolder(QPainter& p, const QRect& r, DirectoryList::EntryKind kind) {
    switch (kind) {
        case DirectoryList::EntryKind::Path: DrawOpenFolder(p, r, kFolderFront); break;
        case DirectoryList::EntryKind::Current: DrawOpenFolder(p, r, kCurrentFront); break;
        case DirectoryList::EntryKind::Subfolder: DrawClosedFolder(p, r); break;
    }
}

// Picture and name of one folder, indented by its level.
class FolderEntryDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {1, kItemHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        const QRect row = option.rect;
        const int level = index.data(kLevelRole).toInt();
        // Deep paths must still leave room for the names.
        const int indent = std::min(level * kIndentPerLevel, row.width() / 2);
        const int left = row.left() + 2 + indent;

        const QRect picture(left, row.top() + (row.height() - kPictureHeight) / 2, kPictureWidth,
                            kPictureHeight);
        DrawFolder(*painter, picture, static_cast<DirectoryList::EntryKind>(index.data(kKindRole).toInt()));

        const QString name = index.data(Qt::DisplayRole).toString();
        const int textLeft = picture.right() + 4;
        const QRect textBox(textLeft, row.top(), option.fontMetrics.horizontalAdvance(name) + 4, row.height());
        const bool selected = option.state & QStyle::State_Selected;
        if (selected) painter->fillRect(textBox, option.palette.color(QPalette::Active, QPalette::Highlight));
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Active,
                                             selected ? QPalette::HighlightedText : QPalette::Text));
        painter->drawText(textBox.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          name);
        if (option.state & QStyle::State_HasFocus) {
            painter->setPen(QPen(option.palette.color(QPalette::Active, QPalette::Text), 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            painter->drawRect(textBox.adjusted(0, 0, -1, -1));
        }
        painter->restore();
    }
};

}  // namespace

DirectoryList::DirectoryList(QWidget* parent) : BrowserList(parent, QStringLiteral("DirectoryListBox1")) {
    setItemDelegate(new FolderEntryDelegate(this));
}

void DirectoryList::addEntry(const QString& text, const QString& path, EntryKind kind, int level) {
    auto* entry = new QListWidgetItem(text, this);
    entry->setData(kPathRole, path);
    entry->setData(kKindRole, static_cast<int>(kind));
    entry->setData(kLevelRole, level);
}

void DirectoryList::showFolder(const QString& folder, const QStringList& subfolders) {
    folder_ = folder;
    clear();
    const QStringList parts = folder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    addEntry(QStringLiteral("/"), QStringLiteral("/"), parts.isEmpty() ? EntryKind::Current : EntryKind::Path, 0);
    QString path;
    for (int i = 0; i < parts.size(); ++i) {
        path += QLatin1Char('/') + parts[i];
        addEntry(parts[i], path, i + 1 == parts.size() ? EntryKind::Current : EntryKind::Path, i + 1);
    }
    currentEntryRow_ = static_cast<int>(parts.size());
    for (const QString& name : subfolders)
        addEntry(name, ChildPath(folder, name), EntryKind::Subfolder, static_cast<int>(parts.size()) + 1);
    selectCurrentEntry();
    showPathToCurrentEntry();
}

void DirectoryList::showPathToCurrentEntry() {
    if (currentEntryRow_ < 0 || currentEntryRow_ >= count()) return;
    scrollToItem(item(currentEntryRow_), QAbstractItemView::PositionAtBottom);
}

void DirectoryList::resizeEvent(QResizeEvent* event) {
    BrowserList::resizeEvent(event);
    // The window opens on the program's folder before the list has its height;
    // once it has, the list must look as it does when the player goes there.
    if (event->size().height() != event->oldSize().height()) showPathToCurrentEntry();
}

void DirectoryList::selectCurrentEntry() {
    if (currentEntryRow_ < 0 || currentEntryRow_ >= count()) return;
    setCurrentRow(currentEntryRow_);
    scrollToItem(item(currentEntryRow_));
}

QString DirectoryList::entryPath(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(kPathRole).toString() : QString();
}

DirectoryList::EntryKind DirectoryList::entryKind(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry ? static_cast<EntryKind>(entry->data(kKindRole).toInt()) : EntryKind::Subfolder;
}

int DirectoryList::entryLevel(int row) const {
    const QListWidgetItem* entry = item(row);
    return entry ? entry->data(kLevelRole).toInt() : -1;
}

void DirectoryList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidgetItem* entry = itemAt(event->position().toPoint());
    if (entry == nullptr) {
        // A double click on empty space is just a press there.
        BrowserList::mousePressEvent(event);
        return;
    }
    setCurrentItem(entry);
    // The list is rebuilt by whoever listens: don't touch the old entries afterwards.
    event->accept();
    emit folderChosen(entry->data(kPathRole).toString());
}

void DirectoryList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QList<QListWidgetItem*> chosen = selectedItems();
        event->accept();
        if (!chosen.isEmpty()) emit folderChosen(chosen.front()->data(kPathRole).toString());
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace pikoran::ui
