// STORE: the squeeze of the first conduit card, the records of the data file
// writer for networks filled straight into the tables, and the dialogue with
// its failure paths over a file system that can be made to fail.
#include "network/store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "platform/format.h"
#include "support/roundtrip.h"
#include "support/session.h"
#include "support/unprivileged.h"

namespace gravo {
namespace {

using test::LinesOut;

// --- Network fixtures --------------------------------------------------------

// A circular conduit with plain values; tests change what they look at.
void setConduit(State& s, int k, const std::string& up, const std::string& dn, int sub) {
    // SPAN, BOT, SLOPE, IPOP, INFLOW, UPP, INFILT and IPUMP are not touched here, so they keep
    // what the fresh state holds. A test that wants another value for a field set here has to
    // assign it after this call, or it is overwritten.
    s.UPNODE[k] = A(8, up);
    s.DNNODE[k] = A(8, dn);
    s.ISUB[k] = static_cast<int16_t>(sub);
    s.UPELEV[k] = 100.0f;
    s.DNELEV[k] = 99.0f;
    s.ISHAPE[k] = 1;
    s.RISE[k] = 12;
    // The coefficient .013 and the flow of 150 are also the start-up defaults of subsystem 1, as
    // the MANN and FLPC cards in kDefaultSections show. A conduit from this helper therefore
    // agrees with its defaults unless a test changes one side.
    s.XMANN[k] = 0.013f;
    s.LENGTH[k] = 100;
    s.FPC[k] = 150.0f;
}

void setRoot(State& s, int k, const std::string& name) {
    // A root is the outlet of a tree: a slot with a name and a blank downstream name. The order
    // lists it as a negative number, as in {1, 2, -1000}, and the writer gives it no card of its
    // own.
    s.UPNODE[k] = A(8, name);
    s.DNNODE[k] = BLANK8;
}

// IORDER as given, with its end mark; the order counts as up to date.
void setOrder(State& s, const std::vector<int>& order) {
    // Entries count from 1. With an empty list the end mark goes straight into entry 1, and the
    // writer then gives the sections and no conduit records.
    int j = 1;
    for (int k : order) s.IORDER[j++] = static_cast<int16_t>(k);
    s.IORDER[j] = 0;
    s.IREORD = 0;
}

// Runs the writer into memory, one string per record. EXPECT is used because an ASSERT of gtest
// can return only from a void function, so after a failed write the records caught so far still go
// back to the test.
std::vector<std::string> written(State& s) {
    LinesOut out;
    EXPECT_TRUE(writeStore(s, out));
    return out.lines;
}

std::string title80(const std::string& t) {
    // The title must not exceed 80 characters: the difference is unsigned, so a longer one would
    // wrap around to a huge count instead of going negative.
    return t + std::string(80 - t.size(), ' ');
}

// The records that start-up tables give before the conduits: one card of
// each subsystem kind, the flat two-point peaking table, both criteria rows
// with the single point 0.80.
const std::vector<std::string> kDefaultSections = {
    "INFI       1       0",         "MANN       1  .01300",         "FLPC       1     150",
    "PEAK           1.00     1.00", "POPULATION       0.  100000.", "FCAPAC    OLD    .80",
    "FCAPAC    NEW    .80",
};

std::vector<std::string> fileOf(const std::string& title, const std::string& units,
                                const std::vector<std::string>& sections,
                                const std::vector<std::string>& conduits) {
    // These three records come first, so the sections start at index 3. With kDefaultSections that
    // puts PEAK at 6, the criteria at 8 and 9, the first SUBSYSTEM card at 10 and the first
    // conduit's two cards at 11 and 12. The tests below use these indexes directly.
    std::vector<std::string> all = {"GRAVO", title80(title), units};
    all.insert(all.end(), sections.begin(), sections.end());
    all.insert(all.end(), conduits.begin(), conduits.end());
    return all;
}

// --- SQUEEZ ------------------------------------------------------------------

TEST(Squeez, KeepsOneBlankPerRunAndNoneInFront) {
    // The record is given without its padding, and want holds just the part that the returned
    // length covers.
    struct Case {
        const char* label;
        std::string rec;
        std::string want;
    };
    // The padding to 80 columns counts as a run of blanks as well, which is why most results end
    // in one blank. "MH1    MH2  12" gives "MH1 MH2 12 " with length 11. A character in column 80
    // has no run behind it, so that result ends without a blank, and an all-blank record gives
    // length 0.
    const Case cases[] = {
        {"all blank", "", ""},
        {"leading blanks vanish", "   MH1", "MH1 "},
        {"runs become one blank, trailing run leaves one", "MH1    MH2  12", "MH1 MH2 12 "},
        {"single blanks stay", "A B C", "A B C "},
        {"character in the last column", std::string(79, ' ') + "Z", "Z"},
        {"no blank at all", std::string(80, 'X'), std::string(80, 'X')},
        {"blank in the last column only", std::string(79, 'X'), std::string(79, 'X') + " "},
    };
    for (const Case& c : cases) {
        std::string rec = c.rec + std::string(80 - c.rec.size(), ' ');
        // Starts at a value that no result can have, so a length left unset is noticed.
        int16_t len = -1;
        SQUEEZ(len, rec);
        EXPECT_EQ(static_cast<int>(c.want.size()), len) << c.label;
        EXPECT_EQ(c.want, rec.substr(0, len)) << c.label;
        // The squeeze works in place: the record keeps its 80 columns, and what the text gave up
        // at its end is filled with blanks.
        EXPECT_EQ(80u, rec.size()) << c.label;
        EXPECT_EQ(std::string(80 - len, ' '), rec.substr(len)) << c.label << ": tail is blank";
    }
}

// --- The writer's records ------------------------------------------------------

TEST(WriteStore, SmallNetworkInTheFixedLayout) {
    test::Bench b;
    State& s = b.state();
    s.TITLE = title80("TWO PIPES");
    setConduit(s, 1, "MH1", "MH2", 1);
    s.UPELEV[1] = 100.5f;
    s.DNELEV[1] = 99.5f;
    s.LENGTH[1] = 250;
    s.IPOP[1] = 150;
    setConduit(s, 2, "MH2", "OUT", 1);
    s.UPELEV[2] = 99.5f;
    s.DNELEV[2] = 98.25f;
    s.ISHAPE[2] = 4;  // TRAP: rise, span, bottom
    s.RISE[2] = 24;
    s.SPAN[2] = 36;
    s.BOT[2] = 12;
    s.XMANN[2] = 0.015f;
    s.LENGTH[2] = 400;
    s.INFLOW[2] = 1000;
    s.FPC[2] = 100.0f;
    s.UPP[2] = 1.5f;  // no decimals on the card: rounds to 2
    s.INFILT[2] = 500;
    setRoot(s, 1000, "OUT");
    // The conduits come in flow order, MH1 to MH2 to OUT, and the root that ends the tree follows
    // them as -1000.
    setOrder(s, {1, 2, -1000});

    // The second card of a conduit has six fields of ten columns: INFLOW, IPOP, FPC, UPP, INFILT
    // and IPUMP. For MH2 that is 1000, 0, 100., 2., 500 and 0. The first card carries names,
    // inverts, shape, dimensions, coefficient and length, squeezed to single blanks with one left
    // at the end.
    EXPECT_EQ(fileOf("TWO PIPES", "11111", kDefaultSections,
                     {
                         "SUBSYSTEM   1",
                         "MH1 MH2 100.50 99.50 CIRC 12 .0130 250 ",
                         "         0       150      150.        0.         0         0",
                         "MH2 OUT 99.50 98.25 TRAP 24 36 12 .0150 400 ",
                         "      1000         0      100.        2.       500         0",
                     }),
              written(s));
}

TEST(WriteStore, UnitsDigitsAndEveryShape) {
    test::Bench b;
    State& s = b.state();
    // Entry 0 is a filler, as the tables count from 1; entries 1 to 5 become the digits 21212 of
    // the third record.
    s.IUNITS = {0, 2, 1, 2, 1, 2};
    const char* ups[] = {"", "A1", "A2", "A3", "A4", "A5", "A6"};
    for (int k = 1; k <= 6; ++k) {
        // Each conduit ends where the next begins, so the six form one chain from A1 to OUT.
        setConduit(s, k, ups[k], k < 6 ? ups[k + 1] : "OUT", 1);
        s.ISHAPE[k] = static_cast<int16_t>(k);
        // All three dimensions are set for each shape, so that one written for a shape that does
        // not take it would show. CIRC must give just the rise, TRAP all three, and the other four
        // shapes rise and span.
        s.RISE[k] = 10;
        s.SPAN[k] = 20;
        s.BOT[k] = 30;
    }
    setRoot(s, 1000, "OUT");
    setOrder(s, {1, 2, 3, 4, 5, 6, -1000});
    const std::vector<std::string> got = written(s);
    // Three head records, seven sections, one SUBSYSTEM card and two cards for each of six
    // conduits. The check also keeps the indexes below within the vector.
    ASSERT_EQ(3u + 7u + 1u + 12u, got.size());
    EXPECT_EQ("21212", got[2]);
    // The first cards stand at the odd indexes 11 to 21, with each conduit's second card between
    // them.
    EXPECT_EQ("A1 A2 100.00 99.00 CIRC 10 .0130 100 ", got[11]);
    EXPECT_EQ("A2 A3 100.00 99.00 RECT 10 20 .0130 100 ", got[13]);
    EXPECT_EQ("A3 A4 100.00 99.00 OBLO 10 20 .0130 100 ", got[15]);
    EXPECT_EQ("A4 A5 100.00 99.00 TRAP 10 20 30 .0130 100 ", got[17]);
    EXPECT_EQ("A5 A6 100.00 99.00 TRIA 10 20 .0130 100 ", got[19]);
    EXPECT_EQ("A6 OUT 100.00 99.00 HORS 10 20 .0130 100 ", got[21]);
}

TEST(WriteStore, OneCardOfEachKindWhenAllConduitsAreInSubsystemOne) {
    test::Bench b;
    State& s = b.state();
    s.SUBINF[1] = 250;
    s.SUBMAN[1] = 0.012f;
    s.SUBFPC[1] = 100;
    setConduit(s, 1, "MH1", "OUT", 1);
    setConduit(s, 2, "MH2", "OUT", 1);
    setRoot(s, 1000, "OUT");
    setOrder(s, {1, 2, -1000});
    s.ISUB[3] = 7;  // a slot freed by DELETE keeps its subsystem: it counts for nothing
    const std::vector<std::string> got = written(s);
    EXPECT_EQ("INFI       1     250", got[3]);
    EXPECT_EQ("MANN       1  .01200", got[4]);
    EXPECT_EQ("FLPC       1     100", got[5]);
    // PEAK at index 6 shows that each kind took a single card. Had the freed slot counted, the
    // pairs would run up to subsystem 7, which at five pairs to a card needs two cards of each
    // kind and moves PEAK to index 9.
    EXPECT_EQ("PEAK           1.00     1.00", got[6]);
}

TEST(WriteStore, ADefaultSetForASubsystemWithoutConduitsIsKept) {
    test::Bench b;
    State& s = b.state();
    // Differs from the start-up value of 150, and no conduit refers to subsystem 3, so the changed
    // default alone must keep the pairs going that far.
    s.SUBFPC[3] = 80;
    setConduit(s, 1, "MH1", "OUT", 1);
    setRoot(s, 1000, "OUT");
    setOrder(s, {1, -1000});
    const std::vector<std::string> got = written(s);
    // One changed default in one table extends all three kinds of card up to subsystem 3.
    // Subsystem 2 in between is written with its start-up values.
    EXPECT_EQ("INFI       1       0 2       0 3       0", got[3]);
    EXPECT_EQ("MANN       1  .01300 2  .01300 3  .01300", got[4]);
    EXPECT_EQ("FLPC       1     150 2     150 3      80", got[5]);
}

TEST(WriteStore, ThreeCardsOfEachKindWithAConduitInSubsystemTwelve) {
    test::Bench b;
    State& s = b.state();
    // A different value for each subsystem, so that a pair in the wrong place or under the wrong
    // number shows. The coefficients and flows per capita stay at their start-up values.
    for (int j = 1; j <= 12; ++j) s.SUBINF[j] = 100 * j;
    setConduit(s, 1, "MH1", "MH2", 1);
    setConduit(s, 2, "MH2", "OUT", 12);
    setRoot(s, 1000, "OUT");
    setOrder(s, {1, 2, -1000});
    const std::vector<std::string> got = written(s);
    // A two-digit subsystem number after a pair gets a blank of its own.
    const std::vector<std::string> want = {
        "INFI       1     100 2     200 3     300 4     400 5     500",
        "INFI       6     600 7     700 8     800 9     900 10    1000",
        "INFI      11    1100 12    1200",
        "MANN       1  .01300 2  .01300 3  .01300 4  .01300 5  .01300",
        "MANN       6  .01300 7  .01300 8  .01300 9  .01300 10  .01300",
        "MANN      11  .01300 12  .01300",
        "FLPC       1     150 2     150 3     150 4     150 5     150",
        "FLPC       6     150 7     150 8     150 9     150 10     150",
        "FLPC      11     150 12     150",
        "PEAK           1.00     1.00",
    };
    // Nine default cards instead of three move all that follows by six: PEAK from index 6 to 12,
    // the first SUBSYSTEM card from 10 to 16. Conduit 1 takes 17 and 18, which leaves 19 for the
    // card that changes to subsystem 12.
    EXPECT_EQ(want, std::vector<std::string>(got.begin() + 3, got.begin() + 13));
    EXPECT_EQ("SUBSYSTEM   1", got[16]);
    EXPECT_EQ("SUBSYSTEM  12", got[19]);
}

TEST(WriteStore, PeakingCards) {
    // Both fac and pop need seven entries, as the loop below copies seven without looking at their
    // size. Where equation is set, fac holds the coefficients and pop is not written.
    struct Case {
        const char* label;
        bool equation;
        std::vector<float> fac, pop;
        std::vector<std::string> want;
    };
    // A table ends before the first point whose factor is not above 0 or whose factor rises again:
    // 3.5, 2.25, 1.0, 0, 0.5 gives three points, and 0.5, 1.0 gives one. Fields are nine columns
    // wide. 1234567.00 and 100000000. would each take ten characters, so they are written as
    // 1234567 and 1E8. In the equation case the seventh value, 9.0, must not appear, because six
    // coefficients are written.
    const Case cases[] = {
        {"all factors 0: both cards without numbers",
         false,
         {0, 0, 0, 0, 0, 0, 0},
         {0, 100000, 0, 0, 0, 0, 0},
         {"PEAK      ", "POPULATION"}},
        {"table up to the first factor that is not above 0",
         false,
         {3.5f, 2.25f, 1.0f, 0, 0.5f, 0, 0},
         {0, 1000, 50000, 0, 0, 0, 0},
         {"PEAK           3.50     2.25     1.00", "POPULATION       0.    1000.   50000."}},
        {"points out of the reader's order end the table",
         false,
         {0.5f, 1.0f, 0, 0, 0, 0, 0},
         {0, 100000, 0, 0, 0, 0, 0},
         {"PEAK            .50", "POPULATION       0."}},
        {"seven points",
         false,
         {7, 6, 5, 4, 3, 2, 1},
         {1, 2, 3, 4, 5, 6, 7},
         {"PEAK           7.00     6.00     5.00     4.00     3.00     2.00     1.00",
          "POPULATION       1.       2.       3.       4.       5.       6.       7."}},
        {"values that fill their field keep a blank before them; wider ones take their shortest form",
         false,
         {1234567.0f, 2.0f, 0, 0, 0, 0, 0},
         {12345678.0f, 100000000.0f, 0, 0, 0, 0, 0},
         {"PEAK      1234567     2.00", "POPULATION 12345678. 1E8"}},
        // F8.3 where three decimals hold the coefficient; 12.3456 would read
        // back as 12.346 and peak otherwise, so it is written whole.
        {"equation: six coefficients on one card, none rounded",
         true,
         {1.5f, 2.0f, -0.5f, 0, 0, 12.3456f, 9.0f},
         {0, 0, 0, 0, 0, 0, 0},
         {"PEAK EQUA   1.500   2.000   -.500    .000    .000 12.3456"}},
    };
    for (const Case& c : cases) {
        test::Bench b;
        State& s = b.state();
        s.PKEQN = c.equation;
        for (int j = 1; j <= 7; ++j) {
            s.PKFAC[j] = c.fac[j - 1];
            s.PKPOP[j] = c.pop[j - 1];
        }
        // No conduits are needed. Subsystem 1 still gets its three default cards, so the peaking
        // cards start at index 6 here too.
        setOrder(s, {});
        const std::vector<std::string> got = written(s);
        // Keeps the range copied below within the vector.
        ASSERT_GE(got.size(), 6u + c.want.size()) << c.label;
        EXPECT_EQ(c.want, std::vector<std::string>(got.begin() + 6, got.begin() + 6 + c.want.size()))
            << c.label;
        // The OLD criteria card has to follow at once, which shows that no further peaking card
        // was written. For an equation this means no POPULATION card.
        EXPECT_EQ("FCAPAC    OLD    .80", got[6 + c.want.size()]) << c.label;
    }
}

TEST(WriteStore, CriteriaRows) {
    // Kind 1 is written as FCAPAC and kind 2 as FDEPTH. A threshold of 0 in diam is the end mark:
    // the fraction beside it is still written and is the last one.
    struct Row {
        int kind;
        std::vector<float> diam, frac;
    };
    struct Case {
        const char* label;
        // The row old goes to table row 1 and the OLD card, nu to table row 2 and the NEW card.
        Row old, nu;
        std::vector<std::string> want;
    };
    // Ten thresholds without a 0 among them fill the row, so there is no end mark and the card has
    // to hold twenty numbers.
    const std::vector<float> ten = {6, 8, 10, 12, 15, 18, 21, 24, 30, 36};
    // The writer goes to a tighter form as the row gets longer. With nine pairs of ten characters,
    // "FCAP OLD" ends the ninth threshold in column 8 + 90 = 98, while "FCAPAC    OLD" would push
    // it to 103. In the row with 270 and 372, leaving out their two points brings the tenth
    // fraction from column 100 back to 98. In the last resort sizes are rounded: 1100.5 becomes
    // 1101, where rounding half to even would give 1100.
    const Case cases[] = {
        {"single point rows: the fraction only",
         {1, {0}, {0.8f}},
         {2, {0}, {0.65f}},
         {"FCAPAC    OLD    .80", "FDEPTH    NEW    .65"}},
        {"pairs threshold, next fraction up to the zero threshold",
         {1, {15, 24, 0}, {0.5f, 0.6f, 0.75f}},
         {2, {12, 0}, {1.0f, 0.3f}},
         {"FCAPAC    OLD    .50 15.0  .60 24.0  .75", "FDEPTH    NEW   1.00 12.0  .30"}},
        {"points after the end mark are not written",
         {1, {12, 0, 30}, {0.5f, 0.7f, 0.9f}},
         {1, {0}, {0.8f}},
         {"FCAPAC    OLD    .50 12.0  .70", "FCAPAC    NEW    .80"}},
        {"thresholds of 100.0 or more keep a blank before them",
         {1, {99.9f, 100, 1500.5f, 0}, {0.4f, 0.5f, 0.6f, 0.7f}},
         {1, {0}, {0.8f}},
         {"FCAPAC    OLD    .40 99.9  .50 100.0  .60 1500.5  .70", "FCAPAC    NEW    .80"}},
        {"a row whose ten thresholds are all set is written whole, the tenth threshold last",
         {1, ten, {.9f, .85f, .8f, .75f, .7f, .65f, .6f, .55f, .5f, .45f}},
         {2, {0}, {0.8f}},
         {"FCAPAC    OLD .9 6. .85 8. .8 10. .75 12. .7 15. .65 18. .6 21. .55 24. .5 30. .45 36.",
          "FDEPTH    NEW    .80"}},
        {"ten points are packed closely so that the reader takes them all; nine keep the columns",
         {1, {6, 8, 10, 12, 15, 18, 21, 24, 27, 0}, {.9f, .85f, .8f, .75f, .7f, .65f, .6f, .55f, .5f, .45f}},
         {1, {6, 8, 10, 12, 15, 18, 21, 24, 0}, {.9f, .85f, .8f, .75f, .7f, .65f, .6f, .55f, .5f}},
         {"FCAPAC    OLD .9 6. .85 8. .8 10. .75 12. .7 15. .65 18. .6 21. .55 24. .5 27. .45",
          "FCAPAC    NEW    .90  6.0  .85  8.0  .80 10.0  .75 12.0  .70 15.0  .65 18.0  .60 21.0  .55 24.0  "
          ".50"}},
        {"ten points with thresholds of a few hundred and decimals: packed under the kind's four letters, "
         "the ninth threshold ends in column 98 and the last fraction is read",
         {1,
          {117.5f, 168.5f, 219.5f, 270.5f, 321.5f, 372.5f, 423.5f, 474.5f, 569.5f, 0},
          {.85f, .84f, .83f, .82f, .81f, .79f, .78f, .77f, .76f, .75f}},
         {2, {0}, {0.8f}},
         {"FCAP OLD .85 117.5 .84 168.5 .83 219.5 .82 270.5 .81 321.5 .79 372.5 .78 423.5 .77 474.5 .76 "
          "569.5 .75",
          "FDEPTH    NEW    .80"}},
        {"ten thresholds of a few hundred, two of them whole: written without the point after the whole "
         "ones, so that the tenth fraction ends in column 98",
         {1, {0}, {0.8f}},
         {2,
          {117.5f, 168.5f, 219.5f, 270, 321.5f, 372, 423.5f, 474.5f, 525.5f, 600},
          {.85f, .84f, .83f, .82f, .81f, .79f, .78f, .77f, .76f, .75f}},
         {"FCAPAC    OLD    .80",
          "FDEP NEW .85 117.5 .84 168.5 .83 219.5 .82 270 .81 321.5 .79 372 .78 423.5 .77 474.5 .76 525.5 "
          ".75 600"}},
        {"ten thresholds above 1000 with decimals fit only as whole sizes: rounded half away from zero",
         {1,
          {1100.5f, 1200.2f, 1300.7f, 1400.5f, 1500.5f, 1600.4f, 1700.6f, 1800.5f, 1900.5f, 2500.5f},
          {1.0f, .9f, .8f, .7f, .6f, .5f, .4f, .35f, .3f, .3f}},
         {1, {0}, {0.8f}},
         {"FCAP OLD 1 1101 .9 1200 .8 1301 .7 1401 .6 1501 .5 1600 .4 1701 .35 1801 .3 1901 .3 2501",
          "FCAPAC    NEW    .80"}},
    };
    for (const Case& c : cases) {
        test::Bench b;
        State& s = b.state();
        // The empty entry 0 makes the index agree with the table rows, which count from 1.
        const Row* rows[3] = {nullptr, &c.old, &c.nu};
        for (int i = 1; i <= 2; ++i) {
            s.ICRIT[i] = static_cast<int16_t>(rows[i]->kind);
            // Entries past the end of a case's list keep their start-up values. The writer must
            // not reach them, since each shorter list ends with a threshold of 0.
            for (std::size_t j = 0; j < rows[i]->diam.size(); ++j) s.CRDIAM[i][j + 1] = rows[i]->diam[j];
            for (std::size_t j = 0; j < rows[i]->frac.size(); ++j) s.CRFRAC[i][j + 1] = rows[i]->frac[j];
        }
        setOrder(s, {});
        const std::vector<std::string> got = written(s);
        // With no conduits the two criteria cards are the last records, so comparing up to the end
        // also shows that nothing follows them.
        EXPECT_EQ(c.want, std::vector<std::string>(got.begin() + 8, got.end())) << c.label;
    }
}

TEST(WriteStore, SlopeModeWritesTheSlopeCardAndTheSlope) {
    test::Bench b;
    State& s = b.state();
    // setConduit still fills in the inverts 100 and 99. In slope mode they must not reach the
    // card, where the slope stands in place of the pair.
    s.SLOPMD = true;
    setConduit(s, 1, "MH1", "MH2", 1);
    s.SLOPE[1] = 0.0025f;
    s.LENGTH[1] = 0;  // no length: the length piece stays blank
    setConduit(s, 2, "MH2", "OUT", 1);
    s.SLOPE[2] = 12.5f;
    s.LENGTH[2] = 32767;
    setRoot(s, 1000, "OUT");
    setOrder(s, {1, 2, -1000});
    const std::vector<std::string> got = written(s);
    // Three head records, seven sections, the SLOPE card, one SUBSYSTEM card and four conduit
    // cards. The SLOPE card comes before the first SUBSYSTEM card and moves the rest down by one.
    ASSERT_EQ(16u, got.size());
    EXPECT_EQ(" SLOPE", got[10]);
    EXPECT_EQ("SUBSYSTEM   1", got[11]);
    EXPECT_EQ("MH1 MH2 .00250 CIRC 12 .0130 ", got[12]);
    EXPECT_EQ("MH2 OUT 12.50000 CIRC 12 .0130 32767 ", got[14]);
}

TEST(WriteStore, ConduitsInAnalysisOrderWithASubsystemCardAtEachChange) {
    test::Bench b;
    State& s = b.state();
    // The slot numbers are mixed on purpose: the order set below visits 3, 1, 4, 2, so a writer
    // that went through the slots by number would give another sequence.
    setConduit(s, 1, "B1", "X", 2);
    setConduit(s, 2, "C1", "Y", 5);
    setConduit(s, 3, "B0", "B1", 2);
    setConduit(s, 4, "C0", "C1", 2);
    setRoot(s, 1000, "X");
    setRoot(s, 999, "Y");
    // Two trees, each closed by its root. The subsystems met are 2, 2, 2 and 5, so a card is due
    // at the first conduit and at the last. The root between B1 and C0 writes nothing and does not
    // cause SUBSYSTEM 2 to be repeated.
    setOrder(s, {3, 1, -1000, 4, 2, -999});
    const std::vector<std::string> got = written(s);
    const std::string second = "         0         0      150.        0.         0         0";
    const std::vector<std::string> want = {
        "SUBSYSTEM   2",
        "B0 B1 100.00 99.00 CIRC 12 .0130 100 ",
        second,
        "B1 X 100.00 99.00 CIRC 12 .0130 100 ",
        second,
        "C0 C1 100.00 99.00 CIRC 12 .0130 100 ",
        second,
        "SUBSYSTEM   5",
        "C1 Y 100.00 99.00 CIRC 12 .0130 100 ",
        second,
    };
    // Guards the range below, which starts behind the three head records and the seven sections.
    ASSERT_GE(got.size(), 10u);
    EXPECT_EQ(want, std::vector<std::string>(got.begin() + 10, got.end()));
}

TEST(WriteStore, FieldsThatFillTheirColumnsAreKeptApart) {
    test::Bench b;
    State& s = b.state();
    s.SUBINF[1] = 12345678;  // fills I8
    s.SUBFPC[1] = 32767;
    s.SUBMAN[1] = 123.0f;  // too wide for F8.5: in its shortest form, never as asterisks
    setConduit(s, 1, "MANHOLE1", "MANHOLE2", 1);
    // This invert and the next can be held exactly in single precision, so the digits expected on
    // the card do not depend on rounding.
    s.UPELEV[1] = 1234567.5f;  // fills F10.2
    s.DNELEV[1] = 1234566.25f;
    s.ISHAPE[1] = 4;
    s.RISE[1] = 12000;  // fill I5
    s.SPAN[1] = 24000;
    s.BOT[1] = 32767;
    s.XMANN[1] = 0.013f;
    s.LENGTH[1] = 32767;
    s.INFLOW[1] = 1234567890;  // fills I10
    s.IPOP[1] = 150;
    s.FPC[1] = 1.0e9f;  // too wide for F10.0
    s.UPP[1] = 0.4f;    // below the half that F10.0 shows: keeps its decimal
    s.INFILT[1] = 2000000000;
    s.IPUMP[1] = 1000000000;
    setRoot(s, 1000, "MANHOLE2");
    setOrder(s, {1, -1000});
    const std::vector<std::string> got = written(s);
    // The value takes all eight columns of its field, so a blank is added in front. Without it the
    // subsystem number would run into it as 112345678.
    EXPECT_EQ("INFI       1 12345678", got[3]);
    // With five decimals the value is 123.00000, nine characters for a field of eight.
    EXPECT_EQ("MANN       1 123", got[4]);
    EXPECT_EQ("FLPC       1   32767", got[5]);
    EXPECT_EQ("MANHOLE1 MANHOLE2 1234567.50 1234566.25 TRAP 12000 24000 32767 .0130 32767 ", got[11]);
    // 1.0e9 in F10.0 would need eleven characters with its point, so it is written as 1E9 behind
    // one blank. The last two values fill their ten columns and get a blank in front, while the
    // 1234567890 at the start of the card needs none.
    EXPECT_EQ("1234567890       150 1E9        .4 2000000000 1000000000", got[12]);
}

// The first conduit card squeezed as it is built: a name of eight columns is
// taken as one word when no blank follows its first character, and a character
// at a time otherwise; a number field after its leading blanks. Each row is a
// name or a number on one side of those edges, with the card written by hand.
TEST(WriteStore, FirstCardSqueezedFieldByField) {
    struct Row {
        const char* label;
        std::string up, dn;
        float upelev, dnelev;
        const char* want;
    };
    // The blanks that fill a short name up to eight columns shrink to one, and so does a run
    // inside a name: "M  2" comes out as "M 2". A blank name leaves nothing at all, not even a
    // second blank. Numbers lose the zero before the point, so -0.25 is -.25.
    const Row rows[] = {
        {"short names after their blanks", "MH1", "MH2", 100.0f, 99.0f,
         "MH1 MH2 100.00 99.00 CIRC 12 .0130 100 "},
        {"names that fill their eight columns", "MANHOLE1", "MANHOLE2", 100.0f, 99.0f,
         "MANHOLE1 MANHOLE2 100.00 99.00 CIRC 12 .0130 100 "},
        {"one character", "X", "Y", 100.0f, 99.0f, "X Y 100.00 99.00 CIRC 12 .0130 100 "},
        {"a blank inside a name", "MH 1", "M  2", 100.0f, 99.0f, "MH 1 M 2 100.00 99.00 CIRC 12 .0130 100 "},
        {"a blank after a name", "AB ", "MH2", 100.0f, 99.0f, "AB MH2 100.00 99.00 CIRC 12 .0130 100 "},
        {"a blank name", "MH1", "", 100.0f, 99.0f, "MH1 100.00 99.00 CIRC 12 .0130 100 "},
        {"a control character in front is indented", "\x01MH", "MH2", 100.0f, 99.0f,
         " \x01MH MH2 100.00 99.00 CIRC 12 .0130 100 "},
        {"inverts that fill their columns", "MH1", "MH2", 1234567.5f, -123456.5f,
         "MH1 MH2 1234567.50 -123456.50 CIRC 12 .0130 100 "},
        {"a negative invert below one", "MH1", "MH2", -0.25f, -0.5f, "MH1 MH2 -.25 -.50 CIRC 12 .0130 100 "},
    };
    for (const Row& r : rows) {
        test::Bench b;
        State& s = b.state();
        setConduit(s, 1, r.up, r.dn, 1);
        s.UPELEV[1] = r.upelev;
        s.DNELEV[1] = r.dnelev;
        // The root takes the same downstream name as the conduit, so each row remains a complete
        // tree of one conduit.
        setRoot(s, 1000, r.dn);
        setOrder(s, {1, -1000});
        // at() throws if the writer gave fewer records, where an index would read past the end.
        EXPECT_EQ(r.want, written(s).at(11)) << r.label;
    }
}

// Values that the layout's fixed decimals or columns would have the reader
// take for something else: each is written so that it reads back as itself.
TEST(WriteStore, ValuesTheLayoutWouldHaveReadBackAsSomethingElse) {
    struct Case {
        const char* label;
        // Runs after the plain conduit, its root and the order are in place, so it can override
        // any of them and the defaults as well.
        std::function<void(State&)> set;  // changes conduit 1, MH1 to OUT
        std::vector<std::string> want;    // records that must be among those written
    };
    const std::string plainSecond = "         0         0      150.        0.         0         0";
    const Case cases[] = {
        {"flow per capita and upstream miles below one half keep the decimals they need",
         [](State& s) {
             // Without decimals both this and the 0.25 below would show as 0. and be lost.
             s.FPC[1] = 0.4f;
             s.UPP[1] = 0.25f;
         },
         {"         0         0        .4       .25         0         0"}},
        {"one half and more rounds to a whole number",
         [](State& s) {
             // The 2.5 tells the rounding rule: it must give 3, where half to even would give 2.
             s.FPC[1] = 0.5f;
             s.UPP[1] = 2.5f;
         },
         {"         0         0        1.        3.         0         0"}},
        {"a criteria threshold below 0.05",
         [](State& s) {
             // Entry 0 is the unused slot, so the row has thresholds 0.04 and 12 and then the end
             // mark. With one decimal 0.04 would become .0, and a threshold of zero ends the row,
             // so the points behind it would be lost. The fractions stay at the start-up .80.
             s.CRDIAM[1] = {0, 0.04f, 12, 0};
         },
         {"FCAPAC    OLD    .80  .04  .80 12.0  .80"}},
        {"a length of 1, which the reader would not take as a length",
         [](State& s) { s.LENGTH[1] = 1; },
         {"MH1 OUT 100.00 99.00 CIRC 12 .0130 1.5 "}},
        {"no flow per capita against a default that is not 0",
         [](State& s) { s.FPC[1] = 0.0f; },
         {"         0         0    .00001        0.         0         0"}},
        {"a Manning coefficient below 0.00005",
         [](State& s) { s.XMANN[1] = 0.00004f; },
         {"MH1 OUT 100.00 99.00 CIRC 12 .00004 100 "}},
        {"a default Manning coefficient below 0.000005",
         [](State& s) { s.SUBMAN[1] = 0.000003f; },
         {"MANN       1 .000003"}},
        {"a slope below 0.000005",
         [](State& s) {
             // In slope mode the card carries five decimals, which would turn 0.000003 into
             // .00000.
             s.SLOPMD = true;
             s.SLOPE[1] = 0.000003f;
         },
         {"MH1 OUT .000003 CIRC 12 .0130 100 "}},
        {"inverts that two decimals would make equal",
         [](State& s) {
             // At two decimals both inverts would be 100.00 and the fall of the conduit would be
             // gone, so both get a third decimal.
             s.UPELEV[1] = 100.004f;
             s.DNELEV[1] = 100.001f;
         },
         {"MH1 OUT 100.004 100.001 CIRC 12 .0130 100 "}},
        {"inverts that two decimals keep apart",
         [](State& s) {
             // Here two decimals still give different values, 100.01 and 100.00, so the usual form
             // stays although each invert is rounded.
             s.UPELEV[1] = 100.006f;
             s.DNELEV[1] = 100.004f;
         },
         {"MH1 OUT 100.01 100.00 CIRC 12 .0130 100 "}},
        {"equal inverts stay equal",
         [](State& s) { s.UPELEV[1] = s.DNELEV[1] = 100.0f; },
         {"MH1 OUT 100.00 100.00 CIRC 12 .0130 100 "}},
        {"a default Manning coefficient the reader would take as a length is left off the conduit card",
         [](State& s) { s.SUBMAN[1] = s.XMANN[1] = 2.0f; },
         {"MANN       1 2.00000", "MH1 OUT 100.00 99.00 CIRC 12 100 "}},
        {"so is a default of 0",
         [](State& s) { s.SUBMAN[1] = s.XMANN[1] = 0.0f; },
         {"MANN       1  .00000", "MH1 OUT 100.00 99.00 CIRC 12 100 "}},
        {"one that is no longer the default is left off too, never read as a length",
         [](State& s) {
             // SUBMAN[1] remains at .013, so this conduit does not match its default. Written out,
             // 100 would stand where the reader looks for a coefficient or a length, and it is
             // left off for that reason.
             s.XMANN[1] = 100.0f;  // the default when the conduit was read; a later card changed it
         },
         {"MH1 OUT 100.00 99.00 CIRC 12 100 "}},
        {"a coefficient of 0.08 is one, even where the default is not",
         [](State& s) {
             // What decides is the conduit's own value, not the default: .08 can be told from a
             // length and is written, though a default of 2.0 would not be.
             s.SUBMAN[1] = 2.0f;
             s.XMANN[1] = 0.08f;
         },
         {"MH1 OUT 100.00 99.00 CIRC 12 .0800 100 "}},
        {"a name that begins with a control character is indented",
         [](State& s) { s.UPNODE[1] = A(8, "\x01MH1"); },
         {" \x01MH1 OUT 100.00 99.00 CIRC 12 .0130 100 ", plainSecond}},
        {"so is one that begins with DEL",
         [](State& s) { s.UPNODE[1] = A(8, "\x7FMH1"); },
         {" \x7FMH1 OUT 100.00 99.00 CIRC 12 .0130 100 "}},
        {"and one that begins above the printable range",
         [](State& s) { s.UPNODE[1] = A(8, "\xC3\x84MH1"); },
         {" \xC3\x84MH1 OUT 100.00 99.00 CIRC 12 .0130 100 "}},
        {"a name that begins with the last printable character is not",
         [](State& s) { s.UPNODE[1] = A(8, "~MH1"); },
         {"~MH1 OUT 100.00 99.00 CIRC 12 .0130 100 "}},
    };
    for (const Case& c : cases) {
        test::Bench b;
        State& s = b.state();
        setConduit(s, 1, "MH1", "OUT", 1);
        setRoot(s, 1000, "OUT");
        setOrder(s, {1, -1000});
        // Must come after the three calls above, as setConduit would overwrite most of what the
        // case changes.
        c.set(s);
        const std::vector<std::string> got = written(s);
        // The records are looked up anywhere in the output, because a case may shift them: slope
        // mode, for one, adds a card in front of the conduits.
        for (const std::string& w : c.want)
            EXPECT_NE(got.end(), std::find(got.begin(), got.end(), w)) << c.label << ": no record\n" << w;
    }
}

TEST(WriteStore, StopsAtTheFirstFailedWrite) {
    test::Bench b;
    State& s = b.state();
    setConduit(s, 1, "MH1", "OUT", 1);
    setRoot(s, 1000, "OUT");
    setOrder(s, {1, -1000});
    // This network gives 13 records: three at the head, seven sections, the SUBSYSTEM card and two
    // for the conduit. The failures hit the first record, the first section and the very last
    // record.
    for (int n : {1, 4, 13}) {
        LinesOut out(n);
        // The writer must report the failure and stop: when record 4 fails, exactly the three
        // before it have been taken.
        EXPECT_FALSE(writeStore(s, out)) << n;
        EXPECT_EQ(static_cast<std::size_t>(n - 1), out.lines.size()) << n;
    }
    LinesOut whole(14);  // one past the last record
    EXPECT_TRUE(writeStore(s, whole));
    EXPECT_EQ(13u, whole.lines.size());
}

// --- The dialogue -------------------------------------------------------------

// A fresh state whose console reads the given typed lines and whose files
// are held in memory, with one conduit MH1 to OUT in its tables.
struct FakeBench {
    // Has to be declared before the two references, since members are set up in the order of their
    // declaration and both references point into it. For the same reason a copy of this struct
    // would still refer to the tables of the original.
    test::Bench bench;
    State& s;
    test::MemoryFiles& fs;
    explicit FakeBench(const std::string& input) : bench(input), s(bench.state()), fs(bench.files()) {
        setConduit(s, 1, "MH1", "OUT", 1);
        setRoot(s, 1000, "OUT");
        setOrder(s, {1, -1000});
    }
    std::string out() const { return bench.out(); }
    // What writeStore gives for the tables, as file text.
    std::string records() {
        // Works from the tables as they are at the time of the call. The tests call it after
        // STORE, so it gives the expected file as long as STORE leaves the tables as they were.
        LinesOut lines;
        writeStore(s, lines);
        return lines.text();
    }
};

const std::string kAsk =
    " \aINDICATE THE FILE IN WHICH TO STORE THE UPDATED DATA.\n"
    " SPECIFY DRIVE AND PATH IF NECESSARY.\n";

std::string confirm(const std::string& name20, bool exists) {
    // The caller passes the name already filled up to twenty columns, as the dialogue prints it.
    // The wording is compared letter by letter, including "THIS A NEW FILE.".
    return "\nWILL WRITE UPDATED VERSION OF DATA ON FILE " + name20 + "\n" +
           (exists ? "THE FILE BY THIS NAME EXISTS AND WILL BE OVERWRITTEN.\n" : "THIS A NEW FILE.\n") +
           "INDICATE YES TO CONFIRM, NO TO CANCEL STORE COMMAND.\n";
}

const std::string kNew20 = "NEW.DAT             ";

TEST(Store, WritesANewFileAfterYes) {
    FakeBench b("NEW.DAT\nYES\n");
    STORE(b.s);
    // The console echoes each line it reads behind I>, so the transcript shows the questions and
    // the points at which input was taken.
    EXPECT_EQ(kAsk + "I>NEW.DAT\n" + confirm(kNew20, false) + "I>YES\nSTORE SUCCESSFULLY COMPLETED.\n",
              b.out());
    // Checked before the content, because the index operator of a map would add an empty entry for
    // a name that is not there.
    ASSERT_EQ(1u, b.fs.files.count("NEW.DAT"));
    EXPECT_EQ(b.records(), b.fs.files["NEW.DAT"]);
}

TEST(Store, NameAndAnswerOnOneLineReplaceAnExistingFile) {
    // The answer waits on the same line as the name. The question is still printed, but no second
    // line is read, so the transcript has a single echo.
    FakeBench b("OLD.DAT YES\n");
    b.fs.files["OLD.DAT"] = "GRAVO\nSOMETHING ELSE\n";
    STORE(b.s);
    EXPECT_EQ(
        kAsk + "I>OLD.DAT YES\n" + confirm("OLD.DAT             ", true) + "STORE SUCCESSFULLY COMPLETED.\n",
        b.out());
    EXPECT_EQ(b.records(), b.fs.files["OLD.DAT"]);
}

TEST(Store, AnyOtherAnswerRepeatsTheQuestionWithTheRestOfTheLineDropped) {
    // If the YES behind MAYBE were kept, it would answer the repeated question and the file would
    // be written one line too soon. As it is dropped, the question appears three times before the
    // last line confirms.
    FakeBench b("NEW.DAT\nMAYBE YES\n12\nYES\n");
    STORE(b.s);
    EXPECT_EQ(kAsk + "I>NEW.DAT\n" + confirm(kNew20, false) + "I>MAYBE YES\n" + confirm(kNew20, false) +
                  "I>12\n" + confirm(kNew20, false) + "I>YES\nSTORE SUCCESSFULLY COMPLETED.\n",
              b.out());
    EXPECT_EQ(1u, b.fs.files.count("NEW.DAT"));
}

TEST(Store, CancelWordsAndNoWriteNothing) {
    struct Case {
        const char* label;
        std::string input;
        std::string want;
    };
    const std::string cancelled = "STORE COMMAND CANCELLED.\n";
    // CANC shows that four letters are enough for CANCEL. A name of 20 characters is refused
    // before the confirmation is asked, so those transcripts have no question in them; 19 is the
    // longest that passes.
    const Case cases[] = {
        {"CANCEL for the name", "CANCEL\n", kAsk + "I>CANCEL\n" + cancelled},
        {"ERROR for the name", "ERROR\n", kAsk + "I>ERROR\n" + cancelled},
        {"NO at the confirmation", "NEW.DAT NO\n",
         kAsk + "I>NEW.DAT NO\n" + confirm(kNew20, false) + cancelled},
        {"CANCEL at the confirmation", "NEW.DAT\nCANC\n",
         kAsk + "I>NEW.DAT\n" + confirm(kNew20, false) + "I>CANC\n" + cancelled},
        {"ERROR at the confirmation", "NEW.DAT\nERROR\n",
         kAsk + "I>NEW.DAT\n" + confirm(kNew20, false) + "I>ERROR\n" + cancelled},
        {"a name of 20 characters", "ABCDEFGHIJKLMNOPQRST\n",
         kAsk + "I>ABCDEFGHIJKLMNOPQRST\n \aILLEGAL DISK FILE NAME.\n" + cancelled},
        {"a longer name", "ABCDEFGHIJKLMNOPQRSTUVWXYZ\n",
         kAsk + "I>ABCDEFGHIJKLMNOPQRSTUVWXYZ\n \aILLEGAL DISK FILE NAME.\n" + cancelled},
    };
    for (const Case& c : cases) {
        FakeBench b(c.input);
        STORE(b.s);
        EXPECT_EQ(c.want, b.out()) << c.label;
        // The file system starts empty, so this also catches a file that was created and then
        // given up.
        EXPECT_TRUE(b.fs.files.empty()) << c.label;
    }
}

TEST(Store, NameOfNineteenCharactersIsAccepted) {
    // Nineteen characters leave one blank in the name's twenty columns, as the confirmation below
    // shows.
    FakeBench b("ABCDEFGHIJKLMNOPQRS YES\n");
    STORE(b.s);
    EXPECT_EQ(kAsk + "I>ABCDEFGHIJKLMNOPQRS YES\n" + confirm("ABCDEFGHIJKLMNOPQRS ", false) +
                  "STORE SUCCESSFULLY COMPLETED.\n",
              b.out());
    EXPECT_EQ(1u, b.fs.files.count("ABCDEFGHIJKLMNOPQRS"));
}

TEST(Store, FailuresLeaveTheOldFileAndCancel) {
    struct Case {
        const char* label;
        // Each of the three numbers says which call is to fail, counted from 1; 0 lets all of them
        // succeed.
        int failOpenAt;
        int failWriteAt;
        int failCommitAt;
        std::string message;
    };
    // Write 12 is the conduit's first card and write 13 the last of the file. A failing commit
    // comes after all 13 records were written and still has to count as an error in writing.
    const Case cases[] = {
        {"file cannot be created", 1, 0, 0, "ERROR IN OPENING FILE OLD.DAT             \n"},
        {"first write fails", 0, 1, 0, "ERROR IN WRITING FILE OLD.DAT             \n"},
        {"a conduit card fails", 0, 12, 0, "ERROR IN WRITING FILE OLD.DAT             \n"},
        {"last record fails", 0, 13, 0, "ERROR IN WRITING FILE OLD.DAT             \n"},
        {"commit fails", 0, 0, 1, "ERROR IN WRITING FILE OLD.DAT             \n"},
    };
    for (const Case& c : cases) {
        FakeBench b("OLD.DAT YES\n");
        b.fs.files["OLD.DAT"] = "GRAVO\nTHE OLD ONE\n";
        b.fs.failOpenAt = c.failOpenAt;
        b.fs.failWriteAt = c.failWriteAt;
        b.fs.failCommitAt = c.failCommitAt;
        STORE(b.s);
        EXPECT_EQ(kAsk + "I>OLD.DAT YES\n" + confirm("OLD.DAT             ", true) + c.message +
                      "STORE COMMAND CANCELLED.\n",
                  b.out())
            << c.label;
        // Even after twelve good writes the old text is intact, so the new records must not
        // replace the file before the commit.
        EXPECT_EQ("GRAVO\nTHE OLD ONE\n", b.fs.files["OLD.DAT"]) << c.label;
        EXPECT_FALSE(b.s.store) << c.label << ": no store file left open";
    }
}

TEST(Store, OntoTheLoadedFileClosesAndReopensIt) {
    for (bool fail : {false, true}) {
        FakeBench b("NET.DAT YES\n");
        b.fs.files["NET.DAT"] = "GRAVO\nLOADED\n";
        // The name of the loaded file is held blank-filled to twenty columns, while the file
        // system is asked for it without the blanks. STORE has to see that the two mean the same
        // file.
        b.s.FILENM = "NET.DAT             ";
        b.s.data = b.fs.openRead("NET.DAT");
        // Failing at the fifth record stops the store halfway, after the data file was closed, so
        // the reopening is tested on the error path too.
        b.fs.failWriteAt = fail ? 5 : 0;
        STORE(b.s);
        // Closed before it is written, open again afterwards.
        EXPECT_EQ((std::vector<std::string>{"read NET.DAT", "close NET.DAT", "write NET.DAT",
                                            fail ? "discard NET.DAT" : "commit NET.DAT", "read NET.DAT"}),
                  b.fs.log)
            << fail;
        // Stops the test here if the file was not opened again, as the next lines use the pointer.
        ASSERT_TRUE(b.s.data) << fail;
        std::string first;
        // Getting the first record shows that reading starts again from the top. Both versions of
        // the file begin with GRAVO, so the comparison of the contents below is what tells them
        // apart.
        ASSERT_TRUE(b.s.data->readLine(first));
        EXPECT_EQ("GRAVO", first);
        EXPECT_EQ(fail ? "GRAVO\nLOADED\n" : b.records(), b.fs.files["NET.DAT"]) << fail;
    }
}

TEST(Store, AnotherNameLeavesTheDataFileAlone) {
    // The typed name begins with the loaded one and has one character more, so a comparison of
    // just the leading part would take them for the same file.
    FakeBench b("NET.DAT2 YES\n");
    b.fs.files["NET.DAT"] = "GRAVO\nLOADED\n";
    b.s.FILENM = "NET.DAT             ";
    b.s.data = b.fs.openRead("NET.DAT");
    // Only an address to compare with later; the state goes on owning the file. The same address
    // afterwards shows that it was not replaced by a newly opened one.
    InFile* before = b.s.data.get();
    STORE(b.s);
    EXPECT_EQ(before, b.s.data.get());
    EXPECT_EQ("GRAVO\nLOADED\n", b.fs.files["NET.DAT"]);
}

TEST(Store, OnDiskTheFileHoldsExactlyTheRecords) {
    test::ScratchDir dir;
    // Far longer than the thirteen new records, so if the file were overwritten without being cut
    // to length, the rest of the old text would remain and the comparison would fail.
    dir.write("NEW.DAT", "GRAVO\nA MUCH LONGER OLD FILE\n" + std::string(5000, 'X') + "\n");
    DiskFiles files(dir.path());
    // One line for each of the two STORE calls below; the second names a directory that is never
    // created.
    test::Bench b("NEW.DAT YES\nNODIR/NEW.DAT YES\n", files);
    State& s = b.state();
    setConduit(s, 1, "MH1", "OUT", 1);
    setRoot(s, 1000, "OUT");
    setOrder(s, {1, -1000});
    STORE(s);
    LinesOut lines;
    writeStore(s, lines);
    EXPECT_EQ(lines.text(), dir.read("NEW.DAT"));
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) left.push_back(e.path().filename());
    EXPECT_EQ(std::vector<std::string>{"NEW.DAT"}, left) << "no temporary file is left";

    // Drops the transcript of the first store, so that the second can be compared as a whole.
    b.clearOut();
    STORE(s);  // a directory that does not exist
    // The question calls it a new file, since none by that name exists. The absent directory comes
    // to light when the file is opened, after the YES.
    EXPECT_EQ(kAsk + "I>NODIR/NEW.DAT YES\n" + confirm("NODIR/NEW.DAT       ", false) +
                  "ERROR IN OPENING FILE NODIR/NEW.DAT       \nSTORE COMMAND CANCELLED.\n",
              b.out());
}

// A user without the superuser's rights stores onto a file they may write in
// a directory that takes no new file: the file is overwritten where it is.
TEST(Store, AsAnUnprivilegedUserOntoAWritableFileInAReadOnlyDirectory) {
    test::UserDir dir;
    if (!dir.ok()) GTEST_SKIP() << dir.why();
    const std::string path = dir.path() + "/NET.DAT";
    {
        // The inner block closes the stream, and so writes its text out, before the owner is
        // changed and the file is stored onto.
        std::ofstream old(path);
        old << "GRAVO\nTHE OLD ONE\n";
    }
    const test::User user = test::unprivilegedUser();
    // Only the superuser may give a file away. Run by anyone else, the test already owns the file
    // it has just made, and no change is needed.
    if (::geteuid() == 0) {
        ASSERT_EQ(0, ::chown(path.c_str(), user.uid, user.gid));
    }
    // Takes away the right to create files here, so no temporary file can be made beside the old
    // one. The file's own permissions are not affected and still allow writing.
    ASSERT_EQ(0, ::chmod(dir.path().c_str(), 0555));
    std::string want;
    const test::Outcome o = test::asUnprivileged([&]() -> std::string {
        DiskFiles files(dir.path());
        test::Bench b("NET.DAT YES\n", files);
        State& s = b.state();
        setConduit(s, 1, "MH1", "OUT", 1);
        setRoot(s, 1000, "OUT");
        setOrder(s, {1, -1000});
        STORE(s);
        const std::string said = kAsk + "I>NET.DAT YES\n" + confirm("NET.DAT             ", true) +
                                 "STORE SUCCESSFULLY COMPLETED.\n";
        // The outcome goes back as text: empty when the transcript is as expected, otherwise the
        // transcript itself, which the check below then prints as the failure.
        return b.out() == said ? "" : b.out();
    });
    if (!o.ran) GTEST_SKIP() << o.failure;
    EXPECT_EQ("", o.failure);
    // Needs no input, since it does not run the dialogue. It holds the same network as the one
    // stored above and gives the records the file should contain.
    FakeBench tables("");
    EXPECT_EQ(tables.records(), test::readFile(path));
}

// --- Round trip ------------------------------------------------------------

// A slope-mode data set whose values fill the writer's fields: two-digit
// subsystem numbers after a pair, an eight-digit default, thresholds of 100
// and more, a population that fills its field, ten-digit flows.
const char* const kWide =
    "GRAVO\n"
    "SLOPE MODE NETWORK WITH WIDE VALUES\n"
    "21212\n"
    "INFI 1 100 12 12345678\n"
    "MANN 1 .012 12 .015\n"
    "FLPC 1 150 12 80\n"
    "PEAK 3.5 2.25 1.5\n"
    "POPULATION 0 10000 12345678\n"
    "FDEP OLD .5 99.9 .6 150 .75 1500 .9\n"
    "FCAP NEW .8\n"
    "SLOPE\n"
    "SUBS 12\n"
    "A1 A2 .0025 TRAP 24 36 12 .013 250\n"
    "1234567890 150 75.5 0.4 2000000000 0\n"
    "A2 OUT .00125 12000 400\n"
    "0 0 0 0 0 1000000000\n"
    "SUBS 1\n"
    "B1 OUT2 0.01 HORS 30 32767 32767\n"
    "0 20\n";

// Rows of ten points, which the fixed columns would carry past the last column
// the reader takes, and a one-point peaking table, which keeps the second
// start-up point behind it.
const char* const kLongRows =
    "GRAVO\n"
    "TEN POINT CRITERIA AND A ONE POINT PEAKING TABLE\n"
    "11111\n"
    "PEAK .5\n"
    "POPULATION 0\n"
    "FCAP OLD .9 6 .85 8 .8 10 .75 12 .7 15 .65 18 .6 21 .55 24 .5 27 .45\n"
    "FDEP NEW .9 117 .85 168 .8 219 .75 270 .7 321 .65 372 .6 423 .55 474 .5 569 .45\n"
    "MH1 OUT 100 99 12 .013 100\n"
    "0 10\n";

// Criteria rows of ten fractions and ten thresholds, with no end mark; the
// second needs the narrowest lossless form to fit.
const char* const kEndlessRows =
    "GRAVO\n"
    "CRITERIA ROWS WITHOUT AN END MARK\n"
    "11111\n"
    "FCAP OLD .9 6 .85 8 .8 10 .75 12 .7 15 .65 18 .6 21 .55 24 .5 30 .45 36\n"
    "FDEP NEW .85 117.5 .84 168.5 .83 219.5 .82 270 .81 321.5 .79 372 .78 423.5 .77 474.5 .76 525.5 .75 600\n"
    "MH1 OUT 100 99 12 .013 100\n"
    "0 10\n";

TEST(StoreRoundTrip, StoredFileLoadsBackAndStoresIdentically) {
    struct Case {
        const char* label;
        std::string text;
        // The empty default lets a case leave the list out when the round trip alone is of
        // interest.
        std::vector<std::string> stored = {};  // records the stored file must hold
    };
    // In the last case MH1 is read while the default flow is 0, and MH2 after it has become 80.
    // The stored file has one FLPC card ahead of both conduits, so MH1 would now meet a default of
    // 80. Its flow is therefore written as .00001 instead of 0.
    const Case cases[] = {
        {"example network", test::readFile(std::string(GRAVO_EXAMPLES_DIR) + "/EXAMPLE.DAT")},
        {"slope mode, values that fill their fields", kWide},
        {"ten-point criteria rows, one-point peaking table", kLongRows},
        {"criteria rows of ten points without an end mark",
         kEndlessRows,
         {"FCAPAC    OLD .9 6. .85 8. .8 10. .75 12. .7 15. .65 18. .6 21. .55 24. .5 30. .45 36.",
          "FDEP NEW .85 117.5 .84 168.5 .83 219.5 .82 270 .81 321.5 .79 372 .78 423.5 .77 474.5 "
          ".76 525.5 .75 600"}},
        {"no flow per capita where the default read later is not 0",
         "GRAVO\nDEFAULT AFTER THE FIRST CONDUIT\n11111\nFLPC 1 0\n"
         "MH1 OUT 100 99 12 .013 100\n0 10\n"
         "FLPC 1 80\nCOND\nMH2 MH1 101 100.5 12 .013 100\n0 10\n",
         {"         0        10    .00001        0.         0         0",
          "         0        10       80.        0.         0         0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Both benches share these files, which is how the second can load the ONE.DAT that the
        // first has stored.
        test::MemoryFiles mem;
        mem.files["NET.DAT"] = c.text;
        test::Bench first("ONE.DAT YES\n", mem);
        test::loadNetwork(first.state(), "NET.DAT");
        STORE(first.state());
        EXPECT_NE(std::string::npos, first.out().find("STORE SUCCESSFULLY COMPLETED."));
        EXPECT_EQ(0, first.state().IREORD) << "the order was rebuilt";

        test::Bench second("TWO.DAT YES\n", mem);
        test::loadNetwork(second.state(), "ONE.DAT");
        STORE(second.state());
        EXPECT_NE(std::string::npos, second.out().find("STORE SUCCESSFULLY COMPLETED."));

        // Equal texts show that storing settles at once: what was read back is written in the same
        // form again.
        EXPECT_EQ(mem.files["ONE.DAT"], mem.files["TWO.DAT"]);
        // A value dropped by the first store would be absent from both files and leave them equal,
        // so the tables are compared as well.
        test::expectSameNetwork(first.state(), second.state());
        // The line ends placed around each record in the search make it match a whole record and
        // not a part of a longer one.
        for (const std::string& rec : c.stored)
            EXPECT_NE(std::string::npos, mem.files["ONE.DAT"].find("\n" + rec + "\n")) << rec;
    }
}

}  // namespace
}  // namespace gravo
