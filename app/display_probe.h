// Asking the display whether it answers, before the window system is reached.
#pragma once

#include <chrono>
#include <string>

namespace pikoran::app {

// What knocking on a display's socket found.
enum class DisplayKnock {
    Answered,     // it said something back (even a refusal: the window system reports that itself)
    Unreachable,  // no socket to connect to: the window system fails at once, and says so
    Silent,       // it took the connection and said nothing within the time limit
};

// X: the display named like DISPLAY (":0", "unix:1.0", "host:2", "tcp/host:3"):
// the abstract socket, the socket in /tmp/.X11-unix or TCP port 6000 + N, and
// the start of a connection, to which any X server answers.
[[nodiscard]] DisplayKnock KnockOnX(const std::string& display, std::chrono::milliseconds limit);

// Wayland: the compositor's socket (`name` as in WAYLAND_DISPLAY, relative to
// `runtimeDir` unless absolute), asked for its globals and a round trip.
[[nodiscard]] DisplayKnock KnockOnWayland(const std::string& name, const std::string& runtimeDir,
                                          std::chrono::milliseconds limit);

// Whether the display the window system is about to use (the -platform option,
// else QT_QPA_PLATFORM, else what the session says) answers within five seconds.
// A display that takes the connection and then says nothing would hold the start
// for ever: the game ends instead. Platforms with no display (offscreen, minimal)
// and displays that can't be reached at all (the window system's own failure
// covers them) count as answering.
[[nodiscard]] bool DisplayAnswers(int argc, char* argv[]);

}  // namespace pikoran::app
