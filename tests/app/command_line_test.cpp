// What each command line asks the program to do.
#include <gtest/gtest.h>

#include "command_line.h"

namespace {

using pikoran::app::CommandLine;
using Request = CommandLine::Request;

// One row of the table: the arguments given and the request they must produce. PrintTo makes
// failures show the row's name instead of its bytes.
struct Case {
    const char* name;
    QStringList arguments;  // after the program's name
    Request request;
    friend void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }
};

class CommandLineTest : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTest, AsksForWhatItSays) {
    // The program's name goes first, as ParseCommandLine reads the whole command line, so each
    // row's arguments start after it.
    const CommandLine line = pikoran::app::ParseCommandLine(QStringList{QStringLiteral("pikoran")} + GetParam().arguments);
    EXPECT_EQ(line.request, GetParam().request);
    // An error text must come with a refusal and only then; when this fails, the text is printed.
    EXPECT_EQ(line.error.isEmpty(), GetParam().request != Request::Refused) << line.error.toStdString();
}

// Each row's name becomes its test name, so names must be distinct and use only letters, digits
// and underscores. An unknown option refuses the line even alongside --help, and any value after
// "=" refuses an option that takes none.
INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLineTest,
    testing::Values(Case{"nothing", {}, Request::RunGame},
                    Case{"long_help", {"--help"}, Request::ShowHelp},
                    Case{"short_help", {"-h"}, Request::ShowHelp},
                    Case{"long_version", {"--version"}, Request::ShowVersion},
                    Case{"short_version", {"-v"}, Request::ShowVersion},
                    Case{"help_wins_over_version", {"-v", "--help"}, Request::ShowHelp},
                    Case{"unknown_long_option", {"--fullscreen"}, Request::Refused},
                    Case{"unknown_short_option", {"-x"}, Request::Refused},
                    Case{"help_with_an_unknown_option", {"--help", "--bogus"}, Request::Refused},
                    Case{"a_file_name", {"kana.txt"}, Request::Refused},
                    Case{"a_value_for_help", {"--help=yes"}, Request::Refused},
                    Case{"mute", {"--mute"}, Request::RunGame},
                    Case{"a_value_for_mute", {"--mute=no"}, Request::Refused}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Qt's own options are read again once Qt has taken them out; anything else is
// answered before any display is needed.
TEST(CommandLineTest, TellsQtsOwnOptionsApart) {
    using pikoran::app::NamesQtOption;
    // A Qt option counts whether its value follows as the next word or after "=", and even when
    // --help follows it.
    EXPECT_TRUE(NamesQtOption({"pikoran", "-platform", "offscreen"}));
    EXPECT_TRUE(NamesQtOption({"pikoran", "--style=fusion", "--help"}));
    EXPECT_TRUE(NamesQtOption({"pikoran", "-reverse"}));
    EXPECT_FALSE(NamesQtOption({"pikoran", "--fullscreen"}));
    // "platform" counts only as an option name; as a word after an unknown option, it does not.
    EXPECT_FALSE(NamesQtOption({"pikoran", "-x", "platform"}));
    EXPECT_FALSE(NamesQtOption({"pikoran"}));
}

TEST(CommandLineTest, MuteIsOnlyWhatItSays) {
    EXPECT_TRUE(pikoran::app::ParseCommandLine({"pikoran", "--mute"}).mute);
    EXPECT_FALSE(pikoran::app::ParseCommandLine({"pikoran"}).mute);
    // --mute does not keep --help from being answered.
    EXPECT_EQ(pikoran::app::ParseCommandLine({"pikoran", "--mute", "--help"}).request, Request::ShowHelp);
}

TEST(CommandLineTest, RefusalNamesTheOption) {
    const CommandLine line = pikoran::app::ParseCommandLine({"pikoran", "--fullscreen"});
    // Only the option's name is checked, so the dashes or wording around it may change.
    EXPECT_TRUE(line.error.contains(QStringLiteral("fullscreen"))) << line.error.toStdString();
}

TEST(CommandLineTest, HelpNamesEveryOptionAndTheRecord) {
    const QString help = pikoran::app::HelpText();
    // "-h," and "-v," require each short form to be followed by a comma in the help.
    for (const char* word : {"Usage: pikoran", "--help", "-h,", "--version", "-v,", "--mute", "hi.dat", "half its points"}) {
        EXPECT_TRUE(help.contains(QString::fromUtf8(word))) << word;
    }
    // The version text must be exactly "pikoran ", the PIKORAN_TEST_VERSION string and a newline.
    EXPECT_EQ(pikoran::app::VersionText(), QStringLiteral("pikoran " PIKORAN_TEST_VERSION "\n"));
}

TEST(CommandLineTest, HelpListsTheKeysForPlayingWithoutAMouse) {
    const QString help = pikoran::app::HelpText();
    for (const char* key : {"1 ... 9, 0", "a letter", "Backspace", "F2", "F3", "F4", "Esc", "Tab", "F1", "F5", "F6", "Ctrl+Shift+Delete", "without a clock"}) {
        EXPECT_TRUE(help.contains(QString::fromUtf8(key))) << key;
    }
}

}  // namespace
