// The bulk value changes: every designation with the conduits it reaches,
// the confirmations, the whole network, one conduit, and each failure of the
// dialogue, checked through the transcript, the conduit table and the
// structure invariants.
#include "edit/bulk_change.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "edit/fixture.h"
#include "edit/table.h"
#include "input/dialog.h"
#include "support/verify.h"

namespace gravo {
namespace {

using test::ConduitTable;
using test::tableDiff;

// Slots: A1 1, A2 2, A3 3, A4 4 (subsystem 1), B1 5, P1 6 (subsystem 2),
// OUT 1000. A1 -> A2 -> A4 <- A3, A4 -> OUT <- B1 <- P1, a force main.
//          INFILT  XMANN  FPC
//   A1      500    .013   100   (the defaults of subsystem 1)
//   A2      300    .013   120
//   A3      500    .015   100
//   A4      500    .013   100
//   B1      800    .014    90   (the defaults of subsystem 2)
//   P1        0    .011    90   (a pump: no infiltration)
const char* const NET =
    "GRAVO\n"
    "BULK TEST NETWORK\n"
    "11111\n"
    "INFI 1 500 2 800\n"
    "MANN 1 .013 2 .014\n"
    "FLPC 1 100 2 90\n"
    "SUBSYSTEM 1\n"
    "A1 A2 100 99 8 400\n"
    "0 10\n"
    "A2 A4 99 98 10 400\n"
    "0 10 120 0 300\n"
    "A3 A4 99.5 98 8 .015 300\n"
    "0 10\n"
    "A4 OUT 98 97 12 500\n"
    "0 10\n"
    "SUBSYSTEM 2\n"
    "B1 OUT 101 97 8 400\n"
    "0 10\n"
    "P1 B1 90 95 6 .011 1000\n"
    "0 0 0 0 0 5000\n";

// Short names for the case tables below. The Failures test also uses the numeric value of each as
// an index into its list of labels.
constexpr BulkValue INFIL = BulkValue::INFIL, MANNING = BulkValue::MANNING, FPC = BulkValue::FPC;
// Slots follow the order in which NET's cards name their upstream manholes, so moving, adding or
// dropping a card there means changing these numbers as well as the expected sets built from them.
// A4 is slot 4 although the A2 card names it before A3 has its card.
constexpr int A1 = 1, A2 = 2, A3 = 3, A4 = 4, B1 = 5, P1 = 6, OUT = 1000;

using test::BEL;
using test::typed;

// The network loaded with the answers (what follows the command word) typed
// up front, under NOVERB (0) or VERB (1).
struct Net : test::Loaded {
    // The base loads NET and takes the answers first. The default of 0 keeps the prompts out of
    // the transcript, so a test that leaves it out sees the echoed input, the confirmations and
    // the messages only.
    explicit Net(const std::string& answers, int verb = 0) : Loaded(NET, answers) {
        // A fresh state has IVERB 1, as the start-up tables show, so even NOVERB has to be set
        // explicitly, after the base has built the state and before the command runs.
        s().IVERB = static_cast<int16_t>(verb);
    }
};

// Each case takes a copy of the conduit table before the command, makes the expected change in the
// copy by hand and compares it with the table afterwards. A conduit changed by mistake therefore
// fails the case just as one passed over does.
TEST(Valchg, TheConduitsEachDesignationReaches) {
    struct Case {
        const char* label;
        BulkValue cmd;
        const char* typed;
        // Edits the table as it stood before the command into the one expected after it; an empty
        // body expects no change at all.
        std::function<void(ConduitTable&)> change;
    };
    // Builds the expected change for a list of slots. The inner lambda must capture the list and
    // the value by copy: it runs in the loop below, long after the parameters of this call are
    // gone. The value is an integer because infiltration is kept whole, so 12.7 typed for A2 is
    // expected as 12.
    auto infilt = [](std::vector<int> ks, int32_t v) {
        return [ks, v](ConduitTable& t) {
            for (int k : ks) t.INFILT[k] = v;
        };
    };
    auto xmann = [](std::vector<int> ks, float v) {
        return [ks, v](ConduitTable& t) {
            for (int k : ks) t.XMANN[k] = v;
        };
    };
    auto fpc = [](std::vector<int> ks, float v) {
        return [ks, v](ConduitTable& t) {
            for (int k : ks) t.FPC[k] = v;
        };
    };
    // NET's values decide who is reached. Under DEFAULT, INFIL in subsystem 1 compares with 500:
    // A1, A3 and A4 match and get 250, while A2 with 300 stays; NOT DEFAULT reaches A2 alone. From
    // OUT, flow per capita compares A1 to A4 with 100 and B1 and P1 with 90, so A2 with 120 is the
    // one left out. A named manhole's own conduit starts there and does not drain into it, so A4
    // is not among its own upstream conduits.
    const Case cases[] = {
        {"a subsystem, all", INFIL, "300 SUBS 1 ALL YES", infilt({A1, A2, A3, A4}, 300)},
        {"a subsystem, its defaults", INFIL, "250 SUBS 1 DEFAULT YES", infilt({A1, A3, A4}, 250)},
        {"a subsystem, not its defaults", INFIL, "700 SUBS 1 NOT DEFAULT YES", infilt({A2}, 700)},
        {"a force main keeps no infiltration", INFIL, "50 SUBS 2 ALL YES", infilt({B1}, 50)},
        {"Manning coefficients not at the default", MANNING, ".02 SUBS 1 NOT DEFAULT YES",
         xmann({A3}, 0.02f)},
        {"Manning coefficients at the default", MANNING, ".016 SUBS 2 DEFAULT YES", xmann({B1}, 0.016f)},
        {"upstream of a manhole, not its own conduit", FPC, "80 A4 ALL YES", fpc({A1, A2, A3}, 80.0f)},
        {"upstream of a manhole, the defaults", FPC, "80 A4 DEFAULT YES", fpc({A1, A3}, 80.0f)},
        {"upstream of a manhole, not the defaults", FPC, "80 A4 NOT DEFAULT YES", fpc({A2}, 80.0f)},
        {"an outfall: its whole tree, each conduit against its own subsystem", FPC, "80 OUT DEFAULT YES",
         fpc({A1, A3, A4, B1, P1}, 80.0f)},
        {"MANNING may take all the conduits upstream of a manhole", MANNING, ".012 OUT ALL YES",
         xmann({A1, A2, A3, A4, B1, P1}, 0.012f)},
        {"a manhole nothing drains into", FPC, "100 A1 ALL YES", [](ConduitTable&) {}},
        {"ONLY: the one conduit, the fraction dropped", INFIL, "12.7 A2 ONLY", infilt({A2}, 12)},
        {"the downstream manhole: the one conduit", FPC, "120.5 A1 A2", fpc({A1}, 120.5f)},
        {"ONLY for a force main's Manning coefficient", MANNING, ".02 P1 ONLY", xmann({P1}, 0.02f)},
        {"the whole network: every slot but a force main", INFIL, "40 ALL YES",
         [](ConduitTable& t) {
             // The whole-network change also fills slots that hold no conduit, up to the end of
             // the table, so the loop runs over the full length and not just the six conduits.
             // Slots count from 1, so entry 0 must stay as it was. P1 keeps its 0, being a force
             // main.
             for (int k = 1; k < static_cast<int>(t.INFILT.size()); ++k)
                 if (k != P1) t.INFILT[k] = 40;
         }},
        {"the whole network: every slot", FPC, "95 ALL YES",
         [](ConduitTable& t) {
             // Flow per capita has no exception for a force main, so P1 takes 95 with the rest.
             for (int k = 1; k < static_cast<int>(t.FPC.size()); ++k) t.FPC[k] = 95.0f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // NEXT stands on a line of its own after the answers. Reading it back at the end shows
        // that the command finished with its own input and took nothing from the following line.
        Net net(std::string(c.typed) + "\nNEXT\n");
        // Must be taken before VALCHG runs; taken after, it would already hold the command's
        // changes and the comparison would prove little.
        ConduitTable want = ConduitTable::of(net.s());
        VALCHG(net.s(), c.cmd);
        c.change(want);
        // An empty difference means equal tables; otherwise the text of the difference appears in
        // the failure message.
        EXPECT_EQ("", tableDiff(want, ConduitTable::of(net.s())));
        EXPECT_TRUE(test::VerifyNetwork(net.s()));
        readToken(net.s());
        // Names are right-justified in eight columns, hence the four blanks before NEXT.
        EXPECT_EQ("    NEXT", net.s().TNAME);
    }
}

// Compares the whole console transcript, in which the typed lines appear where the program reads
// them. This pins the order of questions and answers as well as the wording, the column widths and
// the number formats.
TEST(Valchg, Confirmations) {
    struct Case {
        const char* label;
        BulkValue cmd;
        // May hold several input lines separated by newlines; the last newline is added when the
        // network is loaded.
        const char* typed;
        std::string transcript;
    };
    const std::string done = "DONE.\n\n";
    // In the MAYBE NO case the first word is neither YES nor NO, so the question is put again and
    // the NO behind it on the same line is dropped; the YES on the next line then confirms. The
    // ONLY case shows 13. for 12.7 because the message rounds the typed value, while the table
    // gets 12, as the test above expects. Naming one conduit asks for no confirmation.
    const Case cases[] = {
        {"a subsystem's default infiltration in a whole-number field", INFIL, "250 SUBS 1 DEFAULT YES",
         typed("250 SUBS 1 DEFAULT YES") + BEL + "ALL  INFILTRATION    IN SUBSYSTEM  1\n" +
             " WHICH ARE     EQUAL        500\n" + " WILL BE CHANGED TO         250.\n" +
             "INDICATE YES TO CONFIRM, NO TO CANCEL.\n" + done},
        {"a Manning coefficient; another answer asks again", MANNING, ".02 SUBS 1 NOT DEFAULT\nMAYBE NO\nYES",
         typed(".02 SUBS 1 NOT DEFAULT") + BEL + "ALL MANNING FACTORS  IN SUBSYSTEM  1\n" +
             " WHICH ARE NOT EQUAL    .0130\n" + " WILL BE CHANGED TO    .0200\n" +
             "INDICATE YES TO CONFIRM, NO TO CANCEL.\n" + typed("MAYBE NO") + BEL +
             "ALL MANNING FACTORS  IN SUBSYSTEM  1\n" + " WHICH ARE NOT EQUAL    .0130\n" +
             " WILL BE CHANGED TO    .0200\n" + "INDICATE YES TO CONFIRM, NO TO CANCEL.\n" + typed("YES") +
             done},
        {"a subsystem's default flow per capita, a whole number, as a real", FPC, "80 SUBS 2 DEFAULT YES",
         typed("80 SUBS 2 DEFAULT YES") + BEL + "ALL FLOW PER CAPITA  IN SUBSYSTEM  2\n" +
             " WHICH ARE     EQUAL  90.0000\n" + " WILL BE CHANGED TO          80.\n" +
             "INDICATE YES TO CONFIRM, NO TO CANCEL.\n" + done},
        {"the conduits upstream of a manhole", FPC, "80 A4 DEFAULT YES",
         typed("80 A4 DEFAULT YES") + BEL + "ALL FLOW PER CAPITA FOR CONDUITS UPSTREAM FROM NODE       A4\n" +
             " WHICH ARE     EQUAL TO THEIR SUBSYSTEM DEFAULT VALUES\n" +
             " WILL BE CHANGED TO          80.\n" + "INDICATE YES TO CONFIRM, NO TO CANCEL.\n" + done},
        {"all of a subsystem shows no default", MANNING, ".02 SUBS 1 ALL YES",
         typed(".02 SUBS 1 ALL YES") + BEL + "ALL MANNING FACTORS  IN SUBSYSTEM  1\n" +
             " WILL BE CHANGED TO    .0200\n" + "INDICATE YES TO CONFIRM, NO TO CANCEL.\n" + done},
        {"the whole network", INFIL, "40 ALL YES",
         typed("40 ALL YES") + BEL + " INFILTRATION   FOR WHOLE SYSTEM TO BE CHANGED TO       40.00    \n" +
             "INDICATE YES TO CONFIRM, NO TO CHANGE.\n" + done},
        {"one conduit: the typed value shown, rounded", INFIL, "12.7 A2 ONLY",
         typed("12.7 A2 ONLY") + BEL +
             " INFILTRATION   FOR PIPE WHOSE UPSTREAM MANHOLE IS       A2 HAS BEEN\n" +
             " CHANGED TO          13.\n"},
        {"one conduit's Manning coefficient", MANNING, ".0125 A1 A2",
         typed(".0125 A1 A2") + BEL +
             "MANNING FACTORS FOR PIPE WHOSE UPSTREAM MANHOLE IS       A1 HAS BEEN\n" +
             " CHANGED TO    .0125\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Net net(std::string(c.typed) + "\n");
        VALCHG(net.s(), c.cmd);
        EXPECT_EQ(c.transcript, net.out());
        EXPECT_TRUE(test::VerifyNetwork(net.s()));
    }
}

// Every case must leave the conduit table as it was, print exactly the expected messages and throw
// away the rest of its input line, whatever stage of the dialogue it fails at.
TEST(Valchg, Failures) {
    struct Case {
        const char* label;
        BulkValue cmd;
        const char* typed;
        std::string transcript;  // before the cancel record, if any
        // False for the two ONLY refusals, an outfall and a force main's infiltration: their own
        // message already says the command is cancelled, and no second record follows.
        bool cancelled;
    };
    // The name is written into the text, so this message serves only cases that designate A2.
    const std::string manhole = BEL +
                                "ALL, DEFAULT, NOT DEFAULT OR THE DOWNSTREAM MANHOLE DID NOT FOLLOW \n" +
                                " THE MANHOLE NAMED       A2\n";
    // Unlike the messages for a manhole and for a subsystem, this one is expected without a
    // leading BEL.
    const std::string designation =
        "SUBS, ALL, OR A VALID MANHOLE NAME DID NOT FOLLOW THE NUMERICAL VALUE.\n";
    const std::string subsystem = BEL + "DEFAULT, NOT DEFAULT OR ALL DID NOT FOLLOW SUBSYSTEM NUMBER.\n";
    // The confirmation for the value 5 with ALL in subsystem 1. ALL compares with no default, so
    // there is no WHICH ARE line.
    const std::string confirmSubs1 = BEL + "ALL  INFILTRATION    IN SUBSYSTEM  1\n" +
                                     " WILL BE CHANGED TO           5.\n" +
                                     "INDICATE YES TO CONFIRM, NO TO CANCEL.\n";
    // The cases follow the dialogue: value, designation, selection, confirmation. The upper limit
    // 2147483520 is 2147483648 less 128, the largest single-precision number that still fits a
    // signed 32-bit integer, and 3E9 lies above it. Subsystems 0 and 21 lie just outside the range
    // at either end, and .0801 just above the .08 limit. After SUBS ERROR the value is asked for
    // again, so ABC fails as a value and not as a subsystem number. In ALL NO YES the NO decides
    // and the YES is discarded.
    const Case cases[] = {
        {"no number after the command word", INFIL, "ABC 5 SUBS 1 ALL",
         typed("ABC 5 SUBS 1 ALL") + "VALUE OF  INFILTRATION    DID NOT FOLLOW COMMAND.\n", true},
        {"CANCEL for the value", INFIL, "CANCEL 5", typed("CANCEL 5"), true},
        {"a value beyond 32 bits", INFIL, "3E9 ALL YES",
         typed("3E9 ALL YES") + BEL + "VALUE OF  INFILTRATION   MUST BE FROM -2147483648 TO 2147483520.\n",
         true},
        {"SUBS without an integer", FPC, "5 SUBS X ALL",
         typed("5 SUBS X ALL") + "SUBSYSTEM NUMBER DID NOT FOLLOW SUBS.\n", true},
        {"SUBS with a real", FPC, "5 SUBS 2.5 ALL",
         typed("5 SUBS 2.5 ALL") + "SUBSYSTEM NUMBER DID NOT FOLLOW SUBS.\n", true},
        {"SUBS then CANCEL", FPC, "5 SUBS CANCEL", typed("5 SUBS CANCEL"), true},
        {"subsystem 21", FPC, "5 SUBS 21 ALL YES",
         typed("5 SUBS 21 ALL YES") + BEL + "SUBSYSTEM NUMBER MUST BE FROM 1 TO 20.\n", true},
        {"subsystem 0", FPC, "5 SUBS 0 ALL YES",
         typed("5 SUBS 0 ALL YES") + BEL + "SUBSYSTEM NUMBER MUST BE FROM 1 TO 20.\n", true},
        {"SUBS then ERROR asks for the value again", INFIL, "5 SUBS ERROR ABC",
         typed("5 SUBS ERROR ABC") + "VALUE OF  INFILTRATION    DID NOT FOLLOW COMMAND.\n", true},
        {"a Manning coefficient a data file does not read as one", MANNING, ".0801 SUBS 1 ALL YES",
         typed(".0801 SUBS 1 ALL YES") + BEL + "VALUE OF MANNING FACTORS MUST BE ABOVE 0 AND AT MOST .08.\n",
         true},
        {"ALL for MANNING", MANNING, ".013 ALL YES",
         typed(".013 ALL YES") + "ALL MANNING FACTOR VALUES MAY NOT BE CHANGED.\n", true},
        {"CANCEL for the designation", INFIL, "5 CANCEL", typed("5 CANCEL"), true},
        {"a name that is no manhole", INFIL, "5 NOSUCH ALL", typed("5 NOSUCH ALL") + designation, true},
        {"a keyword for the designation", INFIL, "5 DONE ALL", typed("5 DONE ALL") + designation, true},
        {"a digit pair for the designation", INFIL, "5 1234,5678 ALL", typed("5 1234,5678 ALL") + designation,
         true},
        {"ONLY after a subsystem", INFIL, "5 SUBS 1 ONLY", typed("5 SUBS 1 ONLY") + subsystem, true},
        {"NOT without DEFAULT after a subsystem", INFIL, "5 SUBS 1 NOT ALL",
         typed("5 SUBS 1 NOT ALL") + subsystem, true},
        {"CANCEL for the selection", INFIL, "5 SUBS 1 CANCEL", typed("5 SUBS 1 CANCEL"), true},
        {"a word that is neither selection nor manhole", INFIL, "5 A2 XYZ", typed("5 A2 XYZ") + manhole,
         true},
        {"NOT without DEFAULT after a manhole", INFIL, "5 A2 NOT ONLY", typed("5 A2 NOT ONLY") + manhole,
         true},
        {"a manhole that is not downstream", INFIL, "5 A2 A1",
         typed("5 A2 A1") + BEL + " NO PIPE CONNECTS       A2 AND       A1\n", true},
        {"an outfall has no downstream manhole", INFIL, "5 OUT B1",
         typed("5 OUT B1") + BEL + " NO PIPE CONNECTS      OUT AND       B1\n", true},
        {"ONLY for an outfall", INFIL, "5 OUT ONLY",
         typed("5 OUT ONLY") + BEL + " INFILTRATION   COMMAND CANCELLED SINCE      OUTIS A ROOT NODE.\n",
         false},
        {"ONLY for a force main's infiltration", INFIL, "5 P1 ONLY",
         typed("5 P1 ONLY") + BEL + " INFILTRATION   COMMAND CANCELLED SINCE       P1IS A FORCE MAIN.\n",
         false},
        {"NO to the confirmation", INFIL, "5 SUBS 1 ALL NO YES", typed("5 SUBS 1 ALL NO YES") + confirmSubs1,
         true},
        {"CANCEL to the confirmation", INFIL, "5 SUBS 1 ALL CANCEL",
         typed("5 SUBS 1 ALL CANCEL") + confirmSubs1, true},
        {"CANCEL to the whole-network confirmation", FPC, "5 ALL CANCEL",
         typed("5 ALL CANCEL") + BEL + "FLOW PER CAPITA FOR WHOLE SYSTEM TO BE CHANGED TO       5.000    \n" +
             "INDICATE YES TO CONFIRM, NO TO CHANGE.\n",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Net net(std::string(c.typed) + "\nNEXT\n");
        const ConduitTable before = ConduitTable::of(net.s());
        VALCHG(net.s(), c.cmd);
        std::string want = c.transcript;
        // The cancel record comes last, after any message that gives the reason; a plain CANCEL
        // gives this record alone.
        if (c.cancelled) {
            // Indexed by the number of the BulkValue, so INFIL, MANNING and FPC must be 1, 2 and
            // 3; entry 0 only fills the place. Renumbering them would pick the wrong label. The
            // blanks are part of the fixed-width text.
            const char* const label[] = {"", " INFILTRATION   ", "MANNING FACTORS ", "FLOW PER CAPITA "};
            want += BEL + label[static_cast<int>(c.cmd)] + " COMMAND CANCELLED.\n";
        }
        EXPECT_EQ(want, net.out());
        // Compared over the whole table, so a command that wrote some conduits before it was
        // refused would show here.
        EXPECT_EQ("", tableDiff(before, ConduitTable::of(net.s())));
        EXPECT_TRUE(test::VerifyNetwork(net.s()));
        readToken(net.s());
        EXPECT_EQ("    NEXT", net.s().TNAME) << "the rest of the line is thrown away";
    }
}

TEST(Valchg, PromptsUnderVerbAndHelpUnderNoverb) {
    // Kept apart from the line that offers (3) ALL, because that line comes between this text and
    // the HELP hint for INFILTRATION and FLOW PER CAPITA but is left out for MANNING.
    const std::string designate =
        "DESIGNATE CONDUITS TO RECEIVE THIS NEW VALUE BY ENTERING ONE OF \n"
        "  (1) SUBS AND A SUBSYSTEM NUMBER, FOLLOWED BY EITHER ALL,\n"
        "    DEFAULT OR NOT\n"
        "  (2) A MANHOLE NAME FOLLOWED BY EITHER ALL, DEFAULT, NOT OR ONLY\n";
    const std::string helpFor = "TYPE HELP FOR FURTHER EXPLANATION OF (1) AND (2).\n";
    {
        SCOPED_TRACE("VERB: the prompts; ERROR after SUBS asks for the value again");
        // ERROR drops the 80 along with the SUBS, so the second line starts over with a new value,
        // 90, and a new designation.
        Net net("80 SUBS ERROR\n90 A4 ALL YES\n", 1);
        VALCHG(net.s(), FPC);
        const std::string value = "INDICATE THE NEW VALUE OF FLOW PER CAPITA \n";
        // Each prompt appears even when its answer is already waiting on the line: the designation
        // prompt follows the typed line that holds both value and SUBS. The value prompt then
        // comes a second time because of ERROR.
        EXPECT_EQ(value + typed("80 SUBS ERROR") + designate + "  (3) ALL\n" + helpFor + value +
                      typed("90 A4 ALL YES") + designate + "  (3) ALL\n" + helpFor + BEL +
                      "ALL FLOW PER CAPITA FOR CONDUITS UPSTREAM FROM NODE       A4\n" +
                      " WILL BE CHANGED TO          90.\n" + "INDICATE YES TO CONFIRM, NO TO CANCEL.\n" +
                      "DONE.\n\n",
                  net.out());
        EXPECT_TRUE(test::VerifyNetwork(net.s()));
        // A1 drains into A4 through A2, so it must hold the second value, 90, and not the
        // abandoned 80.
        EXPECT_EQ(90.0f, net.s().FPC[A1]);
    }
    {
        SCOPED_TRACE("VERB: MANNING offers no (3) ALL");
        // ONLY changes the conduit without a confirmation, so no YES is typed.
        Net net(".02 A1 ONLY\n", 1);
        VALCHG(net.s(), MANNING);
        EXPECT_EQ("INDICATE THE NEW VALUE OF MANNING FACTORS \n" + typed(".02 A1 ONLY") + designate +
                      helpFor + BEL +
                      "MANNING FACTORS FOR PIPE WHOSE UPSTREAM MANHOLE IS       A1 HAS BEEN\n" +
                      " CHANGED TO    .0200\n",
                  net.out());
        EXPECT_TRUE(test::VerifyNetwork(net.s()));
    }
    {
        SCOPED_TRACE("NOVERB: HELP shows each prompt, a second HELP the explanation");
        // One line answers everything: the first HELP brings the value prompt, 80 is the value,
        // the second HELP brings the designation prompt, the third the explanation, and A4 ONLY
        // completes the command.
        Net net("HELP 80 HELP HELP A4 ONLY\n", 0);
        VALCHG(net.s(), FPC);
        // The typed line comes first because it is read whole before the first HELP is acted on;
        // all the help text then follows it in the order of the HELP words.
        EXPECT_EQ(typed("HELP 80 HELP HELP A4 ONLY") + "INDICATE THE NEW VALUE OF FLOW PER CAPITA \n" +
                      designate + "  (3) ALL\n" + helpFor + "\n" +
                      "ALL INDICATES  THAT ALL CONDUITS IN THE DESIGNATED SUBSYSTEM OR UPSTREAM\n"
                      " FROM THE DESIGNATED MANHOLE WILL RECEIVE THE NEW FLOW PER CAPITA VALUE.\n"
                      "DEFAULT (OR NOT) INDICATES THAT ONLY SUCH CONDUITS  CURRENTLY HAVING\n"
                      " (OR NOT HAVING) THEIR SUBSYSTEM DEFAULT FLOW PER CAPITA \n"
                      " VALUE WILL RECEIVE THE NEW VALUE.\n"
                      "ONLY DESIGNATES THAT ONLY THE CONDUIT HAVING THE DESIGNATED MANHOLE AS\n"
                      " ITS UPSTREAM MANHOLE WILL RECEIVE THE NEW  VALUE.\n" +
                      BEL + "FLOW PER CAPITA FOR PIPE WHOSE UPSTREAM MANHOLE IS       A4 HAS BEEN\n" +
                      " CHANGED TO  80.0000\n",
                  net.out());
        EXPECT_TRUE(test::VerifyNetwork(net.s()));
    }
}

TEST(Valchg, AnOrderOutOfDateIsRebuiltFirst) {
    // Uses A4 ALL because finding the upstream conduits depends on the analysis order.
    Net net("80 A4 ALL YES\n");
    // The order of another network: a change that walked it would miss A1.
    for (auto& e : net.s().IORDER) e = 0;
    // Any value but 0 marks the order as out of date; without it the zeroed entries would pass for
    // a current order.
    net.s().IREORD = 1;
    VALCHG(net.s(), FPC);
    // Back at 0, the order is current again, and the network check that follows confirms the
    // rebuilt entries.
    EXPECT_EQ(0, net.s().IREORD);
    EXPECT_TRUE(test::VerifyNetwork(net.s()));
    EXPECT_EQ(80.0f, net.s().FPC[A1]);
    EXPECT_EQ(80.0f, net.s().FPC[A3]);
    // A4's own conduit is not upstream of A4, so it keeps 100, the default of subsystem 1, while
    // A1 and A3 above it take 80.
    EXPECT_EQ(100.0f, net.s().FPC[A4]);
}

}  // namespace
}  // namespace gravo
