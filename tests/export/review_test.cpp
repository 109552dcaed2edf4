// The parts of the review page that are worked out in C++: the trunk rule,
// a profile's figures and words, the schematic laid out for a page, the
// order of the attention list and the names a conduit goes by. The page as a whole is read back in
// html_check.py and used in a browser in browser/review_test.js.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "export/checks.h"
#include "export/export.h"
#include "export/html.h"
#include "export/names.h"
#include "export/profile.h"
#include "export/svg.h"
#include "network/struct.h"
#include "support/fakes.h"
#include "support/roundtrip.h"
#include "support/session.h"

namespace gravo {
namespace {

using test::Bench;

// Three trees. Into M come A and B; into OUT come M and the force main P,
// pumped from C; into OUT2 only the force main Q, pumped from X.
const char* const TREES =
    "GRAVO\nTREES\n11111\nSUBSYSTEM 1\n"
    "A M 110.00 109.00 8 .013 100\n0 100\n"
    "B M 110.00 109.00 8 .013 200\n0 100\n"
    "M OUT 108.00 107.00 12 .013 300\n0 100\n"
    "C P 111.00 110.00 8 .013 100\n0 100\n"
    "P OUT 110.00 112.00 6 .011 500\n0 0 0 0 0 300000\n"
    "X Q 120.00 119.00 8 .013 100\n0 100\n"
    "Q OUT2 119.00 121.00 6 .011 500\n0 0 0 0 0 300000\n"
    "Y OUT3 90.00 89.00 8 .013 100\n0 100\n";

struct Trees {
    Bench b;
    State& s;
    Trees() : s(b.state()) {
        b.files().files["NET.DAT"] = TREES;
        test::loadNetwork(s, "NET.DAT");
        ORDNET(s);
    }
    int at(const char* name) { return manholeSlot(s, name); }
    std::vector<int> slots(std::initializer_list<const char*> names) {
        std::vector<int> out;
        for (const char* n : names) out.push_back(at(n));
        return out;
    }
};

TEST(Profile, TheTrunkTakesTheLargestGravityFlowUpstream) {
    Trees t;
    State& s = t.s;
    ASSERT_NE(0, t.at("OUT"));
    EXPECT_EQ(0, t.at("NOSUCH"));
    // The force main carries the most into OUT, but a gravity conduit is there.
    for (auto [name, q] : {std::pair{"A", 1.0f}, {"B", 2.0f}, {"M", 3.0f}, {"C", 9.0f}, {"P", 9.0f}})
        s.QTOT[t.at(name)] = q;
    EXPECT_EQ(t.slots({"B", "M"}), trunkOf(s, t.at("OUT")));
    s.QTOT[t.at("A")] = 2.5f;
    EXPECT_EQ(t.slots({"A", "M"}), trunkOf(s, t.at("OUT")));
    // On a tie, the first in M's list of incoming conduits.
    s.QTOT[t.at("A")] = 2.0f;
    EXPECT_EQ((std::vector<int>{s.IUPST[t.at("M")], t.at("M")}), trunkOf(s, t.at("OUT")));
    // Only a force main comes in: the trunk takes it.
    EXPECT_EQ(t.slots({"X", "Q"}), trunkOf(s, t.at("OUT2")));
    // From a manhole: down to the outfall; from an outfall: its trunk.
    EXPECT_EQ(t.slots({"C", "P"}), lineFrom(s, t.at("C")));
    EXPECT_EQ(t.slots({"C", "P"}), profileLine(s, t.at("C")));
    EXPECT_EQ(t.slots({"Y"}), profileLine(s, t.at("OUT3")));
}

// The first two conduits of the example's northern line, worked by hand:
//   NTH101 to NTH102: 400 ft, inverts 850.20 and 847.60, 8 in: rise 8/12 =
//   0.6667 ft.
//   NTH102 to NTH104: from 400 to 400 + 380 = 780 ft, inverts 847.40 and
//   845.10; redesigned to 12 in: rise 1 ft.
//   NTH102's drop: 847.60 in, 847.40 out: 0.20 ft.
// Without a grade line computed no water line is drawn, and without a names
// file no rim is known.
TEST(Profile, FiguresOfALineWorkedByHand) {
    Bench b;
    b.files().files["NET.DAT"] =
        "GRAVO\nNORTH\n11111\nSUBSYSTEM 1\nNTH101 NTH102 850.20 847.60 8 .013 400\n0 180\n"
        "NTH102 NTH104 847.40 845.10 10 .013 380\n0 240\n";
    State& s = b.state();
    test::loadNetwork(s, "NET.DAT");
    const int first = manholeSlot(s, "NTH101"), second = manholeSlot(s, "NTH102");
    std::vector<Design> designs(static_cast<std::size_t>(s.MAXC) + 1);
    designs[first].depthRatio = 0.5;
    designs[second].depthRatio = 0.25;
    designs[second].redesigned = true;
    designs[second].newRise = 12;
    designs[second].checks = {"flat-slope"};
    const Profile p = profileOf(s, designs, GradeLine(), nullptr, lineFrom(s, first));
    ASSERT_EQ(2u, p.spans.size());
    const ProfileSpan &a = p.spans[0], &c = p.spans[1];
    EXPECT_EQ(0.0, a.x0);
    EXPECT_EQ(400.0, a.x1);
    EXPECT_EQ(400.0, c.x0);
    EXPECT_EQ(780.0, c.x1);
    EXPECT_NEAR(850.20, a.invert0, 1e-4);
    EXPECT_NEAR(847.60, a.invert1, 1e-4);
    EXPECT_NEAR(847.40, c.invert0, 1e-4);
    EXPECT_NEAR(845.10, c.invert1, 1e-4);
    EXPECT_NEAR(0.6667, a.rise, 1e-4);
    EXPECT_NEAR(1.0, c.rise, 1e-6);
    EXPECT_TRUE(a.grade.empty() && c.grade.empty());
    EXPECT_FALSE(a.fails);
    EXPECT_TRUE(c.fails);
    ASSERT_EQ(3u, p.manholes.size());
    EXPECT_EQ("NTH101", p.manholes[0].name);
    EXPECT_FALSE(p.manholes[0].invertIn);
    EXPECT_EQ("NTH102", p.manholes[1].name);
    EXPECT_EQ(400.0, p.manholes[1].x);
    EXPECT_NEAR(0.20, p.manholes[1].drop(), 1e-4);
    EXPECT_EQ("NTH104", p.manholes[2].name);
    EXPECT_EQ(780.0, p.manholes[2].x);
    EXPECT_FALSE(p.manholes[2].invertOut);
    for (const ProfileManhole& m : p.manholes) EXPECT_FALSE(m.rim || m.level || m.floods()) << m.name;
}

// How a conduit's grade line becomes the points the profile draws, on one
// 100 ft conduit with inverts 100.00 and 99.00 and a crown 1 ft above
// (crownAt(d) = 101.00 - d / 100). A partly full conduit gets a point where
// its full stretch meets the crown: full from 40 ft, crownAt(40) = 100.60;
// full to 70 ft, crownAt(70) = 100.30. A force main is drawn, dashed, but
// its pressure is not a surcharge.
TEST(Profile, TheGradeLineAsItRuns) {
    Bench b;
    b.files().files["NET.DAT"] = "GRAVO\nONE\n11111\nSUBSYSTEM 1\nA OUT 100.00 99.00 12 .013 100\n0 100\n";
    State& s = b.state();
    test::loadNetwork(s, "NET.DAT");
    ORDNET(s);
    const int k = manholeSlot(s, "A");
    using Points = std::vector<std::pair<double, double>>;
    struct Case {
        const char* label;
        Full full;
        double from, to, up, dn;
        bool forceMain;
        Points grade, surcharge;
    };
    const Case cases[] = {
        {"free surface: the two ends",
         Full::NONE,
         0,
         0,
         100.40,
         99.50,
         false,
         {{0, 100.40}, {100, 99.50}},
         {}},
        {"full throughout: all of it surcharged",
         Full::ALL,
         0,
         100,
         101.80,
         101.50,
         false,
         {{0, 101.80}, {100, 101.50}},
         {{0, 101.80}, {100, 101.50}}},
        {"full from 40 ft down: a point at the crown there",
         Full::PART,
         40,
         100,
         100.70,
         101.20,
         false,
         {{0, 100.70}, {40, 100.60}, {100, 101.20}},
         {{40, 100.60}, {100, 101.20}}},
        {"full down to 70 ft: a point at the crown there",
         Full::PART,
         0,
         70,
         101.30,
         99.40,
         false,
         {{0, 101.30}, {70, 100.30}, {100, 99.40}},
         {{0, 101.30}, {70, 100.30}}},
        {"a force main: no surcharge",
         Full::ALL,
         0,
         100,
         104.00,
         103.00,
         true,
         {{0, 104.00}, {100, 103.00}},
         {}},
    };
    for (const Case& c : cases) {
        s.IPUMP[k] = c.forceMain ? 50000 : 0;
        GradeLine g;
        g.computed = true;
        g.conduit.resize(static_cast<std::size_t>(s.MAXC) + 1);
        g.manhole.assign(static_cast<std::size_t>(s.MAXC) + 1, 0.0);
        ConduitGrade& cg = g.conduit[static_cast<std::size_t>(k)];
        cg.computed = true;
        cg.forceMain = c.forceMain;
        cg.crownUp = 101.0;
        cg.crownDn = 100.0;
        cg.hglUp = c.up;
        cg.hglDn = c.dn;
        cg.full = c.full;
        cg.fullFrom = c.from;
        cg.fullTo = c.to;
        const ProfileSpan sp = profileOf(s, std::vector<Design>(), g, nullptr, {k}).spans.front();
        ASSERT_EQ(c.grade.size(), sp.grade.size()) << c.label;
        for (std::size_t i = 0; i < c.grade.size(); ++i) {
            EXPECT_NEAR(c.grade[i].first, sp.grade[i].first, 1e-9) << c.label;
            EXPECT_NEAR(c.grade[i].second, sp.grade[i].second, 1e-9) << c.label;
        }
        ASSERT_EQ(c.surcharge.size(), sp.surcharge.size()) << c.label;
        for (std::size_t i = 0; i < c.surcharge.size(); ++i) {
            EXPECT_NEAR(c.surcharge[i].first, sp.surcharge[i].first, 1e-9) << c.label;
            EXPECT_NEAR(c.surcharge[i].second, sp.surcharge[i].second, 1e-9) << c.label;
        }
    }
}

// One 12-inch conduit, A to OUT, 200 ft, n 0.013, inverts 100.00 and 99.00,
// carrying 1 cfs into an outfall held at 102.00, above its downstream crown
// (100.00): it runs full, and its grade line rises by Manning's full-pipe
// friction slope times the length (the analysis's 1.49 and R^0.667):
//   A = pi / 4 = 0.785398 sq ft, R = D / 4 = 0.25 ft, R^0.667 = 0.39667
//   K = 1.49 / 0.013 * 0.785398 * 0.39667 = 35.708 cfs
//   Sf = (Q / K)^2 = (1 / 35.708)^2 = 0.00078429; * 200 ft = 0.157 ft
//   grade line at A: 102.00 + 0.157 = 102.157, above A's crown 101.00 too.
// With rims of 105.00 at A and 101.50 at OUT:
//   cover at A 105.00 - 101.00 = 4.00, depth 105.00 - 100.00 = 5.00;
//   cover at OUT 101.50 - 100.00 = 1.50, depth 101.50 - 99.00 = 2.50;
//   OUT's grade line 102.00 stands 0.50 above its rim: it floods.
TEST(Profile, AFullPipeBehindAHighOutfallWorkedByHand) {
    Bench b;
    b.files().files["NET.DAT"] = "GRAVO\nONE\n11111\nSUBSYSTEM 1\nA OUT 100.00 99.00 12 .013 200\n0 100\n";
    State& s = b.state();
    test::loadNetwork(s, "NET.DAT");
    ORDNET(s);
    const int k = manholeSlot(s, "A");
    s.QTOT[k] = 1.0f;
    GradeLineOptions o;
    o.outfallLevel[outfallSlot(s, "OUT")] = 102.0;
    const GradeLine g = gradeLine(s, o);
    NameMap names;
    names.rim = {{"A", 105.0}, {"OUT", 101.5}};
    const std::vector<Design> designs(static_cast<std::size_t>(s.MAXC) + 1);
    const Profile p = profileOf(s, designs, g, &names, {k});
    const ProfileSpan& sp = p.spans.front();
    ASSERT_EQ(2u, sp.grade.size());
    EXPECT_NEAR(102.157, sp.grade.front().second, 1e-3);
    EXPECT_NEAR(102.0, sp.grade.back().second, 1e-6);
    EXPECT_EQ(2u, sp.surcharge.size());
    EXPECT_FALSE(p.manholes.front().floods());
    EXPECT_TRUE(p.manholes.back().floods());
    std::string svg;
    for (const std::string& rec : profileSvg(s, designs, p, &names)) svg += rec + "\n";
    const char* const shown[] = {
        "<polyline class=\"hgl\" points=",
        "<polyline class=\"surcharge\" points=",
        "<line class=\"ground\" ",
        "; grade line up 102.16, down 102.00 ft; cover up 4.00, down 1.50 ft</title>",
        "<title>A, invert out 100.00, rim 105.00, cover 4.00, depth 5.00, grade line 102.16 ft</title>",
        // One text, across two lines.
        // NOLINTNEXTLINE(bugprone-suspicious-missing-comma)
        "<title>OUT, invert in 99.00, rim 101.50, cover 1.50, depth 2.50, grade line 102.00 ft, "
        "floods</title>",
        "<circle class=\"floods\" ",
    };
    for (const char* text : shown) EXPECT_NE(std::string::npos, svg.find(text)) << text << "\n" << svg;
    EXPECT_EQ(1u, [&] {
        std::size_t n = 0;
        for (std::size_t at = 0; (at = svg.find("class=\"floods\"", at)) != std::string::npos; ++at) ++n;
        return n;
    }()) << "only OUT floods";
}

// The ground: a line from rim to rim over a conduit whose two manholes have
// one, and a 12 px mark at the rim of a manhole that no such line reaches.
// On the line A to B to OUT: (lines over conduits, marks).
TEST(Profile, TheGroundWhereTheRimsAreKnown) {
    Bench b;
    b.files().files["NET.DAT"] =
        "GRAVO\nTWO\n11111\nSUBSYSTEM 1\nA B 100.00 99.00 12 .013 100\n0 100\nB OUT 98.90 98.00 12 .013 "
        "100\n0 "
        "100\n";
    State& s = b.state();
    test::loadNetwork(s, "NET.DAT");
    ORDNET(s);
    struct Case {
        const char* label;
        std::unordered_map<std::string, double> rim;
        int lines, marks;
    };
    const Case cases[] = {
        {"no rims: no ground", {}, 0, 0},
        {"every rim: two lines, no mark", {{"A", 108}, {"B", 107}, {"OUT", 105}}, 2, 0},
        {"A and B: one line, OUT unmarked", {{"A", 108}, {"B", 107}}, 1, 0},
        {"A and OUT, B unknown: no line, two marks", {{"A", 108}, {"OUT", 105}}, 0, 2},
        {"B alone: its mark", {{"B", 107}}, 0, 1},
    };
    const std::vector<Design> designs(static_cast<std::size_t>(s.MAXC) + 1);
    for (const Case& c : cases) {
        NameMap names;
        names.rim = c.rim;
        int lines = 0, marks = 0;
        for (const std::string& rec : profileSvg(
                 s, designs, profileOf(s, designs, GradeLine(), &names, lineFrom(s, manholeSlot(s, "A"))),
                 &names)) {
            if (rec.find("<line class=\"ground\" ") != 0) continue;
            const double x1 = std::stod(rec.substr(rec.find("x1=\"") + 4));
            const double x2 = std::stod(rec.substr(rec.find("x2=\"") + 4));
            ++(std::fabs(x2 - x1 - 12.0) < 1e-9 ? marks : lines);
        }
        EXPECT_EQ(c.lines, lines) << c.label;
        EXPECT_EQ(c.marks, marks) << c.label;
    }
}

// Metric units: 30 cm is 0.30 m, to the precision of the unit factors.
TEST(Profile, RiseInTheElevationUnit) {
    Bench b;
    State& s = b.state();
    s.IUNITS = {0, 2, 2, 2, 2, 2};
    s.UPNODE[1] = "       A";
    s.DNNODE[1] = "       B";
    s.RISE[1] = 30;
    s.ISHAPE[1] = 1;
    s.LENGTH[1] = 50;
    std::vector<Design> designs(static_cast<std::size_t>(s.MAXC) + 1);
    const Profile p = profileOf(s, designs, GradeLine(), nullptr, {1});
    EXPECT_NEAR(0.30, p.spans[0].rise, 2e-4);
    EXPECT_EQ(50.0, p.spans[0].x1);
}

// The outfalls' squares of the schematic: (x, y) in drawing order.
std::vector<std::pair<double, double>> outfalls(const std::vector<std::string>& lines) {
    std::vector<std::pair<double, double>> out;
    // A square's attributes in the writer's order: <rect data-k="K" class="outfall" x="X" y="Y"
    const auto number = [](const std::string& l, std::size_t at) { return std::stod(l.substr(at)); };
    for (const std::string& l : lines) {
        const std::size_t rect = l.find("<rect data-k=\"");
        if (rect == std::string::npos) continue;
        const std::size_t cls = l.find("\" class=\"outfall\" x=\"", rect);
        if (cls == std::string::npos || l.find('"', rect + 14) != cls) continue;
        const std::size_t x = cls + 21;
        const std::size_t y = l.find("\" y=\"", x);
        if (y == std::string::npos) continue;
        out.emplace_back(number(l, x), number(l, y + 5));
    }
    return out;
}

TEST(PageSchematic, TreesSideBySideWithinThePageWidth) {
    Trees t;
    const std::vector<Design> designs = judge(t.s, defaultCriteria(t.s));
    SvgOptions options;
    options.inPage = true;
    // A wide page: the three trees in one row, left to right.
    options.pageWidth = 2000.0;
    test::LinesOut wide;
    ASSERT_TRUE(writeSvg(t.s, wide, designs, options));
    const auto row = outfalls(wide.lines);
    ASSERT_EQ(3u, row.size());
    EXPECT_EQ(row[0].second, row[1].second);
    EXPECT_EQ(row[0].second, row[2].second);
    EXPECT_LT(row[0].first, row[1].first);
    EXPECT_LT(row[1].first, row[2].first);
    // A page narrower than any tree: one tree a row, each below the last.
    options.pageWidth = 10.0;
    test::LinesOut narrow;
    ASSERT_TRUE(writeSvg(t.s, narrow, designs, options));
    const auto column = outfalls(narrow.lines);
    ASSERT_EQ(3u, column.size());
    EXPECT_LT(column[0].second, column[1].second);
    EXPECT_LT(column[1].second, column[2].second);
    // No page width: the picture gravo-export writes on its own, to the byte.
    test::LinesOut plain, own;
    ASSERT_TRUE(writeSvg(t.s, plain, designs, SvgOptions{}));
    ASSERT_TRUE(writeSvg(t.s, own, designs));
    EXPECT_EQ(own.text(), plain.text());
    EXPECT_EQ(0u, own.text().find("<?xml"));
    EXPECT_EQ(0u, wide.text().find("<svg"));
}

TEST(PageSchematic, ARedesignedConduitIsDrawnLastAndAsWideAsItsNewSize) {
    Trees t;
    std::vector<Design> designs = judge(t.s, defaultCriteria(t.s));
    const int a = t.at("A");
    designs[a].redesigned = true;
    designs[a].newRise = 60;  // the widest line there is, 8 px
    SvgOptions options;
    options.inPage = true;
    test::LinesOut out;
    ASSERT_TRUE(writeSvg(t.s, out, designs, options));
    const std::string text = out.text();
    const std::string id = "<line id=\"c-" + std::to_string(a) + "\"";
    const std::size_t at = text.find(id);
    ASSERT_NE(std::string::npos, at);
    EXPECT_NE(std::string::npos, text.find("stroke-width=\"8.0\"", at));
    // In front: after every other conduit.
    EXPECT_EQ(std::string::npos, text.find("<line id=\"c-", at + 1));
}

// The page's schematic keeps the trees side by side within 1800 pixels,
// but where every tree is wider than that it would stand one tree a row, a
// strip too tall to see: six trees, each a trunk of 40 conduits with a
// lateral into every manhole, are 40 + 1 columns (40 + 41 * 48 + 110 =
// 2118 px) wide and 41 rows (820 px) tall, so one a row they make a
// picture of 6 * 820 px and more, above twice its width. Their rows are
// then made as wide as makes the whole about twice as wide as tall.
TEST(PageSchematic, TreesWiderThanThePageAreSetInRowsThatFitAScreen) {
    const auto pictureOf = [](const std::string& cards) {
        Bench b;
        b.files().files["NET.DAT"] = "GRAVO\nWIDE\n11111\nSUBSYSTEM 1\n" + cards;
        State& s = b.state();
        test::loadNetwork(s, "NET.DAT");
        const std::vector<Design> designs = judge(s, defaultCriteria(s));
        test::LinesOut out;
        EXPECT_TRUE(writeHtml(s, out, designs));
        const std::string page = out.text();
        const auto figure = [&](const char* key) { return std::stod(page.substr(page.find(key) + 4)); };
        return std::pair{figure("\"w\":"), figure("\"h\":")};
    };
    // An invert to two decimals, as a card gives it.
    const auto elev = [](double v) {
        const long hundredths = std::lround(v * 100.0);
        const std::string cents = std::to_string(hundredths % 100);
        return std::to_string(hundredths / 100) + "." + (cents.size() < 2 ? "0" : "") + cents;
    };
    std::string wide;
    for (int t = 0; t < 6; ++t) {
        const std::string tree = std::to_string(t);
        for (int i = 0; i < 40; ++i) {
            const std::string at = std::to_string(i);
            const std::string next = i == 39 ? "OUT" + tree : "T" + tree + "M" + std::to_string(i + 1);
            const double invert = 500.0 - 0.5 * i;
            wide += "T" + tree + "M" + at + " " + next + " " + elev(invert) + " " + elev(invert - 0.4) +
                    " 8 .013 100\n0 10\n";
            wide += "L" + tree + "A" + at + " T" + tree + "M" + at + " " + elev(invert + 1.0) + " " +
                    elev(invert + 0.1) + " 8 .013 100\n0 10\n";
        }
    }
    const auto [w, h] = pictureOf(wide);
    EXPECT_GE(w, 2 * 2118.0) << "two trees a row or more";
    EXPECT_LE(h, 2.0 * w);
    // Trees narrower than the page keep the rows of 1800 pixels.
    const auto [w3, h3] = pictureOf(
        "A M 110.00 109.00 8 .013 100\n0 100\nM OUT 108.00 107.00 12 .013 300\n0 100\n"
        "Y OUT3 90.00 89.00 8 .013 100\n0 100\n");
    EXPECT_LT(w3, PAGE_WIDTH);
    (void)h3;
}

// The load on the section in the ground orders the list, whatever a
// redesign would lay: A, redesigned, carries 1.47 times its capacity though
// its new section's q_ratio is 0.6, and comes before B, which only fails
// low velocity at 0.9. Equal loads go by the number of checks failed (X's
// two before Y's one), then by analysis order (Y and C). M has no capacity.
TEST(AttentionList, WorstLoadFirstThenMostChecksThenAnalysisOrder) {
    Trees t;
    State& s = t.s;
    std::vector<Design> designs(static_cast<std::size_t>(s.MAXC) + 1);
    for (int k = 1; k <= s.NCOND; ++k) s.CAPOLD[k] = s.CAPNEW[k] = 1.0f;
    struct Row {
        const char* name;
        float qtot;
        std::optional<double> qRatio;
        std::vector<std::string> checks;
    };
    const Row rows[] = {
        {"A", 1.47f, 0.6, {}},
        {"B", 0.9f, 0.9, {"low-velocity"}},
        {"X", 0.5f, 0.5, {"flat-slope", "low-velocity"}},
        {"Y", 0.5f, 0.5, {"flat-slope"}},
        {"C", 0.5f, 0.5, {"size-decrease"}},
        {"M", 0.1f, std::nullopt, {"below-min-size"}},
    };
    for (const Row& r : rows) {
        s.QTOT[t.at(r.name)] = r.qtot;
        designs[t.at(r.name)].qRatio = r.qRatio;
        designs[t.at(r.name)].checks = r.checks;
    }
    s.CAPNEW[t.at("A")] = 2.0f;  // redesigned
    s.NEWDIM[t.at("A")] = 25;
    designs[t.at("A")].redesigned = true;
    s.CAPOLD[t.at("M")] = s.CAPNEW[t.at("M")] = 0.0f;  // no capacity: worst of all
    const bool yFirst = s.IPOS[t.at("Y")] < s.IPOS[t.at("C")];
    EXPECT_EQ(yFirst ? t.slots({"M", "A", "B", "X", "Y", "C"}) : t.slots({"M", "A", "B", "X", "C", "Y"}),
              attentionList(s, designs));
    EXPECT_NEAR(1.47, pipeLoad(s, t.at("A")), 1e-6);
}

// Each conduit is named by the IDs the user knows where the names file
// gives them: the pipe's own ID, else its manholes' (each by its name where
// it has none), and by the data file's names without a names file.
TEST(ConduitNames, ThePipesIdElseTheManholesIds) {
    Trees t;
    const int a = t.at("A"), b = t.at("B"), m = t.at("M");
    NameMap names;
    names.pipeId = {{"A", "WW-1"}, {"B", ""}};
    names.manholeId = {{"B", "MH-B"}, {"M", "MH-M"}};
    struct Case {
        const char* label;
        int k;
        const NameMap* names;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"no names file: the data file's names", a, nullptr, {"A", "M"}},
        {"the pipe's ID alone", a, &names, {"WW-1"}},
        {"an empty pipe ID: the manholes' IDs", b, &names, {"MH-B", "MH-M"}},
        {"no pipe ID, a manhole without an ID: its name", m, &names, {"MH-M", "OUT"}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, conduitNames(t.s, c.k, c.names)) << c.label;
    EXPECT_EQ("MH-B to MH-M", conduitName(t.s, b, &names, " to "));
    // The hover text begins with the same names.
    Design d;
    EXPECT_EQ(0u, conduitTip(t.s, a, d, &names).find("WW-1: ")) << conduitTip(t.s, a, d, &names);
    EXPECT_EQ(0u, conduitTip(t.s, b, d, &names).find("MH-B to MH-M: "));
    EXPECT_EQ(0u, conduitTip(t.s, a, d).find("A to M: "));
}

// A profile draws a failing conduit in the failures' colour and never in
// its capacity band's (an 8-inch pipe with little flow is flow-low, green),
// says so in its legend, and calls its blue line what it is: the grade line. With a names
// file its manholes and conduits go by their IDs.
TEST(Profile, TheLinesSayWhatTheyMean) {
    Bench b;
    b.files().files["NET.DAT"] =
        "GRAVO\nNORTH\n11111\nSUBSYSTEM 1\nNTH101 NTH102 850.20 847.60 8 .013 400\n0 180\n"
        "NTH102 NTH104 847.40 845.10 10 .013 380\n0 240\n";
    State& s = b.state();
    test::loadNetwork(s, "NET.DAT");
    const int first = manholeSlot(s, "NTH101");
    s.QTOT[first] = 0.01f;
    s.CAPOLD[first] = s.CAPNEW[first] = 1.0f;
    ASSERT_EQ("flow-low", flowClass(s, first));
    std::vector<Design> designs(static_cast<std::size_t>(s.MAXC) + 1);
    designs[first].checks = {"flat-slope"};
    NameMap names;
    names.manholeId = {{"NTH101", "MH-101"}};
    names.pipeId = {{"NTH101", "WW-101"}};
    std::string svg;
    for (const std::string& rec :
         profileSvg(s, designs, profileOf(s, designs, GradeLine(), &names, lineFrom(s, first)), &names))
        svg += rec + "\n";
    EXPECT_NE(std::string::npos, svg.find("<line class=\"invert fails\" ")) << svg;
    EXPECT_EQ(std::string::npos, svg.find("flow-low"));
    EXPECT_NE(std::string::npos, svg.find(".fails{stroke:" + std::string(FAILS_COLOUR) + ";"));
    EXPECT_NE(std::string::npos, svg.find("thick pink: fails a check"));
    EXPECT_NE(std::string::npos, svg.find("grade line blue (red: above the crown"));
    EXPECT_EQ(std::string::npos, svg.find("normal depth"));
    EXPECT_EQ(std::string::npos, svg.find("water"));
    EXPECT_NE(std::string::npos, svg.find(">Profile from MH-101 to NTH104</text>"));
    EXPECT_NE(std::string::npos, svg.find("<title>WW-101: ok,"));
    EXPECT_NE(std::string::npos, svg.find("data-name=\"MH-101\""));
}

// The page's data are read back by its script; each row straddles a rule
// of how a piece is written.
TEST(PageData, TextsCodesAndCoordinatesAsTheScriptReadsThem) {
    const std::pair<const char*, std::pair<std::string, std::string>> strings[] = {
        {"plain ASCII as it stands", {"MH-1", "\"MH-1\""}},
        {"a quote and a backslash escaped", {"A\"B\\C", "\"A\\\"B\\\\C\""}},
        {"a '<' escaped: nothing ends the element", {"</script>", "\"\\u003c/script>\""}},
        {"control characters as blanks", {"A\tB\nC\x7F", "\"A B C \""}},
        {"UTF-8 kept", {"CAF\xC3\x89", "\"CAF\xC3\x89\""}},
        {"a Latin-1 byte as its letter", {"CAF\xC9", "\"CAF\xC3\x89\""}},
        {"a lone C1 byte as a blank", {"A\x85", "\"A \""}},
        {"an overlong sequence read as Latin-1", {"\xC0\xAF", "\"\xC3\x80\xC2\xAF\""}},
    };
    for (const auto& [label, c] : strings) EXPECT_EQ(c.second, pageString(c.first)) << label;
    const std::pair<const char*, std::pair<std::vector<long>, std::string>> codes[] = {
        {"24: the last before '<'", {{0, 24}, "\"#;\""}},
        {"25 steps over '<'", {{25}, "\"=\""}},
        {"55: the last before the backslash", {{55}, "\"[\""}},
        {"56 steps over the backslash", {{56}, "\"]\""}},
        {"89, the last code", {{89}, "\"~\""}},
        {"90 is past the codes: a list", {{1, 90}, "[1,90]"}},
        {"a negative: a list", {{-1}, "[-1]"}},
    };
    for (const auto& [label, c] : codes) EXPECT_EQ(c.second, pageCodes(c.first)) << label;
    const std::pair<const char*, std::pair<double, std::string>> tenths[] = {
        {"a whole pixel without its .0", {136.0, "136"}},
        {"a tenth kept", {977.6, "977.6"}},
        {"rounded to the tenth", {12.34, "12.3"}},
        {"a zero from below without its sign", {-0.04, "0"}},
        {"a negative kept", {-2.5, "-2.5"}},
    };
    for (const auto& [label, c] : tenths) EXPECT_EQ(c.second, pageTenths(c.first)) << label;
}

// A column of the full table in its three forms: a dictionary up to 90
// distinct texts, then the CSV's figures joined by commas, or for names the
// string table's indices (a run where every name is new).
TEST(PageData, AColumnIsADictionaryUpTo90Texts) {
    const auto wholes = [](int distinct, int rows) {
        std::vector<Field> fields(static_cast<std::size_t>(rows));
        for (int i = 0; i < rows; ++i) {
            fields[static_cast<std::size_t>(i)].kind = Field::Kind::Whole;
            fields[static_cast<std::size_t>(i)].whole = i % distinct;
        }
        return fields;
    };
    const auto names = [](std::vector<std::string> texts) {
        std::vector<Field> fields(texts.size());
        for (std::size_t i = 0; i < texts.size(); ++i) {
            fields[i].kind = Field::Kind::Text;
            fields[i].text = texts[i];
        }
        return fields;
    };
    std::string ninety = "{\"d\":[", codes;
    for (int i = 0; i < 90; ++i) ninety += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
    for (int i = 0; i < 90; ++i) codes += pageCodes({i}).substr(1, 1);
    ninety += "],\"i\":\"" + codes + codes + "\"}";
    std::string joined;
    for (int i = 0; i < 91; ++i) joined += (i ? "," : "") + std::to_string(i);
    std::vector<std::string> many;
    many.reserve(91);
    for (int i = 0; i < 91; ++i) many.push_back("M" + std::to_string(i));
    std::string run = "{\"from\":0} [", list = "[";
    for (int i = 0; i < 91; ++i) run += (i ? ",\"" : "\"") + many[static_cast<std::size_t>(i)] + "\"";
    std::vector<std::string> repeated = many;
    repeated.push_back("M0");
    for (int i = 0; i < 92; ++i) list += (i ? "," : "") + std::to_string(i % 91);
    list += "] " + run.substr(run.find('['));
    struct Case {
        const char* label;
        std::vector<Field> fields;
        bool names;
        std::string want;
    };
    const Case cases[] = {
        {"one text in every row: no indices", wholes(1, 3), false, "{\"d\":[\"0\"]}"},
        {"90 texts: a dictionary", wholes(90, 180), false, ninety},
        {"91 figures: joined as the CSV writes them", wholes(91, 91), false, "\"" + joined + "\""},
        {"91 names, each new: a run of the string table", names(many), true, run + "]"},
        {"a name twice: indices", names(repeated), true, list + "]"},
        {"none in a row: an empty text",
         {Field(), wholes(1, 1)[0]},
         false,
         "{\"d\":[\"\",\"0\"],\"i\":\"#$\"}"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, pageColumn(c.fields, c.names)) << c.label;
}

// The four outputs of one run, into files held in memory; a page that
// cannot be written leaves the older file and is status 1.
TEST(ExportMain, WritesThePageAndAProfile) {
    const std::string example = test::readFile(std::string(GRAVO_EXAMPLES_DIR) + "/EXAMPLE.DAT");
    const auto run = [&](const std::vector<std::string>& argv, int failWriteAt,
                         std::map<std::string, std::string>& files, std::string& out) {
        Bench b{"", exportCapacity()};
        b.files().files = {{"EXAMPLE.DAT", example}, {"PAGE.HTML", "older\n"}};
        b.files().failWriteAt = failWriteAt;
        std::ostringstream stdOut;
        const int status = exportMain(b.state(), argv, stdOut);
        files = b.files().files;
        out = stdOut.str();
        return status;
    };
    std::map<std::string, std::string> files;
    std::string out;
    EXPECT_EQ(EXIT_NORMAL, run({"--csv", "OUT.CSV", "--svg", "OUT.SVG", "--html", "PAGE.HTML",
                                "--profile-svg", "-", "--from", "NTH103", "EXAMPLE.DAT"},
                               0, files, out));
    EXPECT_EQ(0u, files["OUT.CSV"].find("upnode,"));
    EXPECT_EQ(0u, files["OUT.SVG"].find("<?xml"));
    EXPECT_EQ(0u, files["PAGE.HTML"].find("<!DOCTYPE html>\n<html lang=\"en\">"));
    EXPECT_NE(std::string::npos, files["PAGE.HTML"].find("</html>"));
    EXPECT_EQ(0u, out.find("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg"));
    EXPECT_NE(std::string::npos, out.find(">Profile from NTH103 to WWTP1</text>"));
    // The page alone, its tenth line failing.
    EXPECT_EQ(EXIT_FATAL, run({"--html", "PAGE.HTML", "EXAMPLE.DAT"}, 10, files, out));
    EXPECT_EQ("older\n", files["PAGE.HTML"]);
}

TEST(ParseArgs, ThePageAndTheProfile) {
    ExportArgs args;
    std::string why;
    ASSERT_TRUE(parseArgs({"--html", "P.HTML", "NET.DAT"}, args, why)) << why;
    EXPECT_EQ("P.HTML", args.html);
    EXPECT_EQ("", args.csv);  // a page alone writes no CSV
    ASSERT_TRUE(parseArgs({"--profile-svg=-", "--from=MH 1", "NET.DAT"}, args, why)) << why;
    EXPECT_EQ("-", args.profile);
    EXPECT_EQ("MH 1", args.from);
    const std::pair<std::vector<std::string>, const char*> refused[] = {
        {{"--html", "", "NET.DAT"}, "--html needs a file name"},
        {{"--profile-svg", "P", "--from", "", "NET.DAT"}, "--from needs a manhole name"},
        {{"--html", "X", "--html", "Y", "NET.DAT"}, "--html given twice"},
        {{"--svg", "-", "--profile-svg", "-", "--from", "A", "NET.DAT"},
         "--svg and --profile-svg name the same output"},
        {{"--html", "NET.DAT", "NET.DAT"}, "an output cannot replace the data file NET.DAT"},
    };
    for (const auto& [argv, message] : refused) {
        EXPECT_FALSE(parseArgs(argv, args, why)) << message;
        EXPECT_EQ(message, why);
    }
}

}  // namespace
}  // namespace gravo
