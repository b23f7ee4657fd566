// What a screen reader finds in the window: the window as a frame; the letter
// panels as buttons that say their letter, their place and whether they are
// picked; data holders that say nothing while they are hidden; only the controls
// that are on screen; and what happens in the game said as it happens.
#pragma once

class QString;
class QWidget;

namespace pikoran::controls {
class FormPanel;
}  // namespace pikoran::controls
namespace pikoran::controls {
class SpeedComboBox;
}  // namespace pikoran::controls
namespace pikoran::access {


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
void MarkAsLetterPanel(pikoran::controls::FormPanel* panel);
// Tells the screen reader whether `panel` is the picked one; an event goes out only
// when the state changes.
void SetPicked(pikoran::controls::FormPanel* panel, bool picked);
[[nodiscard]] bool IsPicked(const pikoran::controls::FormPanel* panel);

// The speed box says `name` (Qt would say its text) and has its text as value.
void NameSpeedBox(pikoran::controls::SpeedComboBox* box, const QString& name);

// A control whose accessible name is a message that changes (the mascot's speech,
// the final score): it reads as a status line.
void MarkAsStatus(QWidget* control);
void SetStatusText(QWidget* control, const QString& text);

// The game's window: a frame whose children, and their children, list only the
// controls on screen. A control that comes up joins its parent's children and one
// that goes leaves them, so a screen reader that first met it hidden still finds
// it whole once it shows.
void MarkAsFrame(QWidget* window);
// A plain container inside the window that lists only its controls on screen.
void MarkAsContainer(QWidget* container);

// The countdown (every BlockProgressBar) sends no value changes: its value can be
// read, but a screen reader doesn't speak it every few seconds. Announce marks.

// Says `text` through the screen reader at once: a notification of `window` that
// comes up and goes again in the same moment, never drawn. Screen readers speak a
// notification as it appears, whichever control has the focus.
void Announce(QWidget* window, const QString& text);

}  // namespace pikoran::access
