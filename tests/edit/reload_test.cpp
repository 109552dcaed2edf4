// A network edited with REVISE and the bulk value changes, stored and loaded
// again, is the network that was edited: the same tables and the same
// analysis of every type.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "control/gravo.h"
#include "hydraulics/analys.h"
#include "support/roundtrip.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo {
namespace {

// The slot whose upstream manhole is NAME (8 characters), a conduit.
int conduitOf(const State& s, const std::string& name) {
    for (int k = 1; k <= s.MAXC; ++k)
        if (s.UPNODE[k] == name && s.DNNODE[k] != BLANK8) return k;
    return 0;
}

TEST(EditedNetwork, StoredAndLoadedAgainGivesTheSameAnalysis) {
    // Every line stays within the 40 columns the token reader takes from it.
    const std::string session =
        "\n"
        "EXAMPLE.DAT\n"
        "REVISE NTH104 MANNING 0.014 LENGTH 420\n"
        "DONE\n"
        "REVISE RIV204 XSEC CIRC 15 DONE\n"
        "REVISE EHL301 PUMP 20000 DONE\n"
        "REVISE NTH101 UPSTREAM 851.30 DONE\n"
        "REVISE RIV201 SUBSYSTEM 3 POPULATION\n"
        "250 INFLOW 3000 UPP 2 DONE\n"
        "INFIL 300 SUBS 1 NOT DEFAULT YES\n"
        "MANNING 0.015 RIV202 ALL YES\n"
        "FPC 120 NTH101 ONLY\n"
        "INFIL 250 ALL YES\n"
        "STORE NEW.DAT YES\n"
        "HALT YES\n";
    test::Bench edited(session);
    edited.files().files["EXAMPLE.DAT"] = test::readFile(std::string(GRAVO_EXAMPLES_DIR) + "/EXAMPLE.DAT");
    ASSERT_EQ(EXIT_NORMAL, runSession(edited.state()));
    State& a = edited.state();
    EXPECT_TRUE(test::VerifyNetwork(a));
    // The edits took: a force main keeps no infiltration, the others took the
    // whole network's rate.
    EXPECT_EQ(0, a.INFILT[conduitOf(a, "  EHL301")]);
    EXPECT_EQ(0, a.INFILT[conduitOf(a, "   RIVPS")]);
    EXPECT_EQ(250, a.INFILT[conduitOf(a, "  NTH102")]);
    EXPECT_EQ(3, a.ISUB[conduitOf(a, "  RIV201")]);

    test::Bench reloaded;
    reloaded.files().files["NEW.DAT"] = edited.files().files["NEW.DAT"];
    State& b = reloaded.state();
    test::loadNetwork(b, "NEW.DAT");
    test::expectSameNetwork(a, b);

    // The data file holds flow per capita and unmodelled upstream miles as
    // whole numbers (the example has 0.5 miles upstream of NTH102): the
    // edited network is analysed with what the file keeps of them.
    for (int k = 1; k <= a.MAXC; ++k) {
        a.FPC[k] = std::round(a.FPC[k]);
        a.UPP[k] = std::round(a.UPP[k]);
    }

    for (int16_t type = 1; type <= 3; ++type) {
        SCOPED_TRACE("analysis type " + std::to_string(type));
        resetResults(a);
        analysisPass(a, type);
        resetResults(b);
        analysisPass(b, type);
        for (int k = 1; k <= a.MAXC; ++k) {
            if (a.DNNODE[k] == BLANK8) continue;
            const int m = conduitOf(b, a.UPNODE[k]);
            ASSERT_NE(0, m) << a.UPNODE[k];
            EXPECT_EQ(a.QTOT[k], b.QTOT[m]) << a.UPNODE[k];
            EXPECT_EQ(a.CAPOLD[k], b.CAPOLD[m]) << a.UPNODE[k];
            EXPECT_EQ(a.CAPNEW[k], b.CAPNEW[m]) << a.UPNODE[k];
            EXPECT_EQ(a.VEL[k], b.VEL[m]) << a.UPNODE[k];
            EXPECT_EQ(a.NEWDIM[k], b.NEWDIM[m]) << a.UPNODE[k];
        }
    }
}

}  // namespace
}  // namespace gravo
