// The analysis pass: peaking, what each analysis type adds, the sums that must
// not overflow, the invert check, and a two-tree network loaded from a data
// file whose results were worked out by hand.
#include "hydraulics/analys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "hydraulics/calvel.h"
#include "network/struct.h"
#include "platform/format.h"
#include "support/roundtrip.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo {
namespace {

TEST(PeakingFactor, CurveAndEquation) {
    struct Case {
        const char* label;
        bool eqn;
        float pop[8];  // PKPOP 1..7, or nothing
        float fac[8];  // PKFAC 1..7: the factors, or the six coefficients
        float P;
        float want;
    };
    const Case cases[] = {
        {"start-up curve: 1.0 everywhere", false, {0, 0, 100000}, {0, 1, 1}, 5000, 1.0f},
        {"interpolated on its segment", false, {0, 0, 1000, 5000}, {0, 4, 3, 2}, 3000, 2.5f},
        {"at a point: its factor", false, {0, 0, 1000, 5000}, {0, 4, 3, 2}, 1000, 3.0f},
        {"below the first point: the first segment extended", false, {0, 1000, 5000}, {0, 3, 2}, 0, 3.25f},
        {"beyond the last point: the last segment extended",
         false,
         {0, 0, 1000, 5000},
         {0, 4, 3, 2.5f},
         9000,
         2.0f},
        {"never below 1.0", false, {0, 0, 1000, 5000}, {0, 4, 3, 2}, 50000, 1.0f},
        {"a population 0 after the first point ends the curve",
         false,
         {0, 0, 1000, 0, 7000},
         {0, 4, 3, 1.5f, 9},
         2000,
         2.0f},
        {"equal populations: the factor of the upper point",
         false,
         {0, 0, 1000, 1000},
         {0, 4, 3, 2.5f},
         2000,
         2.5f},
        {"seven points: the seventh segment",
         false,
         {0, 0, 1, 2, 3, 4, 5, 6},
         {0, 9, 8, 7, 6, 5, 4, 3},
         5.5f,
         3.5f},
        // (1 + 2 * 4^0.5) / (1 + 0 * ...) = 5
        {"equation", true, {0}, {0, 1, 2, 0.5f, 1, 0, 1}, 4000, 5.0f},
        // (2 + 3 * 0) / (1 + 1 * 0^1) = 2: 0 ** -0.5 counts as 0
        {"equation at population 0 with a negative exponent", true, {0}, {0, 2, 3, -0.5f, 1, 1, 1}, 0, 2.0f},
        {"equation with no result is taken as 1.0", true, {0}, {0, 2, 0, 0, 0, 0, 0}, 4000, 1.0f},
        {"equation below 1.0 is used unchanged", true, {0}, {0, 1, 0, 0, 4, 0, 0}, 4000, 0.25f},
    };
    for (const Case& c : cases) {
        test::Bench b;
        State& s = b.state();
        s.PKEQN = c.eqn;
        for (int i = 1; i <= 7; ++i) {
            s.PKPOP[i] = c.pop[i];
            s.PKFAC[i] = c.fac[i];
        }
        EXPECT_NEAR(peakingFactor(s, c.P), c.want, 1e-5) << c.label;
    }
}

// Conduits in slots 1..N as the reader leaves them, linked by STRUCT and put
// in order: each a 12-inch circle at slope 0.005, n = 0.013, length 100.
struct Pipe {
    const char* up;
    const char* dn;
    int32_t inflow = 0;
    int16_t pop = 0;
    float upp = 0.0f;
    int32_t infilt = 0;
};

void pipes(State& s, const std::vector<Pipe>& net) {
    int k = 0;
    for (const Pipe& p : net) {
        ++k;
        s.UPNODE[k] = A(8, p.up);
        s.DNNODE[k] = A(8, p.dn);
        s.ISUB[k] = 1;
        s.ISHAPE[k] = CIRC;
        s.RISE[k] = 12;
        s.SLOPE[k] = 0.005f;
        s.XMANN[k] = 0.013f;
        s.LENGTH[k] = 100;
        s.FPC[k] = 100.0f;
        s.INFLOW[k] = p.inflow;
        s.IPOP[k] = p.pop;
        s.UPP[k] = p.upp;
        s.INFILT[k] = p.infilt;
    }
    s.NCOND = static_cast<int16_t>(k);
    STRUCT(s, s.NCOND);
    ORDNET(s);
}

TEST(AnalysisPass, InfiltrationInMaximumWetWeatherOnly) {
    // Length 100 ft and 0.5 miles of unmodelled pipe at 1000 gallons per day
    // per mile: trunc((100 / 5280 + 0.5) * 1000) = trunc(518.94) = 518.
    for (int16_t type : std::initializer_list<int16_t>{1, 2, 3}) {
        test::Bench b;
        State& s = b.state();
        pipes(s, {{"A", "OUT", 2000, 0, 0.5f, 1000}});
        s.FIXPF = 1.0f;
        resetResults(s);
        analysisPass(s, type);
        EXPECT_EQ(s.QBASE[1], type == 3 ? 2518 : 2000) << "type " << type;
    }
    // In meters: trunc((100 / 1000 + 0.5) * 1000) = 600.
    test::Bench b;
    State& s = b.state();
    pipes(s, {{"A", "OUT", 2000, 0, 0.5f, 1000}});
    s.IUNITS[2] = 2;
    s.FIXPF = 1.0f;
    resetResults(s);
    analysisPass(s, 3);
    EXPECT_EQ(s.QBASE[1], 2600);
}

TEST(AnalysisPass, LargeInflowsMeetingDoNotWrap) {
    // 2 000 000 000 gallons per day from each of two conduits: the sum
    // 4 000 000 000 does not fit in 32 bits. 4e9 / 646272 = 6189.343 cfs.
    test::Bench b;
    State& s = b.state();
    pipes(s, {{"A", "C", 2000000000}, {"B", "C", 2000000000}, {"C", "OUT"}});
    s.FIXPF = 1.0f;
    resetResults(s);
    analysisPass(s, 2);
    EXPECT_EQ(s.QBASE[3], 4000000000LL);
    EXPECT_NEAR(s.QTOT[3], 6189.343, 1e-2);
}

TEST(AnalysisPass, NoResultIsInfiniteOrNaN) {
    // Data no engineer would give, each once: a flow per capita that
    // overflows the sums, a Manning coefficient of 0, a trapezoid of rise 0,
    // and a peaking equation that divides by 0.
    test::Bench b;
    State& s = b.state();
    pipes(s, {{"A", "C", 0, 30000}, {"B", "C", 0, 30000}, {"C", "D", 1000}, {"D", "E", 1000}, {"E", "OUT"}});
    s.FPC[1] = s.FPC[2] = 3.0e38f;
    s.XMANN[4] = 0.0f;
    s.ISHAPE[5] = TRAP;
    s.RISE[5] = 0;
    s.SPAN[5] = 12;
    s.PKEQN = true;
    s.PKFAC = {0, 1, 1, 1, 0, 0, 0, 0};
    resetResults(s);
    analysisPass(s, 3);
    for (int k = 1; k <= 5; ++k) {
        for (float v : {s.QTOT[k], s.CAPOLD[k], s.CAPNEW[k], s.VEL[k], s.POPT[k]})
            EXPECT_TRUE(std::isfinite(v)) << "slot " << k;
    }
    EXPECT_EQ(s.CAPOLD[4], 0.0f) << "no capacity without friction";
    EXPECT_EQ(s.CAPOLD[5], 0.0f) << "no capacity without a rise";
}

TEST(Analyse, SetsIrunAndReportsSuccess) {
    test::Bench b;
    State& s = b.state();
    pipes(s, {{"A", "OUT", 1000}});
    b.clearOut();
    s.FIXPF = 1.0f;
    resetResults(s);
    analyse(s, 2);
    EXPECT_EQ(s.IRUN, 2);
    EXPECT_EQ(b.out(), "\nANALYSIS SUCCESSFUL.\a   TO REVIEW RESULTS, USE BATCH OR LIST COMMAND.\n\n");
}

TEST(CheckInverts, DropLimitAndSlopeMode) {
    // X into Y into an outfall; X ends at invert 100, Y starts at UPY.
    struct Case {
        const char* label;
        int16_t elevUnits;
        bool slopes;
        float upY;
        std::string out;
    };
    const std::string rows =
        "   CONDUIT FROM        X TO        Y HAS DNSTRM INVERT OF   100.00\n"
        "   CONDUIT FROM        Y TO      OUT HAS UPSTRM INVERT OF ";
    const Case cases[] = {
        {"a drop of exactly 6 feet is no warning", 1, false, 94.0f, ""},
        {"a drop above 6 feet", 1, false, 93.5f,
         "WARNING.  DROP THRUOGH MANHOLE        Y EXCEEDS   6.\n" + rows + "   93.50\n"},
        {"a rise through the manhole", 1, false, 100.25f,
         "WARNING.  NEGATIVE INVERT CHANGE THROUGH        Y\n" + rows + "  100.25\n"},
        {"in meters the limit is 2", 2, false, 97.5f,
         "WARNING.  DROP THRUOGH MANHOLE        Y EXCEEDS   2.\n" + rows + "   97.50\n"},
        {"a data set of slopes has no inverts to check", 1, true, 80.0f, ""},
    };
    for (const Case& c : cases) {
        test::Bench b;
        State& s = b.state();
        pipes(s, {{"X", "Y"}, {"Y", "OUT"}});
        s.DNELEV[1] = 100.0f;
        s.UPELEV[2] = c.upY;
        s.IUNITS[1] = c.elevUnits;
        s.SLOPMD = c.slopes;
        s.IREORD = 1;
        b.clearOut();
        checkInverts(s);
        EXPECT_EQ(b.out(), c.out) << c.label;
        EXPECT_EQ(s.IREORD, 0) << c.label;
    }
}

// --- A two-tree network worked out by hand ----------------------------------
//
// English units; flow per capita 100 everywhere; infiltration 1000 gallons per
// day per mile in subsystem 1, none in subsystem 2; peaking curve 4.0 at
// population 0 to 2.0 at 10000, so PF(P) = 4 - 2 * P / 10000; existing
// conduits may run at 0.8 of their full capacity, new ones at 0.5. Every
// conduit is 100 ft long with n = 0.013; maximum wet weather.
//
//   A -> B (12 in, slope 0.5/100 = 0.005)   pop 100, inflow 775000, 0.5 mi upstream pipe
//   C -> B (6 in, force main, 50000 gpd)    pop 200
//   B -> OUT1 (12 in, slope 0.005)          pop 50, inflow 433000
//   E -> F (8 in, slope 0)                  pop 300; loaded as a force main of 1 gpd,
//                                           then its pump is removed, as REVISE PUMP 0 does
//   F -> OUT2 (4 in, slope 0.005)           inflow 10000000
//
// Invert check: A ends at 99.50 below the start of B at 99.60 (a rise); E ends
// at 90.00, F starts at 83.00 (a drop of 7 > 6). C is a force main, not checked.
//
// Full capacity of a 12-inch circle at slope 0.005:
//   1^2.67 * sqrt(0.005) * 0.463 / 0.013 = 0.0707107 * 35.6154 = 2.518388 cfs.
// Discharge at half depth of a circle of D ft (R = D/4, A = 0.392699 D^2):
//   (D/4)^0.667 * sqrt(0.005) * 0.392699 D^2 * 1.49 / 0.013.
//
// A: POPT 100, PF 3.98. Infiltration trunc((100/5280 + 0.5) * 1000) = 518.
//    QBASE = 775000 + 518 = 775518; QTOT = (100*100*3.98 + 775518) / 646272
//    = 815318 / 646272 = 1.261571 cfs <= CAPOLD 0.8 * 2.518388 = 2.014710.
//    At half depth D = 1: 0.25^0.667 = 0.396667, discharge
//    0.396667 * 0.0707107 * 0.392699 * 1.49 / 0.013 = 1.262449, within 1 % of
//    1.261571: the starting depth holds, VEL = 1.261571 / 0.392699 = 3.212564.
// C: force main. POPT 200, PF 3.96, QTOT = 200*100*3.96 / 646272 = 0.1225490;
//    CAPOLD = CAPNEW = 50000 / 646272 = 0.07736681, VEL 0. Hands on 50000 only.
// B: POPT 50 + 100 = 150, PF 3.97. Infiltration trunc(100/5280 * 1000) = 18.
//    Per capita 50*100 + 100*100 = 15000; QBASE 433000 + 18 + 775518 + 50000
//    = 1258536. QTOT = (15000*3.97 + 1258536) / 646272 = 1318086 / 646272
//    = 2.039522 > 2.014710: redesign with the class-2 fraction 0.5:
//    M = 3, 13.8 in: 0.5 * 1.15^2.67 * 2.518388 = 1.828756 < 2.039522;
//    M = 4, 14.4 in: 0.5 * 1.2^2.67 * 2.518388 = 2.048833 >= 2.039522,
//    NEWDIM 20, CAPNEW 2.048833. At half depth of 1.2 ft: R = 0.3,
//    0.3^0.667 = 0.447961, A = 0.565487, discharge
//    0.447961 * 0.0707107 * 0.565487 * 1.49 / 0.013 = 2.053006, within 1 %:
//    VEL = 2.039522 / 0.565487 = 3.606667.
// E: POPT 300, PF 3.94, no infiltration (the force main lost it on loading).
//    QTOT = 300*100*3.94 / 646272 = 0.1828951. Slope 0 and no pump: the
//    message, CAPOLD = CAPNEW = VEL = 0. Hands everything on.
// F: POPT 0 + 300 = 300, PF 3.94. QBASE 10000000; QTOT = (30000*3.94 +
//    10000000) / 646272 = 10118200 / 646272 = 15.65626. CAPOLD for 4 in =
//    0.333333 ft: 0.8 * 0.333333^2.67 * 2.518388 = 0.8 * 0.0532214 * 2.518388
//    = 0.1072257. Even 500 % (24 in): 0.5 * 2^2.67 * 2.518388 = 8.013878
//    < 15.65626: the message, CAPNEW 0, VEL 0, NEWDIM 500.
const char* kNetwork =
    "GRAVO\n"
    "TWO TREES\n"
    "11111\n"
    "INFI       1    1000 2       0\n"
    "FLPC       1     100 2     100\n"
    "PEAK      4.00 2.00\n"
    "POPULATION 0 10000\n"
    "FCAPAC OLD .80\n"
    "FCAPAC NEW .50\n"
    "SUBSYSTEM 1\n"
    "A B 100.00 99.50 12 .013 100\n"
    "775000 100 0 0.5\n"
    "C B 95.00 96.00 6 .013 100\n"
    "0 200 0 0 0 50000\n"
    "B OUT1 99.60 99.10 12 .013 100\n"
    "433000 50\n"
    "SUBSYSTEM 2\n"
    "E F 90.00 90.00 8 .013 100\n"
    "0 300\n"
    "F OUT2 83.00 82.50 4 .013 100\n"
    "10000000\n";

TEST(Analysis, TwoTreesWorkedOutByHand) {
    test::Bench b;
    b.files().files["TWO.DAT"] = kNetwork;
    State& s = b.state();
    test::loadNetwork(s, "TWO.DAT");
    ASSERT_EQ(s.NCOND, 5);
    enum { A_ = 1, C_ = 2, B_ = 3, E_ = 4, F_ = 5 };  // slots in file order
    ASSERT_EQ(s.IPUMP[E_], 1) << "a conduit without fall is loaded as a force main of 1 gpd";
    s.IPUMP[E_] = 0;
    b.clearOut();

    checkInverts(s);
    EXPECT_TRUE(test::VerifyNetwork(s));
    EXPECT_EQ(b.out(),
              "WARNING.  NEGATIVE INVERT CHANGE THROUGH        B\n"
              "   CONDUIT FROM        A TO        B HAS DNSTRM INVERT OF    99.50\n"
              "   CONDUIT FROM        B TO     OUT1 HAS UPSTRM INVERT OF    99.60\n"
              "WARNING.  DROP THRUOGH MANHOLE        F EXCEEDS   6.\n"
              "   CONDUIT FROM        E TO        F HAS DNSTRM INVERT OF    90.00\n"
              "   CONDUIT FROM        F TO     OUT2 HAS UPSTRM INVERT OF    83.00\n");

    for (int run = 1; run <= 2; ++run) {  // a second RUN starts afresh
        b.clearOut();
        resetResults(s);
        analyse(s, 3);
        EXPECT_EQ(b.out(),
                  "CONDUIT        E HAS NO PUMP, BUT UPSTREAM ELEVATION IS LESS THAN\n"
                  " DOWNSTREAM ELEVATION.  NO FLOW CALCULATIONS WILL BE MADE FOR THIS PIPE.\n"
                  " THIS CONDUIT WILL HAVE ZERO CAPACITY AND VELOCITY ON OUTPUT LISTINGS.\n"
                  "DIMENSIONS FOR CONDUIT        F MUST BE INCREASED MORE THAN 500%\n"
                  "FOR THIS CONDUIT, VELOCITY AND NEW CAPACITY WILL SET TO ZERO.\n"
                  "\n"
                  "ANALYSIS SUCCESSFUL.\a   TO REVIEW RESULTS, USE BATCH OR LIST COMMAND.\n"
                  "\n")
            << "run " << run;
        EXPECT_EQ(s.IRUN, 3);

        struct Want {
            int k;
            float popt;
            int64_t qbase;
            double qtot, capold, capnew, vel;
            int newdim;
        };
        const Want wants[] = {
            {A_, 100, 775518, 1.261571, 2.014710, 2.014710, 3.212564, 0},
            {C_, 200, 0, 0.1225490, 0.07736681, 0.07736681, 0, 0},
            {B_, 150, 1258536, 2.039522, 2.014710, 2.048833, 3.606667, 20},
            {E_, 300, 0, 0.1828951, 0, 0, 0, 0},
            {F_, 300, 10000000, 15.65626, 0.1072257, 0, 0, 500},
        };
        for (const Want& w : wants) {
            const auto near = [](double want) { return 2e-6 * want + 1e-9; };
            EXPECT_EQ(s.POPT[w.k], w.popt) << "slot " << w.k;
            EXPECT_EQ(s.QBASE[w.k], w.qbase) << "slot " << w.k;
            EXPECT_NEAR(s.QTOT[w.k], w.qtot, near(w.qtot)) << "slot " << w.k;
            EXPECT_NEAR(s.CAPOLD[w.k], w.capold, near(w.capold)) << "slot " << w.k;
            EXPECT_NEAR(s.CAPNEW[w.k], w.capnew, near(w.capnew)) << "slot " << w.k;
            EXPECT_NEAR(s.VEL[w.k], w.vel, near(w.vel)) << "slot " << w.k;
            EXPECT_EQ(s.NEWDIM[w.k], w.newdim) << "slot " << w.k;
        }
    }
}

}  // namespace
}  // namespace gravo
