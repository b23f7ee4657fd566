// A player's folder for the installed game: made safely, filled with links, kept
// across upgrades, and refused wherever someone else could reach into it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "player_folder.h"

namespace {

using pikoran::app::PlayerFolderPlace;
using pikoran::app::PreparePlayerFolder;

constexpr uid_t kSomeoneElse = 65534;

QByteArray Bytes(const QString& path) { return QFile::encodeName(path); }

void Write(const QByteArray& path, const QByteArray& bytes) {
    QFile file(QFile::decodeName(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.constData();
    file.write(bytes);
}

QByteArray Read(const QByteArray& path) {
    QFile file(QFile::decodeName(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

QByteArray LinkTarget(const QByteArray& path) {
    char buffer[4096] = {};
    const ssize_t size = ::readlink(path.constData(), buffer, sizeof buffer - 1);
    return size < 0 ? QByteArray() : QByteArray(buffer, size);
}

bool Exists(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
}

mode_t Mode(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class PlayerFolderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        root_ = Bytes(dir_.path());
        ASSERT_EQ(::chmod(root_.constData(), 0755), 0);
        home_ = root_ + "/home";
        ASSERT_EQ(::mkdir(home_.constData(), 0700), 0);
        shipped_ = root_ + "/shipped";
        ASSERT_EQ(::mkdir(shipped_.constData(), 0755), 0);
        Write(shipped_ + "/kana.txt", "kana v1\r\n");
        Write(shipped_ + "/english.txt", "english v1\r\n");
        Write(shipped_ + "/quiz1.wav", "RIFF");
        Write(shipped_ + "/.hidden", "not shipped");
        ASSERT_EQ(::mkdir((shipped_ + "/sub").constData(), 0755), 0);
    }

    PlayerFolderPlace place(const QByteArray& dataHome = {}) const {
        return {dataHome, home_, shipped_, ::geteuid()};
    }
    // The folder's path, or a failure naming the message.
    QByteArray prepare(const PlayerFolderPlace& where) {
        const auto result = PreparePlayerFolder(where);
        if (const auto* message = std::get_if<QString>(&result)) {
            ADD_FAILURE() << "refused: " << message->toStdString();
            return {};
        }
        return std::get<QByteArray>(result);
    }
    QString refusal(const PlayerFolderPlace& where) {
        const auto result = PreparePlayerFolder(where);
        if (const auto* message = std::get_if<QString>(&result)) return *message;
        ADD_FAILURE() << "not refused: " << std::get<QByteArray>(result).constData();
        return {};
    }

    QTemporaryDir dir_;
    QByteArray root_, home_, shipped_;
};

TEST_F(PlayerFolderTest, FirstStartMakesAPrivateFolderWithARecordAndLinks) {
    const QByteArray game = prepare(place());
    EXPECT_EQ(game, home_ + "/.local/share/pikoran");
    for (const QByteArray& made : {home_ + "/.local", home_ + "/.local/share", game}) {
        EXPECT_EQ(Mode(made) & 0077, 0u) << made.constData();
    }
    EXPECT_EQ(Read(game + "/hi.dat"), "0");
    for (const char* name : {"kana.txt", "english.txt", "quiz1.wav"}) {
        EXPECT_EQ(LinkTarget(game + "/" + name), shipped_ + "/" + name) << name;
    }
    EXPECT_FALSE(Exists(game + "/.hidden"));
    EXPECT_FALSE(Exists(game + "/sub"));
}

TEST_F(PlayerFolderTest, XdgDataHomeIsHonouredWhenAbsolute) {
    EXPECT_EQ(prepare(place(root_ + "/xdg")), root_ + "/xdg/pikoran");
    EXPECT_EQ(prepare(place("relative/path")), home_ + "/.local/share/pikoran");
}

// An upgrade changes, adds and drops shipped files: the links follow; the record,
// the player's own files, an edited copy and a link the player removed stay as
// the player left them.
TEST_F(PlayerFolderTest, AnUpgradeReachesThePlayerAndLeavesTheirFilesAlone) {
    const QByteArray game = prepare(place());
    Write(game + "/hi.dat", "17200\r\n");
    Write(game + "/mine.txt", "own,problems\r\n");
    ASSERT_EQ(::unlink((game + "/english.txt").constData()), 0);
    Write(game + "/english.txt", "edited\r\n");  // a copy the player changed
    ASSERT_EQ(::unlink((game + "/quiz1.wav").constData()), 0);  // would rather not hear it

    Write(shipped_ + "/kana.txt", "kana v2\r\n");
    Write(shipped_ + "/english.txt", "english v2\r\n");
    Write(shipped_ + "/added.txt", "added\r\n");
    ASSERT_EQ(::unlink((shipped_ + "/quiz1.wav").constData()), 0);
    Write(shipped_ + "/quiz2.wav", "RIFF2");
    ASSERT_EQ(prepare(place()), game);

    EXPECT_EQ(Read(game + "/hi.dat"), "17200\r\n");
    EXPECT_EQ(Read(game + "/mine.txt"), "own,problems\r\n");
    EXPECT_EQ(Read(game + "/kana.txt"), "kana v2\r\n");
    EXPECT_EQ(Read(game + "/english.txt"), "edited\r\n");
    EXPECT_EQ(Read(game + "/added.txt"), "added\r\n");
    EXPECT_FALSE(Exists(game + "/quiz1.wav"));
    EXPECT_EQ(Read(game + "/quiz2.wav"), "RIFF2");

    // A shipped file that an upgrade drops leaves no dangling link behind.
    ASSERT_EQ(::unlink((shipped_ + "/added.txt").constData()), 0);
    ASSERT_EQ(prepare(place()), game);
    EXPECT_FALSE(Exists(game + "/added.txt"));
}

// The list of links the game made decides what it may remove or bring back: a
// dangling link the player made stays, and a list too large to read is not taken
// for an empty one (which would bring back the links the player removed).
TEST_F(PlayerFolderTest, OnlyListedLinksAreTouched) {
    const QByteArray game = prepare(place());
    ASSERT_EQ(::symlink((shipped_ + "/gone.txt").constData(), (game + "/mine.txt").constData()), 0);
    ASSERT_EQ(::unlink((game + "/kana.txt").constData()), 0);
    ASSERT_EQ(prepare(place()), game);
    EXPECT_EQ(LinkTarget(game + "/mine.txt"), shipped_ + "/gone.txt");
    EXPECT_FALSE(Exists(game + "/kana.txt"));

    QByteArray list = Read(game + "/.pikoran-links");
    ASSERT_TRUE(list.contains("kana.txt\n"));
    for (int i = 0; list.size() <= 64 * 1024; ++i) list += "old-name-" + QByteArray::number(i) + ".txt\n";
    Write(game + "/.pikoran-links", list);
    ASSERT_EQ(prepare(place()), game);
    EXPECT_FALSE(Exists(game + "/kana.txt"));
    EXPECT_EQ(Read(game + "/.pikoran-links"), list);
}

TEST_F(PlayerFolderTest, ARecordLinkIsNeverWrittenThrough) {
    const QByteArray game = home_ + "/.local/share/pikoran";
    ASSERT_EQ(::mkdir((home_ + "/.local").constData(), 0700), 0);
    ASSERT_EQ(::mkdir((home_ + "/.local/share").constData(), 0700), 0);
    ASSERT_EQ(::mkdir(game.constData(), 0700), 0);
    ASSERT_EQ(::symlink((root_ + "/victim").constData(), (game + "/hi.dat").constData()), 0);
    prepare(place());
    EXPECT_FALSE(Exists(root_ + "/victim"));
}

TEST_F(PlayerFolderTest, NoHomeNoFolder) {
    EXPECT_TRUE(refusal({{}, {}, shipped_, ::geteuid()}).contains(QStringLiteral("HOME")));
    EXPECT_TRUE(refusal({{}, "relative", shipped_, ::geteuid()}).contains(QStringLiteral("HOME")));
    EXPECT_FALSE(refusal(place(root_ + "/a/../b")).isEmpty());
}

QByteArray MakeDir(const QByteArray& path, mode_t mode, uid_t owner = ::geteuid());

// The box keeps the game's words; what the system said, and where, goes to stderr.
TEST_F(PlayerFolderTest, RefusalsSayWhy) {
    MakeDir(root_ + "/xdg", 0700);
    MakeDir(root_ + "/elsewhere", 0700);
    ASSERT_EQ(::symlink((root_ + "/elsewhere").constData(), (root_ + "/xdg/pikoran").constData()), 0);
    EXPECT_TRUE(refusal(place(root_ + "/xdg")).contains(QStringLiteral("シンボリックリンク")));

    // A name longer than the file system takes: the system's own words for it.
    const QByteArray tooLong = root_ + "/" + QByteArray(300, 'a');
    testing::internal::CaptureStderr();
    const QString message = refusal(place(tooLong));
    const std::string cause = testing::internal::GetCapturedStderr();
    EXPECT_EQ(message, QStringLiteral("フォルダ %1 を開けません").arg(QString::fromUtf8(tooLong)));
    EXPECT_EQ(cause, "pikoran: " + tooLong.toStdString() + ": File name too long\n");
}

// Folders someone else could write to, or swap: refused, with the folder named,
// and nothing made in or through them.
struct Unsafe {
    const char* name;
    bool needsRoot;
    // Sets up the case under `root`; gives XDG_DATA_HOME and the path that must
    // not come into being.
    std::function<std::pair<QByteArray, QByteArray>(const QByteArray& root)> arrange;
    friend void PrintTo(const Unsafe& u, std::ostream* out) { *out << u.name; }
};

class UnsafeFolderTest : public PlayerFolderTest, public testing::WithParamInterface<Unsafe> {};

TEST_P(UnsafeFolderTest, IsRefused) {
    if (GetParam().needsRoot && ::geteuid() != 0) GTEST_SKIP() << "needs root to give folders away";
    const auto [dataHome, untouched] = GetParam().arrange(root_);
    const QString message = refusal(place(dataHome));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_FALSE(Exists(untouched)) << untouched.constData();
}

QByteArray MakeDir(const QByteArray& path, mode_t mode, uid_t owner) {
    ::mkdir(path.constData(), 0700);
    ::chmod(path.constData(), mode);
    if (owner != ::geteuid()) (void)::chown(path.constData(), owner, owner);
    return path;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UnsafeFolderTest,
    testing::Values(
        Unsafe{"group_writable_data_home", false,
               [](const QByteArray& r) {
                   return std::pair{MakeDir(r + "/xdg", 0770), r + "/xdg/pikoran"};
               }},
        Unsafe{"data_home_open_to_all", false,
               [](const QByteArray& r) {
                   return std::pair{MakeDir(r + "/xdg", 01777), r + "/xdg/pikoran"};
               }},
        Unsafe{"game_folder_writable_by_others", false,
               [](const QByteArray& r) {
                   MakeDir(r + "/xdg", 0700);
                   MakeDir(r + "/xdg/pikoran", 0777);
                   return std::pair{r + "/xdg", r + "/xdg/pikoran/hi.dat"};
               }},
        Unsafe{"game_folder_is_a_link", false,
               [](const QByteArray& r) {
                   MakeDir(r + "/xdg", 0700);
                   MakeDir(r + "/elsewhere", 0700);
                   (void)::symlink((r + "/elsewhere").constData(), (r + "/xdg/pikoran").constData());
                   return std::pair{r + "/xdg", r + "/elsewhere/hi.dat"};
               }},
        Unsafe{"missing_data_home_under_a_folder_open_to_all", false,
               [](const QByteArray& r) {
                   MakeDir(r + "/open", 0777);
                   return std::pair{r + "/open/xdg", r + "/open/xdg"};
               }},
        Unsafe{"data_home_of_someone_else", true,
               [](const QByteArray& r) {
                   return std::pair{MakeDir(r + "/xdg", 0755, kSomeoneElse), r + "/xdg/pikoran"};
               }},
        Unsafe{"game_folder_of_someone_else", true,
               [](const QByteArray& r) {
                   MakeDir(r + "/xdg", 0700);
                   MakeDir(r + "/xdg/pikoran", 0755, kSomeoneElse);
                   return std::pair{r + "/xdg", r + "/xdg/pikoran/hi.dat"};
               }},
        // An ancestor open to all: someone else could move "share" away after the
        // checks and put a folder of theirs (with hi.dat linked anywhere) in its place.
        Unsafe{"ancestor_open_to_all", false,
               [](const QByteArray& r) {
                   MakeDir(r + "/local", 0777);
                   MakeDir(r + "/local/share", 0700);
                   return std::pair{r + "/local/share", r + "/local/share/pikoran"};
               }},
        // sudo -E with the player's data home a link to a folder of root's.
        Unsafe{"data_home_linked_by_someone_else_to_a_folder_of_root", true,
               [](const QByteArray& r) {
                   MakeDir(r + "/rootish", 0755);
                   MakeDir(r + "/player", 0755, kSomeoneElse);
                   (void)::symlink((r + "/rootish").constData(), (r + "/player/share").constData());
                   (void)::lchown((r + "/player/share").constData(), kSomeoneElse, kSomeoneElse);
                   return std::pair{r + "/player/share", r + "/rootish/pikoran"};
               }},
        // sudo -E: root with a player's HOME creates nothing of root's in it.
        Unsafe{"missing_data_home_in_someone_elses_home", true,
               [](const QByteArray& r) {
                   MakeDir(r + "/player", 0755, kSomeoneElse);
                   return std::pair{r + "/player/.local/share", r + "/player/.local"};
               }}),
    [](const testing::TestParamInfo<Unsafe>& info) { return std::string(info.param.name); });

}  // namespace
