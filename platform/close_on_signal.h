// SIGTERM, SIGINT and SIGHUP close the window as the player would, from the event
// loop, so they work while a file read hangs on a thread of its own.
#pragma once

class QWidget;

namespace pikoran::ui {

// From now on the first of these signals closes `window` and ends the event loop;
// a second one, should closing itself hang, ends the program at once. Call once,
// after the window is built; `window` must outlive the event loop.
void CloseOnTerminationSignals(QWidget* window);

}  // namespace pikoran::ui
