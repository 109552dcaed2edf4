// The stream console: carriage control acted upon and never shown, piped
// input echoed and cut to its bound, and end of input closing a prompt line.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <sstream>

namespace gravo {
namespace {

TEST(Console, CarriageControlIsActedUponAndNotShown) {
    std::istringstream in;
    std::ostringstream out;
    StreamConsole con(in, out, false);
    con.record(" PLAIN");
    con.record("0AFTER AN EMPTY LINE");
    con.record("1NEW PAGE");
    con.record("+OVERPRINT");
    con.record("");
    con.record(" I>", false);
    EXPECT_EQ("PLAIN\n\nAFTER AN EMPTY LINE\n\fNEW PAGE\n\rOVERPRINT\n\nI>", out.str());
}

TEST(Console, PipedInputIsEchoedAndLongLinesAreCut) {
    std::istringstream in(std::string(130, 'X') + "\nSHORT\r\n");
    std::ostringstream out;
    StreamConsole con(in, out, true);
    std::string line;
    ASSERT_TRUE(con.readLine(line));
    EXPECT_EQ(std::string(127, 'X'), line);
    ASSERT_TRUE(con.readLine(line));
    EXPECT_EQ("SHORT", line);
    EXPECT_EQ(std::string(127, 'X') + "\nSHORT\n", out.str());
}

TEST(Console, EndOfInputClosesAnOpenPromptLine) {
    std::istringstream in("");
    std::ostringstream out;
    StreamConsole con(in, out, true);
    con.record(" I>", false);
    std::string line;
    EXPECT_FALSE(con.readLine(line));
    EXPECT_EQ("I>\n", out.str());
}

}  // namespace
}  // namespace gravo
