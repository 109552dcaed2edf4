// Whole console sessions. Each folder under tests/sessions holds:
//   input       the lines typed, one per line
//   expected    the console transcript, byte for byte
//   status      the exit status (0 when absent)
//   files/      data files present in the working directory at the start
//   uses        shared fixtures present at the start as well, one name a line:
//               every file of tests/sessions/_fixtures/NAME/ is staged beside
//               those of files/ (a name given by both is a fault of the session)
//   after/      the whole working directory at the end: every file in it, with
//               this content, and no other file. Without after/ the directory
//               must end exactly as it was staged, so a session that stores
//               nothing also proves that no copy or temporary file was left.
//               A symbolic link in files/, a fixture or after/ stands for a
//               link to the same name, which need not exist.
//   fixed-clock present when the session writes a dated report or prints one:
//               the built program's run then uses the build with the test
//               bench's clock and printer, which writes its jobs to PRINTER.OUT
//               in the working directory, as the run in the test process does.
//   limit       present when the session runs into the size of the tables: it
//               holds "conduits" or "outfalls", and the session runs only in a
//               build whose tables have the default size of that kind.
// Folders whose names begin with "_" are not sessions.
// In a build with tables of another size the greeting names that size; the
// expected transcripts, written for the default build, are read with it.
// Every session runs twice, in a working directory of its own: inside the test
// process, and as the built program with its standard input from the input
// file and its transcript written outside the working directory. Both runs
// check the working directory at the end; the run in the test process also
// checks the network tables it ends with.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "control/gravo.h"
#include "platform/format.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo::test {
namespace {

namespace fs = std::filesystem;

const fs::path kSessions = GRAVO_SESSIONS_DIR;

// TEXT without the blanks and line ends around it.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<std::string> sessionNames() {
    std::vector<std::string> names;
    if (!fs::is_directory(kSessions)) return names;
    for (const auto& e : fs::directory_iterator(kSessions)) {
        const std::string name = e.path().filename().string();
        if (e.is_directory() && name[0] != '_') names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every file under ROOT by its path relative to ROOT, with its content. An
// empty directory, a link or anything else that is not a plain file is an
// entry too, with a mark for content, so that it cannot be left unseen; a
// link's mark names what it links to.
using Tree = std::map<std::string, std::string>;

const std::string kLinkMark = "(a link to ";

std::string linkMark(const fs::path& link) {
    return kLinkMark + fs::read_symlink(link).string() + ")";
}

void addTree(Tree& tree, const fs::path& root, const std::string& source) {
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const fs::file_status st = it->symlink_status();
        std::string content;
        if (fs::is_symlink(st))
            content = linkMark(it->path());
        else if (fs::is_regular_file(st))
            content = readFile(it->path().string());
        else if (fs::is_directory(st) && !fs::is_empty(it->path()))
            continue;  // its files are entries
        else
            content = fs::is_directory(st) ? "(an empty directory)" : "(not a plain file)";
        // Lexically: a link must not be followed to find its own name.
        const std::string rel = it->path().lexically_relative(root).generic_string();
        if (!tree.emplace(rel, content).second)
            ADD_FAILURE() << rel << " is staged twice, the second from " << source;
    }
}

Tree treeOf(const fs::path& root) {
    Tree tree;
    if (fs::exists(root)) addTree(tree, root, root.string());
    return tree;
}

struct Session {
    fs::path dir;
    std::string input, expected;
    int status = 0;
    std::string limit;  // the kind of table whose default size the session needs; empty for none
    bool fixedClock = false;
    Tree staged;  // the working directory at the start
    Tree after;   // the working directory at the end

    // Whether this build's tables have the size the session runs into.
    bool runsHere() const {
        const Capacity built = buildCapacity();
        if (limit == "conduits") return built.conduits == CLASSIC.conduits;
        if (limit == "outfalls") return built.outfalls == CLASSIC.outfalls;
        return true;
    }

    explicit Session(fs::path folder) : dir(std::move(folder)) {
        input = readFile((dir / "input").string());
        expected = readFile((dir / "expected").string());
        if (fs::exists(dir / "status")) status = std::atoi(readFile((dir / "status").string()).c_str());
        if (fs::exists(dir / "limit")) limit = trimmed(readFile((dir / "limit").string()));
        const Capacity built = buildCapacity();
        const std::string greeting = " THIS VERSION HANDLES UP TO " + I(4, CLASSIC.conduits) + " CONDUITS.";
        const std::size_t at = expected.find(greeting.substr(1));
        if (at != std::string::npos)
            expected.replace(at, greeting.size() - 1,
                             (" THIS VERSION HANDLES UP TO " +
                              I(widthFor(4, built.conduits), built.conduits) + " CONDUITS.")
                                 .substr(1));
        fixedClock = fs::exists(dir / "fixed-clock");
        staged = treeOf(dir / "files");
        if (fs::exists(dir / "uses")) {
            std::istringstream uses(readFile((dir / "uses").string()));
            for (std::string fixture; uses >> fixture;) {
                const fs::path from = kSessions / "_fixtures" / fixture;
                if (!fs::is_directory(from))
                    ADD_FAILURE() << "no fixture " << fixture;
                else
                    addTree(staged, from, "fixture " + fixture);
            }
        }
        after = fs::exists(dir / "after") ? treeOf(dir / "after") : staged;
    }

    void stage(const ScratchDir& scratch) const {
        for (const auto& [rel, content] : staged) {
            const fs::path to = fs::path(scratch.path()) / rel;
            fs::create_directories(to.parent_path());
            if (content.rfind(kLinkMark, 0) == 0 && content.back() == ')')
                fs::create_symlink(content.substr(kLinkMark.size(), content.size() - kLinkMark.size() - 1),
                                   to);
            else
                std::ofstream(to, std::ios::binary) << content;
        }
    }

    // The working directory holds what after/ says, and nothing else.
    void checkAfter(const ScratchDir& scratch) const {
        const Tree got = treeOf(scratch.path());
        for (const auto& [rel, content] : after) {
            auto it = got.find(rel);
            if (it == got.end())
                ADD_FAILURE() << rel << " is missing at the end";
            else
                EXPECT_EQ(content, it->second) << rel << " at the end";
        }
        for (const auto& [rel, content] : got)
            if (!after.count(rel)) ADD_FAILURE() << rel << " should not be there at the end:\n" << content;
    }
};

class SessionTest : public ::testing::TestWithParam<std::string> {};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SessionTest);

TEST_P(SessionTest, InProcessTranscriptMatches) {
    Session session(kSessions / GetParam());
    if (!session.runsHere())
        GTEST_SKIP() << "the session needs the default size of the " << session.limit << " table";
    ScratchDir scratch;
    session.stage(scratch);
    DiskFiles files(scratch.path());
    Bench bench(session.input, files);
    bench.printer().file = scratch.path() + "/" + PRINTED;
    const int status = runSession(bench.state());
    EXPECT_EQ(session.expected, bench.out());
    EXPECT_EQ(session.status, status);
    session.checkAfter(scratch);
    // A fatal stop while loading leaves the tables half built; any other end
    // leaves the loaded network, or the start-up tables when the input ended
    // before a network was loaded, and both must be sound.
    if (status != EXIT_FATAL) {
        EXPECT_TRUE(VerifyNetwork(bench.state()));
    }
}

// Nothing a user sees depends on which name index the tables use: the
// session gives the same transcript, status and files with the index of the
// default build and with the well-mixed one of every other size.
TEST_P(SessionTest, EitherNameIndexGivesTheSameSession) {
    Session session(kSessions / GetParam());
    struct Run {
        ScratchDir scratch;
        std::string out;
        int status = 0;
    };
    Run runs[2];
    const Capacity capacities[2] = {
        CLASSIC, Capacity{CLASSIC.conduits, CLASSIC.outfalls, false, Capacity::Index::MIXED}};
    for (int i = 0; i < 2; ++i) {
        session.stage(runs[i].scratch);
        DiskFiles files(runs[i].scratch.path());
        Bench bench(session.input, files, capacities[i]);
        ASSERT_EQ(i == 1, bench.state().MIXKEY);
        bench.printer().file = runs[i].scratch.path() + "/" + PRINTED;
        runs[i].status = runSession(bench.state());
        runs[i].out = bench.out();
    }
    EXPECT_EQ(runs[0].out, runs[1].out);
    EXPECT_EQ(runs[0].status, runs[1].status);
    EXPECT_EQ(treeOf(runs[0].scratch.path()), treeOf(runs[1].scratch.path()));
}

// Nothing a user sees depends on the size the tables start with: the session
// gives the same transcript, status and files in tables that start with two
// slots and grow up to the default build's limit as in tables made at that
// limit. The greeting names the limit in both; the sessions on the limits
// make the reader grow the tables to it and stop there.
TEST_P(SessionTest, TablesThatStartSmallGiveTheSameSession) {
    Session session(kSessions / GetParam());
    struct Run {
        ScratchDir scratch;
        std::string out;
        int status = 0;
    };
    Run runs[2];
    Capacity small = CLASSIC;
    small.start = 2;
    const Capacity capacities[2] = {CLASSIC, small};
    for (int i = 0; i < 2; ++i) {
        session.stage(runs[i].scratch);
        DiskFiles files(runs[i].scratch.path());
        Bench bench(session.input, files, capacities[i]);
        bench.printer().file = runs[i].scratch.path() + "/" + PRINTED;
        runs[i].status = runSession(bench.state());
        runs[i].out = bench.out();
        if (runs[i].status != EXIT_FATAL) {
            EXPECT_TRUE(VerifyNetwork(bench.state()));
        }
    }
    EXPECT_EQ(runs[0].out, runs[1].out);
    EXPECT_EQ(runs[0].status, runs[1].status);
    EXPECT_EQ(treeOf(runs[0].scratch.path()), treeOf(runs[1].scratch.path()));
}

// The longest the built program may take over a session: far beyond what any
// session needs, even under the sanitizers, so that only a program that waits
// for ever reaches it, and short of the test's own limit, so that the failure
// names the session that hung.
constexpr int kProgramSeconds = 60;

TEST_P(SessionTest, BuiltProgramTranscriptMatches) {
    Session session(kSessions / GetParam());
    if (!session.runsHere())
        GTEST_SKIP() << "the session needs the default size of the " << session.limit << " table";
    ScratchDir scratch;
    ScratchDir output;  // the transcript, kept out of the working directory
    session.stage(scratch);
    const std::string program = session.fixedClock ? GRAVO_FIXED_BINARY : GRAVO_BINARY;
    // coreutils' timeout ends it with 124 when the time is up, and kills it
    // (137) when it does not end within 5 seconds of that.
    std::string cmd = "cd '" + scratch.path() + "' && timeout -k 5 " + std::to_string(kProgramSeconds) +
                      " '" + program + "' < '" + (session.dir / "input").string() + "' > '" + output.path() +
                      "/transcript' 2>&1";
    int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    const int status = WEXITSTATUS(raw);
    const bool timedOut = status == 124 || status == 137;
    ASSERT_FALSE(timedOut) << "the program did not end within " << kProgramSeconds
                           << " s; its transcript so far:\n"
                           << output.read("transcript");
    EXPECT_EQ(session.status, status);
    EXPECT_EQ(session.expected, output.read("transcript"));
    session.checkAfter(scratch);
}

// The end check must see the faults it is there for.
TEST(SessionHarness, TheEndCheckSeesEveryFileOutOfPlace) {
    struct Case {
        const char* label;
        bool withAfter;  // the session has after/ holding A.DAT and B.DAT
        std::map<std::string, std::string> end;
        const char* fault;
    };
    const Case cases[] = {
        {"a leftover temporary file, no after/",
         false,
         {{"A.DAT", "A\n"}, {"A.DAT.tmp", ""}},
         "A.DAT.tmp should not"},
        {"a staged file changed, no after/", false, {{"A.DAT", "B\n"}}, "A.DAT at the end"},
        {"a staged file removed, no after/", false, {}, "A.DAT is missing"},
        {"a file in a new directory", false, {{"A.DAT", "A\n"}, {"SUB/X", ""}}, "SUB/X should not"},
        {"a copy that should not be there",
         true,
         {{"A.DAT", "A\n"}, {"B.DAT", "B\n"}, {"C.DAT", "A\n"}},
         "C.DAT should not"},
        {"an expected file missing", true, {{"A.DAT", "A\n"}}, "B.DAT is missing"},
    };
    ScratchDir folder;
    fs::create_directories(fs::path(folder.path()) / "files");
    folder.write("files/A.DAT", "A\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove_all(fs::path(folder.path()) / "after");
        if (c.withAfter) {
            fs::create_directories(fs::path(folder.path()) / "after");
            folder.write("after/A.DAT", "A\n");
            folder.write("after/B.DAT", "B\n");
        }
        const Session session(folder.path());
        ScratchDir work;
        for (const auto& [name, text] : c.end) {
            fs::create_directories((fs::path(work.path()) / name).parent_path());
            work.write(name, text);
        }
        EXPECT_NONFATAL_FAILURE(session.checkAfter(work), c.fault);
    }
}

INSTANTIATE_TEST_SUITE_P(Sessions, SessionTest, ::testing::ValuesIn(sessionNames()), [](const auto& info) {
    std::string n = info.param;
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

}  // namespace
}  // namespace gravo::test
