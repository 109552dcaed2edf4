// Networks far beyond the default build's 1000 conduits. Every conduit of a
// 30 000-conduit network is in the analysis order and in the stored file, and
// the stored file loads back as the same network; where the build's tables
// hold the network, the built program runs a whole session on it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/finish.h"
#include "hydraulics/analys.h"
#include "network/rdfile.h"
#include "network/store.h"
#include "network/struct.h"
#include "support/roundtrip.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo {
namespace {

constexpr int CONDUITS = 30000;
constexpr int OUTFALLS = 20;

// A data file of CONDUITS conduits in OUTFALLS trees, each a binary tree of
// circular conduits; manhole names differ only in their digits. Every conduit
// falls 0.5 along its length and drops 0.1 into the manhole below it, so the
// file loads, and RUN checks it, without a warning.
std::string cityNetwork() {
    std::ostringstream out;
    out << "GRAVO\nA CITY OF " << CONDUITS << " CONDUITS\n11111\nCOND\n";
    const int perTree = CONDUITS / OUTFALLS;
    for (int t = 0; t < OUTFALLS; ++t) {
        out << "SUBSYSTEM " << t + 1 << "\n";
        for (int i = 0; i < perTree; ++i) {
            int level = 0;
            for (int j = i; j > 0; j = (j - 1) / 2) ++level;
            const double down = 100.0 + 0.6 * level;
            char up[16], dn[16];
            std::snprintf(up, sizeof up, "M%07d", t * perTree + i);
            if (i == 0)
                std::snprintf(dn, sizeof dn, "OUT%02d", t + 1);
            else
                std::snprintf(dn, sizeof dn, "M%07d", t * perTree + (i - 1) / 2);
            char card[96];
            std::snprintf(card, sizeof card, "%s %s %.2f %.2f %d %d\n%d\n", up, dn, down + 0.5, down,
                          level < 6 ? 24 : 12, 300, 20 + i % 50);
            out << card;
        }
    }
    return out.str();
}

// The tables hold the network with the well-mixed name index, whatever the
// build's own size.
const Capacity CITY{CONDUITS + OUTFALLS, OUTFALLS};

TEST(LargeNetwork, EveryConduitIsInTheOrderAndTheStoredFileAndLoadsBack) {
    test::Bench bench("", CITY);
    State& s = bench.state();
    ASSERT_TRUE(s.MIXKEY);
    bench.files().files["CITY.DAT"] = cityNetwork();
    test::loadNetwork(s, "CITY.DAT");
    ASSERT_EQ(CONDUITS, s.NCOND);
    ASSERT_EQ(OUTFALLS, s.NROOT);
    ORDNET(s);

    // Each conduit once, each root entry once, in front of the end mark.
    std::vector<int> seen(static_cast<std::size_t>(s.MAXC) + 1, 0);
    int listed = 0;
    for (int p = 1; p <= s.NORDER && s.IORDER[p] != 0; ++p, ++listed) ++seen[std::abs(s.IORDER[p])];
    EXPECT_EQ(CONDUITS + OUTFALLS, listed);
    for (int k = 1; k <= s.MAXC; ++k) ASSERT_EQ(1, seen[k]) << "slot " << k;

    auto out = s.fs.openWrite("STORED.DAT");
    ASSERT_TRUE(writeStore(s, *out));
    ASSERT_TRUE(out->commit());
    out.reset();
    // The first word of every card: each upstream manhole starts one.
    const std::string stored = bench.files().files["STORED.DAT"];
    std::set<std::string> words;
    std::istringstream cards(stored);
    for (std::string card; std::getline(cards, card);) words.insert(card.substr(0, card.find(' ')));
    for (int k = 1; k <= CONDUITS; ++k) {
        const std::string name = s.UPNODE[k].substr(s.UPNODE[k].find_first_not_of(' '));
        ASSERT_EQ(1u, words.count(name)) << name << " is not stored";
    }

    test::Bench again("", CITY);
    again.files().files["STORED.DAT"] = stored;
    test::loadNetwork(again.state(), "STORED.DAT");
    test::expectSameNetwork(s, again.state());

    // Both loads give the same analysis.
    for (State* st : {&s, &again.state()}) {
        resetResults(*st);
        analysisPass(*st, 3);
    }
    double a = 0.0, b = 0.0;
    for (int k = 1; k <= s.MAXC; ++k) {
        a += s.QTOT[k];
        b += again.state().QTOT[k];
    }
    EXPECT_GT(a, 0.0);
    EXPECT_DOUBLE_EQ(a, b);
}

// The default build's tables stop at conduit 1001, as they always did.
TEST(LargeNetwork, TheDefaultTablesStopAtTheirLimit) {
    test::Bench bench("", test::CLASSIC);
    bench.files().files["CITY.DAT"] = cityNetwork();
    State& s = bench.state();
    s.data = s.fs.openRead("CITY.DAT");
    int status = -1;
    try {
        readDataFile(s);
    } catch (const ProgramEnd& end) {
        status = end.status;
    }
    EXPECT_EQ(EXIT_FATAL, status);
    EXPECT_NE(std::string::npos, bench.out().find("MORE THAN 1000 CONDUITS.  GRAVO STOPS.\n"));
}

// The built program, when its tables hold the network: load, a maximum wet
// weather analysis, STORE and HALT.
TEST(LargeNetwork, TheBuiltProgramRunsAWholeSessionOnIt) {
    if (buildCapacity().conduits < CONDUITS + OUTFALLS)
        GTEST_SKIP() << "this build's tables hold " << buildCapacity().conduits << " conduits";
    test::ScratchDir work;
    work.write("CITY.DAT", cityNetwork());
    work.write("input", "\nCITY.DAT\nRUN 3 YES YES\nSTORE OUT.DAT YES\nHALT YES\n");
    const std::string cmd =
        "cd '" + work.path() + "' && '" + std::string(GRAVO_BINARY) + "' < input > transcript 2>&1";
    const int raw = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    const std::string transcript = work.read("transcript");
    EXPECT_EQ(EXIT_NORMAL, WEXITSTATUS(raw)) << transcript.substr(0, 4000);
    EXPECT_NE(std::string::npos, transcript.find("ANALYSIS SUCCESSFUL.")) << transcript.substr(0, 4000);
    EXPECT_EQ(std::string::npos, transcript.find("WARNING")) << transcript.substr(0, 4000);

    test::Bench reloaded("", CITY);
    reloaded.files().files["OUT.DAT"] = work.read("OUT.DAT");
    test::loadNetwork(reloaded.state(), "OUT.DAT");
    EXPECT_EQ(CONDUITS, reloaded.state().NCOND);
}

}  // namespace
}  // namespace gravo
