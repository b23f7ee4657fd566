// Termination signals turned into a close of the window.
#include "close_on_signal.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace pikoran::platform {

namespace {

int wakeFds[2] = {-1, -1};
volatile std::sig_atomic_t signalled = 0;

// Only what is safe in a signal handler: a flag, a write, and for a second
// signal the default action.
void OnSignal(int sig) {
    if (signalled) {
        std::signal(sig, SIG_DFL);
        ::raise(sig);
        return;
    }
    signalled = 1;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(wakeFds[1], &byte, 1);
}

}  // namespace

bool TerminationRequested() noexcept { return signalled != 0; }

void CloseOnTerminationSignals(QWidget* window) {
    if (wakeFds[0] >= 0 || ::pipe2(wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    auto* notifier = new QSocketNotifier(wakeFds[0], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window = QPointer<QWidget>(window)] {
        char byte;
        while (::read(wakeFds[0], &byte, 1) > 0) {
        }
        // A box that is open holds its own event loop: closed, so that closing the
        // window and quitting are not held up behind it.
        while (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            box->done(QDialog::Rejected);
            box->hide();
        }
        // The program ends once the window is gone; a save still under way is
        // finished by the record store as the program ends.
        if (window) window->close();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(sig, &action, nullptr);
}

}  // namespace pikoran::platform
