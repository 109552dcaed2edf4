// Start-up values of the tables, and that initTables puts back a state a run has
// changed.
#include "core/state.h"

#include <gtest/gtest.h>

#include "support/session.h"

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

}  // namespace
}  // namespace gravo
