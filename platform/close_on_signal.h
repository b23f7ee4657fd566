// SIGTERM, SIGINT and SIGHUP close the window as the player would, from the event
// loop, so they work while a file read hangs on a thread of its own.
#pragma once

class QWidget;

namespace pikoran::platform {

// From now on the first of these signals closes `window` and ends the event loop
// with it (a save still under way is finished by the record store as it goes);
// a second one, should closing itself hang, ends the program at once. Call once,
// after the window is built; `window` must outlive the event loop.
// Boxes open then are closed first, and none opens afterwards (see
// TerminationRequested): a logout never waits on the game.
void CloseOnTerminationSignals(QWidget* window);

// Whether one of those signals has arrived: from then on no box opens on the
// game's way out.
[[nodiscard]] bool TerminationRequested() noexcept;

}  // namespace pikoran::platform
