// What a screen reader finds in the window: the letter panels as buttons that say
// their letter, their place and whether they are picked; data holders that say
// nothing while they are hidden.
#pragma once

class QString;
class QWidget;

namespace pikoran::ui {

class FormPanel;
class SpeedComboBox;

// Puts the window's own accessible interfaces in place; safe to call more than once.
void InstallAccessibility();

// A control that only holds data (an answer box, a memo, the hidden file edit): while
// it is hidden it has no name, no value and no text, so the answers can't be read
// from the tree before they are shown. Shown, it says its accessible name and its text.
// Mark it right after it is made, before it holds any text: Qt keeps the first
// interface it finds for a control.
void MarkAsDataHolder(QWidget* control);

// A letter panel: a button whose name is its letter and whose description is its
// place ("3 / 8"); it is checked while picked, and its press action clicks it.
// The press does nothing while the panel is hidden.
void MarkAsLetterPanel(FormPanel* panel);
// Tells the screen reader whether `panel` is the picked one; an event goes out only
// when the state changes.
void SetPicked(FormPanel* panel, bool picked);
[[nodiscard]] bool IsPicked(const FormPanel* panel);

// The speed box says `name` (Qt would say its text) and has its text as value.
void NameSpeedBox(SpeedComboBox* box, const QString& name);

// A control whose accessible name is a message that changes (the mascot's speech,
// the final score): it reads as a status line, and a new text is announced.
void MarkAsStatus(QWidget* control);
void Announce(QWidget* control, const QString& text);
// Announces the control's name once more (a message box that has just come up).
void AnnounceAgain(QWidget* control);

}  // namespace pikoran::ui
