// Start-up values of the tables, and that initTables puts back a state a run has
// changed.
#include "core/state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "network/lookup.h"
#include "network/struct.h"
#include "support/roundtrip.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo {
namespace {

// The tables are read from index 1. An ASSERT leaves this helper at the first bad slot, so a table
// that was never filled gives one failure instead of one for each slot; the checks after it are
// then skipped, but the calling test goes on.
void expectStartUp(const State& s) {
    for (int k = 1; k <= s.MAXC; ++k) {
        ASSERT_EQ(s.UPNODE[k], BLANK8) << "slot " << k;
        ASSERT_EQ(s.ITO[k], 0) << "slot " << k;
    }
    EXPECT_EQ(s.PKPOP[1], 0.0f);
    EXPECT_EQ(s.PKPOP[2], 100000.0f);
    EXPECT_EQ(s.PKFAC[1], 1.0f);
    EXPECT_EQ(s.PKFAC[2], 1.0f);
    EXPECT_EQ(s.PKFAC[3], 0.0f);
    EXPECT_FALSE(s.PKEQN);
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(s.ICRIT[i], 1);
        for (int j = 1; j <= NCRIT; ++j) {
            EXPECT_EQ(s.CRDIAM[i][j], 0.0f);
            EXPECT_EQ(s.CRFRAC[i][j], 0.8f);
        }
    }
    for (int j = 1; j <= MAXSUB; ++j) {
        EXPECT_EQ(s.SUBFPC[j], 150);
        EXPECT_EQ(s.SUBMAN[j], 0.013f);
        EXPECT_EQ(s.SUBINF[j], 0);
    }
    EXPECT_EQ(s.IVERB, 1);
    EXPECT_EQ(s.IRUN, 0);
    EXPECT_EQ(s.NROOT, 0);
    EXPECT_TRUE(s.NEWLIN);
    EXPECT_EQ(s.INEXT, 120);
    EXPECT_EQ(s.INEWC, 1);
}

TEST(InitTables, AFreshStateHasTheStartUpTables) {
    test::Bench b;
    expectStartUp(b.state());
}

// The changes reach subsystem entry 20, the third peaking factor and the second set of criteria,
// so an initTables that put back only the first entries would be caught.
TEST(InitTables, PutsBackWhatARunChanged) {
    test::Bench b;
    State& s = b.state();
    s.UPNODE[7] = "     MH1";
    s.ITO[7] = 1000;
    s.PKEQN = true;
    s.PKFAC[3] = 2.5f;
    s.CRFRAC[2][4] = 0.5f;
    s.SUBFPC[20] = 99;
    s.IVERB = 0;
    s.IRUN = 3;
    s.NROOT = 4;
    s.NEWLIN = false;
    s.INEXT = 7;
    initTables(s);
    expectStartUp(s);
}

// The manholes of the occupied slots in slot order, and the analysis order
// by manhole, a root entry marked.
std::vector<std::string> layoutOf(const State& s) {
    std::vector<std::string> l;
    for (int k = 1; k <= s.MAXC; ++k)
        if (s.UPNODE[k] != BLANK8) l.push_back(s.UPNODE[k] + s.DNNODE[k]);
    for (int p = 1; p <= s.NORDER && s.IORDER[p] != 0; ++p)
        l.push_back((s.IORDER[p] < 0 ? "root " : "") + s.UPNODE[std::abs(s.IORDER[p])]);
    return l;
}

// Growing a built network keeps its slots in order, moves the root entries
// to the top and every link and the analysis order with them, so the
// network checks out whole without a new order.
TEST(GrowTables, LinksAndOrderFollowTheSlots) {
    const std::string head = "GRAVO\nGROWTH\n11111\nSUBSYSTEM 1\n";
    auto card = [](const std::string& up, const std::string& dn) {
        return up + " " + dn + " 100 99 12 .013 100\n0 10\n";
    };
    const struct {
        const char* label;
        std::string datafile;
        int limit, start;
        int before, after;  // MAXC before and after the growth
    } cases[] = {
        {"two trees: the root entries move from 6 and 7 to 13 and 14",
         head + card("A", "B") + card("B", "O1") + card("C", "O2"), 100, 2, 7, 14},
        {"doubling capped at the limit", head + card("A", "B") + card("B", "O1") + card("C", "O2"), 10, 2, 7,
         10},
        {"no network: nothing moves, the tables lengthen", head, 100, 2, 2, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Capacity cap{c.limit, 20};
        cap.start = c.start;
        test::Bench b("", cap);
        State& s = b.state();
        b.files().files["NET.DAT"] = c.datafile;
        test::loadNetwork(s, "NET.DAT");
        ORDNET(s);
        ASSERT_EQ(c.before, s.MAXC);
        const auto before = layoutOf(s);
        const Slot khigh = s.KHIGH;
        const SlotMove move = growTables(s);
        rehash(s);
        EXPECT_EQ(c.after, s.MAXC);
        EXPECT_EQ(khigh, move.from);
        EXPECT_EQ(c.after - c.before, move.by);
        EXPECT_EQ(0, s.IREORD);
        EXPECT_TRUE(test::VerifyNetwork(s));
        EXPECT_EQ(before, layoutOf(s));
        for (Slot k = s.KLOW + 1; k < s.KHIGH; ++k) {
            EXPECT_EQ(BLANK8, s.UPNODE[k]) << "slot " << k;
            EXPECT_EQ(0, s.IUPST[k]) << "slot " << k;
        }
        EXPECT_EQ(s.NHASH + 1, static_cast<int>(s.IHASH.size()));
    }
}

}  // namespace
}  // namespace gravo
