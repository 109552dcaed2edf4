// The largest network GRAVO holds, all 1000 slots, through one whole session
// of the built program: edits of every kind, the three analysis types, every
// listing, the report and the store. Where valgrind is installed the program
// runs under its memcheck tool, which must find no error and no block left
// allocated that GRAVO made; the sanitizer build runs the program as it is,
// with its own checks. The same session inside the test process shows the
// tables sound at the end, and the stored file loads back to them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "control/gravo.h"
#include "support/largest.h"
#include "support/roundtrip.h"
#include "support/session.h"
#include "support/verify.h"

#if defined(__SANITIZE_ADDRESS__)
#define GRAVO_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GRAVO_TEST_SANITIZED 1
#endif
#endif

namespace gravo::test {
namespace {

constexpr int kTrees = 20;
constexpr int kPerTree = 49;  // 980 conduits and 20 outfalls: every slot

// The invert elevations on the first card of the conduit that starts at UP.
std::pair<std::string, std::string> invertsOf(const std::string& network, const std::string& up) {
    std::istringstream card(network.substr(network.find("\n" + up + " ") + 1));
    std::string name, down, upper, lower;
    card >> name >> down >> upper >> lower;
    return {upper, lower};
}

// The lines typed. The token reader takes no token after column 40, so every
// line stays shorter. Every table listing of 980 conduits asks after each of
// its ten pages of 60 and stops after the tenth whatever the answer, so it is
// answered YES ten times; a one-element listing takes six pages of 179, five
// YES.
std::string script(const std::string& network) {
    // T01M048 is a leaf of a branched tree, draining into T01M023.
    const auto [upper, lower] = invertsOf(network, "T01M048");
    std::vector<std::string> lines = {
        "", "NET.DAT",
        // A leaf conduit out and in again: the freed slot is taken, and the
        // next conduit finds none left.
        "DELETE T01M048 YES", "ADD T01M048 " + upper + " T01M023", lower + " 1", ".014 486 CIRC 8",
        "0 88 0 0", "-1 -1", "ADD T01X001 " + upper + " T01M048", lower + " 1", ".013 300 CIRC 8", "0 10 0 0",
        "-1 -1",
        // Cutting a tree in two would make a 21st outfall.
        "DELETE T01M001 YES",
        // A revision and the three bulk changes, each designation kind.
        "REVISE T06M010 MANNING .014", "LENGTH 400 XSEC RECT 24 36", "DONE", "INFIL 500 SUBS 3 ALL YES",
        "MANNING .015 T08M000 ALL YES", "FPC 120 ALL YES", "FPC 90 T12M004 ONLY"};
    auto list = [&lines](const std::string& what, int questions) {
        lines.push_back("LIST " + what);
        for (int p = 0; p < questions; ++p) lines.push_back("YES");
    };
    lines.push_back("RUN 1 YES");
    list("OUTPUT ALL", 10);
    lines.push_back("RUN 2 YES YES");
    list("XSEC ALL", 10);
    list("INPUT ALL", 10);
    lines.push_back("RUN 3 YES YES");
    list("OUTPUT ALL", 10);
    for (const char* element : {"UPSTREAM", "DOWNSTREAM", "SLOPE", "MANNING", "LENGTH", "INFLOW",
                                "INFILTRATION", "POPULATION", "FPC", "UPP", "FLOW", "VELOCITY", "NEW"})
        list(std::string(element) + " ALL", 5);
    for (const char* line : {"LIST ROOT", "LIST UNITS", "LIST SUBSYSTEM 7", "BATCH", "REPORT.TXT", "YES",
                             "STORE NEW.DAT YES", "HALT YES"})
        lines.push_back(line);
    std::string text;
    for (const std::string& l : lines) {
        EXPECT_LT(l.size(), 40u) << l;
        text += l + "\n";
    }
    return text;
}

// The page questions the script answers: ten for each of four tables, five
// for each of thirteen elements.
constexpr int kPageQuestions = 4 * 10 + 13 * 5;

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// The report with its date line left out: the built program's clock is the
// machine's, the test process's the bench's.
std::string withoutDate(const std::string& report) {
    std::istringstream in(report);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.find(" AM") == std::string::npos && line.find(" PM") == std::string::npos)
            out += line + "\n";
    return out;
}

// Valgrind cannot run a program built with the sanitizers, which check it
// themselves.
bool memcheckWanted() {
#ifdef GRAVO_TEST_SANITIZED
    return false;
#else
    return std::system("valgrind --version > /dev/null 2>&1") == 0;
#endif
}

// The standard streams' buffers, which the C++ library allocates when GRAVO
// unties them from C's and never frees, and the library's reserve for
// exceptions thrown when memory runs out, which it allocates at start-up and
// keeps to the end (valgrind frees it only in a shared library): not GRAVO's
// memory.
const char* const kSuppressions =
    "{\n"
    "   the-standard-stream-buffers\n"
    "   Memcheck:Leak\n"
    "   match-leak-kinds: reachable\n"
    "   ...\n"
    "   fun:_ZNSt8ios_base15sync_with_stdioEb\n"
    "}\n"
    "{\n"
    "   the-exception-reserve\n"
    "   Memcheck:Leak\n"
    "   match-leak-kinds: reachable\n"
    "   fun:malloc\n"
    "   fun:_GLOBAL__sub_I_eh_alloc.cc\n"
    "}\n";

TEST(Load, TheLargestNetworkThroughAWholeSession) {
    const std::string network = largestNetwork();
    if (network.empty()) GTEST_SKIP() << NO_LARGEST_NETWORK;
    if (buildCapacity().conduits != test::CLASSIC.conduits)
        GTEST_SKIP() << "the network fills the tables of the default build only";
    const std::string typed = script(network);

    // The built program, under memcheck where it can be.
    ScratchDir work, io;
    work.write("NET.DAT", network);
    io.write("input", typed);
    io.write("memcheck.supp", kSuppressions);
    const bool memcheck = memcheckWanted();
    std::string cmd = "cd '" + work.path() + "' && ";
    if (memcheck)
        cmd +=
            "valgrind --tool=memcheck --leak-check=full --show-leak-kinds=all --errors-for-leak-kinds=all "
            "--error-exitcode=99 --suppressions='" +
            io.path() + "/memcheck.supp' --log-file='" + io.path() + "/memcheck.txt' ";
    cmd += "'" + std::string(GRAVO_BINARY) + "' < '" + io.path() + "/input' > '" + io.path() +
           "/transcript' 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int raw = std::system(cmd.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(WIFEXITED(raw));
    if (memcheck) {
        const std::string log = io.read("memcheck.txt");
        EXPECT_NE(99, WEXITSTATUS(raw)) << log;
        EXPECT_NE(std::string::npos, log.find("ERROR SUMMARY: 0 errors")) << log;
        const std::size_t heap = log.find("total heap usage:");
        std::cout << "memcheck, " << seconds << " s: "
                  << (heap == std::string::npos ? log : log.substr(heap, log.find('\n', heap) - heap))
                  << "\n";
    } else {
        std::cout << "a plain run (valgrind not installed, or a sanitizer build), " << seconds << " s\n";
    }
    EXPECT_EQ(EXIT_NORMAL, WEXITSTATUS(raw));

    // What the session did.
    const std::string out = io.read("transcript");
    EXPECT_EQ(1u, count(out, " \aTHANK YOU.\n"));
    EXPECT_EQ(1u, count(out, "MAXIMUM NUMBER OF NODES (1000), ALREADY IN SYSTEM.\n"));
    EXPECT_EQ(1u, count(out, "MORE THAN 20 ROOT NODES WOULD RESULT.  DELETE COMMAND CANCELLED.\n"));
    EXPECT_EQ(3u, count(out, "ANALYSIS SUCCESSFUL."));
    EXPECT_EQ(static_cast<std::size_t>(kPageQuestions), count(out, "LISTING IS NOT COMPLETE"));
    EXPECT_EQ(0u, count(out, "NEXT INPUT MUST BE A MAIN COMMAND")) << "an answer went astray";
    EXPECT_EQ(1u, count(out, "STORE SUCCESSFULLY COMPLETED.\n"));
    EXPECT_EQ(1u, count(out, "I>YES\n \aDONE.\n")) << "the report";
    const std::string ended = " \aGRAVO SESSION HAS BEEN ENDED.\n\n\n";
    EXPECT_EQ(ended, out.substr(out.size() - std::min(out.size(), ended.size())));
    // A one-element listing shows every conduit.
    const std::size_t from = out.find("I>LIST POPULATION ALL\n");
    ASSERT_NE(std::string::npos, from);
    const std::string listing = out.substr(from, out.find("ENTER A MAIN COMMAND.", from) - from);
    for (int t = 1; t <= kTrees; ++t)
        for (int i = 0; i < kPerTree; ++i) {
            EXPECT_EQ(1u, count(listing, " " + largestManhole(t, i) + " ")) << largestManhole(t, i);
        }

    // The same session inside the test process says the same, stores the
    // same file, writes the same report but for its date, and ends with
    // sound tables, which the stored file gives back.
    ScratchDir again;
    again.write("NET.DAT", network);
    DiskFiles files(again.path());
    Bench bench(typed, files);
    EXPECT_EQ(EXIT_NORMAL, runSession(bench.state()));
    EXPECT_EQ(out, bench.out());
    EXPECT_TRUE(VerifyNetwork(bench.state()));
    EXPECT_EQ(work.read("NEW.DAT"), again.read("NEW.DAT"));
    EXPECT_EQ(withoutDate(work.read("REPORT.TXT")), withoutDate(again.read("REPORT.TXT")));
    EXPECT_EQ(work.read("REPORT.TXT").size(), again.read("REPORT.TXT").size());
    EXPECT_EQ(network, work.read("NET.DAT"));

    Bench loaded("", files);
    loadNetwork(loaded.state(), "NEW.DAT");
    expectSameNetwork(bench.state(), loaded.state());
}

}  // namespace
}  // namespace gravo::test
