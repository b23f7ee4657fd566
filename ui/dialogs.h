// The two modal boxes the player meets: the simple message box and the error box.
#pragma once

#include <QString>

class QWidget;

namespace pikoran::ui {

// The error box's text: the message with "." appended when it is not empty and
// its last character comes after "." (so "…開けません" gets its full stop,
// while "…." or "…!" keep theirs).
[[nodiscard]] QString ErrorBoxText(const QString& message);

// The error box: the error icon, the text above, one OK button, a blank title.
// Modal; returns when the player has closed it. After a termination signal no box
// opens: the text goes to standard error.
void ShowErrorBox(QWidget* parent, const QString& message);

// The simple message box: the text, one OK button, no icon, a blank title.
void ShowMessageBox(QWidget* parent, const QString& text);

// Where the window sends its boxes; tests put a recorder here so nothing blocks.
class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void message(QWidget* parent, const QString& text) = 0;
    virtual void error(QWidget* parent, const QString& message) = 0;
};

// The real, modal boxes.
class ModalDialogs final : public Dialogs {
public:
    void message(QWidget* parent, const QString& text) override { ShowMessageBox(parent, text); }
    void error(QWidget* parent, const QString& message) override { ShowErrorBox(parent, message); }
};

}  // namespace pikoran::ui
