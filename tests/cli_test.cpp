// The built GRAVO's command line: --help and --version answer on standard
// output and start no session; anything else is refused on standard error
// with the usage. (Without arguments the program starts its session, as every
// session under tests/sessions shows.)
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "control/args.h"
#include "core/version.h"
#include "support/session.h"

namespace gravo::test {
namespace {

namespace fs = std::filesystem;

struct Ran {
    int status = -1;
    std::string out, err;
};

// Runs the built program with ARGS (already quoted for the shell) and its
// input from /dev/null, in a directory of its own.
Ran runGravo(const std::string& args) {
    const fs::path dir = fs::temp_directory_path() / ("gravo-cli-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string out = (dir / "out").string(), err = (dir / "err").string();
    const std::string cmd = "cd '" + dir.string() + "' && '" GRAVO_BINARY "' " + args + " < /dev/null > '" +
                            out + "' 2> '" + err + "'";
    const int raw = std::system(cmd.c_str());
    Ran r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = readFile(out);
    r.err = readFile(err);
    fs::remove_all(dir);
    return r;
}

TEST(CommandLine, HelpAndVersionAnswerAndStop) {
    const Ran help = runGravo("--help");
    EXPECT_EQ(0, help.status);
    EXPECT_EQ("", help.err);
    EXPECT_EQ(0u, help.out.find(GRVUSE + "\n")) << help.out;
    for (const char* words :
         {"interactive", "HALT", "README.md", "share/doc/gravo", "Exit status: 0", "1 when", "2 for"})
        EXPECT_NE(std::string::npos, help.out.find(words)) << words;
    EXPECT_EQ(std::string::npos, help.out.find("WELCOME")) << "no session starts";

    const Ran version = runGravo("--version");
    EXPECT_EQ(0, version.status);
    EXPECT_EQ("", version.err);
    EXPECT_EQ("gravo " + VERSION() + "\n", version.out);
}

// Each refusal names what is wrong on its first line; the usage follows.
TEST(CommandLine, AnyOtherArgumentIsRefused) {
    const std::string usage = runGravo("--help").out;
    struct Case {
        const char* args;
        const char* first;
    };
    const Case cases[] = {
        {"EXAMPLE.DAT", "gravo: unknown argument EXAMPLE.DAT"},
        {"-h", "gravo: unknown argument -h"},
        {"--help=all", "gravo: unknown argument --help=all"},
        {"''", "gravo: unknown argument "},
        {"--version --bogus", "gravo: unknown argument --bogus"},
        {"--help --version", "gravo: --help and --version are given alone"},
    };
    for (const Case& c : cases) {
        const Ran r = runGravo(c.args);
        EXPECT_EQ(2, r.status) << c.args;
        EXPECT_EQ("", r.out) << c.args;
        EXPECT_EQ(std::string(c.first) + "\n" + usage, r.err) << c.args;
    }
}

}  // namespace
}  // namespace gravo::test
