// The command line: --help, --version and --mute, and everything else refused.
#pragma once

#include <QString>
#include <QStringList>

namespace pikoran::app {

struct CommandLine {
    enum class Request { RunGame, ShowHelp, ShowVersion, Refused };
    Request request = Request::RunGame;
    QString error;  // why a Refused line was refused
    bool mute = false;  // --mute: the game starts with its cues off (F6 turns them on)
};

// Reads the arguments (the program's name first). Needs no application object,
// so it can run before the window system is reached.
[[nodiscard]] CommandLine ParseCommandLine(const QStringList& arguments);

// Whether `arguments` name one of the options that Qt's application object takes
// out of the command line itself (-platform, -style, -reverse ...): a line refused
// before the application exists must then be read again once it does. Any other
// refused line can be answered at once, with no display needed.
[[nodiscard]] bool NamesQtOption(const QStringList& arguments);

// What --help prints: the usage line, the options, where the game keeps its files.
[[nodiscard]] QString HelpText();

// What --version prints.
[[nodiscard]] QString VersionText();

// Prints what a request other than RunGame asks for and gives the exit status:
// 0 after the help or the version (on standard output), 2 after a refused line
// (the reason and the usage on standard error).
[[nodiscard]] int Answer(const CommandLine& line);

}  // namespace pikoran::app
