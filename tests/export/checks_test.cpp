// The design checks of gravo-export: each check and each figure on small
// networks worked by hand in both unit systems, the catalogue rule, the
// criteria file and the summary.
#include "export/checks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "export/export.h"
#include "hydraulics/calvel.h"
#include "platform/format.h"
#include "support/fakes.h"
#include "support/roundtrip.h"
#include "support/session.h"

namespace gravo {
namespace {

std::string joined(const std::vector<std::string>& codes) {
    std::string text;
    for (const std::string& c : codes) text += (text.empty() ? "" : ";") + c;
    return text;
}

std::string trim(const std::string& name) {
    const std::size_t first = name.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : name.substr(first, name.find_last_not_of(' ') - first + 1);
}

// A network loaded and analysed as gravo-export does.
struct Analysed {
    test::Bench bench{"", exportCapacity()};
    State& s = bench.state();

    Analysed(const std::string& data, int16_t type = 1, float fixed = 0.0f) {
        bench.files().files["NET.DAT"] = data;
        test::loadNetwork(s, "NET.DAT");
        exportRun(s, type, fixed);
    }
    int slot(const std::string& up) const {
        for (int k = 1; k <= s.MAXC; ++k)
            if (trim(s.UPNODE[k]) == up) return k;
        return 0;
    }
    // The designs by upstream manhole.
    std::map<std::string, Design> judged(const CriteriaSet& set = {}) const {
        const std::vector<Design> all = judge(s, criteriaFor(s, set));
        std::map<std::string, Design> by;
        for (int k = 1; k <= s.MAXC; ++k)
            if (all[k].judged) by[trim(s.UPNODE[k])] = all[k];
        return by;
    }
};

std::string twinCreekNetwork() {
    return test::readFile(std::string(GRAVO_SESSIONS_DIR) + "/_fixtures/twin-creek/NET.DAT");
}

// Every conduit may carry its full capacity, so that one can run deep
// without a redesign; slopes are given, flows are constant inflows in gallons
// per day (646272 = 1 cfs) under average dry weather, never peaked.
const char* const CHECKED = R"(GRAVO
EVERY CHECK
11111
FCAPAC OLD 1.0
SLOPE
SUBSYSTEM 1
L1 L2 .001 12 .013 100
323136
L2 OUT1 .01 10 .013 100
0
H1 OUT2 .1 8 .013 100
1227917
D1 OUT3 .004 15 .013 100
2515080
S1 OUT4 .01 6 .013 100
0
P1 P2 .01 6 .011 100
1292544 0 0 0 0 646272
P2 OUT5 .01 12 .013 100
0
A1 OUT6 -.002 12 .013 100
0
RC OUT7 .004 RECT 12 18 .015 100
129254
OB OUT8 .004 OBLO 12 6 .013 100
0
)";

// The hand figures: full flow by Manning's formula with the analysis's
// constants, (1.49 / n) R^0.667 S^0.5 A, a circle full as GEOCIR fills it
// (1.0E-6 ft below its crown); the normal depth by the circle's
// A = D^2 (t - sin t) / 8, P = D t / 2 with t = 2 acos(1 - 2 y / D) solved for
// the design flow.
TEST(Judge, EveryCheckAndFigureOnAnEnglishNetwork) {
    struct Case {
        const char* up;
        const char* checks;
        double capFull, velFull, qRatio, depthRatio;  // -1: empty
        double minSlope;
    };
    const Case cases[] = {
        // 12 in at 0.001: A = 0.785398, R = 0.250160, V = 114.6154 x 0.250160^0.667 x
        // 0.0316228 = 1.43831 ft/s (< 2.0), Q = 1.12965 cfs; 0.5 / 1.12965 = 0.44262,
        // at y/D = 0.46595. The slope is below 0.0022, the 12-inch row.
        {"L1", "flat-slope;low-velocity", 1.12965, 1.43831, 0.44262, 0.46595, 0.0022},
        // 10 in below a 12: R = 0.208467, V = 4.02770 ft/s, Q = 2.19677 cfs;
        // 0.5 / 2.19677 = 0.22761, at y/D = 0.32448.
        {"L2", "size-decrease", 2.19677, 4.02770, 0.22761, 0.32448, 0.0028},
        // 8 in at 0.1: V = 10.97595 full, Q = 3.83133; 1.9 cfs is 0.49591 of it,
        // at y/D = 0.49774, where A = 0.173529 and V = 1.9 / A = 10.949 > 10.
        {"H1", "high-velocity", 3.83133, 10.97595, 0.49591, 0.49774, 0.0040},
        // 15 in at 0.004: Q = 4.09650 cfs, V = 3.33813; 2515080 gal/day = 3.89167 cfs
        // is 0.95 of it, at y/D = 0.77828 > 0.75.
        {"D1", "deep-flow", 4.09650, 3.33813, 0.95000, 0.77828, 0.0015},
        // 6 in: Q = 0.56256, V = 2.86512; no flow. Below the first row's 8 in,
        // the first row applies.
        {"S1", "below-min-size", 0.56256, 2.86512, 0.0, 0.0, 0.0040},
        // A pump of 1 cfs under 2 cfs: no gravity figures.
        {"P1", "pump-overloaded", -1, -1, -1, -1, 0.0},
        // Takes the pump's 1 cfs, 1 / 3.57226 of its full flow (12 in at 0.01:
        // V = 114.6154 x 0.250160^0.667 x 0.1 = 4.54834 ft/s); a force main
        // upstream is no size to keep.
        {"P2", "", 3.57226, 4.54834, 0.27993, -2, 0.0022},
        // Rises along its length: loaded as a force main of 1 gal/day.
        {"A1", "adverse-slope", -1, -1, -1, -1, 0.0022},
        // Open 1 ft by 1.5 ft, full at depth RISE: A = 1.5, P = 3.5, R = 0.428571,
        // V = 99.3333 x 0.568339 x 0.0632456 = 3.57013, Q = 5.35520; 0.2 cfs is
        // 0.037347 of it, at depth 0.10446 ft (A = 0.15669, P = 1.70892).
        {"RC", "", 5.35520, 3.57013, 0.037347, 0.10446, 0.0022},
        // The oblong of the section tests (walls 1 ft, radius 0.5 ft): 6.39166 cfs,
        // 3.57996 ft/s; its size is the wall height, 12 in.
        {"OB", "", 6.39166, 3.57996, 0.0, 0.0, 0.0022},
    };
    const Analysed net(CHECKED);
    const std::map<std::string, Design> d = net.judged();
    ASSERT_EQ(std::size(cases), d.size());
    const auto same = [](const std::optional<double>& got, double want, const char* what, const char* up) {
        if (want == -2) return;  // not worked here
        if (want < 0) {
            EXPECT_FALSE(got) << up << " " << what;
        } else {
            ASSERT_TRUE(got) << up << " " << what;
            EXPECT_NEAR(*got, want, 1e-4 * (want + 1)) << up << " " << what;
        }
    };
    for (const Case& c : cases) {
        const Design& x = d.at(c.up);
        EXPECT_EQ(c.checks, joined(x.checks)) << c.up;
        EXPECT_FALSE(x.redesigned) << c.up;
        same(x.capFull, c.capFull, "cap_full", c.up);
        same(x.velFull, c.velFull, "vel_full", c.up);
        same(x.qRatio, c.qRatio, "q_ratio", c.up);
        same(x.depthRatio, c.depthRatio, "depth_ratio", c.up);
        EXPECT_DOUBLE_EQ(c.minSlope, x.minSlope) << c.up;
    }
}

// Velocity at the design flow: a pipe without flow stands still, a steep one
// keeps its high velocity, a flat one is still too slow (1.394 ft/s at 0.466
// of its diameter).
TEST(Judge, VelocityAtTheDesignFlow) {
    CriteriaSet set;
    set.velocityAtFull = false;
    const std::map<std::string, Design> d = Analysed(CHECKED).judged(set);
    EXPECT_EQ("flat-slope;low-velocity", joined(d.at("L1").checks));
    EXPECT_EQ("low-velocity;below-min-size", joined(d.at("S1").checks));
    EXPECT_EQ("low-velocity", joined(d.at("OB").checks));
    EXPECT_EQ("high-velocity", joined(d.at("H1").checks));
}

// In centimetres, metres and litres: 30 cm = 11.811 in = 0.984252 ft at 0.001,
// V = 114.6154 x (0.246063 x 1.00064)^0.667 x 0.0316228 = 1.42319 ft/s
// = 0.43376 m/s (< 0.6), Q = 1.08284 cfs = 30.666 l/s; 864000 l/day is
// 0.353206 cfs = 10.0031 l/s, 0.32619 of full, at y/D = 0.39306. The slope rows
// are the inch rows in centimetres: 30 cm takes the 25.4 cm (10-inch) row.
// 15 cm at 0.01: 15.2718 l/s, 0.86405 m/s, below 20 cm.
TEST(Judge, MetricFiguresAndChecks) {
    const Analysed net(
        "GRAVO\nMETRIC CHECKS\n22222\nSLOPE\nSUBSYSTEM 1\nM1 OUT .001 30 .013 100\n864000\n"
        "M2 OUT2 .01 15 .013 100\n0\n");
    const std::map<std::string, Design> d = net.judged();
    const Design& m1 = d.at("M1");
    EXPECT_EQ("flat-slope;low-velocity", joined(m1.checks));
    EXPECT_NEAR(30.666, *m1.capFull, 2e-3);
    EXPECT_NEAR(0.43376, *m1.velFull, 1e-4);
    EXPECT_NEAR(0.32619, *m1.qRatio, 1e-4);
    EXPECT_NEAR(0.39306, *m1.depthRatio, 1e-4);
    EXPECT_DOUBLE_EQ(0.0028, m1.minSlope);
    const Design& m2 = d.at("M2");
    EXPECT_EQ("below-min-size", joined(m2.checks));
    EXPECT_NEAR(15.2718, *m2.capFull, 2e-3);
    EXPECT_NEAR(0.86405, *m2.velFull, 1e-4);
    EXPECT_DOUBLE_EQ(0.0040, m2.minSlope);
}

// A pipe laid at exactly a row of the default minimum-slope table passes
// flat-slope, and one laid a hundred-thousandth flatter fails, in slope mode
// and from inverts, in feet and inches and in metres and centimetres. Each
// pipe falls slope x 1000 over a whole length of 1000 (a length of 1000.9
// would be truncated to 1000 before the slope is found) from a downstream
// invert of 987.65, where single precision holds an invert only to 0.00006:
// 990.45 - 987.65 is held as 2.79999 and 989.85 - 987.65 as 2.19995. In
// centimetres each size is the row's inches x 2.54 rounded up (8 in = 20.32
// cm: 21 cm), which still takes that row.
TEST(Judge, APipeAtExactlyTheMinimumSlopePasses) {
    struct Row {
        int inches, centimetres;
        const char* slope;  // as the table writes it
        const char* below;  // 0.00001 flatter
    };
    const Row rows[] = {
        {8, 21, "0.0040", "0.00399"},   {10, 26, "0.0028", "0.00279"},   {12, 31, "0.0022", "0.00219"},
        {14, 36, "0.0017", "0.00169"},  {15, 39, "0.0015", "0.00149"},   {16, 41, "0.0014", "0.00139"},
        {18, 46, "0.0012", "0.00119"},  {21, 54, "0.0010", "0.00099"},   {24, 61, "0.0008", "0.00079"},
        {27, 69, "0.00067", "0.00066"}, {30, 77, "0.00058", "0.00057"},  {33, 84, "0.00052", "0.00051"},
        {36, 92, "0.00046", "0.00045"}, {39, 100, "0.00041", "0.00040"}, {42, 107, "0.00037", "0.00036"},
    };
    struct Mode {
        const char* label;
        bool metric, slopes;
    };
    const Mode modes[] = {{"inverts, feet", false, false},
                          {"slopes, inches", false, true},
                          {"inverts, metres", true, false},
                          {"slopes, centimetres", true, true}};
    for (const Mode& m : modes) {
        std::string data = std::string("GRAVO\nAT THE MINIMUM\n") + (m.metric ? "22222\n" : "11111\n") +
                           (m.slopes ? "SLOPE\n" : "") + "SUBSYSTEM 1\n";
        int n = 0;
        for (const Row& r : rows)
            for (const char* slope : {r.slope, r.below}) {
                ++n;
                const std::string size = std::to_string(m.metric ? r.centimetres : r.inches);
                std::string fall = F(4, 2, std::stod(slope) * 1000.0);  // 0.0040 -> 4.00
                std::string slopeOrInverts =
                    m.slopes ? std::string(slope) : F(7, 2, 987.65 + std::stod(fall)) + " 987.65";
                data += "P" + std::to_string(n) + " O" + std::to_string(n) + " " + slopeOrInverts + " " +
                        size + " .013 1000\n0\n";
            }
        const Analysed net(data);
        const std::vector<Design> designs = judge(net.s, defaultCriteria(net.s));
        n = 0;
        for (const Row& r : rows)
            for (const char* slope : {r.slope, r.below}) {
                const Design& d = designs[net.slot("P" + std::to_string(++n))];
                const std::string label =
                    std::string(m.label) + ", " + std::to_string(r.inches) + " in at " + slope;
                EXPECT_DOUBLE_EQ(std::stod(r.slope), d.minSlope) << label;
                const bool flat = std::find(d.checks.begin(), d.checks.end(), "flat-slope") != d.checks.end();
                EXPECT_EQ(slope == r.below, flat) << label;
            }
    }
}

// Velocities, depth and size at their limits pass, and just beyond them fail.
// An open rectangle 48 in wide with n = 0.0149 running 2 ft deep has A = 4 x 2
// = 8 ft2 and P = 4 + 2 x 2 = 8 ft, so R = 1 and R^0.667 = 1: Manning's
// formula leaves V = (1.49 / 0.0149) S^0.5 = 100 S^0.5.
// - V1, 24 in deep, full at 2 ft: at 0.0004, V = 100 x 0.02 = 2.0 ft/s, the
//   default min_velocity; V2 at 0.000399, 100 x 0.019975 = 1.9975.
// - D1, 32 in deep, at 0.01 carrying 8 x 10 = 80 cfs: normal depth 2 ft,
//   2 / 2.6667 = 0.75 of its height, at V = 100 x 0.1 = 10 ft/s, the default
//   max_depth_ratio and max_velocity; D2 carries 81 cfs, deeper and faster,
//   D3 79 cfs, shallower and slower.
// - S1, 8 in, the default min_size; S2, 7 in.
TEST(Judge, FiguresAtTheirLimitsPass) {
    Analysed net(
        "GRAVO\nAT THE LIMITS\n11111\nSLOPE\nSUBSYSTEM 1\nV1 O1 .0004 RECT 24 48 .0149 100\n0\n"
        "V2 O2 .000399 RECT 24 48 .0149 100\n0\nD1 O3 .01 RECT 32 48 .0149 100\n0\n"
        "D2 O4 .01 RECT 32 48 .0149 100\n0\nD3 O5 .01 RECT 32 48 .0149 100\n0\n"
        "S1 O6 .01 8 .013 100\n0\nS2 O7 .01 7 .013 100\n0\n");
    net.s.QTOT[net.slot("D1")] = 80.0f;
    net.s.QTOT[net.slot("D2")] = 81.0f;
    net.s.QTOT[net.slot("D3")] = 79.0f;
    struct Case {
        const char* label;
        const char* up;
        std::vector<std::string> criteria;
        const char* check;
        bool fails;
    };
    const std::vector<std::string> atDesign = {"velocity_at = design", "min_velocity = 10"};
    const Case cases[] = {
        {"full velocity at min_velocity", "V1", {}, "low-velocity", false},
        {"full velocity just below it", "V2", {}, "low-velocity", true},
        {"depth at max_depth_ratio", "D1", {}, "deep-flow", false},
        {"depth just past it", "D2", {}, "deep-flow", true},
        {"design velocity at max_velocity", "D1", {}, "high-velocity", false},
        {"design velocity just past it", "D2", {}, "high-velocity", true},
        {"design velocity at min_velocity", "D1", atDesign, "low-velocity", false},
        {"design velocity just below it", "D3", atDesign, "low-velocity", true},
        {"size at min_size", "S1", {}, "below-min-size", false},
        {"size just below it", "S2", {}, "below-min-size", true},
    };
    for (const Case& c : cases) {
        CriteriaSet set;
        std::string why;
        ASSERT_TRUE(readCriteria(c.criteria, "C.TXT", set, why)) << why;
        const Design d = net.judged(set).at(c.up);
        const bool fails = std::find(d.checks.begin(), d.checks.end(), c.check) != d.checks.end();
        EXPECT_EQ(c.fails, fails) << c.label << ": " << joined(d.checks);
    }
    const Design d1 = net.judged().at("D1");
    EXPECT_NEAR(0.75, *d1.depthRatio, 1e-6);
}

std::string twinCreek() {
    return test::readFile(std::string(GRAVO_SESSIONS_DIR) + "/_fixtures/twin-creek/NET.DAT");
}

// R1 (15 in) grows by 35 % to 20.25 in under a factor of 2; with 40 % it
// would be 21.0 in exactly. The catalogue takes the smallest size not below
// that, at a size and just past one; without a catalogue, and beyond its
// largest size, the rise is rounded up.
TEST(Judge, TheCatalogueRuleAtAndJustPastASize) {
    struct Case {
        const char* label;
        int pct;
        std::vector<double> catalogue;
        int rise;
        const char* checks;
    };
    const Case cases[] = {
        {"no catalogue: 20.25 rounded up", 35, {}, 21, ""},
        {"just past 20", 35, {8, 10, 12, 15, 18, 20, 24}, 24, ""},
        {"just past 20, a 21 there", 35, {20, 21, 24}, 21, ""},
        {"at 21 exactly", 40, {18, 21, 24}, 21, ""},
        {"at the largest size", 40, {18, 21}, 21, ""},
        {"past the largest size", 35, {8, 10, 12, 15, 18}, 21, "over-catalogue"},
    };
    for (const Case& c : cases) {
        Analysed net(twinCreek(), 3, 2.0f);
        const int k = net.slot("R1");
        ASSERT_EQ(35, net.s.NEWDIM[k]);
        net.s.NEWDIM[k] = static_cast<int16_t>(c.pct);
        CriteriaSet set;
        set.catalogue = c.catalogue;
        const Design d = net.judged(set).at("R1");
        EXPECT_TRUE(d.redesigned) << c.label;
        EXPECT_EQ(c.rise, d.newRise) << c.label;
        EXPECT_EQ(c.checks, joined(d.checks)) << c.label;
    }
}

// The checks and figures of a redesigned conduit are those of its new
// section: R1 as a 24-inch pipe at 0.004 has R = 0.500225, V = 114.6154 x
// 0.630004 x 0.0632456 = 4.56685 ft/s, Q = 14.3472 cfs, and the 24-inch row's
// minimum slope 0.0008; a 21-inch pipe, the 21-inch row's 0.0010.
TEST(Judge, ARedesignedConduitIsJudgedOnItsNewSection) {
    const Analysed net(twinCreek(), 3, 2.0f);
    CriteriaSet set;
    set.catalogue = std::vector<double>{24};
    const Design big = net.judged(set).at("R1");
    EXPECT_EQ(24, big.newRise);
    EXPECT_NEAR(14.3472, *big.capFull, 2e-3);
    EXPECT_NEAR(4.56685, *big.velFull, 1e-4);
    EXPECT_NEAR(4.54022 / 14.3472, *big.qRatio, 1e-4);
    EXPECT_DOUBLE_EQ(0.0008, big.minSlope);
    EXPECT_DOUBLE_EQ(0.0010, net.judged().at("R1").minSlope);
}

// Shapes other than the circle take their enlarged dimensions rounded up to
// whole units, catalogue or not.
TEST(Judge, OtherShapesAreEnlargedToWholeUnits) {
    const Analysed net(
        "GRAVO\nOPEN CHANNEL\n11111\nSLOPE\nSUBSYSTEM 1\nRC OUT .004 RECT 12 18 .015 100\n6000000\n"
        "TR OUT2 .004 TRAP 12 30 10 .015 100\n9000000\n");
    CriteriaSet set;
    set.catalogue = std::vector<double>{8, 10, 12, 15, 18, 21, 24, 27, 30, 36, 42, 48};
    for (const char* up : {"RC", "TR"}) {
        const int k = net.slot(up);
        const int pct = net.s.NEWDIM[k];
        ASSERT_GT(pct, 0) << up;
        const Design d = net.judged(set).at(up);
        ASSERT_TRUE(d.redesigned) << up;
        const auto up100 = [&](int dim) { return (dim * (100 + pct) + 99) / 100; };
        EXPECT_EQ(up100(net.s.RISE[k]), d.newRise) << up << " by " << pct;
        EXPECT_EQ(up100(net.s.SPAN[k]), d.newSpan) << up << " by " << pct;
        EXPECT_EQ(up100(net.s.BOT[k]), d.newBot) << up << " by " << pct;
        ASSERT_TRUE(d.qRatio) << up;
        EXPECT_LE(*d.qRatio, 1.0) << up;
    }
}

TEST(CriteriaFile, ReadsEveryKey) {
    CriteriaSet set;
    std::string why;
    ASSERT_TRUE(readCriteria({"# a town's standard", "", "min_velocity = 2.5  # at full flow",
                              "velocity_at=design", "max_velocity = 12", "max_depth_ratio = 0.8",
                              "min_size = 6", "min_slope = 6:0.005, 8 : 0.004", "catalogue = 6, 8,10"},
                             "TOWN.CHK", set, why))
        << why;
    test::Bench bench;
    const Criteria c = criteriaFor(bench.state(), set);
    EXPECT_EQ(2.5, c.minVelocity);
    EXPECT_FALSE(c.velocityAtFull);
    EXPECT_EQ(12.0, c.maxVelocity);
    EXPECT_EQ((SizeTable{{1, 0.8}}), c.maxDepthRatio);
    EXPECT_EQ(6.0, c.minSize);
    EXPECT_EQ((std::vector<std::pair<double, double>>{{6, 0.005}, {8, 0.004}}), c.minSlope);
    EXPECT_EQ((std::vector<double>{6, 8, 10}), c.catalogue);
}

// The defaults, and those of a centimetre data set: the inch rows converted.
TEST(CriteriaFile, DefaultsForTheDataSetsUnits) {
    test::Bench bench;
    State& s = bench.state();
    Criteria c = defaultCriteria(s);
    EXPECT_EQ(2.0, c.minVelocity);
    EXPECT_TRUE(c.velocityAtFull);
    EXPECT_EQ(10.0, c.maxVelocity);
    EXPECT_EQ((SizeTable{{1, 0.75}}), c.maxDepthRatio);
    EXPECT_EQ(8.0, c.minSize);
    ASSERT_EQ(15u, c.minSlope.size());
    EXPECT_EQ(std::make_pair(8.0, 0.0040), c.minSlope.front());
    EXPECT_EQ(std::make_pair(42.0, 0.00037), c.minSlope.back());
    EXPECT_TRUE(c.catalogue.empty());
    s.IUNITS = {0, 2, 2, 2, 2, 2};
    c = defaultCriteria(s);
    EXPECT_EQ(0.6, c.minVelocity);
    EXPECT_EQ(3.0, c.maxVelocity);
    EXPECT_EQ(20.0, c.minSize);
    EXPECT_DOUBLE_EQ(20.32, c.minSlope.front().first);
    EXPECT_DOUBLE_EQ(106.68, c.minSlope.back().first);
}

TEST(CriteriaFile, FaultsNameTheFileAndLine) {
    struct Case {
        std::vector<std::string> lines;
        const char* why;
    };
    const Case cases[] = {
        {{"# fine", "speed = 3"}, "C.TXT:2: unknown key speed"},
        {{"min_velocity 2"}, "C.TXT:1: not key = value: min_velocity 2"},
        {{"min_velocity = 2", "min_velocity = 3"}, "C.TXT:2: min_velocity given twice"},
        {{"min_velocity = fast"}, "C.TXT:1: min_velocity must be a number of 0 or more, not fast"},
        {{"min_velocity = -1"}, "C.TXT:1: min_velocity must be a number of 0 or more, not -1"},
        {{"max_velocity = 0"}, "C.TXT:1: max_velocity must be a number above 0, not 0"},
        {{"max_depth_ratio = 1.2"},
         "C.TXT:1: max_depth_ratio must be a number above 0 and at most 1, not 1.2"},
        {{"min_size ="}, "C.TXT:1: min_size must be a number of 0 or more, not "},
        {{"velocity_at = half"}, "C.TXT:1: velocity_at must be full or design, not half"},
        {{"min_slope = 8:0.004, 8:0.003"}, "C.TXT:1: min_slope sizes must ascend"},
        {{"min_slope = 8-0.004"},
         "C.TXT:1: min_slope rows are size:slope, a size above 0 and a slope of 0 or more, not 8-0.004"},
        {{"min_slope = 8:0.004,"},
         "C.TXT:1: min_slope rows are size:slope, a size above 0 and a slope of 0 or more, not an empty row"},
        {{"catalogue = 8, 12, 10"}, "C.TXT:1: catalogue sizes must ascend"},
        {{"", "catalogue = 8, 10.5"}, "C.TXT:2: catalogue sizes are whole numbers from 1 to 32767, not 10.5"},
    };
    for (const Case& c : cases) {
        CriteriaSet set;
        std::string why;
        EXPECT_FALSE(readCriteria(c.lines, "C.TXT", set, why)) << c.why;
        EXPECT_EQ(c.why, why);
    }
}

// The criteria file is read whole, so a line is never cut at the length a
// data file's card is read to; its lines end with LF or CR LF.
TEST(CriteriaFile, ReadWholeWhateverTheLineLength) {
    // The default table of fifteen rows on one line: 180 characters, of
    // which a card reader keeps 128, up to "30:0.0", and a table of eleven
    // rows whose last slope is 0 then passed without a word.
    const std::string table =
        "min_slope = 8:0.0040, 10:0.0028, 12:0.0022, 14:0.0017, 15:0.0015, 16:0.0014, 18:0.0012, 21:0.0010, "
        "24:0.0008, 27:0.00067, 30:0.00058, 33:0.00052, 36:0.00046, 39:0.00041, 42:0.00037";
    ASSERT_EQ(180u, table.size());
    struct Case {
        const char* label;
        std::string text;
        std::size_t rows;  // of the min_slope table; 0 = refused
        const char* why;
    };
    const Case cases[] = {
        {"the fifteen rows on one line", table + "\n", 15, ""},
        {"CR LF line ends", "# town\r\n" + table + "\r\nmin_size = 8\r\n", 15, ""},
        {"no line end after the last line", table, 15, ""},
        {"a fault after the long line names its line", table + "\nspeed = 3\n", 0,
         "C.TXT:2: unknown key speed"},
        {"no such file", "", 0, "cannot read the criteria file C.TXT"},
    };
    for (const Case& c : cases) {
        test::MemoryFiles fs;
        if (!c.text.empty()) fs.files["C.TXT"] = c.text;
        CriteriaSet set;
        std::string why;
        EXPECT_EQ(c.rows > 0, readCriteriaFile(fs, "C.TXT", set, why)) << c.label << ": " << why;
        if (c.rows == 0) {
            EXPECT_EQ(c.why, why) << c.label;
            continue;
        }
        ASSERT_TRUE(set.minSlope) << c.label;
        EXPECT_EQ(c.rows, set.minSlope->size()) << c.label;
        EXPECT_EQ((std::pair<double, double>(42, 0.00037)), set.minSlope->back()) << c.label;
    }
}

// Problems first: the count of failing conduits, a count per check failed,
// then the failing conduits in analysis order, fifty of them at most.
TEST(CheckSummary, ProblemsFirstThenAtMostFiftyConduits) {
    std::string data = "GRAVO\nSMALL PIPES\n11111\nSLOPE\nSUBSYSTEM 1\nOK OUT0 .01 12 .013 100\n0\n";
    for (int i = 1; i <= 60; ++i)
        data += "S" + std::to_string(i) + " OUT" + std::to_string(i) + " .01 6 .013 100\n0\n";
    Analysed net(data);
    const std::vector<Design> designs = judge(net.s, defaultCriteria(net.s));
    const std::vector<std::string> lines = checkSummary(net.s, designs);
    ASSERT_EQ(1u + 1u + 50u + 1u, lines.size());
    EXPECT_EQ(" design checks: 60 of 61 conduits fail", lines[0]);
    EXPECT_EQ("   below-min-size        60", lines[1]);
    EXPECT_EQ("   S1 to OUT1: below-min-size", lines[2]);
    EXPECT_EQ("   and 10 more", lines.back());
    EXPECT_TRUE(anyFails(designs));

    Analysed fine("GRAVO\nONE PIPE\n11111\nSLOPE\nSUBSYSTEM 1\nOK OUT0 .01 12 .013 100\n0\n");
    const std::vector<Design> none = judge(fine.s, defaultCriteria(fine.s));
    EXPECT_EQ(std::vector<std::string>{" design checks: 0 of 1 conduits fail"}, checkSummary(fine.s, none));
    EXPECT_FALSE(anyFails(none));
}

// Whether D fails CHECK.
bool fails(const Design& d, const std::string& check) {
    return std::find(d.checks.begin(), d.checks.end(), check) != d.checks.end();
}

// The checks of the network's layout, each at its limit and just past it.
// Spacing: 400 ft up to 15 in (and below 18), 500 ft from 18 to 30 in, none
// above. Anchoring and the drop are "or more" rules: a slope of (120.00 -
// 100.00) / 100 = 0.2000 fails, 0.1999 passes; K1's outlet 2.00 ft above
// M2's invert (102.00 - 100.00) needs a drop, K2's 1.99 does not. The
// 0.8-depth points: C1's 6 in at 100.00 has 100.00 + 0.4 = 100.40; CO's 12 in
// from 99.60 has 99.60 + 0.8 = 100.40, level with it, and CP's from 99.61
// 100.41, above it. The force mains carry 1 cfs (646272 gal/d) in 6 in,
// 1 / (pi 0.5^2 / 4 = 0.196350) = 5.092958 ft/s.
TEST(Judge, TheLayoutChecksAtTheirLimits) {
    Analysed net(R"(GRAVO
LAYOUT
11111
FCAPAC OLD 1.0
SUBSYSTEM 1
A 1 120.00 100.00 8 .013 100
0
A2 2 119.99 100.00 8 .013 100
0
S12 3 101.00 100.00 12 .013 400
0
S12L 4 101.00 100.00 12 .013 401
0
S18 5 101.00 100.00 18 .013 500
0
S18L 6 101.00 100.00 18 .013 501
0
S36 7 110.00 100.00 36 .013 5000
0
K1 M2 103.00 102.00 8 .013 100
0
K2 M2 102.99 101.99 8 .013 100
0
M2 8 100.00 99.00 8 .013 100
0
C1 CO 101.00 100.00 6 .013 100
0
CO 9 99.60 99.00 12 .013 100
0
C2 CP 101.00 100.00 6 .013 100
0
CP 10 99.61 99.00 12 .013 100
0
F1 11 90.00 95.00 6 .011 100
0 0 0 0 0 646272
)");
    struct Case {
        const char* label;
        const char* up;
        std::vector<std::string> criteria;
        const char* check;
        bool fails;
    };
    const Case cases[] = {
        {"slope at anchor_slope", "A", {}, "anchoring", true},
        {"slope just below it", "A2", {}, "anchoring", false},
        {"anchor_slope raised past it", "A", {"anchor_slope = 0.25"}, "anchoring", false},
        {"12 in at 400 ft", "S12", {}, "manhole-spacing", false},
        {"12 in at 401 ft", "S12L", {}, "manhole-spacing", true},
        {"18 in at 500 ft", "S18", {}, "manhole-spacing", false},
        {"18 in at 501 ft", "S18L", {}, "manhole-spacing", true},
        {"36 in unlimited", "S36", {}, "manhole-spacing", false},
        {"a spacing table of one's own", "S36", {"manhole_spacing = 8:400"}, "manhole-spacing", true},
        {"0 is no limit", "S12L", {"manhole_spacing = 8:0"}, "manhole-spacing", false},
        {"an outlet 2.00 ft up", "K1", {}, "drop-needed", true},
        {"an outlet 1.99 ft up", "K2", {}, "drop-needed", false},
        {"drop_height raised", "K1", {"drop_height = 2.5"}, "drop-needed", false},
        {"the outgoing conduit is not judged by its drop", "M2", {}, "drop-needed", false},
        {"0.8-depth points level", "CO", {}, "crown-mismatch", false},
        {"outgoing point 0.01 ft above", "CP", {}, "crown-mismatch", true},
        {"the crowns matched instead, 100.61 over 100.50",
         "CP",
         {"crown_match_depth = 1"},
         "crown-mismatch",
         true},
        {"the inverts, 99.61 below 100.00", "CP", {"crown_match_depth = 0"}, "crown-mismatch", false},
        {"force main within 2 to 8 ft/s", "F1", {}, "force-main-velocity", false},
        {"at its maximum", "F1", {"force_main_max_velocity = 5.092958"}, "force-main-velocity", false},
        {"just past its maximum", "F1", {"force_main_max_velocity = 5.09"}, "force-main-velocity", true},
        {"at its minimum", "F1", {"force_main_min_velocity = 5.092958"}, "force-main-velocity", false},
        {"just below its minimum", "F1", {"force_main_min_velocity = 5.093"}, "force-main-velocity", true},
    };
    for (const Case& c : cases) {
        CriteriaSet set;
        std::string why;
        ASSERT_TRUE(readCriteria(c.criteria, "C.TXT", set, why)) << why;
        const Design d = net.judged(set).at(c.up);
        EXPECT_EQ(c.fails, fails(d, c.check)) << c.label << ": " << joined(d.checks);
    }
    // The force main's velocity is its design velocity.
    EXPECT_NEAR(5.092958, *net.judged().at("F1").velDesign, 1e-5);
}

// The depth limit by size: twin creek's A1, 12 in at 0.502 of its
// diameter, passes the single 0.75 and fails the common rule of 0.5 up to 15
// inches.
TEST(Judge, TheDepthRatioByTable) {
    Analysed net(twinCreekNetwork(), 3);
    struct Case {
        const char* label;
        const char* criteria;
        bool fails;
    };
    const Case cases[] = {
        {"one ratio", "max_depth_ratio = 0.75", false},
        {"0.5 up to 15 in", "max_depth_ratio = 8:0.5, 18:0.75", true},
        {"0.503 up to 15 in", "max_depth_ratio = 8:0.503, 18:0.75", false},
        {"a row above its size does not hold", "max_depth_ratio = 8:0.75, 18:0.5", false},
    };
    for (const Case& c : cases) {
        CriteriaSet set;
        std::string why;
        ASSERT_TRUE(readCriteria({c.criteria}, "C.TXT", set, why)) << why;
        EXPECT_EQ(c.fails, fails(net.judged(set).at("A1"), "deep-flow")) << c.label;
    }
}

// One 12-inch pipe, n = 0.013, 100 ft from 101.00 to 100.00, carrying 1 cfs
// (646272 gal/d) into an outfall held at 103.00, 2 ft above its outlet's
// crown: it runs full, and the grade line rises by the full-pipe friction
// slope (Manning) times the length. Full, A = 0.785398, R = 0.25,
// K = (1.49 / 0.013) x 0.785398 x 0.25^0.667 (0.396659) = 35.707, Sf = (1 /
// 35.707)^2 = 0.00078432, x 100 = 0.0784: the grade line is 103.078 at M1 and
// 103.00 at OUT; M1's surcharge 103.078 - 102.00 = 1.078, its water 2.078 ft
// above the invert, OUT's 3.00.
// Cover, rim - crown: M1 102.50 - 102.00 = 0.50 (below 3, fails); OUT 104.00
// - 101.00 = 3.00 (at the limit, passes). Depth, rim - invert: 1.50 and 4.00.
// M1's water at 103.078 stands above its rim of 102.50: it floods, with a
// freeboard of -0.578. OUT's freeboard 104.00 - 103.00 = 1.00, at the limit.
TEST(JudgeLevels, CoverDepthAndAManholeFloodedBehindAHighOutfall) {
    Analysed net(
        "GRAVO\nFLOODED\n11111\nFCAPAC OLD 1.0\nSUBSYSTEM 1\nM1 OUT 101.00 100.00 12 .013 100\n646272\n");
    struct Case {
        const char* label;
        double rimUp, rimDn;
        std::vector<std::string> criteria;
        const char* checks;
    };
    const std::vector<std::string> fixed = {"outfall_level OUT = 103.00"};
    const std::vector<std::string> lowCover = {"outfall_level OUT = 103.00", "min_cover = 2"};
    const Case cases[] = {
        {"floods behind the outfall", 102.50, 104.00, fixed, "min-cover;surcharged;floods"},
        {"a free outfall: neither full nor flooded", 102.50, 104.00, {}, "min-cover"},
        {"cover at its limit at both ends", 105.00, 104.00, fixed, "surcharged"},
        {"outfall freeboard just short", 105.00, 103.99, lowCover, "surcharged;low-freeboard"},
        {"upstream freeboard 0.992, just short", 104.07, 105.00, lowCover, "surcharged;low-freeboard"},
        {"depth at max_depth", 121.00, 104.00, fixed, "surcharged"},
        {"depth just past it", 121.01, 104.00, fixed, "max-depth;surcharged"},
        {"cover lowered",
         102.50,
         104.00,
         {"outfall_level OUT = 103.00", "min_cover = 0.5"},
         "surcharged;floods"},
    };
    for (const Case& c : cases) {
        CriteriaSet set;
        std::string why;
        ASSERT_TRUE(readCriteria(c.criteria, "C.TXT", set, why)) << why;
        Criteria crit = criteriaFor(net.s, set);
        ASSERT_TRUE(outfallLevels(net.s, set, crit, why)) << why;
        std::vector<Design> designs = judge(net.s, crit);
        const GradeLine grade = gradeLine(net.s, gradeOptions(net.s, designs, crit));
        const std::unordered_map<std::string, double> rims = {{"M1", c.rimUp}, {"OUT", c.rimDn}};
        judgeLevels(net.s, crit, grade, &rims, designs);
        const Design& d = designs[net.slot("M1")];
        EXPECT_EQ(c.checks, joined(d.checks)) << c.label;
        EXPECT_NEAR(c.rimUp - 102.00, *d.coverUp, 1e-9) << c.label;
        EXPECT_NEAR(c.rimDn - 101.00, *d.coverDn, 1e-9) << c.label;
    }
    CriteriaSet set;
    std::string why;
    ASSERT_TRUE(readCriteria(fixed, "C.TXT", set, why));
    Criteria crit = criteriaFor(net.s, set);
    ASSERT_TRUE(outfallLevels(net.s, set, crit, why));
    std::vector<Design> designs = judge(net.s, crit);
    const GradeLine grade = gradeLine(net.s, gradeOptions(net.s, designs, crit));
    const std::unordered_map<std::string, double> rims = {{"M1", 102.50}, {"OUT", 104.00}};
    judgeLevels(net.s, crit, grade, &rims, designs);
    const Design& d = designs[net.slot("M1")];
    EXPECT_NEAR(103.078, *d.hglUp, 0.001);
    EXPECT_NEAR(103.00, *d.hglDn, 1e-6);
    EXPECT_NEAR(2.078, *d.waterUp, 0.001);
    EXPECT_NEAR(3.00, *d.waterDn, 1e-6);
    EXPECT_NEAR(1.078, *d.surchargeUp, 0.001);
    EXPECT_NEAR(-0.578, *d.freeboardUp, 0.001);
    // Without rims no check that needs one, and nothing of the ground.
    designs = judge(net.s, crit);
    judgeLevels(net.s, crit, grade, nullptr, designs);
    EXPECT_EQ("surcharged", joined(designs[net.slot("M1")].checks));
    EXPECT_FALSE(designs[net.slot("M1")].rimUp || designs[net.slot("M1")].coverUp ||
                 designs[net.slot("M1")].freeboardUp);
}

// In slope mode the levels are relative to the outfall's invert: no level
// and no rim is shown, the depths and the surcharge are. The same pipe at
// slope 0.01 behind a level 3.00 above the outfall's invert runs full.
TEST(JudgeLevels, SlopeModeShowsDepthsNotLevels) {
    Analysed net(
        "GRAVO\nRELATIVE\n11111\nFCAPAC OLD 1.0\nSLOPE\nSUBSYSTEM 1\nM1 OUT .01 12 .013 100\n646272\n");
    CriteriaSet set;
    std::string why;
    ASSERT_TRUE(readCriteria({"outfall_level OUT = 3.00"}, "C.TXT", set, why));
    Criteria crit = criteriaFor(net.s, set);
    ASSERT_TRUE(outfallLevels(net.s, set, crit, why));
    std::vector<Design> designs = judge(net.s, crit);
    const GradeLine grade = gradeLine(net.s, gradeOptions(net.s, designs, crit));
    const std::unordered_map<std::string, double> rims = {{"M1", 0.5}, {"OUT", 0.5}};
    judgeLevels(net.s, crit, grade, &rims, designs);
    const Design& d = designs[net.slot("M1")];
    EXPECT_FALSE(d.hglUp || d.hglDn || d.rimUp || d.coverUp || d.freeboardUp);
    EXPECT_NEAR(2.078, *d.waterUp, 0.001);
    EXPECT_NEAR(1.078, *d.surchargeUp, 0.001);
    EXPECT_EQ("surcharged", joined(d.checks));
}

TEST(CriteriaFile, TheGroundAndWaterKeys) {
    CriteriaSet set;
    std::string why;
    ASSERT_TRUE(
        readCriteria({"min_cover = 2.5", "max_depth = 18", "min_freeboard = 0.5", "manhole_loss = 0.15",
                      "hgl_sections = existing", "outfall_level PLANT = 104.5", "outfall_level  LAKE = -2",
                      "manhole_spacing = 8:300, 18:450", "drop_height = 1.5", "anchor_slope = 0.25",
                      "crown_match_depth = 1", "force_main_min_velocity = 3", "force_main_max_velocity = 7"},
                     "TOWN.CHK", set, why))
        << why;
    Analysed net(twinCreekNetwork());
    Criteria c = criteriaFor(net.s, set);
    ASSERT_TRUE(outfallLevels(net.s, set, c, why)) << why;
    EXPECT_EQ(2.5, c.minCover);
    EXPECT_EQ(18.0, c.maxDepth);
    EXPECT_EQ(0.5, c.minFreeboard);
    EXPECT_EQ(0.15, c.manholeLoss);
    EXPECT_TRUE(c.hglExisting);
    EXPECT_EQ((SizeTable{{8, 300}, {18, 450}}), c.spacing);
    EXPECT_EQ(1.5, c.dropHeight);
    EXPECT_EQ(0.25, c.anchorSlope);
    EXPECT_EQ(1.0, c.crownMatch);
    EXPECT_EQ(3.0, c.forceMainMinVelocity);
    EXPECT_EQ(7.0, c.forceMainMaxVelocity);
    EXPECT_EQ(
        (std::map<Slot, double>{{outfallSlot(net.s, "PLANT"), 104.5}, {outfallSlot(net.s, "LAKE"), -2.0}}),
        c.outfallLevel);
    // hgl_sections = existing: the grade line on R1's 15 in, not its 21.
    const std::vector<Design> designs = judge(net.s, c);
    EXPECT_EQ(15.0f, gradeOptions(net.s, designs, c).sections[net.slot("R1")].rise);
    EXPECT_EQ(21.0f, gradeOptions(net.s, designs, criteriaFor(net.s, {})).sections[net.slot("R1")].rise);
    // The defaults, and a metre data set's.
    c = defaultCriteria(net.s);
    EXPECT_EQ(3.0, c.minCover);
    EXPECT_EQ(20.0, c.maxDepth);
    EXPECT_EQ(1.0, c.minFreeboard);
    EXPECT_EQ(2.0, c.dropHeight);
    EXPECT_EQ((SizeTable{{8, 400}, {18, 500}, {33, 0}}), c.spacing);
    net.s.IUNITS = {0, 2, 2, 2, 2, 2};
    c = defaultCriteria(net.s);
    EXPECT_EQ(0.9, c.minCover);
    EXPECT_EQ(6.0, c.maxDepth);
    EXPECT_EQ(0.3, c.minFreeboard);
    EXPECT_EQ(0.6, c.dropHeight);
    EXPECT_EQ(0.6, c.forceMainMinVelocity);
    EXPECT_EQ(2.4, c.forceMainMaxVelocity);
    EXPECT_DOUBLE_EQ(121.92, c.spacing.front().second);
}

TEST(CriteriaFile, TheGroundAndWaterKeysFaults) {
    struct Case {
        std::vector<std::string> lines;
        const char* why;
    };
    const Case cases[] = {
        {{"min_cover = -1"}, "C.TXT:1: min_cover must be a number of 0 or more, not -1"},
        {{"max_depth = 0"}, "C.TXT:1: max_depth must be a number above 0, not 0"},
        {{"min_freeboard = x"}, "C.TXT:1: min_freeboard must be a number of 0 or more, not x"},
        {{"manhole_loss = -0.1"}, "C.TXT:1: manhole_loss must be a number of 0 or more, not -0.1"},
        {{"hgl_sections = new"}, "C.TXT:1: hgl_sections must be existing or redesigned, not new"},
        {{"outfall_level = 100"},
         "C.TXT:1: outfall_level needs the outfall's name: outfall_level NAME = ELEV"},
        {{"outfall_level OUT = high"}, "C.TXT:1: outfall_level OUT must be an elevation, a number, not high"},
        {{"outfall_level OUT = 1", "outfall_level OUT = 2"}, "C.TXT:2: outfall_level OUT given twice"},
        {{"manhole_spacing = 18:500, 8:400"}, "C.TXT:1: manhole_spacing sizes must ascend"},
        {{"manhole_spacing = 8:-1"},
         "C.TXT:1: manhole_spacing rows are size:length, a size above 0 and a length of 0 or more, not 8:-1"},
        {{"max_depth_ratio = 8:0.5, 18:1.5"},
         "C.TXT:1: max_depth_ratio rows are size:ratio, a size above 0 and a ratio above 0 and at most 1, "
         "not "
         "18:1.5"},
        {{"drop_height = 0"}, "C.TXT:1: drop_height must be a number above 0, not 0"},
        {{"anchor_slope = 0"}, "C.TXT:1: anchor_slope must be a number above 0, not 0"},
        {{"crown_match_depth = 1.1"}, "C.TXT:1: crown_match_depth must be a number from 0 to 1, not 1.1"},
        {{"force_main_max_velocity = 0"}, "C.TXT:1: force_main_max_velocity must be a number above 0, not 0"},
    };
    for (const Case& c : cases) {
        CriteriaSet set;
        std::string why;
        EXPECT_FALSE(readCriteria(c.lines, "C.TXT", set, why)) << c.why;
        EXPECT_EQ(c.why, why);
    }
    // An outfall the data file lacks is named with the line that gave it.
    CriteriaSet set;
    std::string why;
    ASSERT_TRUE(readCriteria({"# levels", "outfall_level PLANT = 104", "outfall_level RIVER = 99"}, "C.TXT",
                             set, why));
    Analysed net(twinCreekNetwork());
    Criteria c = criteriaFor(net.s, set);
    EXPECT_FALSE(outfallLevels(net.s, set, c, why));
    EXPECT_EQ("C.TXT:3: no outfall RIVER in the data file", why);
    ASSERT_TRUE(readCriteria({"outfall_level A1 = 104"}, "C.TXT", set = {}, why));
    EXPECT_FALSE(outfallLevels(net.s, set, c, why)) << "a manhole that is no outfall";
}

}  // namespace
}  // namespace gravo
