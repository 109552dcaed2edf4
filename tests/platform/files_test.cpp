#include "platform/files.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace gravo
