// Whole console sessions. Each folder under tests/sessions holds:
//   input       the lines typed, one per line
//   expected    the console transcript, byte for byte
//   status      the exit status (0 when absent)
//   files/      data files present in the working directory at the start
//   after/      files that must be there, with this content, at the end
//   fixed-clock present when the session writes a dated report or prints
// Every session runs twice: inside the test process, and as the built program
// with its standard input from the input file. A fixed-clock session runs the
// build with the test bench's clock and printer (PRINTER.OUT receives the
// printed jobs), so that its report is the same as in the test process.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>

#include "support/session.h"

namespace gravo::test {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> sessionNames() {
    std::vector<std::string> names;
    if (!fs::is_directory(GRAVO_SESSIONS_DIR)) return names;
    for (const auto& e : fs::directory_iterator(GRAVO_SESSIONS_DIR))
        if (e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct Session {
    fs::path dir;
    std::string input, expected;
    int status = 0;
    bool fixedClock = false;

    explicit Session(const std::string& name) : dir(fs::path(GRAVO_SESSIONS_DIR) / name) {
        input = readFile((dir / "input").string());
        expected = readFile((dir / "expected").string());
        if (fs::exists(dir / "status")) status = std::atoi(readFile((dir / "status").string()).c_str());
        fixedClock = fs::exists(dir / "fixed-clock");
    }

    void stage(const ScratchDir& scratch) const {
        if (!fs::exists(dir / "files")) return;
        for (const auto& e : fs::directory_iterator(dir / "files"))
            fs::copy_file(e.path(), fs::path(scratch.path()) / e.path().filename());
    }

    void checkAfter(const ScratchDir& scratch) const {
        if (!fs::exists(dir / "after")) return;
        for (const auto& e : fs::directory_iterator(dir / "after")) {
            std::string name = e.path().filename().string();
            ASSERT_TRUE(scratch.exists(name)) << name;
            EXPECT_EQ(readFile(e.path().string()), scratch.read(name)) << name;
        }
    }
};

class SessionTest : public ::testing::TestWithParam<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SessionTest);

TEST_P(SessionTest, InProcessTranscriptMatches) {
    Session session(GetParam());
    ScratchDir scratch;
    session.stage(scratch);
    SessionResult r = runSession(scratch, session.input);
    EXPECT_EQ(session.expected, r.transcript);
    EXPECT_EQ(session.status, r.status);
    session.checkAfter(scratch);
}

TEST_P(SessionTest, BuiltProgramTranscriptMatches) {
    Session session(GetParam());
    ScratchDir scratch;
    session.stage(scratch);
    const std::string program = session.fixedClock ? GRAVO_FIXED_BINARY : GRAVO_BINARY;
    std::string cmd = "cd '" + scratch.path() + "' && '" + program + "' < '" + (session.dir / "input").string() +
                      "' > transcript 2>&1";
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(session.status, WEXITSTATUS(raw));
    EXPECT_EQ(session.expected, scratch.read("transcript"));
    session.checkAfter(scratch);
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionTest, ::testing::ValuesIn(sessionNames()),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                             return n;
                         });

}  // namespace
}  // namespace gravo::test
