// The section as a whole: full-flow figures of each shape family worked by
// hand, and the normal depth at a given flow.
#include "hydraulics/section.h"

#include <gtest/gtest.h>

#include <cmath>

#include "hydraulics/calvel.h"

namespace gravo {
namespace {

// Manning's formula itself, Q = (1.49 / n) A R^P S^0.5, from an area, a
// hydraulic radius and the root of the slope.
TEST(Manning, TheFormulaByHand) {
    struct Case {
        const char* label;
        float A, R, rootS, n, P;
        double Q;
    };
    const Case cases[] = {
        // R^P = 1 and S = 1: only the constant is left, 1.49 / 0.0149 = 100.
        {"the constant 1.49, not 1.486", 1.0f, 1.0f, 1.0f, 0.0149f, 0.667f, 100.0},
        // A 12-inch circle, A = pi/4, R = 1/4, at 0.01: 0.25^0.667 = 0.396667;
        // 114.6154 x 0.785398 x 0.396667 x 0.1 = 3.57074 cfs.
        {"the power 0.667, not 2/3", 0.785398f, 0.25f, 0.1f, 0.013f, 0.667f, 3.57074},
        // The same at 0.6667: 0.25^0.6667 = 0.396832; 90.0187 x 0.396832 x 0.1 = 3.57223.
        {"the circle's capacity power 0.6667", 0.785398f, 0.25f, 0.1f, 0.013f, 0.6667f, 3.57223},
        // Open 1 by 2: A = 2, R = 0.5 at 0.004 with n = 0.015, 0.5^0.667 = 0.629786;
        // 99.3333 x 2 x 0.629786 x 0.0632456 = 7.91349 cfs, as fullFlow finds below.
        {"a rectangle", 2.0f, 0.5f, 0.0632456f, 0.015f, 0.667f, 7.91349},
    };
    for (const Case& c : cases) EXPECT_NEAR(manning(c.A, c.R, c.rootS, c.n, c.P), c.Q, c.Q * 2e-6) << c.label;
    EXPECT_EQ(manning(0.785398f, 0.25f, 0.1f, 0.013f), manning(0.785398f, 0.25f, 0.1f, 0.013f, 0.667f))
        << "0.667 unless told";
}

// Manning's formula with the analysis's constants, Q = (1.49 / n) R^0.667 S^0.5 A,
// worked by hand for each family; dimensions in feet.
TEST(FullFlow, EachShapeFamilyByHand) {
    struct Case {
        const char* label;
        int16_t shape;
        float rise, span, bot, n, slope;
        double Q, V;
    };
    const Case cases[] = {
        // D = 1, filled as GEOCIR fills a full circle, to 1.0E-6 below the crown:
        // the water line's angle is 2 acos(-0.999998) = 2 pi - 0.0040, so
        // P = pi - 0.0020 = 3.139593 while A stays pi/4 = 0.785398; R = 0.250160.
        // 114.6154 x 0.250160^0.667 x 0.0316228 = 1.43832 ft/s, x A = 1.12965 cfs.
        // (At R = 0.25 exactly the velocity is 1.43770; 1.486 and 2/3 give 1.434.)
        {"12-inch circle at 0.001", CIRC, 1.0f, 0.0f, 0.0f, 0.013f, 0.001f, 1.12965, 1.43832},
        // Open, taken full at depth RISE 1: A = 2 x 1 = 2, P = 2 + 2 x 1 = 4, R = 0.5;
        // 99.3333 x 0.629786 x 0.0632456 = 3.95674 ft/s, x 2 = 7.91349 cfs.
        {"rectangle 1 by 2", RECT, 1.0f, 2.0f, 0.0f, 0.015f, 0.004f, 7.91349, 3.95674},
        // Sides 1:1 (Z = (2 - 0) / 2): A = 1, P = 2 sqrt 2, R = 0.353553;
        // 99.3333 x 0.499826 x 0.0632456 = 3.14011 ft/s = Q, as A = 1.
        {"triangle 1 deep, 2 across", TRIA, 1.0f, 2.0f, 0.0f, 0.015f, 0.004f, 3.14011, 3.14011},
        // Bottom 2, sides 1:1: A = (2 + 1) x 1 = 3, P = 2 + 2 sqrt 2 = 4.828427,
        // R = 0.621320; 99.3333 x 0.727976 x 0.0632456 = 4.57369 ft/s, x 3 = 13.7211 cfs.
        {"trapezoid 1 deep, bottom 2, top 4", TRAP, 1.0f, 4.0f, 2.0f, 0.015f, 0.004f, 13.7211, 4.57369},
        // Walls 1, radius 0.5, full to the crown: A = 3.1416 x 0.25 + 2 x 0.5 x 1
        // = 1.7854, P = 6.2832 x 0.5 + 2 = 5.1416, R = 0.347246;
        // 114.6154 x 0.493862 x 0.0632456 = 3.57996 ft/s, x A = 6.39166 cfs.
        {"oblong", OBLO, 1.0f, 0.5f, 0.0f, 0.013f, 0.004f, 6.39166, 3.57996},
        // Flat invert 1, walls 1, crown radius 0.5: A = 3.1416 x 0.25 / 2 + 1 = 1.3927,
        // P = 2 x 1.5 + 3.1416 x 0.5 = 4.5708, R = 0.304695;
        // 114.6154 x 0.452630 x 0.0632456 = 3.28104 ft/s, x A = 4.56950 cfs.
        {"horseshoe", HORS, 1.0f, 0.5f, 0.0f, 0.013f, 0.004f, 4.56950, 3.28104},
    };
    for (const Case& c : cases) {
        const FullFlow f = fullFlow(c.shape, c.rise, c.span, c.bot, c.n, c.slope);
        EXPECT_NEAR(f.Q, c.Q, c.Q * 2e-5) << c.label;
        EXPECT_NEAR(f.V, c.V, c.V * 2e-5) << c.label;
        EXPECT_NEAR(f.Q / f.A, f.V, 1e-9) << c.label;
    }
}

TEST(FullFlow, ASectionThatCarriesNothingIsAllZero) {
    struct Case {
        const char* label;
        float rise, n, slope;
    };
    for (const Case& c : {Case{"flat", 1.0f, 0.013f, 0.0f}, Case{"adverse", 1.0f, 0.013f, -0.01f},
                          Case{"no size", 0.0f, 0.013f, 0.01f}, Case{"no roughness", 1.0f, 0.0f, 0.01f}}) {
        const FullFlow f = fullFlow(CIRC, c.rise, 0.0f, 0.0f, c.n, c.slope);
        EXPECT_EQ(f.Q, 0.0) << c.label;
        EXPECT_EQ(f.V, 0.0) << c.label;
    }
}

TEST(NormalFlow, FindsTheDepthThatCarriesTheFlow) {
    const double circleFull = fullFlow(CIRC, 1.0f, 0.0f, 0.0f, 0.013f, 0.001f).Q;
    const double rectFull = fullFlow(RECT, 1.0f, 2.0f, 0.0f, 0.015f, 0.004f).Q;
    struct Case {
        const char* label;
        int16_t shape;
        float span, n, slope;
        double Q, full, ratio, V;
    };
    const Case cases[] = {
        // Half full, a circle has A = pi/8 = 0.392699 and R = 0.25:
        // 114.6154 x 0.396668 x 0.0316228 = 1.43770 ft/s, x A = 0.564584 cfs.
        {"a circle half full", CIRC, 0.0f, 0.013f, 0.001f, 0.564584, circleFull, 0.5, 1.43770},
        // A circle carries the full-pipe flow of R = D/4 (1.129169 cfs) first at
        // 0.81958 of its diameter, and more between there and the crown; there
        // the water line's angle is 2 acos(1 - 2 x 0.81958) = 4.5235, so
        // A = (4.5235 - sin 4.5235) / 8 = 0.688942 and V = 1.129169 / A = 1.63899 ft/s.
        {"a circle's full-pipe flow, below the crown", CIRC, 0.0f, 0.013f, 0.001f, 1.129169, circleFull,
         0.81958, 1.63899},
        // 0.5 deep, 2 wide: A = 1, P = 3; 99.3333 x (1/3)^0.667 x 0.0632456 = 3.01915 cfs.
        {"rectangle half deep", RECT, 2.0f, 0.015f, 0.004f, 3.01915, rectFull, 0.5, 3.01915},
        {"no flow", RECT, 2.0f, 0.015f, 0.004f, 0.0, rectFull, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const NormalFlow n = normalFlow(c.Q, c.full, c.shape, 1.0f, c.span, 0.0f, c.n, c.slope);
        ASSERT_TRUE(n.found) << c.label;
        EXPECT_NEAR(n.ratio, c.ratio, 2e-5) << c.label;
        EXPECT_NEAR(n.depth, c.ratio, 2e-5) << c.label;  // the height is 1 ft
        EXPECT_NEAR(n.V, c.V, 1e-4 * (1 + c.V)) << c.label;
    }
    EXPECT_FALSE(normalFlow(circleFull * 1.001, circleFull, CIRC, 1.0f, 0.0f, 0.0f, 0.013f, 0.001f).found)
        << "more than the section carries full";
    EXPECT_FALSE(normalFlow(1.0, 0.0, CIRC, 1.0f, 0.0f, 0.0f, 0.013f, 0.0f).found)
        << "a section that carries nothing";
}

}  // namespace
}  // namespace gravo
