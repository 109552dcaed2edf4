// The units listing and the flow evaluation criteria listing, on the console
// and on the report unit.
#include "hydraulics/unitcrit.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/session.h"

namespace gravo {
namespace {

TEST(Unitls, EachClassShowsItsOwnUnit) {
    struct Case {
        const char* label;
        // Entry 0 is not used by a class; in the others 1 is English and 2 metric. Entry 1 is for
        // elevations and entry 2 for lengths, as the mixed case shows.
        std::array<int16_t, 6> units;
        // Compared character by character, including the blanks that pad a unit at the end of a
        // line.
        std::string want;
    };
    // In the mixed case the upstream pipes and the velocity follow the lengths, giving MILES and
    // FT/SEC. The infiltration rate joins two classes: litres from the entering flows and miles
    // from the lengths, hence LIT/DAY/MI.
    const Case cases[] = {
        {"English throughout",
         {0, 1, 1, 1, 1, 1},
         "\n\nUNITS BEING USED BY GRAVO\n"
         " LENGTH              FEET           INFILTRATION RATE          GAL/DAY/MI\n"
         " ELEVATIONS          FEET           UPSTREAM PIPES             MILES   \n"
         " XSEC DIMENSIONS     INCHES         CALCULATED FLOWS AND CAP   CFS     \n"
         " ENTERING FLOWS      GAL/DAY        VELOCITY                   FT/SEC  \n"},
        {"metric throughout",
         {0, 2, 2, 2, 2, 2},
         "\n\nUNITS BEING USED BY GRAVO\n"
         " LENGTH              METERS         INFILTRATION RATE          LIT/DAY/KM\n"
         " ELEVATIONS          METERS         UPSTREAM PIPES             KILOMTRS\n"
         " XSEC DIMENSIONS     CMS            CALCULATED FLOWS AND CAP   L/SEC   \n"
         " ENTERING FLOWS      LIT/DAY        VELOCITY                   M/SEC   \n"},
        {"elevations metric, lengths English: the classes are independent",
         {0, 2, 1, 2, 2, 2},
         "\n\nUNITS BEING USED BY GRAVO\n"
         " LENGTH              FEET           INFILTRATION RATE          LIT/DAY/MI\n"
         " ELEVATIONS          METERS         UPSTREAM PIPES             MILES   \n"
         " XSEC DIMENSIONS     CMS            CALCULATED FLOWS AND CAP   L/SEC   \n"
         " ENTERING FLOWS      LIT/DAY        VELOCITY                   FT/SEC  \n"},
    };
    for (const Case& c : cases) {
        // A new bench for each case, so the output holds one listing only.
        test::Bench b;
        b.state().IUNITS = c.units;
        UNITLS(b.state());
        EXPECT_EQ(c.want, b.out()) << c.label;
    }
}

// Sets row J of the criteria: kind, thresholds and fractions from point 1.
void setRow(State& s, int j, int kind, const std::vector<float>& diam, const std::vector<float>& frac) {
    // Only the points given are written; the others keep what the state already has, so empty
    // vectors leave the start-up values in place. Neither vector may be longer than the ten points
    // of a row.
    s.ICRIT[j] = static_cast<int16_t>(kind);
    for (std::size_t i = 0; i < diam.size(); ++i) s.CRDIAM[j][i + 1] = diam[i];
    for (std::size_t i = 0; i < frac.size(); ++i) s.CRFRAC[j][i + 1] = frac[i];
}

TEST(Critls, ConsoleListings) {
    struct Case {
        const char* label;
        // 1 lists the row as VOLUME, 2 as DEPTH.
        int kind1;
        std::vector<float> diam1, frac1;
        int kind2;
        std::vector<float> diam2, frac2;
        std::string want;
    };
    // A row whose first threshold is 0 fits on one line. Otherwise the listing runs to the first
    // 0: {12, 0, 30} shows two fractions and one threshold, and neither the 30 nor its .3 appears.
    // With ten thresholds there is no end mark, and the listing has to stop at the size of the
    // row, with as many thresholds as fractions.
    const Case cases[] = {
        {"start-up criteria: one line a row",
         1,
         {},
         {},
         1,
         {},
         {},
         "FLOW EVALUATION CRITERIA\n"
         "  EXISTING RUNS:          FRACTION OF FULL FLOW VOLUME OF   .80\n"
         "  NEW OR REDESIGNED RUNS: FRACTION OF FULL FLOW VOLUME OF   .80\n"
         "\n"},
        {"thresholds 15 and 24: the fraction line has one value more",
         1,
         {15, 24, 0},
         {0.5f, 0.6f, 0.75f},
         2,
         {0},
         {1.0f},
         "FLOW EVALUATION CRITERIA\n"
         "  EXISTING RUNS:          FRACTION OF FULL FLOW VOLUME \n"
         "     FRACTION      .50  .60  .75\n"
         "     FOR DIAM <     15.  24.\n"
         "  NEW OR REDESIGNED RUNS: FRACTION OF FULL FLOW DEPTH  OF  1.00\n"
         "\n"},
        {"points after the end mark are not listed",
         2,
         {12, 0, 30},
         {0.4f, 0.9f, 0.3f},
         1,
         {0},
         {0.8f},
         "FLOW EVALUATION CRITERIA\n"
         "  EXISTING RUNS:          FRACTION OF FULL FLOW DEPTH  \n"
         "     FRACTION      .40  .90\n"
         "     FOR DIAM <     12.\n"
         "  NEW OR REDESIGNED RUNS: FRACTION OF FULL FLOW VOLUME OF   .80\n"
         "\n"},
        {"ten thresholds set: all ten points, each fraction over its threshold",
         1,
         {6, 8, 10, 12, 15, 18, 21, 24, 30, 36},
         {1.0f, .95f, .9f, .85f, .8f, .75f, .7f, .65f, .6f, .55f},
         1,
         {0},
         {0.8f},
         "FLOW EVALUATION CRITERIA\n"
         "  EXISTING RUNS:          FRACTION OF FULL FLOW VOLUME \n"
         "     FRACTION     1.00  .95  .90  .85  .80  .75  .70  .65  .60  .55\n"
         "     FOR DIAM <      6.   8.  10.  12.  15.  18.  21.  24.  30.  36.\n"
         "  NEW OR REDESIGNED RUNS: FRACTION OF FULL FLOW VOLUME OF   .80\n"
         "\n"},
    };
    for (const Case& c : cases) {
        test::Bench b;
        setRow(b.state(), 1, c.kind1, c.diam1, c.frac1);
        setRow(b.state(), 2, c.kind2, c.diam2, c.frac2);
        CRITLS(b.state(), LUCON);
        EXPECT_EQ(c.want, b.out()) << c.label;
    }
}

TEST(Critls, ReportKeepsTheCarriageControl) {
    test::Bench b;
    State& s = b.state();
    auto report = std::make_unique<test::LinesOut>();
    // Taken before the move, after which report is null. The reference stays good because only the
    // pointer changes hands, not the object, and the state keeps that alive to the end of the
    // test.
    const std::vector<std::string>& lines = report->lines;
    s.report = std::move(report);
    // Row 1 is left at its start-up values, so the report shows both forms, the single line and
    // the list.
    setRow(s, 2, 1, {15, 24, 0}, {0.5f, 0.6f, 0.75f});
    CRITLS(s, LUREP);
    // Each line has one blank more in front than on the console, for the carriage control, and the
    // empty last line is a single blank. The lines are kept without newlines.
    EXPECT_EQ((std::vector<std::string>{
                  " FLOW EVALUATION CRITERIA",
                  "   EXISTING RUNS:          FRACTION OF FULL FLOW VOLUME OF   .80",
                  "   NEW OR REDESIGNED RUNS: FRACTION OF FULL FLOW VOLUME ",
                  "      FRACTION      .50  .60  .75",
                  "      FOR DIAM <     15.  24.",
                  " ",
              }),
              lines);
    EXPECT_EQ("", b.out()) << "nothing on the console";
}

}  // namespace
}  // namespace gravo
