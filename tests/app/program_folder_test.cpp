// The program's folder from /proc/self/exe, and folders whose names are not UTF-8.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "program_folder.h"

namespace {

using pikoran::app::ExecutableFolder;
using pikoran::app::OpenablePath;

TEST(ProgramFolderTest, IsTheFolderOfTheRunningExecutable) {
    char buffer[4096] = {};
    ASSERT_GT(::readlink("/proc/self/exe", buffer, sizeof buffer - 1), 0);
    QByteArray exe(buffer);
    const auto folder = ExecutableFolder();
    ASSERT_TRUE(folder);
    EXPECT_EQ(*folder, exe.left(exe.lastIndexOf('/')));
}

TEST(ProgramFolderTest, UsesAUtf8PathAsItIs) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString name = QDir(dir.path()).filePath(QStringLiteral("ピコラン"));
    ASSERT_TRUE(QDir().mkdir(name));
    EXPECT_EQ(OpenablePath(QFile::encodeName(name)), name);
}

// A 0xFF byte in the folder's name: Qt's text would lose it, and the record would
// be read and written somewhere else. The path given reaches the very folder.
TEST(ProgramFolderTest, ReachesAFolderWhoseNameIsNotUtf8) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path()) + "/game\xff";
    ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
    const auto path = OpenablePath(folder);
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->startsWith(QStringLiteral("/proc/self/fd/"))) << path->toStdString();

    QFile record(QDir(*path).filePath(QStringLiteral("hi.dat")));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("1234\r\n");
    record.close();
    char bytes[16] = {};
    const int fd = ::open((folder + "/hi.dat").constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(::read(fd, bytes, sizeof bytes), 6);
    ::close(fd);
    EXPECT_STREQ(bytes, "1234\r\n");
}

TEST(ProgramFolderTest, GivesNoPathForAMissingOrRelativeFolder) {
    EXPECT_FALSE(OpenablePath(QByteArray("/nonexistent/\xff")));
    EXPECT_FALSE(OpenablePath(QByteArray("relative")));
    EXPECT_FALSE(OpenablePath(QByteArray()));
}

}  // namespace
