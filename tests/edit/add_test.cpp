// ADD: the dialogue through typed lines (prompts, ERROR going back, cancel,
// bad answers and their retries, the refusals), and the linking of the new
// conduit into the trees, with the invariants checked after every edit.
#include "edit/add.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/finish.h"
#include "edit/fixture.h"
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
const std::string RETRY = lines({"", BEL + "ERROR       TRY AGAIN "});
const std::string DIMRETRY =
    lines({BEL + "CROSS SECTION-DIMENSIONS IMPROPERLY ENTERED.   ANOTHER CHANCE COMING."});
const std::string CANCELLED = lines({BEL + "ADD COMMAND HAS BEEN CANCELLED."});
const std::string THANKS = lines({BEL + "THANK YOU.", ""});
const std::string NEITHER = lines({
    "NEITHER THE UPSTREAM NOR DOWNSTREAM MANHOLE CURRENTLY EXISTS.",
    "YOU PROBABLY WILL WANT TO CONNECT THIS CONDUIT TO OTHERS BEFORE",
    " ENTERING THE NEXT RUN COMMAND.",
});

// The usual answers: MH3 at 106.2 into MH2 at 105.0, subsystem 1; Manning
// .013, length 350, circular of 12; population 120; the defaults.
const std::string L1 = "MH3 106.2 MH2 105.0 1";
const std::string L2 = "0.013 350 CIRC 12";
const std::string L3 = "0 120 0 0";
const std::string L4 = "-1 -1";
const std::string TO_STEP2 = STEP1 + typed(L1) + STEP2;
const std::string FROM_STEP3 = STEP3 + typed(L3) + STEP4 + typed(L4) + THANKS;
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
    std::string expected;
    bool added;  // MH3 -> MH2 is in the network afterwards
};

TEST(Add, DialoguePaths) {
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
        const auto before = tables(net.s());
        try {
            ADD(net.s());
        } catch (const ProgramEnd&) {
            ADD_FAILURE() << "the typed lines ran out";
        }
        EXPECT_EQ(c.expected, net.out());
        EXPECT_TRUE(test::VerifyNetwork(net.s()));
        const int k = slotOf(net.s(), "MH3");
        if (c.added) {
            ASSERT_EQ(4, k);
            EXPECT_EQ(A(8, "MH2"), net.s().DNNODE[k]);
            EXPECT_EQ(1, net.s().IREORD);
        } else {
            EXPECT_EQ(0, k);
            EXPECT_TRUE(before == tables(net.s()));
        }
    }
}

}  // namespace
}  // namespace gravo
