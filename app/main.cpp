// Entry point: the application, the one form, the event loop, and the start-up error path.
#include <exception>

#include <QApplication>
#include <QCoreApplication>

#include "Unit1.h"
#include "close_on_signal.h"
#include "dialogs.h"
#include "platform_error.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // No application display name: the window system would append it to every
    // window title, and the boxes' titles stay empty.
    try {
        Tvorta form(QCoreApplication::applicationDirPath());
        form.show();
        pikoran::ui::CloseOnTerminationSignals(&form);
        QApplication::exec();
    } catch (const pikoran::ui::PlatformError& error) {
        // Start-up failed: the player sees the reason, never the window.
        pikoran::ui::ShowErrorBox(nullptr, error.message());
    } catch (const std::exception& error) {
        pikoran::ui::ShowErrorBox(nullptr, QString::fromUtf8(error.what()));
    } catch (...) {
        pikoran::ui::ShowErrorBox(nullptr, QString());
    }
    return 0;
}
