// The stream console: carriage control acted upon and never shown, piped
// input echoed and cut to its bound, and end of input closing a prompt line;
// the console over descriptors reads and writes as the stream console does.
#include "platform/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>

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

// A session's talk on a console: a prompt, then a line read and shown,
// until the input ends.
std::string talk(Console& con) {
    std::string said;
    std::string line;
    for (int n = 0;; ++n) {
        con.record(" I>", false);
        if (!con.readLine(line)) return said;
        said += std::to_string(n) + ":" + line + "|";
        con.record(" " + line);
    }
}

// The text of a file as it stands, from its start.
std::string textOf(std::FILE* f) {
    std::fflush(f);
    std::string text;
    char buf[4096];
    for (off_t at = 0;;) {
        const ssize_t n = ::pread(fileno(f), buf, sizeof buf, at);
        if (n <= 0) return text;
        text.append(buf, static_cast<std::size_t>(n));
        at += n;
    }
}

// The console over descriptors gives the lines and the output the stream
// console gives, at the edges of its read buffer (4096 bytes) and of what it
// keeps of a line (135 characters, cut to 127 after the tabs), at the end of
// the input with or without a line end, and with more output kept than it
// sends at once (8192 bytes).
TEST(Console, OverDescriptorsReadsAndWritesAsOverStreams) {
    std::string across;  // short lines up to a line that runs across the read buffer's end
    while (across.size() < 4090) across += "ABCDEFGHI\n";
    const std::string longLines = [] {
        std::string t;
        for (int i = 0; i < 200; ++i) t += std::string(100, 'L') + "\n";
        return t;
    }();
    struct Case {
        const char* label;
        std::string input;
    };
    const Case cases[] = {
        {"no input", ""},
        {"one line and its end", "HALT\n"},
        {"a last line without its end", "HALT\nYES"},
        {"an empty line and a carriage return", "\n\r\nA\r\n"},
        {"a line of the kept characters, and one more",
         std::string(135, 'K') + "\n" + std::string(136, 'K') + "\n"},
        {"tabs that widen a kept line past the bound", "\t\tA" + std::string(125, 'T') + "\n"},
        {"a carriage return past what is kept", std::string(135, 'K') + "\r\n"},
        {"a line across the read buffer's end", across + "ACROSS THE END\n"},
        {"a line longer than the read buffer", std::string(10000, 'W') + "\nNEXT\n"},
        {"more output than is kept at once", longLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::istringstream in(c.input);
        std::ostringstream out;
        StreamConsole streams(in, out, true);
        const std::string streamSaid = talk(streams);
        ASSERT_TRUE(streams.flush());

        std::FILE* input = std::tmpfile();
        std::FILE* output = std::tmpfile();
        ASSERT_TRUE(input && output);
        std::fputs(c.input.c_str(), input);
        std::fflush(input);
        std::rewind(input);
        DescriptorConsole fds(fileno(input), fileno(output), true);
        EXPECT_EQ(streamSaid, talk(fds));
        EXPECT_TRUE(fds.flush());
        EXPECT_EQ(out.str(), textOf(output));
        std::string line;
        EXPECT_FALSE(fds.readLine(line)) << "nothing is read after the end";
        std::fclose(input);
        std::fclose(output);
    }
}

TEST(Console, OverDescriptorsAnOutputThatFailsIsLost) {
    std::FILE* full = std::fopen("/dev/full", "w");
    if (!full) GTEST_SKIP() << "no /dev/full";
    DescriptorConsole con(STDIN_FILENO, fileno(full), false);
    con.record(" A RECORD");
    EXPECT_FALSE(con.lost()) << "kept, not yet sent";
    EXPECT_FALSE(con.flush());
    EXPECT_TRUE(con.lost());
    con.record(" ANOTHER");
    EXPECT_FALSE(con.flush()) << "a console once lost stays lost";
    std::fclose(full);
}

}  // namespace
}  // namespace gravo
