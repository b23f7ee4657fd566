// What the browser's two lists share.
#include "browser_list.h"

#include <QFile>
#include <QMouseEvent>

#include "cp932_text.h"
#include "message_text.h"

namespace pikoran::browser {

using pikoran::platform::FromCp932;
using pikoran::platform::VisibleText;

BrowserList::BrowserList(QWidget* parent, const QString& name) : QListWidget(parent) {
    setObjectName(name);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::ClickFocus);
    setBackgroundRole(QPalette::Base);
}

// The bytes count as a readable name when decoding them with the local file-name encoding and
// encoding the result back gives the same bytes; otherwise they are read as code page 932.
QString BrowserList::ShownName(const QByteArray& bytes) {
    const QString text = QFile::decodeName(bytes);
    if (QFile::encodeName(text) == bytes) return text;
    const QString cp932 = FromCp932(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // Bytes that code page 932 can't read either give an empty name, which callers must handle.
    if (cp932.contains(QChar::ReplacementCharacter)) return {};
    return cp932;
}

QString BrowserList::ChildPath(const QString& folder, const QString& name) {
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QByteArray BrowserList::ChildPath(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// A character outside the basic plane (a surrogate), a control or format character, or a line or
// paragraph separator sends the whole name through VisibleText; any other name comes back as it
// is.
QString BrowserList::RowText(const QString& name) {
    // Most names hold nothing to write out: only those that might go the long way.
    for (const QChar c : name) {
        const auto category = c.category();
        if (c.isSurrogate() || category == QChar::Other_Control || category == QChar::Other_Format ||
            category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            return VisibleText(name);
    }
    return name;
}

void BrowserList::setRows(const QStringList& texts) {
    // Old rows go first, so a call replaces the list rather than adding to it.
    clear();
    addItems(texts);
}

void BrowserList::mousePressEvent(QMouseEvent* event) {
    // Other buttons are accepted here so the base list never sees them and neither selects nor
    // starts anything.
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void BrowserList::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        event->accept();
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

QItemSelectionModel::SelectionFlags BrowserList::selectionCommand(const QModelIndex& index,
                                                                  const QEvent* event) const {
    const auto flags = QListWidget::selectionCommand(index, event);
    // A command that would clear or toggle the selection is dropped whole, so a chosen row can
    // only be replaced by choosing another.
    if (flags & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle)) return QItemSelectionModel::NoUpdate;
    return flags;
}

}  // namespace pikoran::browser
