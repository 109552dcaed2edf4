// The RUN dialogue in process: what each path stores in the criteria, the
// peaking table and the fixed factor, what CANCEL puts back, and the
// messages of its refusals. Whole transcripts are in tests/sessions/run-*.
#include "hydraulics/run.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/roundtrip.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo {
namespace {

// Two conduits in a chain to one outfall, ample for their flows.
const char* const kNet =
    "GRAVO\n"
    "RUN DIALOGUE TEST NETWORK\n"
    "11111\n"
    "MH1 MH2 100.5 99.5 12 .013 250\n"
    "0 150\n"
    "MH2 OUT 99.4 98.9 15 .013 300\n"
    "0 200\n";

// A loaded network and the answers typed to RUN.
class RunTest : public ::testing::Test {
protected:
    // Each call replaces the bench, so cases in a loop share no state, and a State reference from
    // an earlier call dangles. The file has to be stored before loadNetwork reads it. The output
    // is cleared last, so that the counts and searches see only what RUN writes.
    State& start(const std::string& typed, const std::string& data = kNet) {
        bench_ = std::make_unique<test::Bench>(typed);
        bench_->files().files["NET.DAT"] = data;
        test::loadNetwork(bench_->state(), "NET.DAT");
        bench_->clearOut();
        return bench_->state();
    }
    std::string out() const { return bench_->out(); }
    void clearOut() { bench_->clearOut(); }

private:
    // Null until start is called, so out and clearOut may only be used after it.
    std::unique_ptr<test::Bench> bench_;
};

// The typed text holds these console lines one after another.
::testing::AssertionResult holds(const std::string& text, const std::vector<std::string>& lines) {
    // Every line gets its newline before the search, so the lines must follow each other without a
    // gap and the last one must be complete. The first may match the tail of a longer line. An
    // empty string stands for a blank line.
    std::string block;
    for (const std::string& l : lines) block += l + "\n";
    if (text.find(block) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "missing:\n" << block << "in:\n" << text;
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character after the last hit, not after its end, so overlapping hits
    // would count too. The messages counted here cannot overlap themselves.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The cancel test compares this with the very end of the output, so nothing may be written after
// it.
const std::string kCancelled =
    " \aRUN COMMAND CANCELLED.\n"
    "ANY CHANGE TO CAPACITY OR PEAKING FACTORS SINCE RUN ENTERED \n"
    " WILL BE DISREGARDED.\n";
const std::string kSuccess = "ANALYSIS SUCCESSFUL.\a   TO REVIEW RESULTS, USE BATCH OR LIST COMMAND.\n";
// No newline at the end: the text is counted wherever it stands, whatever follows it.
const std::string kTypeRefused = " \aINDICATE 1, 2, OR 3 (WITHOUT A DECIMAL POINT) OR CANCEL RUN COMMAND.";

TEST_F(RunTest, TheTypeOfAnalysisIsAWholeNumberFromOneToThree) {
    struct Case {
        const char* label;
        const char* typed;
        int refusals;  // refusal messages written
        int irun;      // type analysed; 0 = cancelled
    };
    // Types 2 and 3 need two YES answers, one for the criteria and one for the peaking factors;
    // type 1 needs only the first. In "ABC 2" the 2 must go with its line: if it were read, IRUN
    // would end as 2 instead of 1.
    const Case cases[] = {
        {"2 is taken", "2\nYES\nYES\n", 0, 2},
        {"2.0 is refused, then 2 is taken", "2.0\n2\nYES\nYES\n", 1, 2},
        {"0 and 4 are refused", "0\n4\n3\nYES\nYES\n", 2, 3},
        {"a word is refused with the rest of its line", "ABC 2\n1\nYES\n", 1, 1},
        {"ERROR has no question to go back to", "ERROR\n1 YES\n", 1, 1},
        {"CANCEL ends the command", "CANCEL\n", 0, 0},
        {"CANCEL after a refusal", "7\nCANCEL\n", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        State& s = start(c.typed);
        RUN(s, 0);
        EXPECT_EQ(c.refusals, count(out(), kTypeRefused));
        EXPECT_EQ(1, count(out(), "INDICATE A NUMBER TO DESIGNATE THE TYPE OF ANALYSIS")) << "menu once";
        EXPECT_EQ(c.irun, s.IRUN);
        // The 0 of a cancelled case is what a fresh state shows before its first analysis. After
        // an earlier analysis CANCEL leaves that type standing, as the cancel test below checks.
        EXPECT_EQ(c.irun == 0, out().find(kCancelled) != std::string::npos);
    }
}

TEST_F(RunTest, CriteriaRowsAreStoredWhenTheListIsClosed) {
    // One row of the criteria: frac[j] applies to conduits below diam[j], and a 0 in diam marks
    // the last fraction, for all larger ones. So {12, 0} with {.9, .8} means .9 below 12 and .8
    // from there up.
    struct Row {
        // 1 for VOLUME, 2 for DEPTH.
        int kind;
        std::vector<float> diam, frac;  // points 1.. up to the end mark
    };
    struct Case {
        const char* label;
        const char* typed;  // after the analysis type 1, up to the YES that confirms
        // old is compared with row 1 of the state, for OLD, and nu with row 2, for NEW; BOTH fills
        // the two alike.
        Row old, nu;
        // One showing on entry, then one more after each closed list, each ERROR at VOLUME/DEPTH
        // and each answer outside the list. "OLD ERROR NEW VOLUME .7 ALL" gives 1 + 1 + 1 = 3.
        int shows;  // times the criteria were shown
    };
    // What a row holds when nobody has changed it: .8 of the full flow volume for every size.
    // Cases that touch one row expect this in the other.
    const Row startup = {1, {0}, {.8f}};
    // The ERROR case, step by step: .9 and 12 are read, ERROR at the second fraction reopens the
    // dimension, which becomes 15; .8 is read, ERROR at its dimension reopens the fraction, which
    // becomes .85; ALL closes the row. That leaves {15, 0} with {.9, .85}. In the ten-point case
    // nine dimensions are typed and the tenth fraction gets the end mark without a question.
    const Case cases[] = {
        {"OLD VOLUME: two rows for existing conduits",
         "OLD VOLUME .9 12 .8 ALL\n",
         {1, {12, 0}, {.9f, .8f}},
         startup,
         2},
        {"NEW DEPTH: one row for every size", "NEW DEPTH .6 ALL\n", startup, {2, {0}, {.6f}}, 2},
        {"BOTH: the same rows for both",
         "BOTH DEPTH .5 15 .6 24 .75 ALL\n",
         {2, {15, 24, 0}, {.5f, .6f, .75f}},
         {2, {15, 24, 0}, {.5f, .6f, .75f}},
         2},
        {"fractions outside 0.3..1.0, words and falling dimensions are asked again; equal ones are taken",
         "OLD VOLUME .2\n1.1\nABC\n.9 12 .8 10\n12 .7 ALL\n",
         {1, {12, 12, 0}, {.9f, .8f, .7f}},
         startup,
         2},
        {"ERROR at a fraction takes back the dimension before it, at a dimension its fraction",
         "OLD VOLUME .9 12 ERROR 15 .8 ERROR .85 ALL\n",
         {1, {15, 0}, {.9f, .85f}},
         startup,
         2},
        {"ERROR at the first fraction asks VOLUME or DEPTH again",
         "OLD VOLUME ERROR DEPTH .6 ALL\n",
         {2, {0}, {.6f}},
         startup,
         2},
        {"ERROR at VOLUME/DEPTH shows the criteria again",
         "OLD ERROR NEW VOLUME .7 ALL\n",
         startup,
         {1, {0}, {.7f}},
         3},
        {"words of the criteria question are passed over at VOLUME/DEPTH",
         "OLD YES BOTH VOLUME .7 ALL\n",
         {1, {0}, {.7f}},
         startup,
         2},
        {"an answer outside the list throws its line away",
         "MAYBE NEW\nOLD VOLUME .7 ALL\n",
         {1, {0}, {.7f}},
         startup,
         3},
        {"a 0 typed as a middle row's dimension is stored as typed",
         "OLD VOLUME .7 10 .6 0 .5 ALL\n",
         {1, {10, 0}, {.7f, .6f}},
         startup,
         2},
        {"the tenth fraction closes the list without a dimension",
         "OLD VOLUME .9 6 .9 8 .9 10\n.85 12 .8 15 .75 18\n.7 21 .65 24 .6 30 .5\n",
         {1, {6, 8, 10, 12, 15, 18, 21, 24, 30, 0}, {.9f, .9f, .9f, .85f, .8f, .75f, .7f, .65f, .6f, .5f}},
         startup,
         2},
        {"two lists, one after the other",
         "OLD VOLUME .9 12 .8 ALL\nNEW DEPTH .6 ALL\n",
         {1, {12, 0}, {.9f, .8f}},
         {2, {0}, {.6f}},
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Type 1 asks nothing about peaking, so the single YES that confirms the criteria starts
        // the analysis.
        State& s = start(std::string("1\n") + c.typed + "YES\n");
        RUN(s, 0);
        // Without an analysis the rows would be those put back by CANCEL, and comparing them would
        // say nothing about what was stored.
        ASSERT_EQ(1, s.IRUN) << out();
        // The criteria rows count from 1 in the state, so entry 0 is a filler that the loop never
        // reads.
        const Row* rows[3] = {nullptr, &c.old, &c.nu};
        for (int i = 1; i <= 2; ++i) {
            EXPECT_EQ(rows[i]->kind, s.ICRIT[i]) << "row " << i;
            // Only points up to the end mark are compared; what stands behind it is the subject of
            // the next test. Points count from 1 in the state, hence j + 1.
            for (std::size_t j = 0; j < rows[i]->diam.size(); ++j) {
                EXPECT_EQ(rows[i]->diam[j], s.CRDIAM[i][j + 1]) << "row " << i << " point " << j + 1;
                EXPECT_EQ(rows[i]->frac[j], s.CRFRAC[i][j + 1]) << "row " << i << " point " << j + 1;
            }
        }
        EXPECT_EQ(c.shows, count(out(), "TYPE EITHER    YES TO CONFIRM THESE VALUES"));
    }
}

TEST_F(RunTest, PointsAfterTheClosingRowKeepTheirValues) {
    State& s = start("1\nOLD VOLUME .9 ALL\nYES\n");
    // Set after start, which builds a new state, and before RUN, which works on this row. Element
    // 0 is not a point. The row begins with thresholds 15 and 24, so there is something behind
    // point 1 to be kept.
    s.CRDIAM[1] = {0, 15, 24, 0, 0, 0, 0, 0, 0, 0, 0};
    s.CRFRAC[1] = {0, .5f, .6f, .75f, .8f, .8f, .8f, .8f, .8f, .8f, .8f};
    RUN(s, 0);
    // ALL at the first dimension writes 0 over the 15 and ends the row there. Point 2 still holds
    // 24 and .6, so code that reads a row must stop at the first 0 and not trust the rest.
    EXPECT_EQ(0.0f, s.CRDIAM[1][1]);
    EXPECT_EQ(.9f, s.CRFRAC[1][1]);
    EXPECT_EQ(24.0f, s.CRDIAM[1][2]);
    EXPECT_EQ(.6f, s.CRFRAC[1][2]);
}

TEST_F(RunTest, RefusalsAndStepsBackAtTheCriteriaPrompts) {
    // Each prompt leaves the line open; the token reader's prompt starts the
    // next line, where the answer follows it.
    State& s = start("1\nOLD\nVOLUME\n.2\n.9\n10\nERROR\n15\n.8\n8\nERROR\n.7\nALL\nYES\n");
    RUN(s, 0);
    // The block must appear unbroken, so it also proves that no extra prompt comes between a
    // refusal and its answer. The 8 is refused because it is below the 15 just accepted, and the
    // ERROR after it reopens the fraction rather than the dimension.
    EXPECT_TRUE(holds(out(), {
                                 "INDICATE VOLUME FOR % OF FULL FLOW VOLUME",
                                 "      OR DEPTH FOR % OF FULL FLOW DEPTH",
                                 "I>VOLUME",
                                 "ENTER FRACTION (0.3-1.0): ",
                                 "I>.2",
                                 "\a\aNON-NUMERIC VALUE OR NOT IN 0.3 - 1.0",
                                 "TRY AGAIN--",
                                 "ENTER FRACTION (0.3-1.0): ",
                                 "I>.9",
                                 "INDICATE CONDUIT DIMENSION BELOW WHICH THIS FRACTION WILL APPLY.",
                                 " (ENTER ALL IF ALL REMAINING LARGER CONDUITS): ",
                                 "I>10",
                                 "ENTER FRACTION (0.3-1.0): ",
                                 "I>ERROR",
                                 "RE-ENTER LAST DIAMETER: ",
                                 "I>15",
                                 "ENTER FRACTION (0.3-1.0): ",
                                 "I>.8",
                                 "INDICATE CONDUIT DIMENSION BELOW WHICH THIS FRACTION WILL APPLY.",
                                 " (ENTER ALL IF ALL REMAINING LARGER CONDUITS): ",
                                 "I>8",
                                 "\a\aNON-NUMERIC VALUE OR NOT > PREVIOUS DIMENSION",
                                 "RE-ENTER THE VALUE: ",
                                 "I>ERROR",
                                 "RE-ENTER LAST FRACTION: ",
                                 "I>.7",
                                 "INDICATE CONDUIT DIMENSION BELOW WHICH THIS FRACTION WILL APPLY.",
                                 " (ENTER ALL IF ALL REMAINING LARGER CONDUITS): ",
                                 "I>ALL",
                             }));
    // The 10 was replaced by 15 after the first ERROR, and the .8 by .7 after the second.
    EXPECT_EQ(15.0f, s.CRDIAM[1][1]);
    EXPECT_EQ(.7f, s.CRFRAC[1][2]);
}

// A five-point curve, for the tests that replace it with fewer points.
void fivePoints(State& s) {
    // Entry 0 is not a point, so each array needs NPEAK + 1 values. The two trailing zeros are the
    // unused points 6 and 7.
    const float pop[] = {0, 0, 1000, 5000, 20000, 100000, 0, 0};
    const float fac[] = {0, 4, 3, 2.5f, 2, 1.8f, 0, 0};
    for (int i = 1; i <= NPEAK; ++i) {
        s.PKPOP[i] = pop[i];
        s.PKFAC[i] = fac[i];
    }
}

TEST_F(RunTest, PeakingCurveAndFixedFactor) {
    struct Case {
        const char* label;
        const char* typed;            // after type 2 and YES to the criteria
        std::vector<float> pop, fac;  // the peaking table after the analysis, 7 points
        // 0 when no factor was fixed and the table applies.
        float fixpf;
        // Lists in the wrong order are refused with a message of their own, so those cases expect
        // 0 here although the curve is asked for again.
        int errors;  // " ERROR   TRY AGAIN" messages
        // One showing on entry and one after each entry that is not YES, whether taken or refused:
        // FIXED followed by a new curve gives 1 + 1 + 1 = 3.
        int shown;   // times the curve was shown
    };
    const std::vector<float> five = {0, 1000, 5000, 20000, 100000, 0, 0};
    const std::vector<float> fiveFac = {4, 3, 2.5f, 2, 1.8f, 0, 0};
    // A shorter curve must clear the points behind it, unlike a criteria row: three new points
    // over the stored five leave points 4 and 5 at 0, not 20000 and 100000. A FIXED factor is kept
    // in FIXPF apart from the table, so entering a curve later changes the table but leaves 2.5
    // standing.
    const Case cases[] = {
        {"YES keeps the stored curve", "YES\n", five, fiveFac, 0, 0, 1},
        {"a new curve of three points, the points after it cleared",
         "3\n0 5000 50000\n3 2.5 2\nYES\n",
         {0, 5000, 50000, 0, 0, 0, 0},
         {3, 2.5f, 2, 0, 0, 0, 0},
         0,
         0,
         2},
        {"equal neighbours are taken",
         "3 0 0 1000 2 2 1.5\nYES\n",
         {0, 0, 1000, 0, 0, 0, 0},
         {2, 2, 1.5f, 0, 0, 0, 0},
         0,
         0,
         2},
        {"populations not ascending: the stored curve again", "3\n0 5000 1000\n3 2 1\nYES\n", five, fiveFac,
         0, 0, 2},
        {"factors not descending: the stored curve again", "2 0 1000 1 2\nYES\n", five, fiveFac, 0, 0, 2},
        {"FIXED: the factor of the run and a flat curve of two points",
         "FIXED 2.5\nYES\n",
         {0, 500000, 0, 0, 0, 0, 0},
         {2.5f, 2.5f, 0, 0, 0, 0, 0},
         2.5f,
         0,
         2},
        {"FIXED holds when a curve is entered after it",
         "FIXED 2.5\n2\n0 1000\n2 1\nYES\n",
         {0, 1000, 0, 0, 0, 0, 0},
         {2, 1, 0, 0, 0, 0, 0},
         2.5f,
         0,
         3},
        {"FIXED without a number", "FIXED ABC\nYES\n", five, fiveFac, 0, 1, 2},
        {"a point count outside 2..7 or not whole; the token after 9 is not CANCEL, so it goes with its line",
         "9 1\n2.5\n1 NO\nYES\n", five, fiveFac, 0, 3, 4},
        {"ERROR among the values starts from the stored curve", "3\n0 ERROR\n2 0 100 ERROR\nYES\n", five,
         fiveFac, 0, 0, 3},
        {"a value that is not a number, its line thrown away", "3 0 ABC 7\nYES\n", five, fiveFac, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        State& s = start(std::string("2\nYES\n") + c.typed);
        // After start, since loading happens there on a new state, and before RUN, so that this is
        // the curve a refused entry must bring back.
        fivePoints(s);
        RUN(s, 0);
        ASSERT_EQ(2, s.IRUN) << out();
        for (int i = 1; i <= NPEAK; ++i) {
            EXPECT_EQ(c.pop[i - 1], s.PKPOP[i]) << "point " << i;
            EXPECT_EQ(c.fac[i - 1], s.PKFAC[i]) << "point " << i;
        }
        EXPECT_EQ(c.fixpf, s.FIXPF);
        EXPECT_EQ(c.errors, count(out(), " \aERROR   TRY AGAIN, STARTING WITH FOLLOWING INSTRUCTION "));
        EXPECT_EQ(c.shown, count(out(), "PEAKING FACTORS VS. TOTAL INCIDENT POPULATION ARE"));
    }
}

TEST_F(RunTest, PeakingMessages) {
    State& s = start("2\nYES\nFIXED 2.5\n3\n0 5000 1000\n3 2 1\n8 9\nERROR\nCANCEL\n");
    RUN(s, 0);
    EXPECT_TRUE(holds(out(), {
                                 " \aPEAKING FACTORS VS. TOTAL INCIDENT POPULATION ARE ",
                                 "   POPULATION        0.  100000.",
                                 "       FACTOR     1.00     1.00",
                                 "CONFIRM THESE BY TYPING YES",
                                 "  OR INDICATE NUMBER OF POINTS ON POPULATION - PEAKING FACTOR CURVE.",
                                 "  OR TYPE FIXED AND A NUMBER TO INDICATE A FIXED,",
                                 "     POPULATION-INDEPENDENT PEAKING FACTOR.",
                                 "I>FIXED 2.5",
                                 " \aPEAKING FACTORS VS. TOTAL INCIDENT POPULATION ARE ",
                                 "   POPULATION        0.  500000.",
                                 "       FACTOR     2.50     2.50",
                             }));
    // The order is checked only when both lists are in: the fall from 5000 to 1000 is reported
    // after the factors have been asked for and typed. The curve shown next ends at 100000., the
    // one held when RUN was entered, and not at the 500000. that FIXED 2.5 had put there.
    EXPECT_TRUE(holds(out(), {
                                 "I>3",
                                 "ENTER  3 POPULATION VALUES FOR POINTS ON THE CURVE (IN ASCENDING ORDER):",
                                 "I>0 5000 1000",
                                 "ENTER  3 PEAK FACTOR VALUES FOR POINTS ON THE CURVE (IN DESCENDING ORDER):",
                                 "I>3 2 1",
                                 "POPULATION VALUES NOT ASCENDING OR PEAKING FACTORS NOT DESCENDING.",
                                 "START AGAIN.",
                                 " \aPEAKING FACTORS VS. TOTAL INCIDENT POPULATION ARE ",
                                 "   POPULATION        0.  100000.",
                             }));
    // 8 is one more than the table can hold. The 9 behind it is dropped with the line; otherwise
    // it would be taken as the next answer and refused in turn.
    EXPECT_TRUE(holds(out(), {
                                 "I>8 9",
                                 "",
                                 " \aERROR   TRY AGAIN, STARTING WITH FOLLOWING INSTRUCTION ",
                                 " \aPEAKING FACTORS VS. TOTAL INCIDENT POPULATION ARE ",
                             }));
    // ERROR goes back to the criteria, where CANCEL ends the command.
    EXPECT_TRUE(holds(out(), {"I>ERROR", "", "", "", "FLOW EVALUATION CRITERIA"}));
    // No analysis was completed in this session, so there is no earlier type to keep.
    EXPECT_EQ(0, s.IRUN);
}

// C1 + C2 * X ** C3 over C4 + C5 * X ** C6, X the population in thousands.
const char* const kEquationNet =
    "GRAVO\n"
    "PEAKING EQUATION NETWORK\n"
    "11111\n"
    "PEAK EQUA 18 0 1 4 1 .5\n"
    "MH1 OUT 100.5 99.5 12 .013 250\n"
    "0 150\n";

TEST_F(RunTest, PeakingEquation) {
    struct Case {
        const char* label;
        const char* typed;
        // The equation's coefficients use the same array as the factors of a curve; PKEQN tells
        // which of the two it holds. With the values of the network, 4000 people give X = 4 and
        // (18 + 0 x 4) / (4 + 4 ** .5) = 18 / 6 = 3.
        std::vector<float> coef;  // PKFAC 1..6 after the analysis
        int shown;
    };
    // The two ways of breaking off differ. After "1 2 ERROR" the 1 and 2 stay and the other four
    // keep their stored values, but after "1 2 X" all six are the stored ones again.
    const Case cases[] = {
        {"YES keeps the equation", "YES\n", {18, 0, 1, 4, 1, .5f}, 1},
        {"six new coefficients are shown, then confirmed", "1 2 3 4 5 6\nYES\n", {1, 2, 3, 4, 5, 6}, 2},
        {"ERROR among them shows those read so far", "1 2 ERROR\nYES\n", {1, 2, 1, 4, 1, .5f}, 2},
        {"a coefficient that is not a number: the stored equation again",
         "1 2 X\nYES\n",
         {18, 0, 1, 4, 1, .5f},
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        State& s = start(std::string("3\nYES\n") + c.typed, kEquationNet);
        RUN(s, 0);
        ASSERT_EQ(3, s.IRUN) << out();
        EXPECT_TRUE(s.PKEQN);
        for (int i = 1; i <= 6; ++i) EXPECT_EQ(c.coef[i - 1], s.PKFAC[i]) << "coefficient " << i;
        EXPECT_EQ(c.shown, count(out(), "PEAKING FACTOR EQUATION IS "));
    }
    // A fresh session, so that the layout is checked with the coefficients as loaded and not as
    // the last case left them.
    State& s = start("3\nYES\nYES\n", kEquationNet);
    RUN(s, 0);
    EXPECT_TRUE(holds(out(), {
                                 "",
                                 "",
                                 "PEAKING FACTOR EQUATION IS ",
                                 "",
                                 "    18.00 +    .00 * (POP IN 000'S) **  1.00",
                                 "   " + std::string(43, '-'),
                                 "     4.00 +   1.00 * (POP IN 000'S) **   .50",
                                 "",
                                 "CONFIRM WITH YES OR ENTER 6 COEFFICIENTS.",
                                 "I>YES",
                             }));
}

TEST_F(RunTest, AverageDryWeatherIsNotPeaked) {
    State& s = start("1\nYES\n");
    fivePoints(s);
    RUN(s, 0);
    EXPECT_EQ(1, s.IRUN);
    // The factor of 1 is set for the run itself. The loaded curve starts at 4, so a factor taken
    // from the table would show here.
    EXPECT_EQ(1.0f, s.FIXPF);
    EXPECT_EQ(std::string::npos, out().find("PEAKING FACTORS"));
    EXPECT_EQ(4.0f, s.PKFAC[1]) << "the table is left as it was";
    EXPECT_NE(std::string::npos, out().find(kSuccess));
}

// The settings RUN may change and the results of an analysis.
struct Settings {
    // The members are objects and not references, because the second RUN works on the same State
    // that the values came from. FIXPF and IRUN are not among them; the test compares those with
    // literals.
    explicit Settings(const State& s)
        : ICRIT(s.ICRIT),
          CRDIAM(s.CRDIAM),
          CRFRAC(s.CRFRAC),
          PKPOP(s.PKPOP),
          PKFAC(s.PKFAC),
          QTOT(s.QTOT),
          CAPOLD(s.CAPOLD),
          CAPNEW(s.CAPNEW),
          VEL(s.VEL),
          NEWDIM(s.NEWDIM) {}
    std::array<int16_t, 3> ICRIT;
    std::array<std::array<float, NCRIT + 1>, 3> CRDIAM, CRFRAC;
    std::array<float, NPEAK + 1> PKPOP, PKFAC;
    Slots<float> QTOT, CAPOLD, CAPNEW, VEL;
    Slots<int16_t> NEWDIM;
};

TEST_F(RunTest, CancelRestoresTheSettingsAndKeepsThePreviousResults) {
    // Each entry stops at another question or after other changes: the type, the criteria,
    // VOLUME/DEPTH, a fraction, a dimension, the peaking question, a population, a factor and the
    // number after FIXED. Type 3 is typed so that an IRUN of 2 afterwards can only come from the
    // first analysis.
    const char* const cancels[] = {
        "CANCEL\n",
        "3\nCANCEL\n",
        "3\nOLD VOLUME .9 12 .8 ALL\nCANCEL\n",
        "3\nBOTH DEPTH .5 ALL\nOLD CANCEL\n",
        "3\nOLD VOLUME .9 12 .8 ALL\nNEW VOLUME CANCEL\n",
        "3\nNEW DEPTH .6 ALL\nOLD VOLUME .9 CANCEL\n",
        "3\nNEW DEPTH .6 ALL\nYES\nFIXED 3\nCANCEL\n",
        "3\nYES\nFIXED 3\n4 0 1000 CANCEL\n",
        "3\nYES\n3\n0 1 2\n3 2 CANCEL\n",
        "3\nYES\nFIXED CANCEL\n",
    };
    for (const char* typed : cancels) {
        SCOPED_TRACE(typed);
        // A first analysis with a fixed factor, then the cancelled one.
        State& s = start(std::string("2\nYES\nFIXED 2.5\nYES\n") + typed);
        // Takes the answers up to the second YES; the rest of the typed text waits for the next
        // RUN.
        RUN(s, 0);
        ASSERT_EQ(2, s.IRUN);
        // Must be taken between the two runs, when the first analysis has left its results.
        const Settings before(s);
        clearOut();
        RUN(s, 0);
        const std::string o = out();
        // Guards the subtraction below, which would wrap round if the output were shorter than the
        // message.
        ASSERT_GE(o.size(), kCancelled.size());
        EXPECT_EQ(kCancelled, o.substr(o.size() - kCancelled.size())) << o;
        EXPECT_EQ(before.ICRIT, s.ICRIT);
        EXPECT_EQ(before.CRDIAM, s.CRDIAM);
        EXPECT_EQ(before.CRFRAC, s.CRFRAC);
        // Several entries had already fixed 3 when they were cancelled, so 2.5 means the value was
        // put back.
        EXPECT_EQ(2.5f, s.FIXPF);
        EXPECT_EQ(before.PKPOP, s.PKPOP);
        EXPECT_EQ(before.PKFAC, s.PKFAC);
        EXPECT_EQ(2, s.IRUN);
        EXPECT_EQ(before.QTOT, s.QTOT);
        EXPECT_EQ(before.CAPOLD, s.CAPOLD);
        EXPECT_EQ(before.CAPNEW, s.CAPNEW);
        EXPECT_EQ(before.VEL, s.VEL);
        EXPECT_EQ(before.NEWDIM, s.NEWDIM);
        EXPECT_TRUE(test::VerifyNetwork(s));
    }
}

// An enlargement belongs to the analysis that made it: once the conduit has
// been made large enough, the next analysis leaves no percentage behind.
TEST_F(RunTest, AConduitNoLongerEnlargedKeepsNoPercentage) {
    // 2000000 gallons a day is about 3.09 cfs. A 12-inch pipe falling 1 foot in 250, at .013,
    // carries about 2.26 cfs full, and the start-up criteria allow only .8 of that.
    const std::string big =
        "GRAVO\nENLARGED THEN REVISED\n11111\nMH1 OUT 100.5 99.5 12 .013 250\n2000000 150\n";
    State& s = start("1\nYES\n1\nYES\n", big);
    RUN(s, 0);
    ASSERT_EQ(1, s.IRUN) << out();
    ASSERT_GT(s.NEWDIM[1], 0) << "the 12-inch conduit is too small for 2 million gallons a day";
    // Changed directly in the state, between the analyses. Four times the diameter carries about
    // forty times the flow, so no enlargement is needed the second time.
    s.RISE[1] = 48;
    RUN(s, 0);
    // A conduit that is not enlarged reports its present capacity as the new one and 0 as its new
    // dimension.
    EXPECT_EQ(s.CAPOLD[1], s.CAPNEW[1]);
    EXPECT_EQ(0, s.NEWDIM[1]);
}

}  // namespace
}  // namespace gravo
