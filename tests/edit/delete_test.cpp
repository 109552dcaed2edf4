// DELETE: the dialogue (prompt under VERB, HELP, the cancels, the root-node
// refusal, the confirmation and its repetition) and the unlinking: a freed
// slot, an upstream manhole left as an outfall, an emptied outfall removed,
// the 21st outfall refused; the invariants after every edit.
#include "edit/delete.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/finish.h"
#include "edit/add.h"
#include "edit/fixture.h"
#include "input/dialog.h"
#include "network/lookup.h"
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

// MH1 -> MH2 -> OUT1 and MH5 -> OUT2; OUT1 is slot 1000, OUT2 999.
const std::string NET =
    "GRAVO\n"
    "DELETE TEST NETWORK\n"
    "11111\n"
    "SUBSYSTEM 1\n"
    "MH1 MH2 105.0 104.0 12 .013 200\n"
    "0 100\n"
    "MH2 OUT1 104.0 103.0 15 .013 250\n"
    "0 200\n"
    "SUBSYSTEM 2\n"
    "MH5 OUT2 110.0 108.0 10 .013 300\n"
    "0 50\n";

const std::string PROMPT = "INDICATE UPSTREAM MANHOLE OF CONDUIT TO BE DELETED.\n";
const std::string ASK_MH1 =
    lines({BEL + "IS PIPE FROM      MH1 TO      MH2 TO BE DELETED? (INDICATE YES OR NO.)"});
const std::string CANCELLED = "DELETE COMMAND CANCELLED.\n";
const std::string DONE = lines({"DONE.", ""});

TEST(Delete, DialoguePaths) {
    struct Case {
        const char* label;
        int16_t verb;
        std::string typed;
        std::string expected;
        bool deleted;  // MH1 -> MH2 is gone afterwards
    } cases[] = {
        {"name and YES on one line", 1, "MH1 YES\n", PROMPT + typed("MH1 YES") + ASK_MH1 + DONE, true},
        {"no prompt under NOVERB", 0, "MH1 YES\n", typed("MH1 YES") + ASK_MH1 + DONE, true},
        {"HELP writes the prompt under NOVERB", 0, "HELP MH1 YES\n",
         typed("HELP MH1 YES") + PROMPT + ASK_MH1 + DONE, true},
        {"HELP writes the prompt again under VERB", 1, "HELP\nMH1\nYES\n",
         PROMPT + typed("HELP") + PROMPT + typed("MH1") + ASK_MH1 + typed("YES") + DONE, true},
        {"NO cancels", 1, "MH1 NO\n", PROMPT + typed("MH1 NO") + ASK_MH1 + CANCELLED, false},
        {"Y is neither YES nor NO: the question again", 1, "MH1 Y\nYES\n",
         PROMPT + typed("MH1 Y") + ASK_MH1 + ASK_MH1 + typed("YES") + DONE, true},
        {"any other answer throws away its line", 1, "MH1 MAYBE YES\nNO\n",
         PROMPT + typed("MH1 MAYBE YES") + ASK_MH1 + ASK_MH1 + typed("NO") + CANCELLED, false},
        {"CANCEL for the manhole", 1, "CANCEL\n", PROMPT + typed("CANCEL") + CANCELLED, false},
        {"a manhole named like a keyword", 1, "DONE7\n", PROMPT + typed("DONE7") + CANCELLED, false},
        {"a manhole that does not exist", 1, "MH9\n",
         PROMPT + typed("MH9") + lines({BEL + "DESIGNATED CONDUIT DOES NOT EXIST."}) + CANCELLED, false},
        {"an outfall is refused before the question", 1, "OUT1 YES\n",
         PROMPT + typed("OUT1 YES") +
             lines({BEL + "DELETE COMMAND CANCELLED SINCE     OUT1 IS A ROOT NODE."}),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Loaded net(NET, c.typed + "NEXT\n");
        net.s().IVERB = c.verb;
        const auto before = tables(net.s());
        DELETE(net.s());
        EXPECT_EQ(c.expected, net.out());
        EXPECT_TRUE(test::VerifyNetwork(net.s()));
        EXPECT_EQ(c.deleted ? 0 : 1, slotOf(net.s(), "MH1"));
        if (!c.deleted) {
            EXPECT_TRUE(before == tables(net.s()));
        }
        // Nothing typed is left over: the refusal of an outfall throws away
        // the rest of its line.
        EXPECT_TRUE(readToken(net.s()).is("NEXT"));
    }
}

// IROOT(1..NROOT) as names without their leading blanks.
std::vector<std::string> rootNames(const State& s) {
    std::vector<std::string> names;
    for (int r = 1; r <= s.NROOT; ++r) {
        const std::string& n = s.UPNODE[s.IROOT[r]];
        names.push_back(n.substr(n.find_first_not_of(' ')));
    }
    return names;
}

// The upstream list of the slot named NAME, as names.
std::vector<std::string> upstreamOf(const State& s, const std::string& name) {
    std::vector<std::string> names;
    for (int m = s.IUPST[slotOf(s, name)]; m != 0; m = s.ISIB[m]) {
        const std::string& n = s.UPNODE[m];
        names.push_back(n.substr(n.find_first_not_of(' ')));
    }
    return names;
}

bool indexed(State& s, const std::string& name) {
    Slot k = 0;
    bool found = false;
    LOOKUP(s, A(8, name), LookupMode::FIND, k, found);
    return found;
}

// A -> B -> C -> OUT, and X1, X2, X3 -> J -> OUT beside C.
const std::string TREE =
    "GRAVO\n"
    "ONE TREE\n"
    "11111\n"
    "A B 105 104 12 .013 100\n0 10\n"
    "B C 104 103 12 .013 100\n0 10\n"
    "C OUT 103 102 12 .013 100\n0 10\n"
    "X1 J 110 109 12 .013 100\n0 10\n"
    "X2 J 110 109 12 .013 100\n0 10\n"
    "X3 J 110 109 12 .013 100\n0 10\n"
    "J OUT 109 102 12 .013 100\n0 10\n";

TEST(Delete, KeepsTheTreesWhole) {
    struct Case {
        const char* label;
        const std::string& net;
        std::string name;
        bool slotFreed;                  // else the manhole stays as an outfall
        std::vector<std::string> roots;  // IROOT(1..NROOT) afterwards
        std::string gone;                // an outfall that disappears, or ""
        std::string below;               // the manhole the conduit drained into
        std::vector<std::string> left;   // what still drains into it
    } cases[] = {
        {"the only conduit into an outfall", NET, "MH5", true, {"OUT1"}, "OUT2", "", {}},
        {"the head of a tree", NET, "MH1", true, {"OUT1", "OUT2"}, "", "MH2", {}},
        {"the last conduit into an outfall, with conduits above it",
         NET,
         "MH2",
         false,
         {"OUT2", "MH2"},
         "OUT1",
         "",
         {}},
        {"the middle of a tree: it splits", TREE, "B", false, {"OUT", "B"}, "", "C", {}},
        {"the first of three into one conduit", TREE, "X1", true, {"OUT"}, "", "J", {"X2", "X3"}},
        {"the second of three keeps the others in order", TREE, "X2", true, {"OUT"}, "", "J", {"X1", "X3"}},
        {"the third of three", TREE, "X3", true, {"OUT"}, "", "J", {"X1", "X2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Loaded net(c.net, c.name + " YES\n");
        const int k = slotOf(net.s(), c.name);
        const std::vector<std::string> above = upstreamOf(net.s(), c.name);
        DELETE(net.s());
        State& s = net.s();
        EXPECT_TRUE(test::VerifyNetwork(s));
        EXPECT_EQ(1, s.IREORD);
        EXPECT_EQ(c.roots, rootNames(s));
        if (c.slotFreed) {
            EXPECT_EQ(BLANK8, s.UPNODE[k]);
            EXPECT_FALSE(indexed(s, c.name));
        } else {
            // The slot is now the root entry of the conduits above it.
            EXPECT_EQ(k, slotOf(s, c.name));
            EXPECT_EQ(BLANK8, s.DNNODE[k]);
            EXPECT_EQ(above, upstreamOf(s, c.name));
        }
        EXPECT_EQ(BLANK8, s.DNNODE[k]);
        EXPECT_EQ(0, s.ITO[k]);
        if (!c.gone.empty()) {
            EXPECT_EQ(0, slotOf(s, c.gone));
            EXPECT_FALSE(indexed(s, c.gone));
        }
        if (!c.below.empty()) {
            EXPECT_EQ(c.left, upstreamOf(s, c.below));
        }
        ORDNET(s);
        EXPECT_TRUE(test::VerifyNetwork(s));
    }
}

TEST(Delete, TwentyOneOutfallsAreRefused) {
    struct Case {
        const char* label;
        std::string name;
        bool deleted;
    } cases[] = {
        {"a conduit with conduits above it, its outfall kept", "C2", false},
        {"a conduit with conduits above it, its outfall emptied", "B2", true},
        {"a conduit with nothing above it", "A7", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Loaded net(test::twentyOutfalls(), c.name + " YES REST\nNEXT\n");
        const auto before = tables(net.s());
        DELETE(net.s());
        EXPECT_TRUE(test::VerifyNetwork(net.s()));
        EXPECT_EQ(c.deleted,
                  slotOf(net.s(), c.name) == 0 || net.s().DNNODE[slotOf(net.s(), c.name)] == BLANK8);
        if (!c.deleted) {
            EXPECT_NE(
                std::string::npos,
                net.out().find(BEL + "MORE THAN 20 ROOT NODES WOULD RESULT.  DELETE COMMAND CANCELLED.\n"));
            EXPECT_TRUE(before == tables(net.s()));
            EXPECT_TRUE(readToken(net.s()).is("NEXT")) << "the rest of the line is thrown away";
        }
        EXPECT_LE(net.s().NROOT, net.s().MAXROOT);
    }
}

TEST(Delete, AnOutfallMissingFromTheIndexStopsTheRun) {
    Loaded net(NET, "MH5 YES\n");
    State& s = net.s();
    for (int p = 1; p <= s.NHASH; ++p)
        if (s.IHASH[p] == slotOf(s, "OUT2")) s.IHASH[p] = -1;
    try {
        DELETE(s);
        ADD_FAILURE() << "the run went on";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(EXIT_FATAL, end.status);
    }
    EXPECT_NE(std::string::npos, net.out().find("EXECUTION ABORTED."));
}

// Freed slots are taken again from the lowest; an outfall made in a slot that
// once held a conduit carries no subsystem of its own, so a conduit added
// into it with subsystem 0 takes that of the conduit draining there.
TEST(Delete, FreedSlotsAreReusedByAdd) {
    Loaded net(NET,
               "MH1 YES\nMH5 YES\n"
               "NEW1 120 NEW2 119 5\n.013 100 CIRC 12\n0 0 0 0\n-1 -1\n"
               "NEW3 121 NEW2 119 0\n.013 100 CIRC 12\n0 0 0 0\n-1 -1\n");
    State& s = net.s();
    DELETE(s);
    DELETE(s);
    EXPECT_TRUE(test::VerifyNetwork(s));
    ADD(s);
    EXPECT_TRUE(test::VerifyNetwork(s));
    EXPECT_EQ(1, slotOf(s, "NEW1"));
    EXPECT_EQ(3, slotOf(s, "NEW2"));
    EXPECT_EQ(0, s.ISUB[3]);
    ADD(s);
    EXPECT_TRUE(test::VerifyNetwork(s));
    EXPECT_EQ(4, slotOf(s, "NEW3"));
    EXPECT_EQ(5, s.ISUB[4]);
    ORDNET(s);
    EXPECT_TRUE(test::VerifyNetwork(s));
}

}  // namespace
}  // namespace gravo
