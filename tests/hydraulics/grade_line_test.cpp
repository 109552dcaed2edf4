// The hydraulic grade line: cases worked by hand (full pipes by Manning's
// friction slope, flow profiles by the standard step, the steep conduit and
// its jump, the manhole loss, the crown reached partway), and generated
// networks on which the energy grade line must never rise downstream.
//
// Every hand figure uses the program's constants: Manning's formula with 1.49
// and R^0.667, g = 32.2 ft/s^2, and a full circle filled as the analysis
// fills it, to 1.0E-6 ft below its crown (a 12-inch pipe: A = 0.785398,
// R = 0.250159; an 18-inch pipe: A = 1.767146, R = 0.375195).
#include "hydraulics/grade_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "hydraulics/analys.h"
#include "hydraulics/calvel.h"
#include "hydraulics/section.h"
#include "network/rdfile.h"
#include "network/struct.h"
#include "platform/format.h"
#include "support/rng.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo {
namespace {

// A conduit typed in place: dimensions in inches, length in feet, inverts in
// the elevation unit, design flow in cfs (an English data set's output unit).
struct Pipe {
    const char* up;
    const char* dn;
    int16_t shape;
    int16_t rise, span;
    int16_t length;
    float upElev, dnElev;
    float q;
    int32_t pump = 0;  // gallons per day
};

// The conduits in slots 1..N, linked and ordered as after an analysis, each
// with its flow in QTOT and n = 0.013.
void build(State& s, const std::vector<Pipe>& net) {
    int k = 0;
    for (const Pipe& p : net) {
        ++k;
        s.UPNODE[k] = A(8, p.up);
        s.DNNODE[k] = A(8, p.dn);
        s.ISUB[k] = 1;
        s.ISHAPE[k] = p.shape;
        s.RISE[k] = p.rise;
        s.SPAN[k] = p.span;
        s.LENGTH[k] = p.length;
        s.XMANN[k] = 0.013f;
        s.UPELEV[k] = p.upElev;
        s.DNELEV[k] = p.dnElev;
        ASSERT_TRUE(computeSlope(s, p.upElev, p.dnElev, p.length, s.SLOPE[k]));
        s.IPUMP[k] = p.pump;
        s.QTOT[k] = p.q;
    }
    s.NCOND = k;
    STRUCT(s, s.NCOND);
    ORDNET(s);
    ASSERT_TRUE(test::VerifyNetwork(s));
}

GradeLineOptions options(const State& s, const char* outfall, double level, int reaches = 10,
                         double loss = 0) {
    GradeLineOptions o;
    if (outfall) o.outfallLevel[outfallSlot(s, outfall)] = level;
    o.reaches = reaches;
    o.manholeLoss = loss;
    return o;
}

constexpr double TOL = 1e-4;  // feet: the hand figures are given to six decimals
constexpr double NO_LEVEL = -1e9;

TEST(GradeLine, FullPipeRisesByTheFrictionSlope) {
    // Manning, full pipe: a 12-inch circle at 2 cfs, K = (1.49 / 0.013) x
    // 0.785398 x 0.250159^0.667 = 114.6154 x 0.785398 x 0.396835 = 35.7226,
    // Sf = (2 / 35.7226)^2 = 0.0031345; V = 2 / 0.785398 = 2.546479 ft/s,
    // V^2 / 2g = 6.484555 / 64.4 = 0.100692 ft.
    struct Case {
        const char* label;
        float up, dn;  // inverts
        float level;   // at the outfall
        double hglUp, hglDn;
        Full full;
        double fullFrom, fullTo;
    };
    const Case cases[] = {
        // Level 102 over the crown 100 at the outlet: 102 + 0.0031345 x 200 =
        // 102.626908, above the upstream crown 101.
        {"full throughout behind a high outfall", 100.0f, 99.0f, 102.0f, 102.626908, 102.0, Full::ALL, 0,
         200},
        // At slope 0.005 the crown rises faster than the grade line: 100.2 +
        // 0.0031345 x = 99 + 1 + 0.005 x at x = 0.2 / 0.0018655 = 107.21 ft up
        // from the outlet, so full from 200 - 107.21 = 92.79 ft down.
        {"a submerged outlet full only while the grade line is above the crown", 100.0f, 99.0f, 100.2f, NAN,
         100.2, Full::PART, 92.790, 200},
    };
    for (const Case& c : cases) {
        test::Bench b;
        State& s = b.state();
        build(s, {{"A", "OUT", CIRC, 12, 0, 200, c.up, c.dn, 2.0f}});
        const GradeLine g = gradeLine(s, options(s, "OUT", c.level));
        ASSERT_TRUE(g.computed);
        const ConduitGrade& r = g.conduit[1];
        SCOPED_TRACE(c.label);
        EXPECT_EQ(r.full, c.full);
        EXPECT_NEAR(r.fullFrom, c.fullFrom, 0.01);
        EXPECT_NEAR(r.fullTo, c.fullTo, 0.01);
        EXPECT_NEAR(r.hglDn, c.hglDn, TOL);
        EXPECT_NEAR(r.velDn, 2.546479, TOL);
        EXPECT_NEAR(r.eglDn, c.hglDn + 0.100692, TOL);
        EXPECT_NEAR(r.surchargeDn, c.hglDn - 100.0, TOL);
        if (!std::isnan(c.hglUp)) {
            EXPECT_NEAR(r.hglUp, c.hglUp, TOL);
            EXPECT_NEAR(r.surchargeUp, c.hglUp - 101.0, TOL);
            EXPECT_NEAR(r.eglUp, c.hglUp + 0.100692, TOL);
            EXPECT_NEAR(g.manhole[1], c.hglUp, TOL);
        }
    }
    // The same in meters of elevation: the inverts 100 and 99 ft and the
    // level 102 ft given as meters (/ 3.281); the grade line comes back in meters.
    test::Bench b;
    State& s = b.state();
    s.IUNITS[1] = 2;
    build(s, {{"A", "OUT", CIRC, 12, 0, 200, 100.0f / 3.281f, 99.0f / 3.281f, 2.0f}});
    const GradeLine g = gradeLine(s, options(s, "OUT", 102.0 / 3.281));
    EXPECT_NEAR(g.conduit[1].hglUp * 3.281, 102.626908, TOL) << "elevations converted from meters";
    EXPECT_NEAR(g.conduit[1].velUp, 2.546479, TOL) << "velocity stays in feet per second";
}

// The rectangle of the profile cases: 4 ft wide (SPAN 48), 5 ft high, n =
// 0.013, at 20 cfs; q = 5 cfs per ft, critical depth (q^2 / g)^(1/3) =
// (25 / 32.2)^(1/3) = 0.919097 ft. A = 4y, R = 4y / (4 + 2y).
TEST(GradeLine, ProfilesByTheStandardStep) {
    // Standard step, each station solved for the depth y whose energy
    // z + y + V^2/2g equals the energy below plus (Sf below + Sf) / 2 x dx.
    //
    // M1 behind a level of 104.0, slope 0.001 (inverts 101.0 and 100.0),
    // 1000 ft in 5 reaches of 200 ft; normal depth 1.520891 ft:
    //    x     z       y       A       R       V     V2/2g     H         Sf      Sf mean    hf
    //    0  100.0  4.000000 16.000000 1.333333 1.250000 0.024262 104.024262 0.0000812    -         -
    //  200  100.2  3.814792 15.259170 1.312099 1.310687 0.026675 104.041468 0.0000909 0.0000860 0.017206
    //  400  100.4  3.631411 14.525642 1.289698 1.376875 0.029438 104.060848 0.0001029 0.0000969 0.019380
    //  600  100.6  3.450185 13.800741 1.266080 1.449198 0.032611 104.082797 0.0001166 0.0001097 0.021948
    //  800  100.8  3.271525 13.086099 1.241206 1.528339 0.036271 104.107795 0.0001334 0.0001250 0.024998
    // 1000  101.0  3.095933 12.383733 1.215060 1.615022 0.040501 104.136435 0.0001530 0.0001432 0.028640
    // (check of the first row: Sf = (20 / (114.6154 x 16 x 1.333333^0.667))^2
    // = (20 / 2219.6)^2 = 0.0000812.)
    //
    // M2 to a free outfall, slope 0.001 (inverts 100.1 and 100.0), 100 ft in
    // 5 reaches of 20 ft, from critical depth:
    //    x     z       y       A       R       V     V2/2g     H         Sf      Sf mean    hf
    //    0  100.00 0.919097 3.676388 0.629713 5.440122 0.459549 101.378646 0.004175    -         -
    //   20  100.02 1.109076 4.436302 0.713444 4.508259 0.315596 101.444672 0.002427 0.003301 0.066026
    //   40  100.04 1.163250 4.652999 0.735478 4.298303 0.286885 101.490135 0.002119 0.002273 0.045463
    //   60  100.06 1.201907 4.807629 0.750745 4.160055 0.268728 101.530635 0.001931 0.002025 0.040500
    //   80  100.08 1.232306 4.929225 0.762494 4.057433 0.255633 101.567939 0.001799 0.001865 0.037304
    //  100  100.10 1.257399 5.029597 0.772026 3.976462 0.245532 101.602931 0.001700 0.001750 0.034992
    //
    // The same M2 over 1000 ft in reaches of 200 ft: the first step would end
    // at 1.528644, past the normal depth 1.520891, which an M2 curve only
    // approaches; it stays there up to the upstream end (V = 20 / (4 x
    // 1.520891) = 3.287547, V^2/2g = 0.167826).
    struct Case {
        const char* label;
        float up, dn;
        int16_t length;
        double level;  // at the outfall; NO_LEVEL: free
        double depthUp, depthDn, velUp, velDn, eglUp, eglDn;
    };
    const Case cases[] = {
        {"M1 backwater behind a fixed level", 101.0f, 100.0f, 1000, 104.0, 3.095933, 4.0, 1.615022, 1.25,
         104.136435, 104.024262},
        {"M2 drawdown to a free outfall at critical depth", 100.1f, 100.0f, 100, NO_LEVEL, 1.257399, 0.919097,
         3.976462, 5.440122, 101.602931, 101.378646},
        {"M2 never steps past normal depth", 101.0f, 100.0f, 1000, NO_LEVEL, 1.520891, 0.919097, 3.287547,
         5.440122, 102.688716, 101.378646},
        {"a fixed level below critical depth discharges freely", 100.1f, 100.0f, 100, 100.5, 1.257399,
         0.919097, 3.976462, 5.440122, 101.602931, 101.378646},
    };
    for (const Case& c : cases) {
        test::Bench b;
        State& s = b.state();
        build(s, {{"A", "OUT", RECT, 60, 48, c.length, c.up, c.dn, 20.0f}});
        const GradeLine g =
            gradeLine(s, c.level == NO_LEVEL ? options(s, nullptr, 0, 5) : options(s, "OUT", c.level, 5));
        const ConduitGrade& r = g.conduit[1];
        SCOPED_TRACE(c.label);
        EXPECT_NEAR(r.depthUp, c.depthUp, TOL);
        EXPECT_NEAR(r.depthDn, c.depthDn, TOL);
        EXPECT_NEAR(r.hglUp, c.up + c.depthUp, TOL);
        EXPECT_NEAR(r.velUp, c.velUp, TOL);
        EXPECT_NEAR(r.velDn, c.velDn, TOL);
        EXPECT_NEAR(r.eglUp, c.eglUp, TOL);
        EXPECT_NEAR(r.eglDn, c.eglDn, TOL);
        EXPECT_EQ(r.full, Full::NONE);
        EXPECT_FALSE(r.steep);
    }
}

// A profile approaching normal depth from above (M1) never steps past it.
// The rectangle above, slope 0.001 (inverts 101.0 and 100.0), 1000 ft,
// behind a level of 101.53 (1.53 ft over the outlet); normal depth 1.520891
// (V^2/2g = 0.167826, E = 1.688716), by the standard step:
//  in two reaches of 500 ft:
//    x     z       y       V2/2g     H          Sf
//    0   100.0  1.530000 0.165833 101.695833 0.00098367
//  500   100.5  1.523355 0.167283 102.190638 0.00099551
// 1000   101.0  1.521546 0.167681 102.689227 0.00099881
//  in one reach of 1000 ft, at normal depth the balance is already past
//  zero: 101.0 + 1.688716 - 101.695833 - (0.00098367 + 0.001) / 2 x 1000 =
//  +0.001047, so the depth it would step to (1.520270) lies below normal
//  depth, and the depth stays at normal depth.
TEST(GradeLine, NormalDepthCapsAReachThatWouldStepPastIt) {
    struct Case {
        const char* label;  // the fault it guards
        int reaches;
        double depthUp;
    };
    const Case cases[] = {
        {"short reaches approach normal depth from above", 2, 1.521546},
        {"one long reach would step below normal depth", 1, 1.520891},
    };
    for (const Case& c : cases) {
        test::Bench b;
        State& s = b.state();
        build(s, {{"A", "OUT", RECT, 60, 48, 1000, 101.0f, 100.0f, 20.0f}});
        const ConduitGrade r = gradeLine(s, options(s, "OUT", 101.53, c.reaches)).conduit[1];
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(r.steep);
        EXPECT_NEAR(r.depthDn, 1.53, TOL);
        EXPECT_NEAR(r.depthUp, c.depthUp, TOL);
    }
}

TEST(GradeLine, SteepConduitDrownedOrNot) {
    // The rectangle above at slope 0.02: normal depth 0.543722 ft (Manning:
    // A = 2.174888, R = 0.427501, 114.6154 x 2.174888 x 0.427501^0.667 x
    // 0.141421 = 20.0), below critical 0.919097: steep. V = 9.195875 ft/s,
    // Froude 9.195875 / (32.2 x 0.543722)^0.5 = 2.197742; the sequent depth
    // (Belanger) 0.543722 / 2 x ((1 + 8 x 2.197742^2)^0.5 - 1) = 1.439796 ft.
    // Below it the jump stays in the manhole and the conduit runs at normal
    // depth; above it the backwater curve (S1) drowns the conduit, by the
    // standard step:
    //  level 104.5 over inverts 102.0 and 100.0, 100 ft in 2 reaches:
    //    x     z       y       V     V2/2g     H         Sf      Sf mean    hf
    //    0   100  4.500000 1.111111 0.019170 104.519170 0.0000610    -         -
    //   50   101  3.491684 1.431974 0.031841 104.523524 0.0001131 0.0000870 0.004354
    //  100   102  2.469531 2.024676 0.063654 104.533185 0.0002733 0.0001932 0.009660
    //  level 103.0 over inverts 104.0 and 100.0, 200 ft in 4 reaches:
    //    0   100  3.000000 1.666667 0.043133 103.043133 0.000166
    //   50   101  1.958665 2.552759 0.101189 103.059855 0.000503 0.000334 0.016721
    //  100   102  no depth above critical has the energy 103.059855 + hf: the
    //        jump lies in this reach, and above it normal depth.
    //  level 101.45, just above the sequent depth (1.45 > 1.439796): drowned.
    //    0   100  1.450000 3.448276 0.184637 101.634637
    //   50   101  critical depth alone has the energy 0.919097 + 0.459549 =
    //        1.378646 above z, 102.378646 > 101.634637: the jump lies in the
    //        first reach, and above it normal depth.
    //  A level just below critical depth (0.918), one just above it (0.92)
    //  and one just below the sequent depth (1.43) stay below the sequent
    //  depth: normal depth throughout.
    struct Case {
        const char* label;
        float up;
        int16_t length;
        int reaches;
        double level;
        bool drowned;
        double depthUp, depthDn;
    };
    const Case cases[] = {
        {"free outfall: normal depth throughout", 104.0f, 200, 4, NO_LEVEL, false, 0.543722, 0.543722},
        {"a level below critical depth", 104.0f, 200, 4, 100.8, false, 0.543722, 0.543722},
        {"a level above critical but below the sequent depth", 104.0f, 200, 4, 101.4, false, 0.543722,
         0.543722},
        {"a level just below critical depth", 104.0f, 200, 4, 100.918, false, 0.543722, 0.543722},
        {"a level just above critical depth", 104.0f, 200, 4, 100.92, false, 0.543722, 0.543722},
        {"a level just below the sequent depth", 104.0f, 200, 4, 101.43, false, 0.543722, 0.543722},
        {"a level just above the sequent depth", 104.0f, 200, 4, 101.45, true, 0.543722, 1.45},
        {"drowned over its whole length", 102.0f, 100, 2, 104.5, true, 2.469531, 4.5},
        {"drowned over its lower part, the jump within", 104.0f, 200, 4, 103.0, true, 0.543722, 3.0},
    };
    for (const Case& c : cases) {
        test::Bench b;
        State& s = b.state();
        build(s, {{"A", "OUT", RECT, 60, 48, c.length, c.up, 100.0f, 20.0f}});
        const GradeLine g = gradeLine(s, c.level == NO_LEVEL ? options(s, nullptr, 0, c.reaches)
                                                             : options(s, "OUT", c.level, c.reaches));
        const ConduitGrade& r = g.conduit[1];
        SCOPED_TRACE(c.label);
        EXPECT_TRUE(r.steep);
        EXPECT_EQ(r.drowned, c.drowned);
        EXPECT_NEAR(r.depthUp, c.depthUp, TOL);
        EXPECT_NEAR(r.depthDn, c.depthDn, TOL);
        EXPECT_NEAR(g.manhole[outfallSlot(s, "OUT")], c.level == NO_LEVEL ? 100.0 + c.depthDn : c.level, TOL);
    }
}

TEST(GradeLine, CrownReachedPartway) {
    // The rectangle 4 ft wide and 2 ft high (RISE 24) at 40 cfs, more than
    // its full capacity 114.6154 x 8 x 1^0.667 x 0.031623 = 29.00 cfs at slope
    // 0.001: from critical depth (100 / 32.2)^(1/3) = 1.458976 at the free
    // outfall the M2 curve rises to the crown. 200 ft in 4 reaches (standard step):
    //    x     z       y       V     V2/2g     H         Sf
    //    0  100.00 1.458976 6.854124 0.729488 102.188463 0.004487
    //   50  100.05 1.859318 5.378317 0.449166 102.358484 0.002314
    //  100  100.10 1.963557 5.092799 0.402742 102.466299 0.001999
    //  150  at the crown 2.0 the energy would be 100.15 + 2.388199 = 102.538199,
    //       short of 102.466299 + (0.001999 + 0.001903) / 2 x 50: the crown is
    //       reached in this reach. Direct step from 100 ft:
    //       d = (2.388199 - (102.466299 - 100.1)) / ((0.001903 + 0.001999) / 2 - 0.001)
    //         = 0.021900 / 0.000951 = 23.029 ft, at 123.029 ft from the outlet;
    //       full above it (full-pipe Sf = (40 / 916.923)^2 = 0.001903):
    //       100.123029 + 2 + 0.001903 x 76.971 = 102.269510 at the upstream end.
    test::Bench b;
    State& s = b.state();
    build(s, {{"A", "OUT", RECT, 24, 48, 200, 100.2f, 100.0f, 40.0f}});
    const GradeLine g = gradeLine(s, options(s, nullptr, 0, 4));
    const ConduitGrade& r = g.conduit[1];
    EXPECT_EQ(r.full, Full::PART);
    EXPECT_NEAR(r.fullFrom, 0.0, 1e-9);
    EXPECT_NEAR(r.fullTo, 200 - 123.029, 0.01);
    EXPECT_NEAR(r.depthDn, 1.458976, TOL);
    EXPECT_NEAR(r.hglUp, 102.269510, TOL);
    EXPECT_NEAR(r.surchargeUp, 102.269510 - 102.2, TOL);
    EXPECT_NEAR(r.surchargeDn, 0.0, 1e-12);
    EXPECT_NEAR(r.velUp, 40.0 / 8.0, TOL);
}

TEST(GradeLine, ManholeLossAndForceMains) {
    // Two 12-inch pipes of 200 ft in a chain, A -> B -> OUT, at 2 cfs, the
    // outfall at 102.0: both full. The lower one rises by 0.0031345 x 200 =
    // 0.626908 to 102.626908 at B (Manning, as in the full pipe above); the
    // upper one starts at B's level plus K x V^2/2g = K x 0.100692.
    struct Case {
        const char* label;
        int16_t upperRise;
        double K;
        double upperDn, upperUp;
    };
    const Case cases[] = {
        {"no loss: the grade line runs on", 12, 0.0, 102.626908, 103.253816},
        // 102.626908 + 0.5 x 0.100692 = 102.677254; + 0.626908 = 103.304162.
        {"half a velocity head", 12, 0.5, 102.677254, 103.304162},
        // 18-inch: V = 2 / 1.767146 = 1.131768, V^2/2g = 0.019890, Sf = (2 /
        // 105.328228)^2 = 0.00036055. At B's level it would enter with less
        // energy than leaves: raised to 102.626908 + 0.100692 - 0.019890 =
        // 102.707710; + 0.00036055 x 200 = 102.779821.
        {"a slower incoming conduit takes the outgoing energy", 18, 0.0, 102.707710, 102.779821},
    };
    for (const Case& c : cases) {
        test::Bench b;
        State& s = b.state();
        build(s, {{"A", "B", CIRC, c.upperRise, 0, 200, 100.0f, 99.0f, 2.0f},
                  {"B", "OUT", CIRC, 12, 0, 200, 99.0f, 98.0f, 2.0f}});
        const GradeLine g = gradeLine(s, options(s, "OUT", 102.0, 10, c.K));
        SCOPED_TRACE(c.label);
        EXPECT_NEAR(g.manhole[2], 102.626908, TOL);
        EXPECT_NEAR(g.conduit[1].hglDn, c.upperDn, TOL);
        EXPECT_NEAR(g.conduit[1].hglUp, c.upperUp, TOL);
    }

    // A pump: 646272 gallons per day = 1 cfs in the 12-inch force main P ->
    // B, 200 ft, into the gravity pipe B -> OUT at 2 cfs with a free outfall;
    // W -> P drains into the wet well at P. The force main runs full from at
    // least its outlet's crown 99 + 1 = 100.0 (above the gravity pipe's water
    // at B), rising by Manning's (1 / 35.7226)^2 x 200 = 0.156727 to 100.156727,
    // the pump's discharge. W drops freely into the wet well: its level is
    // W's own downstream level, not the discharge.
    test::Bench b;
    State& s = b.state();
    build(s, {{"P", "B", CIRC, 12, 0, 200, 99.5f, 99.0f, 1.0f, 646272},
              {"B", "OUT", CIRC, 12, 0, 200, 98.0f, 97.0f, 2.0f},
              {"W", "P", CIRC, 12, 0, 100, 101.0f, 100.0f, 0.5f}});
    const GradeLine g = gradeLine(s, options(s, nullptr, 0));
    EXPECT_TRUE(g.conduit[1].forceMain);
    EXPECT_EQ(g.conduit[1].full, Full::ALL);
    EXPECT_NEAR(g.conduit[1].hglDn, 100.0, TOL);
    EXPECT_NEAR(g.conduit[1].hglUp, 100.156727, TOL);
    EXPECT_NEAR(g.conduit[1].velUp, 1.0 / 0.785398, TOL);
    EXPECT_NEAR(g.manhole[1], g.conduit[3].hglDn, 1e-12) << "the wet well holds the water that enters it";
    EXPECT_LT(g.conduit[3].hglDn, 100.5) << "a conduit into a wet well discharges freely";
}

TEST(GradeLine, SlopeModeBuildsInvertsFromTheOutfall) {
    // No inverts: from 0 at the outfall, 0.005 x 200 = 1.0 for B -> OUT, then
    // 1.0 + 0.01 x 100 = 2.0 for A -> B.
    test::Bench b;
    State& s = b.state();
    build(s, {{"A", "B", CIRC, 12, 0, 100, 0, 0, 1.0f}, {"B", "OUT", CIRC, 12, 0, 200, 0, 0, 1.0f}});
    s.SLOPMD = true;
    s.SLOPE[1] = 0.01f;
    s.SLOPE[2] = 0.005f;
    const GradeLine g = gradeLine(s, options(s, nullptr, 0));
    EXPECT_TRUE(g.relative);
    EXPECT_NEAR(g.conduit[2].invertDn, 0.0, 1e-12);
    EXPECT_NEAR(g.conduit[2].invertUp, 1.0, 1e-6);
    EXPECT_NEAR(g.conduit[1].invertDn, 1.0, 1e-6);
    EXPECT_NEAR(g.conduit[1].invertUp, 2.0, 1e-6);
    EXPECT_NEAR(g.conduit[1].hglDn - g.conduit[1].invertDn, g.conduit[1].depthDn, 1e-12);

    // An order out of date computes nothing rather than walk a stale one.
    s.IREORD = 1;
    EXPECT_FALSE(gradeLine(s, options(s, nullptr, 0)).computed);
}

TEST(GradeLine, RedesignedSectionsGrowAsTheAnalysisGrowsThem) {
    test::Bench b;
    State& s = b.state();
    build(s, {{"A", "B", RECT, 24, 36, 100, 100.0f, 99.0f, 1.0f},
              {"B", "OUT", CIRC, 12, 0, 100, 99.0f, 98.0f, 1.0f}});
    s.NEWDIM[1] = 25;
    s.CAPNEW[1] = 1.0f;
    s.NEWDIM[2] = 500;  // beyond 500 %: no new capacity, the section stays
    s.CAPNEW[2] = 0.0f;
    const std::vector<GradeSection> v = redesignedSections(s);
    // 1 + 5 x 0.05 = 1.25: 24 x 1.25 = 30, 36 x 1.25 = 45.
    EXPECT_FLOAT_EQ(v[1].rise, 30.0f);
    EXPECT_FLOAT_EQ(v[1].span, 45.0f);
    EXPECT_FLOAT_EQ(v[2].rise, 12.0f);
    EXPECT_FLOAT_EQ(existingSections(s)[1].rise, 24.0f);
}

// --- Generated networks ------------------------------------------------------

// A network of OUTFALLS trees grown conduit by conduit, each new conduit
// draining into a manhole already there: chains when it is most often the
// last one, branches otherwise. Inverts fall downstream at slopes from flat
// to steep, with drops at manholes; now and then a pump.
void generate(test::Rng& r, State& s, int outfalls, int conduits, int chainPercent) {
    struct Node {
        std::string name;
        float invert;  // of the conduit leaving it (the outfall: its floor)
    };
    std::vector<Node> nodes;
    for (int i = 1; i <= outfalls; ++i) nodes.push_back({"O" + std::to_string(i), 50.0f});
    const int16_t shapes[] = {CIRC, CIRC, CIRC, RECT, OBLO, TRAP, TRIA, HORS};
    for (int k = 1; k <= conduits; ++k) {
        const Node& to =
            r.chance(chainPercent) ? nodes.back() : nodes[r.in(0, static_cast<long>(nodes.size()) - 1)];
        const std::string name = "G" + std::to_string(k);
        const int16_t length = static_cast<int16_t>(r.in(20, 400));
        const float slope = r.pick(std::vector<float>{0.0005f, 0.002f, 0.005f, 0.02f, 0.08f});
        const float dn = to.invert + static_cast<float>(r.in(0, 20)) * 0.05f;
        const float up = dn + slope * length;
        s.UPNODE[k] = A(8, name);
        s.DNNODE[k] = A(8, to.name);
        s.ISUB[k] = static_cast<int16_t>(r.in(1, 3));
        s.ISHAPE[k] = shapes[r.in(0, 7)];
        s.RISE[k] = static_cast<int16_t>(r.pick(std::vector<int>{8, 12, 18, 24, 36}));
        s.SPAN[k] =
            static_cast<int16_t>(s.ISHAPE[k] == OBLO || s.ISHAPE[k] == HORS ? s.RISE[k] / 2 : s.RISE[k] + 12);
        s.BOT[k] = static_cast<int16_t>(s.ISHAPE[k] == TRAP ? s.RISE[k] / 2 : 0);
        s.LENGTH[k] = length;
        s.XMANN[k] = r.pick(std::vector<float>{0.011f, 0.013f, 0.015f});
        s.UPELEV[k] = up;
        s.DNELEV[k] = dn;
        ASSERT_TRUE(computeSlope(s, up, dn, length, s.SLOPE[k]));
        s.FPC[k] = 100.0f;
        s.IPOP[k] = static_cast<int16_t>(r.in(0, 3000));
        s.INFLOW[k] = static_cast<int32_t>(r.in(0, 150000));
        s.IPUMP[k] = r.chance(4) ? static_cast<int32_t>(r.in(100000, 2000000)) : 0;
        nodes.push_back({name, up});
    }
    s.NCOND = conduits;
    STRUCT(s, s.NCOND);
    ASSERT_TRUE(test::VerifyNetwork(s));
}

TEST(GradeLine, EnergyNeverRisesDownstreamOnGeneratedNetworks) {
    struct Shape {
        const char* label;
        int outfalls, conduits, chainPercent;
    };
    const Shape shapes[] = {
        {"one long chain", 1, 120, 100},
        {"branches", 1, 150, 0},
        {"many outfalls", 12, 150, 40},
        {"a trunk with laterals", 3, 200, 70},
    };
    test::Rng r(20250125);
    for (const Shape& shape : shapes) {
        for (int round = 0; round < 4; ++round) {
            test::Bench b;
            State& s = b.state();
            generate(r, s, shape.outfalls, shape.conduits, shape.chainPercent);
            checkInverts(s);
            resetResults(s);
            analysisPass(s, 3);
            GradeLineOptions o;
            o.sections = round % 2 ? redesignedSections(s) : existingSections(s);
            o.manholeLoss = r.pick(std::vector<double>{0.0, 0.5, 1.5});
            for (int i = 1; i <= s.NROOT; ++i)
                if (r.chance(50)) o.outfallLevel[s.IROOT[i]] = 50.0 + static_cast<double>(r.in(0, 60)) * 0.1;
            const GradeLine g = gradeLine(s, o);
            ASSERT_TRUE(g.computed);
            SCOPED_TRACE(std::string(shape.label) + ", round " + std::to_string(round));
            for (int k = 1; k <= shape.conduits; ++k) {
                const ConduitGrade& c = g.conduit[k];
                SCOPED_TRACE("conduit " + s.UPNODE[k]);
                for (double v : {c.hglUp, c.hglDn, c.depthUp, c.depthDn, c.velUp, c.velDn, c.eglUp, c.eglDn,
                                 c.surchargeUp, c.surchargeDn, c.fullFrom, c.fullTo, g.manhole[k]})
                    ASSERT_TRUE(std::isfinite(v));
                const double tol = 1e-5 * (1.0 + std::fabs(c.eglDn));
                // Along the conduit, and from it into the conduit below (a
                // pump's lift from its wet well is the one rise).
                EXPECT_GE(c.eglUp, c.eglDn - tol);
                EXPECT_GE(c.depthDn, 0.0);
                const Slot t = s.ITO[k];
                if (s.ITO[t] == 0) {
                    const auto fixed = o.outfallLevel.find(t);
                    if (fixed != o.outfallLevel.end()) {
                        EXPECT_GE(c.eglDn, fixed->second - tol);
                    }
                } else if (s.IPUMP[t] == 0) {
                    EXPECT_GE(c.eglDn, g.conduit[t].eglUp - tol) << "into " << s.UPNODE[t];
                }
            }
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Whether two grade lines hold the same figures, bit for bit.
::testing::AssertionResult sameBits(const GradeLine& a, const GradeLine& b) {
    if (a.computed != b.computed || a.relative != b.relative || a.conduit.size() != b.conduit.size() ||
        a.manhole.size() != b.manhole.size())
        return ::testing::AssertionFailure() << "not the same shape";
    const auto same = [](double x, double y) {
        uint64_t a = 0, b = 0;
        std::memcpy(&a, &x, sizeof a);
        std::memcpy(&b, &y, sizeof b);
        return a == b;
    };
    for (std::size_t k = 0; k < a.conduit.size(); ++k) {
        const ConduitGrade &x = a.conduit[k], &y = b.conduit[k];
        const double xs[] = {x.invertUp,    x.invertDn,    x.crownUp,  x.crownDn, x.hglUp,     x.hglDn,
                             x.depthUp,     x.depthDn,     x.velUp,    x.velDn,   x.eglUp,     x.eglDn,
                             x.surchargeUp, x.surchargeDn, x.fullFrom, x.fullTo,  a.manhole[k]};
        const double ys[] = {y.invertUp,    y.invertDn,    y.crownUp,  y.crownDn, y.hglUp,     y.hglDn,
                             y.depthUp,     y.depthDn,     y.velUp,    y.velDn,   y.eglUp,     y.eglDn,
                             y.surchargeUp, y.surchargeDn, y.fullFrom, y.fullTo,  b.manhole[k]};
        bool ok = x.computed == y.computed && x.forceMain == y.forceMain && x.steep == y.steep &&
                  x.drowned == y.drowned && x.full == y.full;
        for (std::size_t i = 0; i < std::size(xs); ++i) ok = ok && same(xs[i], ys[i]);
        if (!ok) return ::testing::AssertionFailure() << "slot " << k << " differs";
    }
    return ::testing::AssertionSuccess();
}

// The outfalls' trees are worked in any order, or side by side, and every
// figure is the one of the single pass: a tree reads and writes its own
// slots alone.
TEST(GradeLine, TheTreesInAnyOrderOrSideBySideGiveTheSameFigures) {
    struct Way {
        const char* label;  // the fault it would show
        Spread spread;
    };
    const Way ways[] = {
        {"a tree reads a level another tree sets: last tree first",
         [](std::size_t n, const std::function<void(std::size_t)>& task) {
             for (std::size_t i = n; i-- > 0;) task(i);
         }},
        {"a tree writes a slot of another: every tree on its own thread",
         [](std::size_t n, const std::function<void(std::size_t)>& task) {
             std::vector<std::thread> threads;
             for (std::size_t i = 0; i < n; ++i) threads.emplace_back([&task, i] { task(i); });
             for (std::thread& t : threads) t.join();
         }},
    };
    test::Rng r(20270105);
    for (int round = 0; round < 4; ++round) {
        test::Bench b;
        State& s = b.state();
        generate(r, s, 12, 200, 40);
        resetResults(s);
        analysisPass(s, 3);
        GradeLineOptions o;
        o.sections = round % 2 ? redesignedSections(s) : existingSections(s);
        o.manholeLoss = round * 0.5;
        for (int i = 1; i <= s.NROOT; i += 2) o.outfallLevel[s.IROOT[i]] = 52.0;
        const GradeLine one = gradeLine(s, o);
        ASSERT_TRUE(one.computed);
        for (const Way& w : ways) {
            o.spread = w.spread;
            EXPECT_TRUE(sameBits(one, gradeLine(s, o))) << w.label << ", round " << round;
        }
    }
}

// A uniform flow solved before (by the design checks) is taken only for the
// section and flow it was solved for, bit for bit, and then gives the same
// figures as solving it again.
TEST(GradeLine, TakesAUniformFlowSolvedBeforeOnlyForItsOwnSectionAndFlow) {
    test::Rng r(20270106);
    test::Bench b;
    State& s = b.state();
    generate(r, s, 4, 120, 50);
    resetResults(s);
    analysisPass(s, 3);
    GradeLineOptions o;
    o.sections = existingSections(s);
    const GradeLine plain = gradeLine(s, o);
    const float dimFt = s.CONV[s.IUNITS[3]][3] / 12.0f;
    const double flowCfs = s.CONV[s.IUNITS[5]][5];
    // The uniform flow of every gravity conduit on its section, as the
    // checks solve it; SKEW moves the key or the figures.
    const auto solved = [&](int skew) {
        std::vector<UniformFlow> u(o.sections.size());
        for (int k = 1; k <= s.NCOND; ++k) {
            if (s.IPUMP[k] > 0) continue;
            UniformFlow& f = u[k];
            f.solved = true;
            f.rise = o.sections[k].rise * dimFt;
            f.span = o.sections[k].span * dimFt;
            f.bot = o.sections[k].bot * dimFt;
            f.Q = std::max(static_cast<double>(s.QTOT[k]) * flowCfs, 0.0);
            f.full = fullFlow(s.ISHAPE[k], f.rise, f.span, f.bot, s.XMANN[k], s.SLOPE[k]);
            f.normal = normalFlow(f.Q, f.full.Q, s.ISHAPE[k], f.rise, f.span, f.bot, s.XMANN[k], s.SLOPE[k]);
            if (skew == 0) continue;
            f.normal.depth *= 0.5;  // figures that are not the section's
            if (skew == 1) f.rise = std::nextafter(f.rise, 1e9f);
            if (skew == 2) f.Q = std::nextafter(f.Q, 1e9);
        }
        return u;
    };
    struct Case {
        const char* label;  // the fault it guards
        int skew;
        bool same;
    };
    const Case cases[] = {
        {"the figures solved before are the grade line's own", 0, true},
        {"a rise one float apart is another section", 1, true},
        {"a flow one double apart is another flow", 2, true},
        {"figures for its own section and flow are taken as given", 3, false},
    };
    for (const Case& c : cases) {
        o.uniform = solved(c.skew);
        EXPECT_EQ(c.same, static_cast<bool>(sameBits(plain, gradeLine(s, o)))) << c.label;
    }
}

}  // namespace
}  // namespace gravo
