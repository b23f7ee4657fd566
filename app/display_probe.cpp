// Knocking on the display's socket with a time limit, before Qt connects to it and
// would wait for an answer for ever.
#include "display_probe.h"

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pikoran::app {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kPatience{5000};

// Waits for `events` on fd until the deadline; false when it passed first.
[[nodiscard]] bool WaitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left));
        if (r < 0 && errno == EINTR) continue;
        return r > 0;
    }
}

// Connects fd, sends `hello` and waits for any answer: bytes, or the server closing.
[[nodiscard]] DisplayKnock KnockWith(int fd, const sockaddr* address, socklen_t size, std::string_view hello,
                                     Clock::time_point deadline) {
    if (::connect(fd, address, size) != 0) {
        // A local listener that no longer accepts (its queue is full) is as silent
        // as one that accepts and never answers.
        if (errno == EAGAIN) return DisplayKnock::Silent;
        if (errno != EINPROGRESS && errno != EINTR) return DisplayKnock::Unreachable;
        if (!WaitFor(fd, POLLOUT, deadline)) return DisplayKnock::Silent;
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return DisplayKnock::Unreachable;
    }
    if (::send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(hello.size()))
        return DisplayKnock::Unreachable;
    return WaitFor(fd, POLLIN, deadline) ? DisplayKnock::Answered : DisplayKnock::Silent;
}

[[nodiscard]] DisplayKnock Knock(int family, const sockaddr* address, socklen_t size, std::string_view hello,
                                 Clock::time_point deadline) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return DisplayKnock::Unreachable;
    const DisplayKnock knock = KnockWith(fd, address, size, hello, deadline);
    ::close(fd);
    return knock;
}

// A local socket by path, or in the abstract namespace (a leading NUL).
[[nodiscard]] DisplayKnock KnockLocal(std::string_view path, std::string_view hello, Clock::time_point deadline) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return DisplayKnock::Unreachable;
    std::memcpy(address.sun_path, path.data(), path.size());
    // An abstract name is as long as it is, with no terminating NUL.
    const auto size = static_cast<socklen_t>(path[0] == '\0' ? offsetof(sockaddr_un, sun_path) + path.size()
                                                              : sizeof address);
    return Knock(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), size, hello, deadline);
}

[[nodiscard]] DisplayKnock KnockTcp(const std::string& host, int port, std::string_view hello,
                                    Clock::time_point deadline) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return DisplayKnock::Unreachable;
    DisplayKnock knock = DisplayKnock::Unreachable;
    for (const addrinfo* a = found; a != nullptr && knock == DisplayKnock::Unreachable; a = a->ai_next) {
        knock = Knock(a->ai_family, a->ai_addr, a->ai_addrlen, hello, deadline);
    }
    ::freeaddrinfo(found);
    return knock;
}

// The start of an X connection: byte order (little-endian), protocol 11.0, no
// authorisation. Every X server answers it, if only to refuse.
constexpr char kXHello[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};

[[nodiscard]] std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : std::string(value);
}

// The value of a Qt option given as "-name VALUE" or "--name VALUE".
[[nodiscard]] std::optional<std::string> OptionValue(int argc, char* argv[], std::string_view name) {
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.starts_with("--")) arg.remove_prefix(1);
        if (arg.size() == name.size() + 1 && arg[0] == '-' && arg.substr(1) == name) return std::string(argv[i + 1]);
    }
    return std::nullopt;
}

// The platforms Qt would try, in order, as it chooses them.
[[nodiscard]] std::vector<std::string> PlatformsToTry(int argc, char* argv[]) {
    std::string names;
    if (const auto given = OptionValue(argc, argv, "platform")) {
        names = *given;
    } else if (!Environment("QT_QPA_PLATFORM").empty()) {
        names = Environment("QT_QPA_PLATFORM");
    } else {
        names = "xcb";
        const std::string desktops = Environment("XDG_CURRENT_DESKTOP") + ":" + Environment("XDG_SESSION_DESKTOP");
        const bool gnome = desktops.find("GNOME") != std::string::npos || desktops.find("gnome") != std::string::npos;
        if (Environment("XDG_SESSION_TYPE") == "wayland" && !gnome) names = "wayland;xcb";
    }
    std::vector<std::string> platforms;
    std::size_t start = 0;
    while (start <= names.size()) {
        const std::size_t end = std::min(names.find(';', start), names.size());
        std::string name = names.substr(start, end - start);
        name = name.substr(0, name.find(':'));  // "xcb:option=value"
        if (!name.empty()) platforms.push_back(name);
        start = end + 1;
    }
    return platforms;
}

}  // namespace

DisplayKnock KnockOnX(const std::string& display, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    const std::string_view hello(kXHello, sizeof kXHello);
    const std::size_t colon = display.rfind(':');
    if (colon == std::string::npos) return DisplayKnock::Unreachable;
    std::string host = display.substr(0, colon);
    const std::string rest = display.substr(colon + 1);
    const std::string number = rest.substr(0, rest.find('.'));
    if (number.empty() || number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos)
        return DisplayKnock::Unreachable;
    // A full socket path before the number ("/run/x/socket:0").
    if (host.starts_with('/')) return KnockLocal(host, hello, deadline);
    std::string protocol;
    if (const std::size_t slash = host.find('/'); slash != std::string::npos) {
        protocol = host.substr(0, slash);
        host = host.substr(slash + 1);
    }
    if (protocol == "unix" || (protocol.empty() && (host.empty() || host == "unix"))) {
        // As the X library looks: the abstract socket first, then the file.
        const std::string path = "/tmp/.X11-unix/X" + number;
        const DisplayKnock abstract = KnockLocal(std::string(1, '\0') + path, hello, deadline);
        if (abstract != DisplayKnock::Unreachable) return abstract;
        return KnockLocal(path, hello, deadline);
    }
    return KnockTcp(host.empty() ? "localhost" : host, 6000 + std::stoi(number), hello, deadline);
}

DisplayKnock KnockOnWayland(const std::string& name, const std::string& runtimeDir, std::chrono::milliseconds limit) {
    const Clock::time_point deadline = Clock::now() + limit;
    const std::string socketName = name.empty() ? "wayland-0" : name;
    if (!socketName.starts_with('/') && runtimeDir.empty()) return DisplayKnock::Unreachable;
    const std::string path = socketName.starts_with('/') ? socketName : runtimeDir + "/" + socketName;
    // wl_display.get_registry(new id 2), then wl_display.sync(new id 3): each message
    // is the object, its size and opcode, and the new id, in the machine's byte order.
    const std::uint32_t words[6] = {1, 12u << 16 | 1u, 2, 1, 12u << 16 | 0u, 3};
    char hello[sizeof words];
    std::memcpy(hello, words, sizeof words);
    return KnockLocal(path, std::string_view(hello, sizeof hello), deadline);
}

bool DisplayAnswers(int argc, char* argv[]) {
    for (const std::string& platform : PlatformsToTry(argc, argv)) {
        DisplayKnock knock = DisplayKnock::Answered;
        if (platform == "xcb") {
            const auto display = OptionValue(argc, argv, "display");
            knock = KnockOnX(display ? *display : Environment("DISPLAY"), kPatience);
        } else if (platform.starts_with("wayland")) {
            // A connection handed over already (WAYLAND_SOCKET) is not ours to use.
            if (std::getenv("WAYLAND_SOCKET") != nullptr) return true;
            knock = KnockOnWayland(Environment("WAYLAND_DISPLAY"), Environment("XDG_RUNTIME_DIR"), kPatience);
        }
        if (knock == DisplayKnock::Answered) return true;
        if (knock == DisplayKnock::Silent) return false;
        // Unreachable: Qt goes on to the next platform, or reports it cannot connect.
    }
    return true;
}

}  // namespace pikoran::app
