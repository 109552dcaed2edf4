// Geometry outside its sections, the depth solver's guards, the criteria
// lookup of the capacity function and the paths of the capacity step.
#include "hydraulics/calvel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "hydraulics/shape_geometry.h"
#include "platform/format.h"
#include "support/session.h"

namespace gravo {
namespace {

TEST(Geometry, EmptySectionsGiveZeroNotNaN) {
    struct Case {
        const char* label;
        float Y, D;
    };
    for (const Case& c : {Case{"circle at depth 0", 0.0f, 1.0f}, Case{"circle of diameter 0", 0.5f, 0.0f},
                          Case{"circle at a negative depth", -0.1f, 1.0f}}) {
        float y = c.Y, A = -1, P = -1, R = -1;
        GEOCIR(y, c.D, A, P, R);
        EXPECT_EQ(A, 0.0f) << c.label;
        EXPECT_EQ(P, 0.0f) << c.label;
        EXPECT_EQ(R, 0.0f) << c.label;
    }
    float A = -1, P = -1, R = -1;
    GEOTRP(0.0f, 0.0f, 1.0f, A, P, R);
    EXPECT_EQ(R, 0.0f) << "triangle at depth 0 is not 0 / 0";
}

TEST(Geometry, CircleAboveItsCrownIsFull) {
    float y = 1.2f, A, P, R;
    GEOCIR(y, 1.0f, A, P, R);
    EXPECT_EQ(y, 1.0f - 1.0E-6f);
    float yf = 1.0f, Af, Pf, Rf;
    GEOCIR(yf, 1.0f, Af, Pf, Rf);
    EXPECT_EQ(A, Af);
    EXPECT_EQ(P, Pf);
}

// 1-foot circle, slope 0.01, n = 0.013 unless a case says otherwise.
TEST(Calvel, Guards) {
    float A, P, R;
    float half = 0.5f;
    GEOCIR(half, 1.0f, A, P, R);
    // The discharge at half depth, as the solver computes it at its start.
    const float qHalf = std::pow(R, 0.667f) * std::sqrt(0.01f) * A * 1.49f / 0.013f;

    struct Case {
        const char* label;
        float Q;
        int16_t shape;
        float rise, span;
        int trials;      // expected number of trial depths; 0 = do not check
        float maxDepth;  // the depth found is at most this; 0 = no bound
        float minDepth;  // and at least this
    };
    const Case cases[] = {
        {"0.001 cfs is solved, not taken as no flow", 0.001f, CIRC, 1.0f, 0.0f, 0, 1.0f, 0.0f},
        {"the starting depth within 1 % is kept", qHalf * 1.005f, CIRC, 1.0f, 0.0f, 1, 0.5f, 0.5f},
        {"a circle with more than its full flow stops after 100 trials below its crown", 10.0f, CIRC, 1.0f,
         0.0f, MAXTRY, 1.0f, 0.99f},
        {"an oblong with more than its full flow stops after 100 trials", 100.0f, OBLO, 1.0f, 0.5f, MAXTRY,
         0.0f, 2.0f},
        {"a rectangle is open: its depth may exceed the rise", 10.0f, RECT, 0.5f, 1.0f, 0, 0.0f, 0.5f},
    };
    for (const Case& c : cases) {
        CVTRCE t;
        float depth = -1, v = -1, ratio = -1;
        CALVEL(c.Q, 0.013f, 0.01f, c.rise, c.span, 0.0f, depth, v, c.shape, ratio, &t);
        EXPECT_GT(v, 0.0f) << c.label;
        EXPECT_TRUE(std::isfinite(v)) << c.label;
        if (c.trials) {
            EXPECT_EQ(t.N, c.trials) << c.label;
        }
        if (c.maxDepth > 0.0f) {
            EXPECT_LE(depth, c.maxDepth) << c.label;
        }
        EXPECT_GE(depth, c.minDepth) << c.label;
        for (int n = 1; n <= t.N; ++n) {
            EXPECT_GT(t.Y[n], 0.0f) << c.label << " trial " << n;
            if (c.shape == CIRC) {
                EXPECT_LE(t.Y[n], c.rise) << c.label << " trial " << n;
            }
        }
    }
}

// Criteria rows for class 1, kind 1 (fraction of full capacity).
struct Criteria {
    const char* label;
    float diam[11];  // thresholds 1..10 (entry 0 unused)
    float frac[11];
    int16_t units3;  // 1 inches, 2 centimeters
    int16_t size;    // stored diameter
    float want;      // the fraction that must apply
};

TEST(Capac, FractionByConduitSize) {
    const Criteria cases[] = {
        {"below the first threshold", {0, 12, 0}, {0, .5f, .9f}, 1, 11, .5f},
        {"a size equal to a threshold takes the next point", {0, 12, 0}, {0, .5f, .9f}, 1, 12, .9f},
        {"centimeters: 30 cm is a little below a threshold of 30", {0, 30, 0}, {0, .5f, .9f}, 2, 30, .5f},
        {"5000 and more: the last point", {0, 12, 0}, {0, .5f, .9f}, 1, 6000, .9f},
        {"bounds not ascending still cover every size below 5000",
         {0, 24, 12, 0},
         {0, .5f, .6f, .9f},
         1,
         18,
         .5f},
        {"no end mark: beyond the tenth threshold the tenth point",
         {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100},
         {0, .31f, .32f, .33f, .34f, .35f, .36f, .37f, .38f, .39f, .4f},
         1,
         120,
         .4f},
        {"a point after the end mark is not part of the row",
         {0, 12, 0, 9000},
         {0, .5f, .9f, .3f},
         1,
         6000,
         .9f},
    };
    for (const Criteria& c : cases) {
        test::Bench b;
        State& s = b.state();
        s.IUNITS[3] = c.units3;
        for (int i = 1; i <= 10; ++i) {
            s.CRDIAM[1][i] = c.diam[i];
            s.CRFRAC[1][i] = c.frac[i] == 0.0f ? 0.8f : c.frac[i];
        }
        const float rise = c.size * s.CONV[c.units3][3] / 12.0f;
        const float full = std::pow(rise, 2.67f) * std::sqrt(0.005f) * 0.463f / 0.013f;
        const float cap = CAPAC(s, rise, 0, 0, 0.013f, 0.005f, CIRC, 1);
        EXPECT_NEAR(cap / full, c.want, 1e-5) << c.label;
    }
}

TEST(Capac, DepthCriteria) {
    test::Bench b;
    State& s = b.state();
    s.ICRIT[2] = 2;
    s.CRFRAC[2][1] = 0.5f;
    // Circle of 1 ft at half depth: R = 0.25 ft, A = 0.392699 ft2;
    // 0.25^0.6667 * sqrt(0.005) * 0.392699 * 1.49 / 0.013 = 1.26297.
    EXPECT_NEAR(CAPAC(s, 1.0f, 0, 0, 0.013f, 0.005f, CIRC, 2), 1.26297, 5e-5);
    // Trapezoid rise 2 ft, span 6, bottom 2: the side slope (6-2)/(2*2) = 1
    // belongs to the full rise even at half depth. At y = 1: A = (1+2)*1 = 3,
    // P = 2*sqrt(2) + 2 = 4.828427, R = 0.621320;
    // 0.621320^0.667 * sqrt(0.005) * 3 * 1.49 / 0.013 = 17.7007.
    EXPECT_NEAR(CAPAC(s, 2.0f, 6.0f, 2.0f, 0.013f, 0.005f, TRAP, 2), 17.7007, 5e-4);
    // The criteria of class 1 are still kind 1 and 0.8: the same trapezoid
    // full (A = 8, P = 2*2*sqrt(2) + 2 = 7.656854, R = 1.044815) carries
    // 0.8 * 1.044815^0.667 * sqrt(0.005) * 8 * 1.49 / 0.013 = 53.4081.
    EXPECT_NEAR(CAPAC(s, 2.0f, 6.0f, 2.0f, 0.013f, 0.005f, TRAP, 1), 53.4081, 5e-3);
}

TEST(Capac, SectionsWithoutAFiniteCapacityCarryNothing) {
    test::Bench b;
    State& s = b.state();
    EXPECT_EQ(CAPAC(s, 1.0f, 0, 0, 0.0f, 0.005f, CIRC, 1), 0.0f) << "Manning coefficient 0";
    EXPECT_EQ(CAPAC(s, 0.0f, 1.0f, 0.5f, 0.013f, 0.005f, TRAP, 1), 0.0f) << "trapezoid of rise 0";
    EXPECT_EQ(CAPAC(s, -1.0f, 0, 0, 0.013f, 0.005f, CIRC, 1), 0.0f) << "negative diameter";
}

// One conduit in slot 1: a 12-inch circle, n = 0.013, slope S, pump PUMP
// (gallons per day), design flow Q cfs.
State& conduit(test::Bench& b, float S, int32_t pump, float Q) {
    State& s = b.state();
    s.UPNODE[1] = A(8, "MH1");
    s.DNNODE[1] = A(8, "MH2");
    s.ISHAPE[1] = CIRC;
    s.RISE[1] = 12;
    s.XMANN[1] = 0.013f;
    s.SLOPE[1] = S;
    s.IPUMP[1] = pump;
    s.QTOT[1] = Q;
    s.NEWDIM[1] = 0;
    return s;
}

const std::string kNoCapacity =
    "CONDUIT      MH1 HAS NO PUMP, BUT UPSTREAM ELEVATION IS LESS THAN\n"
    " DOWNSTREAM ELEVATION.  NO FLOW CALCULATIONS WILL BE MADE FOR THIS PIPE.\n"
    " THIS CONDUIT WILL HAVE ZERO CAPACITY AND VELOCITY ON OUTPUT LISTINGS.\n";

const std::string kTooSmall =
    "DIMENSIONS FOR CONDUIT      MH1 MUST BE INCREASED MORE THAN 500%\n"
    "FOR THIS CONDUIT, VELOCITY AND NEW CAPACITY WILL SET TO ZERO.\n";

TEST(CapacityStep, EachPath) {
    // 12-inch circle at slope 0.005 with the start-up criteria:
    // CAPOLD = 1^2.67 * sqrt(0.005) * 0.8 * 0.463 / 0.013 = 2.014710 cfs.
    // Fully enlarged (72 inches, class 2 also 0.8): 6^2.67 * 2.014710 = 240.92.
    const float capold = 2.014710f;
    const float pumpCfs = 50000.0f / 646272.0f;  // 0.0773668
    struct Case {
        const char* label;
        float S;
        int32_t pump;
        float Q;
        float capold, capnew;
        bool moving;  // VEL > 0
        int16_t newdim;
        std::string out;
    };
    const Case cases[] = {
        {"a flow equal to the capacity is carried", 0.005f, 0, capold, capold, capold, true, 0, ""},
        {"a force main keeps its pump capacity whatever its slope", 0.0f, 50000, 1.0f, pumpCfs, pumpCfs,
         false, 0, ""},
        {"zero slope without a pump: message, no capacity", 0.0f, 0, 1.0f, 0.0f, 0.0f, false, 0, kNoCapacity},
        {"negative slope without a pump: the same", -0.001f, 0, 1.0f, 0.0f, 0.0f, false, 0, kNoCapacity},
        {"beyond 500 %: no new capacity, no velocity", 0.005f, 0, 300.0f, capold, 0.0f, false, 500,
         kTooSmall},
    };
    for (const Case& c : cases) {
        test::Bench b;
        State& s = conduit(b, c.S, c.pump, c.Q);
        s.CAPNEW[1] = s.VEL[1] = 99.0f;  // left from an earlier analysis
        capacityStep(s, 1);
        EXPECT_NEAR(s.CAPOLD[1], c.capold, 1e-5f * c.capold) << c.label;
        EXPECT_NEAR(s.CAPNEW[1], c.capnew, 1e-5f * c.capnew) << c.label;
        EXPECT_EQ(s.VEL[1] > 0.0f, c.moving) << c.label;
        EXPECT_EQ(s.NEWDIM[1], c.newdim) << c.label;
        EXPECT_EQ(s.QTOT[1], c.Q) << c.label;
        EXPECT_EQ(b.out(), c.out) << c.label;
    }
}

TEST(CapacityStep, ResultsInMetricUnits) {
    // Dimensions in centimeters, velocities in m/s, flows in L/s. A 30 cm
    // circle is 30 * 0.3937 / 12 = 0.98425 ft. With 0.5 cfs it fits:
    // CAPOLD = 0.98425^2.67 * sqrt(0.005) * 0.8 * 0.463 / 0.013 = 1.93110 cfs
    // = 1.93110 / 0.03531 = 54.6898 L/s; QTOT = 0.5 / 0.03531 = 14.1603 L/s.
    test::Bench b;
    State& s = conduit(b, 0.005f, 0, 0.5f);
    s.IUNITS = {0, 1, 2, 2, 1, 2};
    s.RISE[1] = 30;
    capacityStep(s, 1);
    EXPECT_NEAR(s.CAPOLD[1], 54.6898, 5e-3);
    EXPECT_EQ(s.CAPNEW[1], s.CAPOLD[1]);
    EXPECT_NEAR(s.QTOT[1], 14.1603, 5e-4);
    // The velocity in ft/s from the solver, over 3.281.
    float depth, v, ratio;
    CALVEL(0.5f, 0.013f, 0.005f, 30 * 0.3937f / 12.0f, 0, 0, depth, v, CIRC, ratio);
    EXPECT_NEAR(s.VEL[1], v / 3.281f, 1e-6);
}

}  // namespace
}  // namespace gravo
