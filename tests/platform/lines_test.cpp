// Bounded line reading and tab expansion: tabs reach the next multiple of
// eight columns, a long line is cut and its rest passed over, and the built
// program reads a line without end in bounded memory.
#include "platform/lines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "platform/console.h"

namespace gravo {
namespace {

TEST(Lines, TabsReachTheNextMultipleOfEightColumns) {
    const struct {
        const char* label;
        std::string in, out;
    } cases[] = {
        {"no tab", "A B", "A B"},
        {"a leading tab is eight blanks", "\tX", std::string(8, ' ') + "X"},
        {"a tab in column 8 takes one blank", "1234567\tX", "1234567 X"},
        {"a tab in column 9 takes eight", "12345678\tX", "12345678" + std::string(8, ' ') + "X"},
        {"tabs only are blanks only", "\t\t", std::string(16, ' ')},
        {"an empty line", "", ""},
        {"a tab last, after a long line", std::string(129, 'L') + "\t",
         std::string(129, 'L') + std::string(7, ' ')},
        {"a NUL before a tab stays a character", std::string("A\0\tB", 4), std::string("A\0      B", 9)},
    };
    for (const auto& c : cases) {
        std::string line = c.in;
        expandTabs(line);
        EXPECT_EQ(c.out, line) << c.label;
    }
}

TEST(Lines, ALongLineIsCutAndItsRestPassedOver) {
    std::istringstream in(std::string(1000, 'X') + "\nNEXT\nLAST");
    std::string line;
    ASSERT_TRUE(readBoundedLine(in, line, 10));
    EXPECT_EQ(std::string(10, 'X'), line);
    ASSERT_TRUE(readBoundedLine(in, line, 10));
    EXPECT_EQ("NEXT", line);
    ASSERT_TRUE(readBoundedLine(in, line, 10));
    EXPECT_EQ("LAST", line);
    EXPECT_FALSE(readBoundedLine(in, line, 10));
    EXPECT_EQ("", line);
}

TEST(Lines, TypedTabsSeparateAnswersAndCountTowardTheLineBound) {
    std::istringstream in("HALT\tYES\n" + std::string(20, '\t') + "X\n");
    std::ostringstream out;
    StreamConsole con(in, out, true);
    std::string line;
    ASSERT_TRUE(con.readLine(line));
    EXPECT_EQ("HALT    YES", line);
    // Twenty tabs fill 160 columns: the line is cut to 127 blanks, the X lost.
    ASSERT_TRUE(con.readLine(line));
    EXPECT_EQ(std::string(127, ' '), line);
}

// A line with no end, as from a device of zeros, is passed over without
// being kept: under a limit of 256 MB of address space the program reads a
// line of 1 GB and ends normally at the end of its input.
TEST(Lines, TheBuiltProgramReadsALineWithoutEndInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit allows";
#else
    const std::string cmd = "ulimit -v 262144 && head -c 1000000000 /dev/zero | '" +
                            std::string(GRAVO_BINARY) + "' > /dev/null 2>&1";
    const int status = std::system(("sh -c \"" + cmd + "\"").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
#endif
}

}  // namespace
}  // namespace gravo
