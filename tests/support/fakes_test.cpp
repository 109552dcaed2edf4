// The in-memory files keep the promises of the machine's own, so that a test
// run over them says what the program does on disk; and their faults come
// when they are asked for.
#include "support/fakes.h"

#include <gtest/gtest.h>

#include "support/session.h"

namespace gravo::test {
namespace {

// One script over a file system in which NET.DAT holds "OLD\r\nLINE\n";
// READ gives a file's whole text.
template <typename Read>
void keepsThePromisesOfAFileSystem(FileSystem& files, Read read) {
    EXPECT_TRUE(files.exists("NET.DAT"));
    EXPECT_FALSE(files.exists("MISSING.DAT"));
    EXPECT_FALSE(files.openRead("MISSING.DAT"));
    {
        auto in = files.openRead("NET.DAT");
        // A fatal check leaves only this function, so the calling test carries on with whatever
        // follows the call.
        ASSERT_TRUE(in);
        std::string line;
        EXPECT_TRUE(in->readLine(line));
        EXPECT_EQ("OLD", line) << "the line end goes, with a carriage return before it";
        EXPECT_TRUE(in->readLine(line));
        EXPECT_EQ("LINE", line);
        // The last "\n" ends LINE and does not begin an empty third line, so two line ends give
        // exactly two lines.
        EXPECT_FALSE(in->readLine(line));
    }
    {
        // The block ends the writer's life without a commit, and only then is the old text
        // checked.
        auto out = files.openWrite("NET.DAT");
        ASSERT_TRUE(out);
        EXPECT_TRUE(out->writeLine("HALF"));
    }
    EXPECT_EQ("OLD\r\nLINE\n", read("NET.DAT")) << "a file dropped before its commit changes nothing";
    EXPECT_FALSE(files.exists("NEW.DAT"));
    auto out = files.openWrite("NEW.DAT");
    ASSERT_TRUE(out);
    EXPECT_TRUE(out->writeLine("NEW"));
    EXPECT_FALSE(files.exists("NEW.DAT")) << "nothing reaches the name before the commit";
    EXPECT_TRUE(out->commit());
    EXPECT_EQ("NEW\n", read("NEW.DAT"));
}

TEST(MemoryFiles, KeepTheMachinesPromises) {
    {
        SCOPED_TRACE("DiskFiles");
        ScratchDir dir;
        // The text is written in binary, so the "\r" reaches the disk and the reader has one to
        // strip.
        dir.write("NET.DAT", "OLD\r\nLINE\n");
        DiskFiles disk(dir.path());
        keepsThePromisesOfAFileSystem(disk, [&dir](const std::string& name) { return dir.read(name); });
    }
    {
        SCOPED_TRACE("MemoryFiles");
        MemoryFiles mem;
        mem.files["NET.DAT"] = "OLD\r\nLINE\n";
        keepsThePromisesOfAFileSystem(mem, [&mem](const std::string& name) { return mem.files[name]; });
        // The refused open of MISSING.DAT leaves no entry, and neither do exists() and the lambda,
        // which looks straight into the map. The close and discard entries come from the ends of
        // the two blocks.
        EXPECT_EQ((std::vector<std::string>{"read NET.DAT", "close NET.DAT", "write NET.DAT",
                                            "discard NET.DAT", "write NEW.DAT", "commit NEW.DAT"}),
                  mem.log);
    }
}

TEST(MemoryFiles, TheNthCallAndEveryLaterOneFail) {
    MemoryFiles mem;
    mem.files["A"] = "A\n";
    // Opening A counts 1 and passes; B counts 2 and A again 3, both at or above 2, so they fail.
    mem.failOpenAt = 2;
    EXPECT_TRUE(mem.openRead("A"));
    EXPECT_FALSE(mem.openWrite("B"));
    EXPECT_FALSE(mem.openRead("A"));

    // At 0 the opens are neither failed nor counted, so the writers below can be made.
    mem.failOpenAt = 0;
    mem.failWriteAt = 2;
    auto out = mem.openWrite("B");
    EXPECT_TRUE(out->writeLine("1"));
    EXPECT_FALSE(out->writeLine("2"));
    EXPECT_FALSE(out->commit()) << "a file with a failed write is not committed";
    EXPECT_FALSE(mem.exists("B"));
    // The write count runs on across files: "1" and "2" went to B, so "3" is the third write
    // although it is the first in C.
    EXPECT_FALSE(mem.openWrite("C")->writeLine("3")) << "the next file fails too";

    mem.failWriteAt = 0;
    // Commits are counted only while this is above 0, so B's refused commit did not use up the
    // count and D's is the first.
    mem.failCommitAt = 1;
    auto last = mem.openWrite("D");
    EXPECT_TRUE(last->writeLine("4"));
    EXPECT_FALSE(last->commit());
    EXPECT_FALSE(mem.exists("D"));

    // LinesOut counts its own writes, apart from those of mem, and its text leaves out the refused
    // lines.
    LinesOut lines(3);
    EXPECT_TRUE(lines.writeLine("1"));
    EXPECT_TRUE(lines.writeLine("2"));
    EXPECT_FALSE(lines.writeLine("3"));
    EXPECT_FALSE(lines.writeLine("4"));
    EXPECT_EQ("1\n2\n", lines.text());
}

}  // namespace
}  // namespace gravo::test
