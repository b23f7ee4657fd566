// Files larger than the game reads: refused, and never read further than one byte
// past the limit, whatever the file claims. Sparse files and /proc files cost no disk.
#include "file_read.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "problem_file.h"
#include "record_file.h"
#include "view.h"

namespace pikoran::game {
namespace {

namespace fs = std::filesystem;

class FileLimits : public testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pikoran_limits_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A file of `size` bytes that takes no room on the disk.
    std::string Sparse(const std::string& name, off_t size) {
        const std::string path = (dir_ / name).string();
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::ftruncate(fd, size), 0);
        ::close(fd);
        return path;
    }

    fs::path dir_;
};

TEST_F(FileLimits, AFileUpToTheLimitIsReadAndOneByteMoreIsRefused) {
    const FileRead at = ReadRegularFile(Sparse("at.txt", 4096), 4096);
    EXPECT_TRUE(at.ok());
    EXPECT_EQ(at.bytes.size(), 4096u);
    const FileRead over = ReadRegularFile(Sparse("over.txt", 4097), 4096);
    EXPECT_EQ(over.failure, ReadFailure::TooLarge);
    EXPECT_TRUE(over.bytes.empty());
    EXPECT_EQ(ReadRegularFile((dir_ / "missing").string(), 4096).failure, ReadFailure::CannotOpen);
}

// The limits chosen: the million-line benchmark set (20 MB) loads, a gigabyte of
// sparse problem file or 200 MB of hi.dat is refused at once.
TEST_F(FileLimits, ProblemFilesAndTheRecordHaveTheirOwnLimits) {
    EXPECT_TRUE(ReadRegularFile(Sparse("bench.txt", 20'000'000), kMaxProblemFileBytes).ok());
    EXPECT_EQ(ReadRegularFile(Sparse("huge.txt", off_t{1} << 30), kMaxProblemFileBytes).failure, ReadFailure::TooLarge);
    EXPECT_EQ(ReadRegularFile(Sparse("hi.dat", 200'000'000), kMaxRecordFileBytes).failure, ReadFailure::TooLarge);
}

// /proc/self/pagemap says it is empty and never ends: a link to it named like a
// problem file used to grow the game by 150 MB a second.
TEST_F(FileLimits, AFileThatNeverEndsStopsOneBytePastTheLimit) {
    if (::access("/proc/self/pagemap", R_OK) != 0) GTEST_SKIP() << "no /proc/self/pagemap here";
    const fs::path link = dir_ / "x.txt";
    fs::create_symlink("/proc/self/pagemap", link);
    EXPECT_EQ(ReadRegularFile(link.string(), kMaxProblemFileBytes).failure, ReadFailure::TooLarge);
    EXPECT_EQ(ReadRegularFile(link.string(), kMaxRecordFileBytes).failure, ReadFailure::TooLarge);
}

// A line whose answers are huge is dealt once; copies of the view (the window keeps
// one of what it last showed) share the answers instead of copying them.
TEST(ViewCopies, ShareTheAnswerTexts) {
    View view;
    view.Edit2.text = std::string(1 << 20, 'a');
    const View copy = view;
    EXPECT_EQ(copy.Edit2.text.str().data(), view.Edit2.text.str().data());
    EXPECT_TRUE(copy == view);
    View other = view;
    other.Edit2.text = std::string(1 << 20, 'a');  // the same bytes set anew are still equal
    EXPECT_TRUE(other == view);
    other.Edit2.text = "b";
    EXPECT_FALSE(other == view);
}

}  // namespace
}  // namespace pikoran::game
