// LIST: the conduit sets, the value field of every data element, the results
// table, and the paging of long listings on generated networks.
#include "report/list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "input/dialog.h"
#include "network/lookup.h"
#include "network/struct.h"
#include "platform/format.h"
#include "support/roundtrip.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo {
namespace {

// The example network, loaded, with the analysis order built: two trees,
// WWTP1 (subsystems 1 and 2, with the force main RIVPS) and EHLOUT
// (subsystem 3). The console holds INPUT, still unread.
struct Example {
    test::Bench bench;
    // ORDNET runs after the network is loaded because it orders the conduits just read. clearOut
    // comes last, so whatever the setup wrote is gone and the tests can compare the console text
    // from the first echoed line.
    explicit Example(const std::string& input = "") : bench(input) {
        bench.files().files["EXAMPLE.DAT"] = test::readFile(GRAVO_EXAMPLES_DIR "/EXAMPLE.DAT");
        test::loadNetwork(s(), "EXAMPLE.DAT");
        ORDNET(s());
        bench.clearOut();
    }
    State& s() { return bench.state(); }

    // A brings the name to the eight columns in which the network keeps its names. This returns a
    // value, so it can't use an ASSERT macro: an unknown name is recorded as a failure and the
    // test goes on with whatever slot LOOKUP left in k. An outfall is found here too, although no
    // conduit starts at it.
    Slot slot(const std::string& name) {
        Slot k = 0;
        bool found = false;
        LOOKUP(s(), A(8, name), LookupMode::FIND, k, found);
        EXPECT_TRUE(found) << name;
        return k;
    }

    // Joins the names in the order of the set, so comparing the string checks the order as well as
    // the members. The names are padded on the left, and the padding is cut: "  NTH102" becomes
    // "NTH102". Each slot must carry a name that is not all blank, or substr would throw.
    std::string names(const CondSet& set) {
        std::string out;
        for (Slot k : set) {
            const std::string& n = s().UPNODE[k];
            out += (out.empty() ? "" : " ") + n.substr(n.find_first_not_of(' '));
        }
        return out;
    }
};

TEST(ListSets, EachKindOfSetHoldsItsConduitsInListingOrder) {
    Example ex;
    auto all = [&](CondSet& set) { setAll(ex.s(), set); };
    // sub, one, ups and pth each return a builder that outlives the call, so they capture their
    // arguments by value and only the Example by reference. The manhole names are string literals,
    // so the captured pointers stay valid. Slots are looked up when a case is run, not while the
    // table is being filled.
    auto sub = [&](long n) { return [&ex, n](CondSet& set) { setSubsystem(ex.s(), n, set); }; };
    auto one = [&](const char* a) { return [&ex, a](CondSet& set) { setOne(ex.s(), ex.slot(a), set); }; };
    auto ups = [&](const char* a) {
        return [&ex, a](CondSet& set) { setUpstream(ex.s(), ex.slot(a), set); };
    };
    auto pth = [&](const char* a, const char* b) {
        return [&ex, a, b](CondSet& set) { setPath(ex.s(), ex.slot(a), ex.slot(b), set); };
    };
    struct Case {
        const char* label;
        std::function<void(CondSet&)> build;
        std::string want;
    };
    // A path follows the flow from the first manhole and leaves out the conduit that starts at the
    // second. From NTH101 to NTH105 that gives NTH101, NTH102 and NTH104; NTH103 also lies above
    // NTH104, but on a side branch. If the second manhole is never met, the walk runs on to the
    // outfall, as from NTH104 to NTH101.
    const Case cases[] = {
        {"all: tree by tree, each conduit after those above it", all,
         "NTH101 NTH102 NTH103 NTH104 NTH105 RIV201 RIV202 RIV204 RIV203 RIVPS EHL301 EHL302"},
        {"subsystem: slot order", sub(2), "RIV201 RIV202 RIV204 RIV203 RIVPS"},
        {"subsystem no conduit carries", sub(4), ""},
        {"subsystem 0 matches nothing", sub(0), ""},
        {"subsystem 21 matches nothing", sub(21), ""},
        {"subsystem far outside the range", sub(32767), ""},
        {"only", one("NTH104"), "NTH104"},
        {"only an outfall: it starts no conduit", one("WWTP1"), ""},
        {"upstream of a junction", ups("NTH104"), "NTH101 NTH102 NTH103"},
        {"upstream of the force main", ups("RIVPS"), "RIV201 RIV202 RIV204 RIV203"},
        {"upstream of the top of a branch", ups("NTH101"), ""},
        {"upstream of an outfall: its whole tree", ups("EHLOUT"), "EHL301 EHL302"},
        {"path stops before the second manhole's conduit", pth("NTH101", "NTH105"), "NTH101 NTH102 NTH104"},
        {"path to the next manhole is the first conduit", pth("NTH104", "NTH105"), "NTH104"},
        {"path to an outfall", pth("RIV201", "WWTP1"), "RIV201 RIV202 RIV203 RIVPS"},
        {"second manhole upstream: down to the outfall conduit", pth("NTH104", "NTH101"), "NTH104 NTH105"},
        {"second manhole in another tree", pth("EHL301", "NTH101"), "EHL301 EHL302"},
        {"path from an outfall", pth("WWTP1", "NTH101"), ""},
    };
    for (const Case& c : cases) {
        CondSet set = {999};  // a builder starts the set afresh
        c.build(set);
        EXPECT_EQ(c.want, ex.names(set)) << c.label;
    }
    // One Example serves all the cases, and each builder is handed the live state, so the network
    // is verified after the last of them.
    EXPECT_TRUE(test::VerifyNetwork(ex.s()));
}

// LIST <element> NTH102 ONLY: the heading and the row of one conduit.
TEST(ListElements, EveryElementHasItsLabelAndValueField) {
    // The label is 12 columns wide and the field 13. The value is set to the right in ten columns
    // with three blanks after it, as for POPULATION, or in eight columns with five blanks, as for
    // LENGTH. Blanks in these strings are therefore part of what is tested.
    struct Case {
        const char* word;
        std::string label, field;
    };
    const Case cases[] = {
        {"POPULATION", " POPULATION ", "       240   "},   {"UPP", "     UPP    ", "   .5000     "},
        {"FLOW", "     FLOW   ", "      1.25   "},         {"DOWNSTREAM", " DOWN ELEV  ", "  845.10     "},
        {"INFLOW", "  INFL (GPD)", "      7000   "},       {"LENGTH", "  LENGTH    ", "     380     "},
        {"PUMP", " PUMP CAPAC ", "         0   "},         {"NEW", "  NEW DIMEN ", "     150     "},
        {"VELOCITY", " VELOCITY   ", "    2.50     "},     {"UPSTREAM", " UPST ELEV  ", "  847.40     "},
        {"UPST", " UPST ELEV  ", "  847.40     "},         {"MANNING", "MANN FACTOR ", "   .0130     "},
        {"INFILTRATION", "INFILTRATION", "       500   "}, {"FPC", " FLOW/CAPITA", "       100   "},
        {"SLOPE", "   SLOPE    ", "   .0061     "},        {"SLOP", "   SLOPE    ", "   .0061     "},
    };
    for (const Case& c : cases) {
        // The typed line is fixed when the bench is built and LSTCMD uses it up, so each word gets
        // an Example of its own.
        Example ex(std::string(c.word) + " NTH102 ONLY\n");
        State& s = ex.s();
        const Slot k = ex.slot("NTH102");
        // No analysis is run here, so the flow, velocity and new dimension are put in by hand. The
        // figures differ from one another, so a value taken from the wrong array shows up in the
        // row.
        s.INFLOW[k] = 7000;
        s.QTOT[k] = 1.25f;
        s.VEL[k] = 2.5f;
        s.NEWDIM[k] = 150;
        s.IVERB = 0;
        LSTCMD(s);
        // The whole transcript is compared: the echoed line, an empty record, the heading for a
        // single column, the row, and four empty records. The first of the five closing line ends
        // belongs to the row itself.
        const std::string want = "I>" + std::string(c.word) + " NTH102 ONLY\n\n UPST MH " + c.label +
                                 "\n  NTH102 " + c.field + "\n\n\n\n\n";
        EXPECT_EQ(want, ex.bench.out()) << c.word;
    }
}

TEST(ListElements, FlowPerCapitaShowsTheNearestWholeNumber) {
    struct Case {
        const char* label;
        float fpc;
        std::string field;
    };
    // 4e9 is exact as a float but lies beyond a signed 32-bit integer, so the rounded value must
    // not pass through one. 1e12 has thirteen digits; the field is then filled with asterisks
    // rather than widened, which keeps the columns in line.
    const Case cases[] = {
        {"a fraction below one half is dropped", 100.49f, "       100"},
        {"one half goes up", 99.5f, "       100"},
        {"above one half goes up", 150.51f, "       151"},
        {"ten digits fill the field", 4e9f, "4000000000"},
        {"too wide for ten columns", 1e12f, "**********"},
    };
    for (const Case& c : cases) {
        Example ex("FPC EHL301 ONLY\n");
        ex.s().FPC[ex.slot("EHL301")] = c.fpc;
        ex.s().IVERB = 0;
        LSTCMD(ex.s());
        // The three blanks and the line end after the field pin its right edge, so a value printed
        // too wide or out of place is not matched.
        EXPECT_NE(std::string::npos, ex.bench.out().find("\n  EHL301 " + c.field + "   \n")) << c.label;
    }
}

// The results table after an analysis, with result values set by hand: an
// unchanged conduit, a redesigned one, a force main that kept its size and
// one that was enlarged.
TEST(ListTables, OutputShowsEachKindOfResultRow) {
    Example ex("OUTPUT SUBSYSTEM 2\n");
    State& s = ex.s();
    // OUTPUT is refused while no analysis has been performed, so the state has to say that one has
    // been.
    s.IRUN = 3;
    s.IVERB = 0;
    // Sets the figures of one result row. In RIV201 the old and new capacities are equal and
    // NEWDIM is 0, so only the old .6 is shown and the other two columns stay blank. RIV202 has a
    // new dimension, so its row shows 150, the old 1.0 and the new 2.4.
    auto set = [&](const char* name, float slope, float q, float old, float neu, float vel, int16_t dim) {
        const Slot k = ex.slot(name);
        s.SLOPE[k] = slope;
        s.QTOT[k] = q;
        s.CAPOLD[k] = old;
        s.CAPNEW[k] = neu;
        s.VEL[k] = vel;
        s.NEWDIM[k] = dim;
    };
    set("RIV201", 0.0071f, 0.25f, 0.61f, 0.61f, 1.234f, 0);
    set("RIV202", 0.0063f, 1.5f, 1.04f, 2.37f, 2.5f, 150);
    set("RIV204", 0.0104f, 0.8f, 0.9f, 1.6f, 1.1f, 120);
    set("RIV203", 0.0038f, 0.0f, 0.0f, 0.0f, 0.0f, 0);
    set("RIVPS", 0.01f, 0.46f, 0.46f, 0.46f, 3.0f, 0);
    // A pump capacity is what turns RIV204 into a force main row. FORCE MAIN takes the place of
    // the new capacity and the velocity, so neither 1.6 nor 1.1 appears, and the new dimension of
    // 120 is left blank as well. The old capacity is shown to two decimals, .90, where the other
    // conduits have one.
    s.IPUMP[ex.slot("RIV204")] = 5000;  // a force main enlarged: still FORCE MAIN

    LSTCMD(s);
    EXPECT_EQ(
        "I>OUTPUT SUBSYSTEM 2\n"
        "                                NEW    TOTAL    OLD     NEW\n"
        "    FROM SS  SLOPE SHAPE  RISE  DIM     FLOW   CAPAC   CAPAC   VELOC\n"
        "  RIV201  2  .0071  CIRC     8           .25      .6            1.23\n"
        "  RIV202  2  .0063  CIRC    10  150     1.50     1.0     2.4    2.50\n"
        "  RIV204  2  .0104  RECT    12           .80     .90    FORCE MAIN\n"
        "  RIV203  2  .0038  CIRC    12           .00      .0             .00\n"
        "   RIVPS  2  .0100  CIRC     6           .46     .46    FORCE MAIN\n"
        "\n\n\n\n",
        ex.bench.out());
}

TEST(ListTables, OutputBeforeAnyAnalysisIsRefusedAfterTheSet) {
    struct Case {
        const char* label;
        std::string input, message;
    };
    const std::string noRun =
        " \aLIST OUTPUT IS INAPPROPRIATE, SINCE NO ANALYSIS HAS BEEN PERFORMED.\n \aLIST COMMAND "
        "CANCELLED.\n\n";
    // No analysis has been made in either case, so the second one shows which check comes first.
    // NTH101 is the top of a branch with nothing above it, so its set is empty, and that is
    // reported instead of the missing analysis. Since the whole transcript is compared, no table
    // heading may appear before the refusal.
    const Case cases[] = {
        {"a set with conduits", "OUTPUT ALL\n", noRun},
        {"an empty set says so first", "OUTPUT NTH101 ALL\n",
         "NO CONDUITS IN THE SET SPECIFIED.\n \aLIST COMMAND CANCELLED.\n\n"},
    };
    for (const Case& c : cases) {
        Example ex(c.input);
        ex.s().IVERB = 0;
        LSTCMD(ex.s());
        EXPECT_EQ("I>" + c.input + c.message, ex.bench.out()) << c.label;
    }
}

// ---- Paging, on generated networks ----

// A network of N conduits C1..CN, all draining into the outfall OUT, so that
// the analysis order is the slot order. The console holds INPUT.
struct Star {
    test::Bench bench;
    // Writes a network file of four heading records and two records for each conduit, then loads
    // it. pagesOf finds the conduits by the letter C and a number, so the naming here and the
    // search there have to change together.
    explicit Star(int n, const std::string& input) : bench(input) {
        std::string text = "GRAVO\nGENERATED STAR\n11111\nSUBSYSTEM 1\n";
        for (int i = 1; i <= n; ++i) text += "C" + std::to_string(i) + " OUT 10 9 8 .013 100\n0 10\n";
        bench.files().files["STAR.DAT"] = text;
        test::loadNetwork(bench.state(), "STAR.DAT");
        bench.clearOut();
        bench.state().IVERB = 0;
    }
};

// pagesOf cuts the listing at this exact text, bell and line end included. The echoed answer
// therefore stands at the start of the piece that follows.
const std::string QUESTION = " \aLISTING IS NOT COMPLETE, DO YOU WISH IT TO CONTINUE? (YES OR NO)\n";

// The listing cut at each page question: the conduit numbers shown on each
// page, and what each page holds besides.
struct Pages {
    // shown and text run side by side, with one entry more than there were questions. An empty
    // entry in shown means that a question was answered and no conduit followed before the next
    // question or the end.
    std::vector<std::vector<int>> shown;
    std::vector<std::string> text;
};

Pages pagesOf(const std::string& out) {
    Pages p;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = out.find(QUESTION, from);
        // The last piece is stored before the loop ends, so a listing without any question still
        // gives one page.
        p.text.push_back(out.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + QUESTION.size();
    }
    // A conduit's name is C and its number, with a blank after it.
    for (const std::string& t : p.text) {
        std::vector<int> nums;
        for (std::size_t i = 0; i < t.size(); ++i) {
            // The C must open the text or follow a blank, which passes over the letter inside
            // words such as CIRC.
            if (t[i] != 'C' || (i > 0 && t[i - 1] != ' ')) continue;
            std::size_t j = i + 1;
            while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j]))) ++j;
            // At least one digit is required, which turns away headings such as CAPACITY and keeps
            // stoi from being given an empty string. The closing blank makes sure that the whole
            // number was read.
            if (j > i + 1 && j < t.size() && t[j] == ' ')
                nums.push_back(std::stoi(t.substr(i + 1, j - i - 1)));
        }
        p.shown.push_back(nums);
    }
    return p;
}

// Both ends are included, and the result is empty when last is below first.
std::vector<int> range(int first, int last) {
    std::vector<int> v;
    for (int i = first; i <= last; ++i) v.push_back(i);
    return v;
}

// The search moves on by one character after each match, so overlapping matches are counted too.
int count(const std::string& text, const std::string& piece) {
    int n = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// Entries run across the page in three columns, so 179 of them make 59 full rows and two entries
// in the sixtieth. 400 conduits take three pages: 179, 179 and 42.
TEST(ListPaging, OneElementFills179EntriesAPage) {
    struct Case {
        const char* label;
        int conduits;
        std::string answers;
        std::vector<std::vector<int>> pages;  // conduits shown, page by page
    };
    const Case cases[] = {
        {"179 fill one page and end without the question", 179, "", {range(1, 179)}},
        {"180 ask once; YES shows the last one", 180, "YES\n", {range(1, 179), range(180, 180)}},
        {"NO ends the listing", 180, "NO\n", {range(1, 179), {}}},
        {"another answer asks again", 180, "MAYBE LATER\nYES\n", {range(1, 179), {}, range(180, 180)}},
        {"three pages", 400, "YES\nYES\n", {range(1, 179), range(180, 358), range(359, 400)}},
    };
    for (const Case& c : cases) {
        Star net(c.conduits, "POPULATION ALL\n" + c.answers);
        LSTCMD(net.bench.state());
        const Pages p = pagesOf(net.bench.out());
        // The loop below indexes both lists with the same i, so the test must stop here if their
        // lengths differ.
        ASSERT_EQ(c.pages.size(), p.shown.size()) << c.label;
        for (std::size_t i = 0; i < c.pages.size(); ++i)
            EXPECT_EQ(c.pages[i], p.shown[i]) << c.label << " page " << i;
        // Every page that lists entries starts with the spacing records (more
        // than 30 conduits) and the three-column heading, and ends with four
        // empty records.
        const std::string head =
            "\n\n\n\n UPST MH  POPULATION    UPST MH  POPULATION    UPST MH  POPULATION \n";
        for (std::size_t i = 0; i < p.text.size(); ++i) {
            // A piece without conduits, such as the one between MAYBE LATER and the repeated
            // question, has neither heading nor closing records.
            if (p.shown[i].empty()) continue;
            EXPECT_EQ(1, count(p.text[i], head)) << c.label << " page " << i;
            // The three blanks are the end of the last entry's field. They tie the empty records
            // to the end of a row, so the spacing records before a heading can't be taken for
            // them.
            EXPECT_NE(std::string::npos, p.text[i].find("   \n\n\n\n\n")) << c.label << " page " << i;
        }
    }
}

TEST(ListPaging, SpacingRecordsOnlyAbove30Conduits) {
    // The two sizes on either side of the limit: 30 conduits go without the spacing records and 31
    // get them.
    for (int n : {30, 31}) {
        Star net(n, "SLOPE ALL\n");
        LSTCMD(net.bench.state());
        const std::string out = net.bench.out();
        const std::string head = "\n UPST MH    SLOPE       UPST MH    SLOPE       UPST MH    SLOPE    \n";
        // The match begins at the heading's own empty record, so the text before it holds just the
        // typed line and any spacing records.
        const std::size_t at = out.find(head);
        ASSERT_NE(std::string::npos, at) << n;
        // Before the heading's own empty record: the typed line, then three
        // spacing lines (one blank and two empty records) when there are more
        // than 30 conduits.
        EXPECT_EQ(n > 30 ? "I>SLOPE ALL\n\n\n\n" : "I>SLOPE ALL\n", out.substr(0, at)) << n;
    }
}

TEST(ListPaging, TablesHold60RowsAPageAndTenPagesAtMost) {
    struct Case {
        const char* label;
        int conduits;
        std::string answers;
        std::vector<std::vector<int>> pages;
        bool tail;  // the four empty records that end a whole listing
    };
    std::vector<std::vector<int>> ten;
    // Page p counts from 0: the first holds 1 to 60 and the tenth 541 to 600.
    for (int p = 0; p < 10; ++p) ten.push_back(range(p * 60 + 1, p * 60 + 60));
    std::string yes;
    for (int p = 0; p < 10; ++p) yes += "YES\n";
    // Drops the first "YES" and its line end, four characters, which leaves nine answers for the
    // questions between ten pages.
    const std::string nine = yes.substr(4);
    // After the tenth page's question nothing more is shown.
    std::vector<std::vector<int>> tenAsked = ten;
    // The empty entry stands for what follows the tenth question. With 640 conduits, 601 to 640
    // are never listed, whatever the answer. 600 conduits end on the tenth page after nine
    // questions, so no such entry is expected there.
    tenAsked.push_back({});
    const Case cases[] = {
        {"60 fill one page", 60, "", {range(1, 60)}, true},
        {"61 ask once", 61, "YES\n", {range(1, 60), range(61, 61)}, true},
        {"NO ends at once", 61, "NO\n", {range(1, 60), {}}, false},
        {"600 fill ten pages", 600, yes, ten, true},
        {"more than 600 ask after the tenth page and end even on YES", 640, yes, tenAsked, false},
        {"more than 600: NO on the tenth page ends the same", 640, nine + "NO\n", tenAsked, false},
    };
    for (const Case& c : cases) {
        Star net(c.conduits, "INPUT ALL\n" + c.answers);
        State& s = net.bench.state();
        LSTCMD(s);
        const std::string out = net.bench.out();
        const Pages p = pagesOf(out);
        ASSERT_EQ(c.pages.size(), p.shown.size()) << c.label;
        for (std::size_t i = 0; i < c.pages.size(); ++i)
            EXPECT_EQ(c.pages[i], p.shown[i]) << c.label << " page " << i;
        // Pieces that hold nothing but an echoed answer have no heading, so they are left out
        // before the headings are counted.
        const int listed = static_cast<int>(std::count_if(
            p.shown.begin(), p.shown.end(), [](const std::vector<int>& v) { return !v.empty(); }));
        EXPECT_EQ(listed,
                  count(out, "\n MANHOLE  MANHOLE   INFLOW  POPUL   FLOW     RATE   PIPES  CAPACITY\n"))
            << c.label;
        // Five line ends are the end of the last row and four empty records. After a final answer
        // the output ends with its echo instead, so the tail is missing. The length is tested
        // first because size() - 5 would wrap around on a shorter text.
        EXPECT_EQ(c.tail, out.size() >= 5 && out.substr(out.size() - 5) == "\n\n\n\n\n") << c.label;
    }
    // The tenth page's question takes its answer and nothing more: what was
    // typed after it is left for the command loop.
    Star net(640, "INPUT ALL\n" + yes + "LIST\n");
    // Nine questions between the pages and one after the tenth use up the ten answers exactly, so
    // the next token must be LIST. With one question fewer a YES would still be waiting, and with
    // one more LIST would have been taken as an answer.
    LSTCMD(net.bench.state());
    EXPECT_EQ(10, count(net.bench.out(), "LISTING IS NOT COMPLETE"));
    EXPECT_TRUE(readToken(net.bench.state()).is("LIST"));
}

}  // namespace
}  // namespace gravo
