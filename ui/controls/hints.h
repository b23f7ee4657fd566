// Hints: which pop-up text shows where the pointer rests.
//
// Every control (widget or drawn item) may carry a hint text and a ShowHint flag.
// A control without a flag of its own takes its parent's (ParentShowHint). The
// hint over a point comes from the control under it: go up to the first control
// whose flag is on, then take the first non-empty text from there up.
#pragma once

#include <QString>

class QObject;
class QPoint;
class QRect;
class QWidget;

namespace pikoran::controls {

// Sets a control's hint text.
void SetHint(QObject* control, const QString& text);
// Gives a control a ShowHint flag of its own (it stops taking its parent's).
void SetShowHint(QObject* control, bool show);

// The hint for a control, "" when none shows.
[[nodiscard]] QString ResolveHint(const QObject* control);

// The control at `pos` (in `root`'s coordinates): the topmost widget there, or a
// panel's topmost drawn item, or `root` itself.
[[nodiscard]] QObject* ControlAt(QWidget* root, const QPoint& pos);

// Answers a tool-tip event that reached `host`: shows the hint of the control
// under the pointer, or hides any tip when there is none.
void ShowHintAt(QWidget* host, const QPoint& pos, const QPoint& globalPos);

}  // namespace pikoran::controls
