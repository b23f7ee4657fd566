// Parsing with QCommandLineParser; the texts the player reads are kept here, in one place.
#include "command_line.h"

#include <cstdio>

#include <QCommandLineParser>

namespace pikoran::app {

namespace {

// Encodes the text in the locale's 8-bit encoding and writes the raw bytes, then flushes, so the
// text is out before the caller returns its exit status.
void Print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// The same usage line opens both the help text and the message for a refused line.
const char kUsage[] = "Usage: pikoran [options]\n";

}  // namespace

// The checks run in a fixed order: a parse error first, then help, then version, then stray
// arguments. So "--help --version" gives ShowHelp, and "--version extra" gives ShowVersion,
// because positional arguments are only checked after those two. The mute flag is read only when
// the request stays RunGame.
CommandLine ParseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    const QCommandLineOption mute(QStringLiteral("mute"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(mute);
    // An unknown option fails here, Qt's own "-style" among them, and the line is refused with the
    // parser's text. main parses again once Qt has taken its options out.
    if (!parser.parse(arguments)) {
        return {CommandLine::Request::Refused, parser.errorText()};
    }
    if (parser.isSet(help)) return {CommandLine::Request::ShowHelp, {}};
    if (parser.isSet(version)) return {CommandLine::Request::ShowVersion, {}};
    // Only the first stray argument is named: "pikoran a b" reports 'a'.
    if (!parser.positionalArguments().isEmpty()) {
        return {CommandLine::Request::Refused,
                QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first())};
    }
    CommandLine line;
    line.mute = parser.isSet(mute);
    return line;
}

// Each argument that starts with a dash is reduced to its bare name. Every leading dash goes, and
// so does anything from the first '='. For example, "--style=fusion" becomes "style", which is in
// the list.
bool NamesQtOption(const QStringList& arguments) {
    // QGuiApplication's and QApplication's own options, X11's among them; Qt takes
    // each with one dash or two.
    static const QStringList qtOptions = {
        QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("reverse"), QStringLiteral("session"),
        QStringLiteral("display"), QStringLiteral("geometry"), QStringLiteral("title"), QStringLiteral("name"),
        QStringLiteral("icon"), QStringLiteral("style"), QStringLiteral("stylesheet"),
        QStringLiteral("widgetcount"), QStringLiteral("qmljsdebugger"), QStringLiteral("testability"),
        QStringLiteral("nograb"), QStringLiteral("dograb"), QStringLiteral("sync"), QStringLiteral("visual"),
        QStringLiteral("ncols"), QStringLiteral("cmap")};
    // Starts at 1 because the first argument is the program's name.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QString name = arguments[i];
        // Arguments without a dash are skipped, so the value after "-style" is never itself taken
        // for an option name.
        if (!name.startsWith(u'-')) continue;
        while (name.startsWith(u'-')) name.remove(0, 1);
        // Keeps the text before the first '='. A name with no '=' stays whole.
        name = name.section(u'=', 0, 0);
        if (qtOptions.contains(name)) return true;
    }
    return false;
}

// The usage line is decoded as UTF-8 and put before the body, so the help starts the same way as a
// refused line's message.
QString HelpText() {
    return QString::fromUtf8(kUsage) + QStringLiteral(
        "ピコランポロリン: a word-jumble puzzle with a Japanese interface. Pick a problem\n"
        "file, press \"はじめる\", and put the jumbled letters back in order before the\n"
        "countdown runs out.\n"
        "\n"
        "Options:\n"
        "  -h, --help     show this help and exit\n"
        "  -v, --version  show the version and exit\n"
        "      --mute     start with the sound cues off (F6 turns them on)\n"
        "\n"
        "Keys (F1 in the window lists them too):\n"
        "  1 ... 9, 0     click letter 1 ... 10 of the board: pick it, move the picked\n"
        "                 letter there, or put it back\n"
        "  a letter       bring the next such letter to the first place not yet typed\n"
        "                 (kana and kanji from the input method, kana from a kana\n"
        "                 layout, ゛ or ゜ after one voices it); Backspace takes the\n"
        "                 last one back\n"
        "                 While the input method composes, every key is its own\n"
        "                 (Space converts, a digit chooses a candidate, Enter commits)\n"
        "  F2, F3, F4     to the folder list, the file list, the speed list (F4 there\n"
        "                 opens its list)\n"
        "  Esc            back to \"はじめる\"; Tab, Space and Enter work the buttons\n"
        "  Ctrl+Shift+Delete  set the best record to 0, as a click on its yellow box\n"
        "  F5             a hint for the question (from NAME.hints beside NAME.txt);\n"
        "                 a question solved after a hint scores half its points,\n"
        "                 and still counts toward the ten-right bonus\n"
        "  F6             sound cues off or on, for the rest of the run\n"
        "  F7             say where the game stands: question, level, time left,\n"
        "                 score, best record, the board's letters and where the next\n"
        "                 typed letter goes (for a screen reader)\n"
        "  F1             show or hide this list of keys over the board\n"
        "\n"
        "Pace:\n"
        "  The speed list (F4) sets the countdown, 100 ms to 1000 ms a step. To play\n"
        "  without a clock, clear its text (F4, then Backspace until it is empty) and\n"
        "  press Esc: no item is chosen, and the countdown waits for you.\n"
        "\n"
        "Files:\n"
        "  The best score is kept in hi.dat, the four cues are quiz1.wav ... quiz4.wav,\n"
        "  and the problem files are the *.txt files of the folder the browser shows.\n"
        "  The installed game keeps them in ${XDG_DATA_HOME:-~/.local/share}/pikoran;\n"
        "  a game run from its build folder keeps them beside the program.\n"
        "\n"
        "Exit status: 0 when the window is closed, 1 when the game cannot start,\n"
        "2 when the command line is wrong.\n");
}

QString VersionText() {
    // QStringLiteral needs a string literal, so PIKORAN_VERSION must expand to one at build time.
    return QStringLiteral("pikoran %1\n").arg(QStringLiteral(PIKORAN_VERSION));
}

// Gives 0 without printing anything for RunGame. Callers act on the returned status only for the
// other three requests.
int Answer(const CommandLine& line) {
    switch (line.request) {
        case CommandLine::Request::ShowHelp:
            Print(stdout, HelpText());
            return 0;
        case CommandLine::Request::ShowVersion:
            Print(stdout, VersionText());
            return 0;
        case CommandLine::Request::Refused:
            // Both placeholders are filled in one arg() call, so a '%' inside the parser's error
            // text is not taken as a further placeholder. The reason, the usage line and a pointer
            // to --help go to standard error.
            Print(stderr, QStringLiteral("pikoran: %1\n%2Try 'pikoran --help' for more information.\n")
                              .arg(line.error, QString::fromUtf8(kUsage)));
            // Status 2 tells a wrong command line apart from a failed start, which gives 1.
            return 2;
        case CommandLine::Request::RunGame:
            break;
    }
    return 0;
}

}  // namespace pikoran::app
