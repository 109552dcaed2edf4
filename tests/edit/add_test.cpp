// ADD: the dialogue through typed lines (prompts, ERROR going back, cancel,
// bad answers and their retries, the refusals), and the linking of the new
// conduit into the trees, with the invariants checked after every edit.
#include "edit/add.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/finish.h"
#include "edit/fixture.h"
#include "input/dialog.h"
#include "network/struct.h"
#include "platform/format.h"
#include "support/verify.h"

namespace gravo {
namespace {

using test::BEL;
using test::lines;
using test::Loaded;
using test::slotOf;
using test::tables;
using test::typed;

// Two trees: MH1 -> MH2 -> OUT1 in subsystem 1 and MH5 -> OUT2 in
// subsystem 2. Slots 1 to 3 hold the conduits; OUT1 is slot 1000, OUT2 999.
const std::string NET =
    "GRAVO\n"
    "EDIT TEST NETWORK\n"
    "11111\n"
    "INFI 1 500 2 700\n"
    "MANN 1 .013 2 .012\n"
    "FLPC 1 100 2 120\n"
    "SUBSYSTEM 1\n"
    "MH1 MH2 105.0 104.0 12 .013 200\n"
    "0 100\n"
    "MH2 OUT1 104.0 103.0 15 .013 250\n"
    "0 200\n"
    "SUBSYSTEM 2\n"
    "MH5 OUT2 110.0 108.0 10 .013 300\n"
    "0 50\n";

// The same network in slope mode.
const std::string SLOPED =
    "GRAVO\n"
    "EDIT TEST NETWORK, SLOPES\n"
    "11111\n"
    "SLOPE\n"
    "SUBSYSTEM 1\n"
    "MH1 MH2 .005 12 .013 200\n"
    "0 100\n"
    "MH2 OUT1 .004 15 .013 250\n"
    "0 200\n";

const std::string STEP1 = lines({
    "INDICATE THE UPSTREAM MANHOLE, THE UPSTREAM INVERT ELEVATION,",
    " THE DOWNSTREAM MANHOLE, THE DOWNSTREAM INVERT ELEVATION",
    " AND THE SUBSYSTEM NUMBER.",
});
// One slope stands in for the two inverts and is asked after both manholes, so the answers run MH3
// MH2 .006 1.
const std::string STEP1SLOPE = lines({
    "INDICATE THE UPSTREAM MANHOLE, THE DOWNSTREAM MANHOLE",
    " THE CONDUIT SLOPE AND THE SUBSYSTEM NUMBER.",
});
const std::string STEP2 = lines({
    "INDICATE THE MANNING COEFFICIENT, PIPE LENGTH",
    "AND THE CROSS-SECTION SHAPE (CIRC, RECT, OBLO, TRAP, TRIA OR HORS).",
});
const std::string DIAM = lines({"INPUT THE DIAMETER FOR THIS CONDUIT."});
const std::string RISESPAN = lines({"INDICATE THE RISE AND SPAN FOR THIS CONDUIT."});
const std::string RISESPANBOT = lines({"INDICATE THE RISE, SPAN AND BOTTOM FOR THIS CONDUIT."});
const std::string STEP3 = lines({
    BEL + "ENTER (1) THE INFLOW CONSTANT,   (2) THE POPULATION INCIDENT ON THIS PIPE",
    " (3)THE MILES OF UPSTREAM OF UNMODELLED UPSTREAM PIPE AND",
    " (4) THE PUMP CAPACITY (GPD).",
});
const std::string STEP4 = lines({
    BEL + "ENTER THE PER CAPITA INFLOW AND THE INFILTRATION RATE FOR THIS PIPE.",
    " ENTER NEGATIVE NUMBERS FOR SUBSYSTEM DEFAULT VALUES.",
});
// Stands before the question of the step to be repeated. What was left of the typed line is
// dropped, so the rows give their new answers on new lines.
const std::string RETRY = lines({"", BEL + "ERROR       TRY AGAIN "});
// Repeats just the question for the dimensions. The Manning coefficient, length and shape already
// given are kept, so the rows answer with 12 or 12 24 6 alone.
const std::string DIMRETRY =
    lines({BEL + "CROSS SECTION-DIMENSIONS IMPROPERLY ENTERED.   ANOTHER CHANCE COMING."});
const std::string CANCELLED = lines({BEL + "ADD COMMAND HAS BEEN CANCELLED."});
const std::string THANKS = lines({BEL + "THANK YOU.", ""});
// Appears when both manholes are new, as with NEW1 and NEW2. A separate tree is allowed, so this
// is a notice and the conduit is still added.
const std::string NEITHER = lines({
    "NEITHER THE UPSTREAM NOR DOWNSTREAM MANHOLE CURRENTLY EXISTS.",
    "YOU PROBABLY WILL WANT TO CONNECT THIS CONDUIT TO OTHERS BEFORE",
    " ENTERING THE NEXT RUN COMMAND.",
});

// The usual answers: MH3 at 106.2 into MH2 at 105.0, subsystem 1; Manning
// .013, length 350, circular of 12; population 120; the defaults.
const std::string L1 = "MH3 106.2 MH2 105.0 1";
// The 12 is on the same line as the shape, so the question for the diameter is written and
// answered at once. That is why the expected texts have DIAM with no typed line behind it.
const std::string L2 = "0.013 350 CIRC 12";
const std::string L3 = "0 120 0 0";
// Both are negative, so the conduit takes the rates of subsystem 1: 100 per capita and an
// infiltration of 500.
const std::string L4 = "-1 -1";
// This string and the three below are joined at start-up in the order of their definitions, so
// each has to stay below the pieces it is built from.
const std::string TO_STEP2 = STEP1 + typed(L1) + STEP2;
const std::string FROM_STEP3 = STEP3 + typed(L3) + STEP4 + typed(L4) + THANKS;
// The tail a row ends in tells where the dialogue was set back to: FROM_STEP2 when step 2 is asked
// again, WHOLE when it starts over from step 1.
const std::string FROM_STEP2 = STEP2 + typed(L2) + DIAM + FROM_STEP3;
const std::string WHOLE = STEP1 + typed(L1) + FROM_STEP2;

std::string input(const std::vector<std::string>& typedLines) {
    std::string text;
    for (const std::string& l : typedLines) text += l + "\n";
    return text;
}

struct DialogueCase {
    const char* label;
    std::vector<std::string> typed;
    // The complete output of ADD, so a question asked once too often fails the row just as a
    // missing one does.
    std::string expected;
    bool added;  // MH3 -> MH2 is in the network afterwards
};

// ERROR as the first answer of a step goes back one step: from step 2 without a message, from
// steps 3 and 4 with the retry message. Right after a bad answer it repeats the step it stands in.
// With 0 MANY 0 0 and then ERROR, step 3 is asked again and not step 2, and the same holds once an
// ERROR at step 4 has led back to step 3. Step 1 has no step before it, so there ERROR cancels.
TEST(Add, DialoguePaths) {
    // After a refused manhole name the next answer is examined: ROOT1 CANCEL cancels, while the
    // 106.2 after DONE7 is no command word and step 1 is retried. Text given for a number is
    // itself the answer examined, so -1 SOME CANCEL retries step 4 and its CANCEL is dropped. A
    // length of 0 does read as a number, so a CANCEL behind it is seen. Subsystem 25 differs from
    // these: the rest of its line is kept and answers the repeated step 1.
    const DialogueCase cases[] = {
        {"answered line by line", {L1, L2, L3, L4}, WHOLE, true},
        {"CANCEL for the upstream manhole", {"CANCEL"}, STEP1 + typed("CANCEL") + CANCELLED, false},
        {"ERROR for the upstream manhole cancels", {"ERROR"}, STEP1 + typed("ERROR") + CANCELLED, false},
        {"CANCEL for an elevation", {"MH3 CANCEL"}, STEP1 + typed("MH3 CANCEL") + CANCELLED, false},
        {"ERROR for an elevation is the error retry",
         {"MH3 106.2 MH2 ERROR", L1, L2, L3, L4},
         STEP1 + typed("MH3 106.2 MH2 ERROR") + RETRY + WHOLE,
         true},
        {"a keyword for a manhole: the next answer is examined",
         {"DONE7 106.2 MH2 105.0 1", L1, L2, L3, L4},
         STEP1 + typed("DONE7 106.2 MH2 105.0 1") + RETRY + WHOLE,
         true},
        {"a bad manhole followed by CANCEL cancels",
         {"ROOT1 CANCEL"},
         STEP1 + typed("ROOT1 CANCEL") + CANCELLED,
         false},
        {"a bad manhole ending the line: the next line is examined",
         {"DONE7", "CANCEL"},
         STEP1 + typed("DONE7") + typed("CANCEL") + CANCELLED,
         false},
        {"a manhole that reads as a real",
         {"12-4 106.2 MH2 105.0 1", L1, L2, L3, L4},
         STEP1 + typed("12-4 106.2 MH2 105.0 1") + RETRY + WHOLE,
         true},
        {"an elevation that is not a number",
         {"MH3 HIGH MH2 105.0 1", L1, L2, L3, L4},
         STEP1 + typed("MH3 HIGH MH2 105.0 1") + RETRY + WHOLE,
         true},
        {"the same manhole up and down",
         {"MH3 106.2 MH3 105.0 1", L1, L2, L3, L4},
         STEP1 + typed("MH3 106.2 MH3 105.0 1") + RETRY + WHOLE,
         true},
        {"a conduit already starts at the upstream manhole",
         {"MH1 106.2 MH7 105.0 1"},
         STEP1 + typed("MH1 106.2 MH7 105.0 1") +
             lines({"", BEL + "PIPE HAVING      MH1 AS UPSTREAM MANHOLE ALREADY EXISTS."}) + CANCELLED,
         false},
        {"a subsystem above 20 repeats step 1 with the rest of the line",
         {"MH3 106.2 MH2 105 25 MH3 106.2 MH2 105 1", L2, L3, L4},
         STEP1 + typed("MH3 106.2 MH2 105 25 MH3 106.2 MH2 105 1") +
             lines(
                 {BEL + "POSITIVE SUBSYSTEM NUMBER ENTERED NOT BETWEEN 1 AND 20.", "REPEAT PREVIOUS STEP "}) +
             STEP1 + FROM_STEP2,
         true},
        {"a subsystem that is not a whole number",
         {"MH3 106.2 MH2 105.0 1.5", L1, L2, L3, L4},
         STEP1 + typed("MH3 106.2 MH2 105.0 1.5") + RETRY + WHOLE,
         true},
        {"CANCEL for the subsystem",
         {"MH3 106.2 MH2 105.0 CANCEL"},
         STEP1 + typed("MH3 106.2 MH2 105.0 CANCEL") + CANCELLED,
         false},
        {"from an outfall to a manhole draining into it: a loop",
         {"OUT1 103 MH1 105 1", "CANCEL"},
         STEP1 + typed("OUT1 103 MH1 105 1") +
             lines({BEL + "     MH1 ALREADY DRAINS INTO     OUT1.  A LOOP WOULD RESULT."}) + RETRY + STEP1 +
             typed("CANCEL") + CANCELLED,
         false},
        {"ERROR opening step 2 shows step 1 again",
         {L1, "ERROR", L1, L2, L3, L4},
         TO_STEP2 + typed("ERROR") + WHOLE,
         true},
        {"an unreasonable Manning coefficient repeats step 2",
         {L1, "0.1 350 CIRC 12", L2, L3, L4},
         TO_STEP2 + typed("0.1 350 CIRC 12") +
             lines({"", BEL + " MANNING FACTOR ENTERED IS UNREASONABLE.  REPEAT PREVIOUS STEP "}) +
             FROM_STEP2,
         true},
        {"a Manning coefficient of 0",
         {L1, "0 350 CIRC 12", L2, L3, L4},
         TO_STEP2 + typed("0 350 CIRC 12") +
             lines({"", BEL + " MANNING FACTOR ENTERED IS UNREASONABLE.  REPEAT PREVIOUS STEP "}) +
             FROM_STEP2,
         true},
        {"a length of 0 with elevations",
         {L1, "0.013 0 CIRC 12", L2, L3, L4},
         TO_STEP2 + typed("0.013 0 CIRC 12") + RETRY + FROM_STEP2,
         true},
        {"a length below 1 with elevations",
         {L1, "0.013 .5 CIRC 12", L2, L3, L4},
         TO_STEP2 + typed("0.013 .5 CIRC 12") + RETRY + FROM_STEP2,
         true},
        {"a length beyond 16 bits",
         {L1, "0.013 32768 CIRC 12", L2, L3, L4},
         TO_STEP2 + typed("0.013 32768 CIRC 12") + RETRY + FROM_STEP2,
         true},
        {"a length refused, then CANCEL",
         {L1, "0.013 0 CANCEL"},
         TO_STEP2 + typed("0.013 0 CANCEL") + CANCELLED,
         false},
        {"no shape",
         {L1, "0.013 350 ROUND 12", L2, L3, L4},
         TO_STEP2 + typed("0.013 350 ROUND 12") + RETRY + FROM_STEP2,
         true},
        {"CANCEL for a dimension is no number: the dimensions again",
         {L1, "0.013 350 CIRC CANCEL", "12", L3, L4},
         TO_STEP2 + typed("0.013 350 CIRC CANCEL") + DIAM + DIMRETRY + DIAM + typed("12") + FROM_STEP3,
         true},
        {"a zero dimension, then CANCEL",
         {L1, "0.013 350 CIRC 0 CANCEL"},
         TO_STEP2 + typed("0.013 350 CIRC 0 CANCEL") + DIAM + CANCELLED,
         false},
        {"a zero dimension, then ERROR: step 2 again",
         {L1, "0.013 350 CIRC 0 ERROR", L2, L3, L4},
         TO_STEP2 + typed("0.013 350 CIRC 0 ERROR") + DIAM + FROM_STEP2,
         true},
        {"a zero dimension, then anything: the dimensions again",
         {L1, "0.013 350 RECT 0 12", "12 18", L3, L4},
         TO_STEP2 + typed("0.013 350 RECT 0 12") + RISESPAN + DIMRETRY + RISESPAN + typed("12 18") +
             FROM_STEP3,
         true},
        {"a dimension beyond 16 bits",
         {L1, "0.013 350 TRAP 12 40000 6", "12 24 6", L3, L4},
         TO_STEP2 + typed("0.013 350 TRAP 12 40000 6") + RISESPANBOT + DIMRETRY + RISESPANBOT +
             typed("12 24 6") + FROM_STEP3,
         true},
        {"ERROR opening step 3 is the error retry of step 2",
         {L1, L2, "ERROR", L2, L3, L4},
         TO_STEP2 + typed(L2) + DIAM + STEP3 + typed("ERROR") + RETRY + FROM_STEP2,
         true},
        {"a flow input that is not a number",
         {L1, L2, "0 MANY 0 0", L3, L4},
         TO_STEP2 + typed(L2) + DIAM + STEP3 + typed("0 MANY 0 0") + RETRY + FROM_STEP3,
         true},
        {"a population beyond 16 bits",
         {L1, L2, "0 32768 0 0", L3, L4},
         TO_STEP2 + typed(L2) + DIAM + STEP3 + typed("0 32768 0 0") + RETRY + FROM_STEP3,
         true},
        {"an inflow beyond 32 bits",
         {L1, L2, "3E9 120 0 0", L3, L4},
         TO_STEP2 + typed(L2) + DIAM + STEP3 + typed("3E9 120 0 0") + RETRY + FROM_STEP3,
         true},
        {"ERROR opening step 4 is the error retry of step 3",
         {L1, L2, L3, "ERROR", L3, L4},
         TO_STEP2 + typed(L2) + DIAM + STEP3 + typed(L3) + STEP4 + typed("ERROR") + RETRY + FROM_STEP3,
         true},
        {"ERROR after a bad answer to step 3 is the error retry of step 3",
         {L1, L2, "0 MANY 0 0", "ERROR", L3, L4},
         TO_STEP2 + typed(L2) + DIAM + STEP3 + typed("0 MANY 0 0") + RETRY + STEP3 + typed("ERROR") + RETRY +
             FROM_STEP3,
         true},
        {"ERROR opening step 3 once step 4 took it back is the error retry of step 3",
         {L1, L2, L3, "ERROR", "ERROR", L3, L4},
         TO_STEP2 + typed(L2) + DIAM + STEP3 + typed(L3) + STEP4 + typed("ERROR") + RETRY + STEP3 +
             typed("ERROR") + RETRY + FROM_STEP3,
         true},
        {"ERROR after a bad answer to step 4 is the error retry of step 4",
         {L1, L2, L3, "-1 SOME", "ERROR", L4},
         TO_STEP2 + typed(L2) + DIAM + STEP3 + typed(L3) + STEP4 + typed("-1 SOME") + RETRY + STEP4 +
             typed("ERROR") + RETRY + STEP4 + typed(L4) + THANKS,
         true},
        {"a rate that is not a number",
         {L1, L2, L3, "-1 SOME", L4},
         TO_STEP2 + typed(L2) + DIAM + STEP3 + typed(L3) + STEP4 + typed("-1 SOME") + RETRY + STEP4 +
             typed(L4) + THANKS,
         true},
        {"a refused number is itself the answer examined, not the CANCEL after it",
         {L1, L2, L3, "-1 SOME CANCEL", L4},
         TO_STEP2 + typed(L2) + DIAM + STEP3 + typed(L3) + STEP4 + typed("-1 SOME CANCEL") + RETRY + STEP4 +
             typed(L4) + THANKS,
         true},
    };
    for (const DialogueCase& c : cases) {
        SCOPED_TRACE(c.label);
        Loaded net(NET, input(c.typed));
        // Taken before ADD, which works on this same state, so that a cancelled dialogue can be
        // shown to have changed none of these tables.
        const auto before = tables(net.s());
        try {
            ADD(net.s());
        } catch (const ProgramEnd&) {
            // Reached when a question finds no more input. Catching the exception makes a dialogue
            // that asks more than its row foresaw one failed row: its output is still compared and
            // the other rows still run.
            ADD_FAILURE() << "the typed lines ran out";
        }
        EXPECT_EQ(c.expected, net.out());
        EXPECT_TRUE(test::VerifyNetwork(net.s()));
        const int k = slotOf(net.s(), "MH3");
        if (c.added) {
            // The loaded conduits fill slots 1 to 3, so the new one goes to slot 4. The ASSERT
            // keeps a wrong k from being used as an index below.
            ASSERT_EQ(4, k);
            EXPECT_EQ(A(8, "MH2"), net.s().DNNODE[k]);
            // The new conduit puts the analysis order out of date. ADD marks this with 1 and does
            // not rebuild the order itself.
            EXPECT_EQ(1, net.s().IREORD);
        } else {
            EXPECT_EQ(0, k);
            EXPECT_TRUE(before == tables(net.s()));
        }
    }
}

// Where the new conduit goes: its slot, the slot it discharges into, the
// root entries afterwards and the subsystem it takes.
struct LinkCase {
    const char* label;
    std::string step1;               // the answers of step 1; the other steps as usual
    std::string up;                  // the new conduit's upstream manhole
    int slot;                        // its slot
    std::string into;                // the manhole it discharges into
    std::vector<std::string> roots;  // IROOT(1..NROOT) afterwards, as names
    // A typed 0 leaves the choice to ADD. MH6 into OUT2 gets 2 from MH5, which already drains
    // there; OUT2 into MH2 gets 1, the subsystem of MH2 and not the 2 of MH5 above it. A typed 7
    // is kept even where the neighbours are in subsystem 1.
    int16_t isub;
};

// IROOT(1..NROOT) as names without their leading blanks.
std::vector<std::string> rootNames(const State& s) {
    std::vector<std::string> names;
    for (int r = 1; r <= s.NROOT; ++r) {
        const std::string& n = s.UPNODE[s.IROOT[r]];
        // Names are padded on the left to eight characters. A root entry has a name, so a nonblank
        // character is found; with an all-blank one substr would throw.
        names.push_back(n.substr(n.find_first_not_of(' ')));
    }
    return names;
}

TEST(Add, LinksTheConduitIntoTheTrees) {
    // A conduit that starts at an outfall takes over that outfall's slot, 1000 for OUT1, so the
    // conduits already draining into it keep valid links. The outfall leaves the root list, the
    // entries behind it move up and a new outfall goes to the end: OUT1 into OUT9 turns OUT1, OUT2
    // into OUT2, OUT9. Joining OUT2 to MH2 makes no new outfall, so OUT1 is left alone in the
    // list.
    const LinkCase cases[] = {
        {"into a conduit", "MH3 106.2 MH2 105.0 1", "MH3", 4, "MH2", {"OUT1", "OUT2"}, 1},
        {"into an outfall, the subsystem of the conduit already draining there",
         "MH6 112 OUT2 108 0",
         "MH6",
         4,
         "OUT2",
         {"OUT1", "OUT2"},
         2},
        {"into an outfall with a subsystem typed",
         "MH6 112 OUT1 103 7",
         "MH6",
         4,
         "OUT1",
         {"OUT1", "OUT2"},
         7},
        {"from an outfall to a new manhole: the outfall's slot and a new outfall",
         "OUT1 103 OUT9 102 0",
         "OUT1",
         1000,
         "OUT9",
         {"OUT2", "OUT9"},
         1},
        {"from an outfall into the other tree: the trees merge",
         "OUT2 108 MH2 104 0",
         "OUT2",
         999,
         "MH2",
         {"OUT1"},
         1},
        {"between two new manholes: a tree of its own",
         "NEW1 120 NEW2 119 0",
         "NEW1",
         4,
         "NEW2",
         {"OUT1", "OUT2", "NEW2"},
         1},
        {"a name too large for an integer",
         "10001234 106.2 MH2 105.0 1",
         "10001234",
         4,
         "MH2",
         {"OUT1", "OUT2"},
         1},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.label);
        Loaded net(NET, input({c.step1, L2, L3, L4}));
        // Has to be looked up before ADD, since afterwards a new manhole has a slot as well and
        // could not be told from an old one.
        const int below = slotOf(net.s(), c.into);  // 0 when the manhole is new
        ADD(net.s());
        const State& s = net.s();
        EXPECT_TRUE(test::VerifyNetwork(s));
        ASSERT_EQ(c.slot, slotOf(s, c.up));
        const int k = c.slot;
        EXPECT_EQ(A(8, c.into), s.DNNODE[k]);
        EXPECT_EQ(slotOf(s, c.into), s.ITO[k]);
        if (below != 0) {
            EXPECT_EQ(below, s.ITO[k]) << "the existing slot is kept";
        }
        EXPECT_EQ(c.roots, rootNames(s));
        EXPECT_EQ(c.isub, s.ISUB[k]);
        // Checks both directions: the notice must appear in the NEW1 row and be absent from the
        // others.
        EXPECT_EQ(c.up == "NEW1", net.out().find(NEITHER) != std::string::npos);
        // The new conduit is last in the upstream list it joins.
        int last = s.IUPST[s.ITO[k]];
        while (s.ISIB[last] != 0) last = s.ISIB[last];
        // For MH3 into MH2 the walk starts at slot 1, the conduit from MH1 that already drains
        // there, goes on to slot 4 and stops at the 0 behind it.
        EXPECT_EQ(k, last);
        // ADD has only marked the order as out of date, so it is rebuilt here and the network
        // verified once more. The reference s sees the result, as it names the same state.
        ORDNET(net.s());
        EXPECT_TRUE(test::VerifyNetwork(s));
    }
}

TEST(Add, StoresWholeNumbersDefaultsAndTheSlope) {
    struct Case {
        const char* label;
        std::string units;
        std::vector<std::string> typed;
        // Expected: length, rise, span, bot, inflow, population, upp, pump,
        // fpc, infiltration, slope.
        int16_t length, rise, span, bot;
        int32_t inflow;
        int16_t pop;
        float upp;
        int32_t pump;
        float fpc;
        int32_t infilt;
        float slope;
    } cases[] = {
        {"fractions are cut, the slope uses the cut length",
         "11111",
         {"MH3 106.2 MH2 105.0 2", "0.015 120.7 TRAP 24.9 36.2 12.5", "1000.9 150.6 1.5 0", "90.5 250.9"},
         120,
         24,
         36,
         12,
         1000,
         150,
         1.5f,
         0,
         90.5f,
         250,
         (106.2f - 105.0f) / 120},
        {"negative rates take the subsystem's defaults",
         "11111",
         {"MH3 106.2 MH2 105.0 2", L2, L3, "-5 -0.5"},
         350,
         12,
         0,
         0,
         0,
         120,
         0.0f,
         0,
         120.0f,
         700,
         (106.2f - 105.0f) / 350},
        {"a force main takes no infiltration, uphill too",
         "11111",
         {"MH3 100 MH2 105.0 1", L2, "0 120 0 5000.7", "-1 300"},
         350,
         12,
         0,
         0,
         0,
         120,
         0.0f,
         5000,
         100.0f,
         0,
         (100.0f - 105.0f) / 350},
        {"elevations in meters, lengths in feet",
         "21111",
         {L1, L2, L3, L4},
         350,
         12,
         0,
         0,
         0,
         120,
         0.0f,
         0,
         100.0f,
         500,
         (106.2f - 105.0f) * 3.281f / 350},
        {"equal inverts need no pump",
         "11111",
         {"MH3 105 MH2 105 1", L2, L3, L4},
         350,
         12,
         0,
         0,
         0,
         120,
         0.0f,
         0,
         100.0f,
         500,
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string data = NET;
        // Swaps the units line in a copy of the network. Its five digits are the first match in
        // the text, so the flow and pipe data behind them are untouched.
        data.replace(data.find("11111"), 5, c.units);
        Loaded net(data, input(c.typed));
        ADD(net.s());
        const State& s = net.s();
        EXPECT_TRUE(test::VerifyNetwork(s));
        const int k = slotOf(s, "MH3");
        ASSERT_EQ(4, k);
        EXPECT_EQ(c.length, s.LENGTH[k]);
        EXPECT_EQ(c.rise, s.RISE[k]);
        EXPECT_EQ(c.span, s.SPAN[k]);
        EXPECT_EQ(c.bot, s.BOT[k]);
        EXPECT_EQ(c.inflow, s.INFLOW[k]);
        EXPECT_EQ(c.pop, s.IPOP[k]);
        EXPECT_EQ(c.upp, s.UPP[k]);
        EXPECT_EQ(c.pump, s.IPUMP[k]);
        EXPECT_EQ(c.fpc, s.FPC[k]);
        EXPECT_EQ(c.infilt, s.INFILT[k]);
        // The slope is the one value here that is calculated, so it is compared with a tolerance
        // for rounding; the others must match exactly.
        EXPECT_FLOAT_EQ(c.slope, s.SLOPE[k]);
    }
}

TEST(Add, SlopeMode) {
    const std::string enough = "0.013 300 CIRC 10";
    {
        SCOPED_TRACE("the slope follows the downstream manhole; a length of 0 is taken");
        // With elevations the slope is the drop divided by the length, so a length of 0 is refused
        // there. Here the slope is typed and no division needs the length, so 0 is accepted and
        // stored.
        Loaded net(SLOPED, input({"MH3 MH2 .006 1", "0.013 0 CIRC 10", L3, L4}));
        ADD(net.s());
        EXPECT_EQ(STEP1SLOPE + typed("MH3 MH2 .006 1") + STEP2 + typed("0.013 0 CIRC 10") + DIAM + FROM_STEP3,
                  net.out());
        const int k = slotOf(net.s(), "MH3");
        ASSERT_NE(0, k);
        EXPECT_FLOAT_EQ(0.006f, net.s().SLOPE[k]);
        EXPECT_EQ(0, net.s().LENGTH[k]);
        EXPECT_TRUE(test::VerifyNetwork(net.s()));
    }
    {
        SCOPED_TRACE("a negative slope without a pump is refused after step 3");
        // The refusal has to wait for step 3, because that is where the pump capacity is given. It
        // comes before step 4 is asked, so L4 stays unread and the expected output ends behind L3.
        Loaded net(SLOPED, input({"MH3 MH2 -.001 1", enough, L3, L4}));
        const auto before = tables(net.s());
        ADD(net.s());
        EXPECT_EQ(STEP1SLOPE + typed("MH3 MH2 -.001 1") + STEP2 + typed(enough) + DIAM + STEP3 + typed(L3) +
                      lines({"", "CONDUIT HAS NONPOSITIVE SLOPE, BUT NO PUMP.",
                             "NO FLOW CAN OCCUR.   ADD COMMAND CANCELLED."}),
                  net.out());
        EXPECT_TRUE(before == tables(net.s()));
    }
    {
        SCOPED_TRACE("a pump below 1 is no pump");
        // Runs uphill from 100 to 105, so it needs a pump. Capacities are cut to whole numbers,
        // which makes .5 a 0, and the conduit is refused.
        Loaded net(NET, input({"MH3 100 MH2 105 1", L2, "0 120 0 .5", L4}));
        const auto before = tables(net.s());
        ADD(net.s());
        EXPECT_NE(std::string::npos, net.out().find("NO FLOW CAN OCCUR."));
        EXPECT_TRUE(before == tables(net.s()));
    }
}

// N conduits: C1 -> C2 -> ... -> C(N-1) -> OUT in slots 1 to N-1, and X ->
// OUT2 in slot N; the root entries OUT and OUT2 in slots 1000 and 999.
void fill(State& s, int n) {
    for (int k = 1; k <= n; ++k) {
        s.UPNODE[k] = A(8, k == n ? "X" : "C" + std::to_string(k));
        // With n = 4 this gives C1 to C2, C2 to C3, C3 to OUT and X to OUT2. The test for n comes
        // first, so the last conduit starts the second tree.
        s.DNNODE[k] = A(8, k == n ? "OUT2" : k == n - 1 ? "OUT" : "C" + std::to_string(k + 1));
        s.ISUB[k] = 1;
        s.LENGTH[k] = 100;
        s.XMANN[k] = 0.013f;
        s.ISHAPE[k] = 1;
        s.RISE[k] = 12;
    }
    s.NCOND = static_cast<int16_t>(n);
    // Builds the links and the two root entries from the names, so it must come after the loop and
    // after NCOND is set.
    STRUCT(s, s.NCOND);
}

// A new upstream manhole needs a slot for its conduit and a new outfall one for its root entry; a
// conduit from an existing outfall reuses the slot that is there. Of the 1000 slots, 997 conduits
// and 2 root entries leave one. NEW1 into C1 takes it, and NEW1 into NEW2 would need two. With 998
// conduits none is left: OUT2 into C1 still fits, but OUT2 into NEW2 needs one for the new
// outfall.
TEST(Add, NodeLimit) {
    const std::string refused =
        lines({BEL + "MAXIMUM NUMBER OF NODES (1000), ALREADY IN SYSTEM."}) + CANCELLED;
    struct Case {
        const char* label;
        int conduits;  // they fill conduits + 2 slots
        std::string step1;
        bool added;
    } cases[] = {
        {"one slot free, one needed", test::CLASSIC.conduits - 3, "NEW1 120 C1 119 1", true},
        {"one slot free, two needed", test::CLASSIC.conduits - 3, "NEW1 120 NEW2 119 1", false},
        {"no slot free, none needed: two trees merge", test::CLASSIC.conduits - 2, "OUT2 90 C1 100 1", true},
        {"no slot free, one needed", test::CLASSIC.conduits - 2, "OUT2 90 NEW2 80 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The pump of 5000 is there for the row from OUT2 at 90 up to C1 at 100, which would
        // otherwise be refused for its slope and not tell anything about the limit.
        test::Bench b(input({c.step1, L2, "0 120 0 5000", L4}), test::CLASSIC);
        fill(b.state(), c.conduits);
        b.clearOut();
        // Taken after fill, so a refusal is measured against the full network and not against
        // empty tables.
        const auto before = tables(b.state());
        ADD(b.state());
        EXPECT_TRUE(test::VerifyNetwork(b.state()));
        const std::string out = b.out();
        if (c.added) {
            EXPECT_EQ(THANKS, out.substr(out.size() - THANKS.size()));
        } else {
            EXPECT_EQ(refused, out.substr(out.size() - refused.size()));
            EXPECT_TRUE(before == tables(b.state()));
        }
    }
}

// Counts the outfalls left at the end, starting from 20. NEW1 into NEW2 would make 21 and is
// refused. O5 into NEW2 gives up one outfall and adds one, which stays at 20, and O5 into A6
// leaves 19. That last conduit climbs from 99 to 100, so the answers include a pump.
TEST(Add, TwentyOneOutfallsAreRefused) {
    struct Case {
        const char* label;
        std::string step1;
        bool added;
    } cases[] = {
        {"two new manholes would make a 21st outfall", "NEW1 120 NEW2 119 1", false},
        {"into an existing outfall", "NEW1 120 O5 99 1", true},
        {"from an outfall to a new manhole: it moves", "O5 99 NEW2 98 1", true},
        {"from an outfall into another tree: one fewer", "O5 99 A6 100 1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The rest of the line after the last answer is thrown away on refusal.
        Loaded net(test::twentyOutfalls(), input({c.step1, L2, "0 120 0 5000", "-1 -1 REST", "NEXT"}));
        const auto before = tables(net.s());
        ADD(net.s());
        EXPECT_TRUE(test::VerifyNetwork(net.s()));
        const std::string out = net.out();
        if (c.added) {
            EXPECT_EQ(THANKS, out.substr(out.size() - THANKS.size()));
        } else {
            const std::string refused =
                lines({BEL + "MORE THAN 20 ROOT NODES WOULD RESULT.  ADD COMMAND CANCELLED."});
            EXPECT_EQ(refused, out.substr(out.size() - refused.size()));
            EXPECT_TRUE(before == tables(net.s()));
            // The refusal comes after the last answer of step 4, with REST still unread on that
            // line. Left there, it would be taken as the next command; reading NEXT shows that it
            // was dropped and that the following line was not.
            EXPECT_TRUE(readToken(net.s()).is("NEXT"));
        }
    }
}

}  // namespace
}  // namespace gravo
