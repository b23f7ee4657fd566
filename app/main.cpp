// Entry point: the command line, the program's folder, the form's services and the
// one form, the event loop, and the start-up error path.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <variant>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>

#include "Unit1.h"
#include "close_on_signal.h"
#include "command_line.h"
#include "cue_player.h"
#include "dialogs.h"
#include "display_probe.h"
#include "platform_error.h"
#include "player_folder.h"
#include "program_folder.h"
#include "qt_translation.h"
#include "record_store.h"
#include "random_source.h"

namespace {

using pikoran::app::CommandLine;
using pikoran::platform::PlatformError;

QStringList RawArguments(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The folder that holds the record, the cues and the problem files: beside the
// program when it runs from its build folder; a folder of each player's own for
// the installed game (built with PIKORAN_PLAYER_FOLDERS, which names the folder
// of the shipped files). Throws PlatformError when there is none to use.
QString GameFolder() {
#ifdef PIKORAN_SHIPPED_DIR
    const pikoran::app::PlayerFolderPlace place{qgetenv("XDG_DATA_HOME"), qgetenv("HOME"),
                                                QByteArray(PIKORAN_SHIPPED_DIR), ::geteuid()};
    const auto prepared = pikoran::app::PreparePlayerFolder(place);
    if (const auto* message = std::get_if<QString>(&prepared)) throw PlatformError(*message);
    const QByteArray folder = std::get<QByteArray>(prepared);
#else
    const auto found = pikoran::app::ExecutableFolder();
    if (!found) throw PlatformError(QStringLiteral("プログラムのあるフォルダがわかりません"));
    const QByteArray folder = *found;
#endif
    const auto path = pikoran::app::OpenablePath(folder);
    if (!path) throw PlatformError(QStringLiteral("フォルダ %1 を開けません").arg(QFile::decodeName(folder)));
    return *path;
}

// The seed of the game's one source of chance, taken from the clock once a run.
std::uint32_t ClockSeed() { return static_cast<std::uint32_t>(std::time(nullptr)); }

// Start-up failed: the player sees the reason, never the window; a script or a
// launcher sees the reason on standard error and exit status 1.
int StartUpFailed(const QString& message) {
    const QByteArray line = "pikoran: " + message.toLocal8Bit() + '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    pikoran::ui::ShowErrorBox(nullptr, message);
    return 1;
}

// Qt ends a start with no window system to reach (no X server, no Wayland
// compositor, no plugin for the one named) with a fatal message and abort(): a core
// dump and status 134. The game keeps its usage's promise instead: Qt's own warnings
// first, then a message of the game's on standard error, and status 1.
QtMessageHandler qtMessages = nullptr;

void NoWindowSystem(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        qtMessages(type, context, text);
        return;
    }
    const QByteArray line =
        "pikoran: " +
        QStringLiteral("ウィンドウを開けません (画面につながりません。DISPLAY か WAYLAND_DISPLAY を確かめてください)")
            .toLocal8Bit() +
        '\n';
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char* argv[]) {
    // Read before the window system is reached, so --help and --version work on a
    // console with no display.
    const QStringList raw = RawArguments(argc, argv);
    CommandLine line = pikoran::app::ParseCommandLine(raw);
    if (line.request != CommandLine::Request::RunGame &&
        !(line.request == CommandLine::Request::Refused && pikoran::app::NamesQtOption(raw))) {
        return pikoran::app::Answer(line);
    }
    if (!pikoran::app::DisplayAnswers(argc, argv)) NoWindowSystem(QtFatalMsg, QMessageLogContext(), QString());
    qtMessages = qInstallMessageHandler(NoWindowSystem);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtMessages);
    // Qt's own texts (a box's button, an edit's menu) in Japanese, where the translation is installed.
    (void)pikoran::platform::InstallQtTranslation(app);
    // No application display name: the window system would append it to every
    // window title, and the boxes' titles stay empty.
    if (line.request == CommandLine::Request::Refused) {
        // Qt's own options (-platform, -style, -reverse ...) are out of the
        // arguments now: read what is left.
        line = pikoran::app::ParseCommandLine(QCoreApplication::arguments());
        if (line.request != CommandLine::Request::RunGame) return pikoran::app::Answer(line);
    }
    try {
        const QString folder = GameFolder();
        // The form's services: built here, once, and handed to it; they outlive it.
        pikoran::ui::ModalDialogs dialogs;
        // Muted, the cue player never reaches the sound server until F6 asks for a cue.
        pikoran::ui::CuePlayer cues(folder, !line.mute);
        pikoran::platform::RecordStore records(pikoran::platform::RecordFilePath(folder));
        Tvorta form(folder, {pikoran::game::RandomSource(ClockSeed()), dialogs, cues, records, !line.mute});
        form.show();
        pikoran::platform::CloseOnTerminationSignals(&form);
        QApplication::exec();
    } catch (const PlatformError& error) {
        return StartUpFailed(error.message());
    } catch (const std::exception& error) {
        return StartUpFailed(QString::fromUtf8(error.what()));
    } catch (...) {
        return StartUpFailed(QString());
    }
    return 0;
}
