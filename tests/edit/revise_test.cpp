// REVISE: the code loop and its value and cross-section dialogues, the
// refusals, CANCEL and DONE with the slope recomputed, each checked through
// the transcript, the conduit table and the structure invariants.
#include "edit/revise.h"

#include <gtest/gtest.h>

#include <functional>

#include "edit/fixture.h"
#include "edit/table.h"
#include "input/dialog.h"
#include "support/verify.h"

namespace gravo {
namespace {

using test::ConduitTable;
using test::tableDiff;

// Two conduits in elevation mode: MH1 (slot 1) -> MH2 (slot 2) -> OUT (root
// entry 1000). MH2 carries an infiltration rate and an inflow. Subsystem 2
// has its own defaults.
const char* const NET =
    "GRAVO\n"
    "REVISE TEST NETWORK\n"
    "11111\n"
    "INFI 1 500 2 800\n"
    "FLPC 2 90\n"
    "SUBSYSTEM 1\n"
    "MH1 MH2 100.5 99.5 12 .013 250\n"
    "0 150\n"
    "MH2 OUT 99.5 98.25 TRAP 24 36 12 .015 400\n"
    "1000 0 100 1.5 500\n";

// The same in slope mode.
const char* const SLOPED =
    "GRAVO\n"
    "SLOPE TEST NETWORK\n"
    "11111\n"
    "SLOP\n"
    "SUBSYSTEM 1\n"
    "MH1 MH2 .004 12 .013 250\n"
    "0 150\n"
    "MH2 OUT .0031 15 .013 400\n"
    "0 100\n";

using test::BEL;
using test::typed;

// The network loaded with the answers typed up front, under VERB (1) or
// NOVERB (0).
struct Net : test::Loaded {
    // The base class has loaded the network and cleared the console before IVERB is set, so the
    // choice of VERB or NOVERB acts on the command under test and not on the loading.
    Net(const std::string& datafile, const std::string& answers, int verb = 1) : Loaded(datafile, answers) {
        s().IVERB = static_cast<int16_t>(verb);
    }
};

// REVISE writes this before each code it reads under VERB, the one answered by DONE included. The
// cases that go through run are typed under NOVERB and so never expect it.
std::string code6() {
    return "INDICATE EITHER (1) THE CODE FOR DATA TYPE TO BE  REVISED,\n"
           " (2) DONE, (3) HELP, OR (4) CANCEL.\n";
}

// HELP typed where a code is expected writes this text, under NOVERB too. The same text is
// expected in elevation and in slope mode, so a change to it reaches cases of both kinds in
// SlopeMode.
const std::string HELPLIST =
    "\n"
    "\n"
    "PERMITTED DATA TYPE CODES ARE \n"
    "\n"
    "  *CODE*            *TO CHANGE*\n"
    " SUBSYSTEM        SUBSYSTEM NUMBER\n"
    " UPSTREAM         UPSTREAM INVERT ELEVATION\n"
    " DOWNSTREAM       DOWNSTREAM INVERT ELEVATION\n"
    " LENGTH           CONDUIT LENGTH\n"
    " MANNING          MANNING COEFFICIENT\n"
    " XSEC             CROSS SECTION SHAPE AND DIMENSIONS\n"
    " INFLOW           INFLOW CONSTANT\n"
    " INFILTRATION     INFILTRATION RATE\n"
    " POPULATION       INCIDENT POPULATION\n"
    " FPC              FLOW PER CAPITA\n"
    " UPP              UPSTREAM PIPES NOT EXPLICITLY MODELLED\n"
    " PUMP             PUMP CAPACITY\n"
    "\n"
    " DONE  CAUSES GRAVO TO FINALIZE REVISIONS WHICH HAVE BEEN MADE.\n"
    " CANCEL  CAUSES CANCELLATION OF REVISE COMMAND.\n"
    "\n"
    "\n";

// The slope the data-file reader gives a conduit in English units.
float slopeOf(float up, float dn, int length) {
    // Both factors are 1 because elevations and length are already in feet; the units test below
    // has 3.281 in their place. As loaded, MH1 falls from 100.5 to 99.5 over 250, which gives
    // 0.004.
    return (up - dn) * 1.0f / (1.0f * static_cast<float>(length));
}

// All answers stand on one line, so the transcript shows a single typed line, right after the
// first prompt, and the later prompts follow each other with no typing between them.
TEST(Revise, ElementsOnOneLineAreWrittenBackOnDoneWithTheSlopeOfTheNewLength) {
    Net net(NET, "MH1 MANNING 0.015 LENGTH 420 DONE\n");
    // The table is copied before the command runs. The test then changes only the entries it
    // expects to differ, so a stray change to another column or conduit shows up in tableDiff as
    // well.
    ConduitTable want = ConduitTable::of(net.s());
    REVISE(net.s());

    // Two elements give three code questions: one answered by MANNING, one by LENGTH and the last
    // by DONE.
    EXPECT_EQ("INDICATE UPSTREAM MANHOLE OF CONDUIT TO BE REVISED.\n" +
                  typed("MH1 MANNING 0.015 LENGTH 420 DONE") + code6() + "ENTER THE NEW VALUE.\n" + code6() +
                  "ENTER THE NEW VALUE.\n" + code6(),
              net.out());
    want.XMANN[1] = 0.015f;
    want.LENGTH[1] = 420;
    // No slope was typed, yet it must follow the new length: a fall of 1 over 420 is about
    // 0.00238, where the loaded length of 250 gave 0.004.
    want.SLOPE[1] = slopeOf(100.5f, 99.5f, 420);
    EXPECT_EQ("", tableDiff(want, ConduitTable::of(net.s())));
    EXPECT_TRUE(test::VerifyNetwork(net.s()));
}

// The first units digit applies to the elevations and the second to the lengths. With a fall of 2
// and a length of 400 the slopes are 0.005 in feet, about 0.0164 with elevations in meters and
// about 0.00152 with lengths in meters.
TEST(Revise, TheSlopeIsTheFallInFeetOverTheLengthInFeet) {
    struct Case {
        const char* units;
        float slope;
    };
    // Elevations in meters make the fall 3.281 times longer in feet; lengths
    // in meters make the length so.
    const Case cases[] = {
        {"11111", 2.0f / 400.0f}, {"21111", 2.0f * 3.281f / 400.0f}, {"12111", 2.0f / (3.281f * 400.0f)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.units);
        std::string data = NET;
        // NET must keep its 11111 line: find would otherwise return npos, and replace throws for a
        // position past the end.
        data.replace(data.find("11111"), 5, c.units);
        Net net(data, "MH1 UPSTREAM 101 DOWNSTREAM 99\nLENGTH 400 DONE\n", 0);
        REVISE(net.s());
        // The slope is compared with a small tolerance because the expected value may group its
        // multiplications differently. The elevations must match exactly: they are stored as
        // typed, in the file's own unit, and only the slope is converted.
        EXPECT_FLOAT_EQ(c.slope, net.s().SLOPE[1]);
        EXPECT_EQ(101.0f, net.s().UPELEV[1]);
        EXPECT_EQ(99.0f, net.s().DNELEV[1]);
        EXPECT_TRUE(test::VerifyNetwork(net.s()));
    }
}

// One REVISE typed without the guiding prompts (NOVERB), then the line NEXT,
// which must be the next token read after the command.
struct Case {
    const char* label;
    const char* data;
    // Without the last line end, which run adds. Line ends inside it matter, because several
    // refusals throw away the rest of the current line and go on with the next one.
    std::string typed;
    std::string transcript;  // the console's text
    // Applied to the table as it was before REVISE, so it names just the entries the command must
    // alter.
    std::function<void(ConduitTable&)> change;
};

// Checks one case in four ways: the console text, the conduit table, the network's invariants and
// the place where reading stopped. Each case loads a network of its own, so the cases do not
// affect each other and may stand in any order.
void run(const Case& c) {
    SCOPED_TRACE(c.label);
    Net net(c.data, c.typed + "\nNEXT\n", 0);
    ConduitTable want = ConduitTable::of(net.s());
    REVISE(net.s());
    // Compared before NEXT is read below, since reading a typed line adds that line to the console
    // text.
    EXPECT_EQ(c.transcript, net.out());
    c.change(want);
    EXPECT_EQ("", tableDiff(want, ConduitTable::of(net.s())));
    EXPECT_TRUE(test::VerifyNetwork(net.s()));
    // A token that REVISE left unread would come up here in place of NEXT, and so would a missing
    // NEXT if the command had read too far. TNAME holds the word right-justified in 8 characters,
    // hence the four blanks.
    readToken(net.s());
    EXPECT_EQ("    NEXT", net.s().TNAME) << "what REVISE left of its lines";
}

// For input that must leave the table as it was. In the CANCEL cases this also shows that values
// already accepted, such as .02 for MANNING, are not stored.
const auto NOTHING = [](ConduitTable&) {};

TEST(Revise, ValueDialogue) {
    // The code's name fills a field of 8 characters: MANNING gets a leading blank, while SUBSYSTEM
    // is cut to SUBSYSTE and POPULATION to POPULATI in the messages below.
    const std::string numeric = BEL +
                                "ENTER NUMERIC VALUE FOR  MANNING OR INDICATE ERROR.TO DISREGARD THAT\n" +
                                " DATA ELEMENT IDENTIFIER. (CANCEL MY ALSO BE ENTERED).\n";
    // A refused number produces this text, then the number itself, then the text of reenter. With
    // 0 21 20 the group appears twice before 20 is taken.
    const std::string subsystem = BEL + "SUBSYSTEM NUMBER MAY ONLY BE CHANGED TO A NUMBER FROM 1 TO 20\n";
    const std::string reenter = "RE-ENTER THE NUMBER OR INDICATE ERROR TO DISREGARD SUBSYSTEM LABEL.\n";
    // Two kinds of refusal differ in what they do with the line. A word in place of a number
    // throws away what follows it, so .016 after ABC is never used; a number out of range costs
    // only itself, and the next one on the same line is tried.
    const Case cases[] = {
        {"a word for a number is asked again from a new line, under the code word's name", NET,
         "MH1 MANNING ABC .016\n.015 DONE", typed("MH1 MANNING ABC .016") + numeric + typed(".015 DONE"),
         [](ConduitTable& t) { t.XMANN[1] = 0.015f; }},
        {"a subsystem outside 1..20 is shown and the next number on the line taken", NET,
         "MH1 SUBSYSTEM 25 7 DONE",
         typed("MH1 SUBSYSTEM 25 7 DONE") + subsystem + " AND NOT TO           25\n" + reenter,
         [](ConduitTable& t) { t.ISUB[1] = 7; }},
        {"subsystem 0 and 21 straddle the range", NET, "MH1 SUBSYSTEM 0 21 20 DONE",
         typed("MH1 SUBSYSTEM 0 21 20 DONE") + subsystem + " AND NOT TO            0\n" + reenter +
             subsystem + " AND NOT TO           21\n" + reenter,
         [](ConduitTable& t) { t.ISUB[1] = 20; }},
        {"ERROR after a value takes it back and the next one replaces it", NET,
         "MH1 SUBSYSTEM 5 ERROR 7 DONE",
         typed("MH1 SUBSYSTEM 5 ERROR 7 DONE") + BEL + "RE-ENTER THE NUMERIC VALUE JUST ENTERED.\n",
         [](ConduitTable& t) { t.ISUB[1] = 7; }},
        {"ERROR for the value drops the element and the rest of its line", NET, "MH1 MANNING ERROR .02\nDONE",
         typed("MH1 MANNING ERROR .02") + BEL + "DATA ELEMENT IDENTIFIER  MANNING IS DISREGARDED.\n" +
             typed("DONE"),
         NOTHING},
        {"a value taken back and then dropped leaves the element as it was before", NET,
         "MH1 SUBSYSTEM 5 ERROR ERROR\nDONE",
         typed("MH1 SUBSYSTEM 5 ERROR ERROR") + BEL + "RE-ENTER THE NUMERIC VALUE JUST ENTERED.\n" + BEL +
             "DATA ELEMENT IDENTIFIER SUBSYSTE IS DISREGARDED.\n" + typed("DONE"),
         NOTHING},
        {"a length below 1 is refused in elevation mode and the slope uses the next", NET,
         "MH1 LENGTH 0.5 300 DONE",
         typed("MH1 LENGTH 0.5 300 DONE") + BEL +
             "LENGTH MUST BE AT LEAST 1 WHEN SLOPES ARE COMPUTED FROM ELEVATIONS.\n",
         [](ConduitTable& t) {
             // The refused 0.5 leaves no trace: the slope is 1 over 300, about 0.00333.
             t.LENGTH[1] = 300;
             t.SLOPE[1] = slopeOf(100.5f, 99.5f, 300);
         }},
        {"a length of 1.9 is stored as 1 and the slope uses 1", NET, "MH1 LENGTH 1.9 DONE",
         typed("MH1 LENGTH 1.9 DONE"),
         [](ConduitTable& t) {
             // The fraction is dropped before the slope is computed, so the slope is 1 over 1;
             // dividing by the typed 1.9 would give about 0.526.
             t.LENGTH[1] = 1;
             t.SLOPE[1] = slopeOf(100.5f, 99.5f, 1);
         }},
        {"16-bit values: one past the top is refused, the top is taken", NET,
         "MH1 LENGTH 32768 32767\nPOPULATION 32768 32767 DONE",
         typed("MH1 LENGTH 32768 32767") + BEL + "VALUE FOR   LENGTH MUST BE FROM -32768 TO 32767.\n" +
             typed("POPULATION 32768 32767 DONE") + BEL + "VALUE FOR POPULATI MUST BE FROM 0 TO 32767.\n",
         [](ConduitTable& t) {
             // 32767 is the largest signed 16-bit number, so 32768 is the first one refused. The
             // 32-bit limit in the next case is 2147483520 because that is the largest
             // single-precision number below 2 to the 31st power.
             t.LENGTH[1] = 32767;
             t.IPOP[1] = 32767;
             t.SLOPE[1] = slopeOf(100.5f, 99.5f, 32767);
         }},
        {"32-bit values beyond their width are refused", NET, "MH1 INFLOW 3E9 77 PUMP -3E9 0 DONE",
         typed("MH1 INFLOW 3E9 77 PUMP -3E9 0 DONE") + BEL +
             "VALUE FOR   INFLOW MUST BE FROM 0 TO 2147483520.\n" + BEL +
             "VALUE FOR     PUMP MUST BE FROM 0 TO 2147483520.\n",
         [](ConduitTable& t) { t.INFLOW[1] = 77; }},
        {"a pump capacity takes the infiltration away", NET, "MH2 PUMP 5000 DONE",
         typed("MH2 PUMP 5000 DONE"),
         [](ConduitTable& t) {
             // A capacity above zero clears the infiltration, as a force main keeps none. The case
             // before this one enters PUMP 0, and there INFILT must stay as it was.
             t.IPUMP[2] = 5000;
             t.INFILT[2] = 0;
         }},
        {"each flow element", NET, "MH1 INFILTRATION 250.9 UPP 2.5\nFPC 99.5 INFLOW 77 POPULATION 12.7 DONE",
         typed("MH1 INFILTRATION 250.9 UPP 2.5") + typed("FPC 99.5 INFLOW 77 POPULATION 12.7 DONE"),
         [](ConduitTable& t) {
             // The whole-number columns drop the fraction, 250.9 becoming 250 and 12.7 becoming
             // 12, while UPP and FPC keep theirs.
             t.INFILT[1] = 250;
             t.UPP[1] = 2.5f;
             t.FPC[1] = 99.5f;
             t.INFLOW[1] = 77;
             t.IPOP[1] = 12;
         }},
        {"a negative flow per capita or infiltration rate takes the default of the new subsystem", NET,
         "MH1 SUBSYSTEM 2 FPC -1\nINFILTRATION -5 DONE",
         typed("MH1 SUBSYSTEM 2 FPC -1") + typed("INFILTRATION -5 DONE"),
         [](ConduitTable& t) {
             // NET gives subsystem 2 the defaults 90 (FLPC) and 800 (INFI), against a rate of 500
             // for subsystem 1. Getting 800 shows that the subsystem typed in this command
             // decides, not the one loaded.
             t.ISUB[1] = 2;
             t.FPC[1] = 90.0f;
             t.INFILT[1] = 800;
         }},
        {"HELP at the value repeats its prompt", NET, "MH1 MANNING HELP .02 DONE",
         typed("MH1 MANNING HELP .02 DONE") + "ENTER THE NEW VALUE.\n",
         [](ConduitTable& t) { t.XMANN[1] = 0.02f; }},
        {"CANCEL for a value", NET, "MH1 MANNING .02 LENGTH CANCEL",
         typed("MH1 MANNING .02 LENGTH CANCEL") + BEL + "REVISE COMMAND CANCELLED.\n" +
             "NO CHANGES HAVE BEEN MADE TO CONDUIT FROM      MH1 TO      MH2\n",
         NOTHING},
        {"CANCEL after several values", NET, "MH1 MANNING .02 UPSTREAM 101\nSUBSYSTEM 3 CANCEL",
         typed("MH1 MANNING .02 UPSTREAM 101") + typed("SUBSYSTEM 3 CANCEL") + BEL +
             "REVISE COMMAND CANCELLED.\n" +
             "NO CHANGES HAVE BEEN MADE TO CONDUIT FROM      MH1 TO      MH2\n",
         NOTHING},
        {"ERROR as a code is passed over", NET, "MH1 ERROR DONE", typed("MH1 ERROR DONE"), NOTHING},
    };
    for (const Case& c : cases) run(c);
}

TEST(Revise, SlopeMode) {
    // The message comes once for each bad code, and the rest of that line is thrown away with it.
    // In MH1 12 DONE the DONE is therefore lost, and the command ends only at a DONE on a later
    // line. HELP, by contrast, keeps its line.
    const std::string inappropriate = BEL + "INAPPROPRIATE INPUT ENTERED.\n" +
                                      "NEXT INPUT MUST BE A DATA ELEMENT LABEL, DONE, OR CANCEL;\n" +
                                      "TYPE HELP FOR A LISTING OF PERMITTED DATA TYPES.\n";
    const Case cases[] = {
        {"the Manning coefficient alone leaves the slope", SLOPED, "MH1 MANNING .015 DONE",
         typed("MH1 MANNING .015 DONE"), [](ConduitTable& t) { t.XMANN[1] = 0.015f; }},
        {"SLOPE sets the slope; no length is needed for it", SLOPED, "MH1 SLOPE .006 LENGTH 0 DONE",
         typed("MH1 SLOPE .006 LENGTH 0 DONE"),
         [](ConduitTable& t) {
             // The typed slope is stored as it stands and the elevations play no part, which is
             // why LENGTH 0 is accepted here although elevation mode demands at least 1.
             t.SLOPE[1] = 0.006f;
             t.LENGTH[1] = 0;
         }},
        {"UPSTREAM is not a code in slope mode", SLOPED, "MH1 UPSTREAM 5\nDONE",
         typed("MH1 UPSTREAM 5") + inappropriate + typed("DONE"), NOTHING},
        {"DOWNSTREAM neither", SLOPED, "MH1 DOWNSTREAM 5\nDONE",
         typed("MH1 DOWNSTREAM 5") + inappropriate + typed("DONE"), NOTHING},
        {"SLOPE is not a code in elevation mode", NET, "MH1 SLOPE .006\nDONE",
         typed("MH1 SLOPE .006") + inappropriate + typed("DONE"), NOTHING},
        {"a number where a code is expected, then HELP lists the codes", NET, "MH1 12 DONE\nHELP\nDONE",
         typed("MH1 12 DONE") + inappropriate + typed("HELP") + HELPLIST + typed("DONE"), NOTHING},
        {"a word that is no keyword, then a code from the next line", NET, "MH1 MANING .02\nMANNING .02 DONE",
         typed("MH1 MANING .02") + inappropriate + typed("MANNING .02 DONE"),
         [](ConduitTable& t) { t.XMANN[1] = 0.02f; }},
        {"a keyword that is no code", NET, "MH1 ROOT\nDONE",
         typed("MH1 ROOT") + inappropriate + typed("DONE"), NOTHING},
        {"HELP as a code lists the codes, the same in slope mode", SLOPED, "MH1 HELP DONE",
         typed("MH1 HELP DONE") + HELPLIST, NOTHING},
    };
    for (const Case& c : cases) run(c);
}

// A cross-section is not settled when its last dimension is read: ERROR as the next token still
// takes back the shape and the dimensions together. That drops the rest of the line too, so PUMP 5
// in the first case has no effect.
TEST(Revise, CrossSection) {
    const std::string dropped = "XSECTION AND WHATEVER FOLLOWED HAS BEEN DISREGARDED.\n";
    const Case cases[] = {
        {"ERROR after the dimensions drops the cross-section", NET, "MH1 XSEC RECT 36 48 ERROR PUMP 5\nDONE",
         typed("MH1 XSEC RECT 36 48 ERROR PUMP 5") + dropped + typed("DONE"), NOTHING},
        {"shape, dimensions and the next element", NET, "MH1 XSEC RECT 36 48 PUMP 5000 DONE",
         typed("MH1 XSEC RECT 36 48 PUMP 5000 DONE"),
         [](ConduitTable& t) {
             // The shape numbers expected in these cases match the places in the prompt's list
             // CIRC, RECT, OBLO, TRAP, TRIA, HORS: CIRC is 1, RECT 2, TRAP 4 and TRIA 5.
             t.ISHAPE[1] = 2;
             t.RISE[1] = 36;
             t.SPAN[1] = 48;
             t.IPUMP[1] = 5000;
             t.INFILT[1] = 0;
         }},
        {"a circle drops the dimensions it lacks", NET, "MH2 XSEC CIRC 18.6 DONE",
         typed("MH2 XSEC CIRC 18.6 DONE"),
         [](ConduitTable& t) {
             // MH2 was loaded as TRAP 24 36 12. A circle has one dimension, so the old 36 and 12
             // must be reset to 0 and not linger beside the new rise, which is 18.6 without its
             // fraction.
             t.ISHAPE[2] = 1;
             t.RISE[2] = 18;
             t.SPAN[2] = 0;
             t.BOT[2] = 0;
         }},
        {"zero dimensions are taken", NET, "MH1 XSEC TRAP 24 0 0 DONE", typed("MH1 XSEC TRAP 24 0 0 DONE"),
         [](ConduitTable& t) {
             // TRAP reads three numbers. SPAN and BOT need no line here because MH1 was loaded as
             // a circle and already has 0 in both, the values typed.
             t.ISHAPE[1] = 4;
             t.RISE[1] = 24;
         }},
        {"a word that is no shape", NET, "MH1 XSEC BOX 12\nDONE",
         typed("MH1 XSEC BOX 12") + BEL + "INPUT AFTER XSECTION WAS NOT A PIPE SHAPE.\n" + dropped +
             typed("DONE"),
         NOTHING},
        {"a word for a dimension", NET, "MH1 XSEC RECT 36 ABC\nDONE",
         typed("MH1 XSEC RECT 36 ABC") + dropped + typed("DONE"), NOTHING},
        {"ERROR for a dimension", NET, "MH1 XSEC CIRC ERROR\nDONE",
         typed("MH1 XSEC CIRC ERROR") + dropped + typed("DONE"), NOTHING},
        {"a dimension beyond 16 bits", NET, "MH1 XSEC CIRC 40000\nDONE",
         typed("MH1 XSEC CIRC 40000") + BEL + "VALUE FOR     XSEC MUST BE FROM -32768 TO 32767.\n" + dropped +
             typed("DONE"),
         NOTHING},
        {"the cross-section given earlier stays when a later one is dropped", NET,
         "MH1 XSEC RECT 36 48 XSEC OBLO 1 ERROR\nDONE",
         typed("MH1 XSEC RECT 36 48 XSEC OBLO 1 ERROR") + dropped + typed("DONE"),
         [](ConduitTable& t) {
             // ERROR takes back only the cross-section being entered. The RECT before it had been
             // accepted when the second XSEC was read, so 36 and 48 are stored and nothing of OBLO
             // 1 is.
             t.ISHAPE[1] = 2;
             t.RISE[1] = 36;
             t.SPAN[1] = 48;
         }},
        {"CANCEL for a dimension", NET, "MH1 XSEC CIRC CANCEL",
         typed("MH1 XSEC CIRC CANCEL") + BEL + "REVISE COMMAND CANCELLED.\n" +
             "NO CHANGES HAVE BEEN MADE TO CONDUIT FROM      MH1 TO      MH2\n",
         NOTHING},
        {"CANCEL after the dimensions", NET, "MH1 XSEC CIRC 15 CANCEL",
         typed("MH1 XSEC CIRC 15 CANCEL") + BEL + "REVISE COMMAND CANCELLED.\n" +
             "NO CHANGES HAVE BEEN MADE TO CONDUIT FROM      MH1 TO      MH2\n",
         NOTHING},
        {"HELP repeats the shape and the dimension prompts", NET, "MH1 XSEC HELP TRIA HELP HELP 10 20 DONE",
         typed("MH1 XSEC HELP TRIA HELP HELP 10 20 DONE") +
             "ENTER ONE OF THE FOLLOWING PIPE CROSS SECTION SHAPES \n"
             "  CIRC   RECT   OBLO   TRAP   TRIA   HORS\n"
             "INDICATE THE RISE AND SPAN FOR THIS CONDUIT.\n"
             "INDICATE THE RISE AND SPAN FOR THIS CONDUIT.\n",
         [](ConduitTable& t) {
             // The first HELP comes where a shape is expected and lists the shapes; the two after
             // TRIA each repeat the dimension prompt. None of them uses up an answer, so 10 and 20
             // are still read as rise and span.
             t.ISHAPE[1] = 5;
             t.RISE[1] = 10;
             t.SPAN[1] = 20;
         }},
    };
    for (const Case& c : cases) run(c);
}

TEST(Revise, ChoosingTheConduit) {
    // Both refusals end the command and drop the rest of the line, so MANNING .02 must not be read
    // as the next command; run checks this by finding NEXT.
    const Case cases[] = {
        {"a manhole that does not exist cancels and drops the line", NET, "NOSUCH MANNING .02",
         typed("NOSUCH MANNING .02") + BEL + "INPUT   NOSUCH IS NOT AN EXISTING NODE.\n" + BEL +
             "REVISE COMMAND CANCELLED.\n",
         NOTHING},
        {"an outfall has no data: its own message and no cancel message", NET, "OUT MANNING .02",
         typed("OUT MANNING .02") + BEL + "REVISE COMMAND CANCELLED SINCE      OUT IS A ROOT NODE.\n",
         NOTHING},
        {"HELP writes the prompt even under NOVERB", NET, "HELP MH1 DONE",
         typed("HELP MH1 DONE") + "INDICATE UPSTREAM MANHOLE OF CONDUIT TO BE REVISED.\n", NOTHING},
    };
    for (const Case& c : cases) run(c);
}

TEST(Revise, TheGuidingPromptsOfTheCrossSectionUnderVerb) {
    Net net(NET, "MH1 XSEC RECT 36 48 DONE\n");
    REVISE(net.s());
    // One prompt asks for both dimensions of the rectangle, and the code question stands at either
    // end: first answered by XSEC, then by DONE. The values stored are covered by CrossSection, so
    // only the text and the invariants are checked here.
    EXPECT_EQ("INDICATE UPSTREAM MANHOLE OF CONDUIT TO BE REVISED.\n" + typed("MH1 XSEC RECT 36 48 DONE") +
                  code6() +
                  "ENTER ONE OF THE FOLLOWING PIPE CROSS SECTION SHAPES \n"
                  "  CIRC   RECT   OBLO   TRAP   TRIA   HORS\n"
                  "INDICATE THE RISE AND SPAN FOR THIS CONDUIT.\n" +
                  code6(),
              net.out());
    EXPECT_TRUE(test::VerifyNetwork(net.s()));
}

TEST(Revise, ValuesNotRevisedGoBackExactly) {
    // 32-bit whole numbers that a single-precision real cannot hold, and an
    // analysis result, which REVISE never touches.
    Net net(NET, "MH2 MANNING .014 DONE\n", 0);
    // 16777217 is 2 to the 24th power plus 1, the first whole number single precision cannot hold.
    // A trip through a real would bring it back as 16777216, and the infiltration rate below as
    // 16777220.
    net.s().INFLOW[2] = 16777217;
    net.s().INFILT[2] = 16777219;
    net.s().QTOT[2] = 1.5f;
    // Taken after the values above are planted, so they are part of what is expected; only the
    // Manning coefficient may differ.
    ConduitTable want = ConduitTable::of(net.s());
    REVISE(net.s());
    want.XMANN[2] = 0.014f;
    EXPECT_EQ("", tableDiff(want, ConduitTable::of(net.s())));
    EXPECT_TRUE(test::VerifyNetwork(net.s()));
}

}  // namespace
}  // namespace gravo
