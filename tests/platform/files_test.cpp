#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/session.h"

namespace gravo {
namespace {

TEST(DiskFiles, AWrittenFileReplacesItsTargetOnlyWhenCommitted) {
    test::ScratchDir dir;
    dir.write("NET.DAT", "OLD\n");
    DiskFiles files(dir.path());
    {
        auto out = files.openWrite("NET.DAT");
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->writeLine("HALF"));
        // Dropped before commit: as if the write had failed part way.
    }
    EXPECT_EQ("OLD\n", dir.read("NET.DAT"));

    auto out = files.openWrite("NET.DAT");
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->writeLine("NEW"));
    EXPECT_EQ("OLD\n", dir.read("NET.DAT"));
    EXPECT_TRUE(out->commit());
    EXPECT_EQ("NEW\n", dir.read("NET.DAT"));
}

TEST(DiskFiles, NamesThatNameNoFile) {
    test::ScratchDir dir;
    dir.write("NET.DAT", "X\n");
    DiskFiles files(dir.path());
    EXPECT_TRUE(files.exists("NET.DAT"));
    EXPECT_FALSE(files.exists(""));
    EXPECT_FALSE(files.exists(std::string("NET.DAT\0XYZ", 11)));
    EXPECT_FALSE(files.openWrite(std::string("NET.DAT\0XYZ", 11)));
    EXPECT_FALSE(files.exists("."));  // a directory is not a data file
    EXPECT_FALSE(files.openRead("MISSING.DAT"));
    EXPECT_FALSE(files.openWrite("NO/SUCH/DIR/NET.DAT"));
}

TEST(DiskFiles, AReplacedFileKeepsItsPermissionsAndItsLinks) {
    test::ScratchDir dir;
    dir.write("REAL.DAT", "OLD\n");
    const std::string real = dir.path() + "/REAL.DAT";
    ASSERT_EQ(0, ::chmod(real.c_str(), 0640));
    ASSERT_EQ(0, ::symlink("REAL.DAT", (dir.path() + "/LINK.DAT").c_str()));
    DiskFiles files(dir.path());
    auto out = files.openWrite("LINK.DAT");
    ASSERT_TRUE(out);
    out->writeLine("NEW");
    ASSERT_TRUE(out->commit());

    struct stat st;
    ASSERT_EQ(0, ::lstat((dir.path() + "/LINK.DAT").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ("NEW\n", dir.read("REAL.DAT"));
    ASSERT_EQ(0, ::stat(real.c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 07777);
}

TEST(DiskFiles, ADirectoryOrAReadOnlyFileIsNotReplaced) {
    test::ScratchDir dir;
    ASSERT_EQ(0, ::mkdir((dir.path() + "/SUB").c_str(), 0755));
    DiskFiles files(dir.path());
    EXPECT_FALSE(files.openWrite("SUB"));
    if (::geteuid() == 0) GTEST_SKIP() << "every file is writable for root";
    dir.write("LOCKED.DAT", "OLD\n");
    ASSERT_EQ(0, ::chmod((dir.path() + "/LOCKED.DAT").c_str(), 0444));
    EXPECT_FALSE(files.openWrite("LOCKED.DAT"));
    EXPECT_EQ("OLD\n", dir.read("LOCKED.DAT"));
}

}  // namespace
}  // namespace gravo
