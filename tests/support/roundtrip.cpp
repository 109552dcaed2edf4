// Loading a data file as start-up does and comparing two loads, for the
// tests that store a network and load the stored file back.
#include "support/roundtrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "network/rdfile.h"
#include "network/struct.h"
#include "platform/format.h"
#include "support/verify.h"

namespace gravo::test {

namespace {

// The slot of the conduit that starts at manhole UP; 0 when none does.
int slotOf(const State& s, const std::string& up) {
    for (int k = 1; k <= s.MAXC; ++k)
        if (s.UPNODE[k] == up && s.DNNODE[k] != BLANK8) return k;
    return 0;
}

// A flow per capita or unmodelled mileage as the stored file gives it back:
// a whole number, except that a positive value below one half keeps its
// decimals rather than turn into 0, which the reader takes as not given.
float stored(float v) {
    return v > 0.0f && std::round(v) == 0.0f ? v : std::round(v);
}

}  // namespace

void loadNetwork(State& s, const std::string& name) {
    s.FILENM = A(20, "");
    s.FILENM.replace(0, name.size(), name);
    s.data = s.fs.openRead(name);
    ASSERT_TRUE(s.data) << name;
    readDataFile(s);
    roomForRoots(s);
    STRUCT(s, s.NCOND);
    s.IREORD = 1;
    EXPECT_TRUE(VerifyNetwork(s)) << name;
}

void expectSameNetwork(const State& a, const State& b) {
    EXPECT_EQ(a.TITLE, b.TITLE);
    EXPECT_EQ(a.IUNITS, b.IUNITS);
    EXPECT_EQ(a.SLOPMD, b.SLOPMD);
    int S = 1;
    for (int k = 1; k <= a.MAXC; ++k) S = std::max<int>(S, a.ISUB[k]);
    for (int j = 1; j <= S; ++j) {
        EXPECT_EQ(a.SUBINF[j], b.SUBINF[j]) << j;
        EXPECT_EQ(a.SUBMAN[j], b.SUBMAN[j]) << j;
        EXPECT_EQ(a.SUBFPC[j], b.SUBFPC[j]) << j;
    }
    EXPECT_EQ(a.PKEQN, b.PKEQN);
    for (int j = 1; j <= NPEAK; ++j) {
        EXPECT_EQ(a.PKFAC[j], b.PKFAC[j]) << j;
        EXPECT_EQ(a.PKPOP[j], b.PKPOP[j]) << j;
    }
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(a.ICRIT[i], b.ICRIT[i]) << i;
        for (int j = 1; j <= NCRIT; ++j) {
            EXPECT_EQ(a.CRFRAC[i][j], b.CRFRAC[i][j]) << i << "," << j;
            EXPECT_EQ(a.CRDIAM[i][j], b.CRDIAM[i][j]) << i << "," << j;
            if (a.CRDIAM[i][j] == 0.0f) break;
        }
    }
    // The conduits of the first network, however ADD and DELETE changed them
    // since it was read: the stored file holds each of them once.
    int conduits = 0;
    for (int k = 1; k <= a.MAXC; ++k)
        if (a.UPNODE[k] != BLANK8 && a.DNNODE[k] != BLANK8) ++conduits;
    ASSERT_EQ(conduits, b.NCOND);
    int j = 0;
    for (int p = 1; a.IORDER[p] != 0; ++p) {
        const int k = a.IORDER[p];
        if (k < 0) continue;
        const int m = ++j;  // the stored file lists the conduits in this order
        ASSERT_EQ(a.UPNODE[k], b.UPNODE[m]) << "slot " << m;
        EXPECT_EQ(m, slotOf(b, a.UPNODE[k]));
        const std::string at = a.UPNODE[k];
        EXPECT_EQ(a.DNNODE[k], b.DNNODE[m]) << at;
        EXPECT_EQ(a.UPELEV[k], b.UPELEV[m]) << at;
        EXPECT_EQ(a.DNELEV[k], b.DNELEV[m]) << at;
        EXPECT_EQ(a.SLOPE[k], b.SLOPE[m]) << at;
        EXPECT_EQ(a.LENGTH[k], b.LENGTH[m]) << at;
        EXPECT_EQ(a.ISUB[k], b.ISUB[m]) << at;
        EXPECT_EQ(a.XMANN[k], b.XMANN[m]) << at;
        EXPECT_EQ(a.ISHAPE[k], b.ISHAPE[m]) << at;
        EXPECT_EQ(a.RISE[k], b.RISE[m]) << at;
        EXPECT_EQ(a.SPAN[k], b.SPAN[m]) << at;
        EXPECT_EQ(a.ISHAPE[k] == 4 ? a.BOT[k] : 0, b.BOT[m]) << at;
        EXPECT_EQ(a.INFLOW[k], b.INFLOW[m]) << at;
        EXPECT_EQ(a.IPOP[k], b.IPOP[m]) << at;
        // No flow per capita against a default that is not 0 is stored as
        // the smallest flow the card can hold apart from "not given".
        const bool zeroFpc = a.FPC[k] == 0.0f && a.SUBFPC[a.ISUB[k]] != 0;
        EXPECT_EQ(zeroFpc ? 0.00001f : stored(a.FPC[k]), b.FPC[m]) << at;
        EXPECT_EQ(stored(a.UPP[k]), b.UPP[m]) << at;
        EXPECT_EQ(a.INFILT[k], b.INFILT[m]) << at;
        EXPECT_EQ(a.IPUMP[k], b.IPUMP[m]) << at;
    }
    EXPECT_EQ(conduits, j);
}

bool readable(const std::string& card) {
    if (card.size() > 120) return false;
    const std::size_t last = card.find_last_not_of(' ');
    if (last == std::string::npos) return true;
    const std::size_t before = card.find_last_of(' ', last);
    if (before == std::string::npos) return true;
    const std::size_t prevEnd = card.find_last_not_of(' ', before);
    return prevEnd == std::string::npos || prevEnd + 1 <= 99;
}

}  // namespace gravo::test
