// Modal boxes with an empty title: the game never names itself in a box's caption.
#include "dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>

#include <cstdio>

#include "close_on_signal.h"
#include "spoken_text.h"

namespace pikoran::ui {

using pikoran::platform::TerminationRequested;

namespace {

void ShowBox(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    // On the way out after a termination signal nobody is there to answer a box:
    // the text goes to standard error instead.
    if (TerminationRequested()) {
        const QByteArray line = "pikoran: " + text.toLocal8Bit() + '\n';
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
        return;
    }
    // One blank, not "": the window system would put the program's name in an
    // empty title.
    QMessageBox box(icon, QStringLiteral(" "), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);  // file names and record lines are shown as they are
    // A screen reader reads the box's text by its name: the spoken form, so a Japanese
    // voice says its kanji, paths and marks as they are meant.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label")))
        label->setAccessibleName(QString::fromStdString(pikoran::game::SpokenText(text.toStdString())));
    // The focus goes back where it was once the box is closed, and the screen reader,
    // seeing the window come back, says where.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    box.exec();
    if (focus != nullptr && focus->isVisible() && !focus->hasFocus()) {
        focus->activateWindow();
        focus->setFocus(Qt::ActiveWindowFocusReason);
    }
}

}  // namespace

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QChar(u'.')) return message + u'.';
    return message;
}

void ShowErrorBox(QWidget* parent, const QString& message) {
    ShowBox(parent, QMessageBox::Critical, ErrorBoxText(message));
}

void ShowMessageBox(QWidget* parent, const QString& text) {
    ShowBox(parent, QMessageBox::NoIcon, text);
}

}  // namespace pikoran::ui
