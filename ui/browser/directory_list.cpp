// DirectoryListBox1: folder entries with small pictures of our own, indented by level.
// A click only moves the selection; a double click or Enter goes to the folder.
#include "directory_list.h"

#include <algorithm>

#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QResizeEvent>
#include <QStyledItemDelegate>

namespace pikoran::browser {

namespace {

// Row height, indent per folder level and picture size in pixels; the delegate and drawing code
// below lay each row out from these.
constexpr int kItemHeight = 16;
constexpr int kIndentPerLevel = 7;
constexpr int kPictureWidth = 13;
constexpr int kPictureHeight = 11;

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
    // The front flap is a quadrilateral from four pixels down to the bottom, wider at its top than
    // at its base, drawn over the back.
    p.drawPolygon(QPolygon({QPoint(r.left() + 3, r.top() + 4), QPoint(r.left() + kPictureWidth - 1, r.top() + 4),
                            QPoint(r.left() + kPictureWidth - 3, bottom), QPoint(r.left(), bottom)}));
}

// The path down to the folder shows open folders, the folder itself an open one with a pale front,
// and its subfolders closed ones.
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
    explicit FolderEntryDelegate(DirectoryList* list) : QStyledItemDelegate(list), list_(list) {}

    // Every row is kItemHeight tall; the width of 1 leaves the width to the list.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {1, kItemHeight};
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        const QRect row = option.rect;
        // entryLevel gives -1 for a row with no entry, which is drawn with no indent.
        const int level = std::max(list_->entryLevel(index.row()), 0);
        // Deep paths must still leave room for the names.
        const int indent = std::min(level * kIndentPerLevel, row.width() / 2);
        const int left = row.left() + 2 + indent;

        // The picture is centred in the row: (16 - 11) / 2 puts it 2 pixels below the row's top.
        const QRect picture(left, row.top() + (row.height() - kPictureHeight) / 2, kPictureWidth,
                            kPictureHeight);
        DrawFolder(*painter, picture, list_->entryKind(index.row()));

        const QString name = index.data(Qt::DisplayRole).toString();
        const int textLeft = picture.right() + 4;
        // The box, and so the highlight and focus frame, spans only the name plus 4 pixels, not
        // the whole row.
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

private:
    const DirectoryList* list_;
};

}  // namespace

DirectoryList::DirectoryList(QWidget* parent) : BrowserList(parent, QStringLiteral("DirectoryListBox1")) {
    setItemDelegate(new FolderEntryDelegate(this));
}

// Rows are "/" at level 0, then one per part of the path at levels 1, 2 and so on, then the
// subfolders one level deeper; entries_ holds one Entry per row in the same order. For "/home/a"
// that is "/" (0), "home" (1), "a" (2, the current folder, row 2) and each subfolder at level 3.
void DirectoryList::showFolder(const QByteArray& folder, const std::vector<DiskName>& subfolders) {
    nativeFolder_ = folder;
    entries_.clear();
    entries_.reserve(subfolders.size() + 8);
    QStringList texts;
    texts.reserve(static_cast<qsizetype>(subfolders.size()) + 8);
    const auto add = [&](const QString& text, const QString& path, const QByteArray& nativePath, EntryKind kind,
                         int level) {
        texts << RowText(text);
        entries_.push_back({path, nativePath, kind, level});
    };
    // The path down to the folder, each part shown as a name in the folder above.
    const QList<QByteArray> parts = folder.split('/');
    int level = 0;
    add(QStringLiteral("/"), QStringLiteral("/"), QByteArrayLiteral("/"), EntryKind::Path, level);
    QString path;
    QByteArray nativePath;
    for (const QByteArray& part : parts) {
        // The leading "/" and any doubled "/" give empty parts, which make no row.
        if (part.isEmpty()) continue;
        QString text = ShownName(part);
        // A part that is neither UTF-8 nor code page 932 is still shown, decoded the local way.
        if (text.isEmpty()) text = QFile::decodeName(part);
        path += QLatin1Char('/') + text;
        nativePath += '/' + part;
        add(text, path, nativePath, EntryKind::Path, ++level);
    }
    // Still only path rows here, so the last is the folder itself; for "/" it is the root row.
    entries_.back().kind = EntryKind::Current;
    folder_ = entries_.back().path;
    currentEntryRow_ = level;
    for (const DiskName& name : subfolders)
        add(name.text, ChildPath(folder_, name.text), ChildPath(folder, name.bytes), EntryKind::Subfolder, level + 1);
    setRows(texts);
    selectCurrentEntry();
    showPathToCurrentEntry();
}

void DirectoryList::showPathToCurrentEntry() {
    if (currentEntryRow_ < 0 || currentEntryRow_ >= count()) return;
    // Scrolling the current folder to the bottom keeps as many of the path rows above it in view
    // as fit.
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

const DirectoryList::Entry* DirectoryList::entry(int row) const {
    // A row outside entries_, including -1 for no row, gives null, and the accessors below fall
    // back to an empty path, a closed folder or level -1.
    return row >= 0 && static_cast<std::size_t>(row) < entries_.size() ? &entries_[static_cast<std::size_t>(row)]
                                                                       : nullptr;
}

QString DirectoryList::entryPath(int row) const {
    const Entry* found = entry(row);
    return found ? found->path : QString();
}

QByteArray DirectoryList::entryNativePath(int row) const {
    const Entry* found = entry(row);
    return found ? found->nativePath : QByteArray();
}

DirectoryList::EntryKind DirectoryList::entryKind(int row) const {
    const Entry* found = entry(row);
    return found ? found->kind : EntryKind::Subfolder;
}

int DirectoryList::entryLevel(int row) const {
    const Entry* found = entry(row);
    return found ? found->level : -1;
}

void DirectoryList::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidgetItem* pressed = itemAt(event->position().toPoint());
    if (pressed == nullptr) {
        // A double click on empty space is just a press there.
        BrowserList::mousePressEvent(event);
        return;
    }
    setCurrentItem(pressed);
    // The list is rebuilt by whoever listens: don't touch the old entries afterwards.
    event->accept();
    emit folderChosen(entryNativePath(row(pressed)));
}

void DirectoryList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        const QList<QListWidgetItem*> chosen = selectedItems();
        event->accept();
        // With nothing selected Enter is only swallowed; the folder sent is the raw disk path of
        // the chosen row.
        if (!chosen.isEmpty()) emit folderChosen(entryNativePath(row(chosen.front())));
        return;
    }
    QListWidget::keyPressEvent(event);
}

}  // namespace pikoran::browser
