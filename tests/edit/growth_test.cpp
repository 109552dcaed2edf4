// Tables that start small and grow to the build's limit: through the load and
// through ADD up to the limit, where ADD refuses with the limit in its
// message; and at every step the same edits in tables made at the limit's
// size write the same and hold the manholes in the same slot order, so that
// nothing a user sees can tell the two apart.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "control/gravo.h"
#include "edit/add.h"
#include "edit/delete.h"
#include "edit/fixture.h"
#include "input/dialog.h"
#include "support/roundtrip.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo {
namespace {

using test::BEL;
using test::lines;

// A limit of 16 slots, in tables made at that size and in tables that start
// with 2 slots.
constexpr int LIMIT = 16;
const Capacity FULL{LIMIT, 20};
Capacity startingSmall() {
    Capacity c = FULL;
    c.start = 2;
    return c;
}

// The upstream manholes of the occupied slots, in slot order.
std::vector<std::string> slotOrder(const State& s) {
    std::vector<std::string> names;
    for (int k = 1; k <= s.MAXC; ++k)
        if (s.UPNODE[k] != BLANK8) names.push_back(s.UPNODE[k]);
    return names;
}

// The same network loaded into both kinds of tables, over the same files.
class Twins {
public:
    explicit Twins(const std::string& datafile)
        : full_("", FULL), small_("", full_.files(), startingSmall()) {
        full_.files().files["NET.DAT"] = datafile;
        test::loadNetwork(full(), "NET.DAT");
        test::loadNetwork(small(), "NET.DAT");
    }
    State& full() { return full_.state(); }
    State& small() { return small_.state(); }

    // Types LINES into both, runs COMMAND in both, and checks that they wrote
    // the same, are sound and hold their manholes in the same order; returns
    // what was written.
    std::string run(void (*command)(State&), const std::string& typed) {
        for (test::Bench* b : {&full_, &small_}) {
            b->clearOut();
            b->type(typed);
            command(b->state());
            discardLine(b->state());
            EXPECT_TRUE(test::VerifyNetwork(b->state()));
        }
        EXPECT_EQ(full_.out(), small_.out());
        EXPECT_EQ(slotOrder(full()), slotOrder(small()));
        return full_.out();
    }

private:
    test::Bench full_;
    test::Bench small_;
};

std::string conduitCard(const std::string& up, const std::string& dn) {
    return up + " " + dn + " 100 99 12 .013 100\n0 10\n";
}
const std::string HEAD = "GRAVO\nGROWING TABLES\n11111\nSUBSYSTEM 1\n";

// ADD of a conduit from UP to DN in subsystem 1, every answer given.
std::string addTyped(const std::string& up, const std::string& dn) {
    return up + " 101 " + dn + " 100 1\n.013 100 CIRC 12\n0 10 0 0\n-1 -1\n";
}

const std::string THANKS = lines({BEL + "THANK YOU.", ""});

TEST(GrowingTables, TheLoadAndAddGrowThemToTheLimit) {
    // A1 -> A2 -> A3 -> OUT. The reader doubles 2 slots to 4 for the third
    // conduit; the load then gives room for a root entry for each conduit
    // (fewer than the 21 that would stop the load) and one free slot:
    // 3 + 3 + 1 = 7 slots, OUT in slot 7 and slots 4 to 6 free.
    Twins t(HEAD + conduitCard("A1", "A2") + conduitCard("A2", "A3") + conduitCard("A3", "OUT"));
    EXPECT_EQ(7, t.small().MAXC);
    EXPECT_EQ(LIMIT, t.small().LIMITC);
    EXPECT_EQ(LIMIT, t.full().MAXC);

    // Each ADD takes one new slot, draining into A1. The free slots below
    // OUT are used first; when none is left the tables double (at most to
    // the limit) and OUT moves to the new top slot, as in the full tables.
    const struct {
        const char* label;
        int slot;   // the new conduit's slot, in both tables
        int slots;  // MAXC of the small tables after the ADD
    } cases[] = {
        {"slot 4, free below the root entry", 4, 7},
        {"slot 5", 5, 7},
        {"slot 6, the last below the root entry", 6, 7},
        {"no slot free: the tables double to 14, OUT moves to 14, the conduit takes 7", 7, 14},
        {"slot 8", 8, 14},
        {"slot 9", 9, 14},
        {"slot 10", 10, 14},
        {"slot 11", 11, 14},
        {"slot 12", 12, 14},
        {"slot 13, the last below the root entry", 13, 14},
        {"no slot free: doubling stops at the limit, 16; OUT in 16, the conduit in 14", 14, LIMIT},
        {"slot 15, the last slot of the limit", 15, LIMIT},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string out = t.run(ADD, addTyped("N" + std::to_string(++n), "A1"));
        EXPECT_EQ(THANKS, out.substr(out.size() - THANKS.size()));
        const std::string name = "N" + std::to_string(n);
        EXPECT_EQ(c.slot, test::slotOf(t.small(), name));
        EXPECT_EQ(c.slot, test::slotOf(t.full(), name));
        EXPECT_EQ(c.slots, t.small().MAXC);
        EXPECT_EQ(t.full().KHIGH, t.small().KHIGH + (LIMIT - t.small().MAXC));
    }
    // At the limit both tables are the same, slot by slot (the name index
    // apart: it was rebuilt as the tables grew, and holds the same names in
    // entries of its own), and ADD refuses with the limit in its message.
    auto slots = [](const State& s) {
        return std::make_tuple(s.UPNODE, s.DNNODE, s.ITO, s.IUPST, s.ISIB, s.NROOT, s.IROOT, s.IREORD, s.ISUB,
                               s.LENGTH, s.SLOPE, s.INFILT, s.IPUMP, s.FPC, s.KLOW, s.KHIGH, s.NHASH);
    };
    EXPECT_TRUE(slots(t.full()) == slots(t.small()));
    const std::string refused = lines({BEL + "MAXIMUM NUMBER OF NODES (  16), ALREADY IN SYSTEM.",
                                       BEL + "ADD COMMAND HAS BEEN CANCELLED."});
    const std::string out = t.run(ADD, addTyped("N99", "A1"));
    EXPECT_EQ(refused, out.substr(out.size() - refused.size()));
    EXPECT_EQ(LIMIT, t.small().MAXC);
}

TEST(GrowingTables, AddGrowsRatherThanTakeASlotBeyondTheRootEntries) {
    // A1 -> O1 and A2 -> O2: 2 + 2 + 1 = 5 slots, O1 in slot 5 and O2 in 4,
    // slot 3 free; in the full tables O1 and O2 are in 16 and 15.
    Twins t(HEAD + conduitCard("A1", "O1") + conduitCard("A2", "O2"));
    ASSERT_EQ(5, t.small().MAXC);
    const struct {
        const char* label;
        void (*command)(State&);
        std::string typed;
        std::string ends;  // the end of what the command writes
    } steps[] = {
        {"O2 -> P: the conduit takes O2's slot, P the free slot 3", ADD, addTyped("O2", "P"), THANKS},
        {"A1 goes and O1 with it: slots 1 and 5 (16) are free", DELETE, "A1 YES\n", "DONE.\n\n"},
        {"C1 -> A2 takes slot 1", ADD, addTyped("C1", "A2"), THANKS},
        // Slot 5 lies beyond the root entries' end; the full tables take slot
        // 4 below O2's conduit, so the small ones grow and take 4 too.
        {"D1 -> A2: the tables grow to 10 and D1 takes slot 4, below O2's conduit", ADD, addTyped("D1", "A2"),
         THANKS},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        const std::string out = t.run(step.command, step.typed);
        ASSERT_GE(out.size(), step.ends.size());
        EXPECT_EQ(step.ends, out.substr(out.size() - step.ends.size()));
    }
    EXPECT_EQ(10, t.small().MAXC);
    EXPECT_EQ(4, test::slotOf(t.small(), "D1"));
    EXPECT_EQ(9, test::slotOf(t.small(), "O2"));
}

// ADD of a conduit from UP to DN as the command loop reads it.
std::string addCommand(const std::string& up, const std::string& dn) {
    return "ADD " + addTyped(up, dn);
}

// Whole sessions, typed as a user types them, in tables made at a limit of
// 100 slots and in tables of that limit that start with two: the same
// transcript, status, report and stored file, and the small tables grew past
// what the load gave them.
TEST(GrowingTables, WholeSessionsAreTheSame) {
    const Capacity full{100, 20};
    Capacity small = full;
    small.start = 2;
    std::string nearLimit = HEAD, nearLimitEdits;
    for (int i = 1; i <= 60; ++i)
        nearLimit += conduitCard("C" + std::to_string(i), "O" + std::to_string(i % 3 + 1));
    for (int i = 1; i <= 38; ++i) nearLimitEdits += addCommand("N" + std::to_string(i), "C1");
    std::string pastLoad;
    for (int i = 1; i <= 30; ++i)
        pastLoad += addCommand("N" + std::to_string(i), "A" + std::to_string(i % 3 + 1));
    std::string deleteAndAdd =
        addCommand("O2", "P") + "DELETE A1 YES\n" + addCommand("C1", "A2") + addCommand("D1", "A2");
    for (int i = 1; i <= 10; ++i) deleteAndAdd += addCommand("E" + std::to_string(i), "D1");
    deleteAndAdd += "DELETE E3 YES\nDELETE O2 YES\nDELETE E7 YES\n";
    for (int i = 11; i <= 20; ++i) deleteAndAdd += addCommand("E" + std::to_string(i), "C1");

    const struct {
        const char* label;
        std::string datafile;
        std::string edits;
        int loaded;  // slots of the small tables after the load
    } cases[] = {
        {"60 conduits and 3 outfalls: 82 slots, 37 ADDs grow them to the limit, the 38th is refused",
         nearLimit, nearLimitEdits, 82},
        {"3 conduits: 7 slots, 30 ADDs double them to 56",
         HEAD + conduitCard("A1", "A2") + conduitCard("A2", "A3") + conduitCard("A3", "OUT"), pastLoad, 7},
        {"an outfall's slot taken by a conduit, DELETEs that free slots on both sides, ADDs again",
         HEAD + conduitCard("A1", "O1") + conduitCard("A2", "O2"), deleteAndAdd, 5},
    };
    const std::string tail =
        "LIST MANNING SUBSYSTEM 1\nLIST POPULATION ALL\nRUN 3 YES YES\nBATCH\nREPORT.TXT\nYES\n"
        "STORE OUT.DAT YES\nHALT YES\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        struct Run {
            test::MemoryFiles files;
            std::string out;
            int status = 0;
            int loaded = 0, slots = 0;
        } runs[2];
        const Capacity capacities[2] = {full, small};
        for (int i = 0; i < 2; ++i) {
            runs[i].files.files["NET.DAT"] = c.datafile;
            test::Bench b("\nNET.DAT\nNOVERB\n" + c.edits + tail, runs[i].files, capacities[i]);
            // The size after the load, from a load of its own.
            test::Bench load("", runs[i].files, capacities[i]);
            test::loadNetwork(load.state(), "NET.DAT");
            runs[i].loaded = load.state().MAXC;
            runs[i].status = runSession(b.state());
            runs[i].out = b.out();
            runs[i].slots = b.state().MAXC;
        }
        EXPECT_EQ(runs[0].out, runs[1].out);
        EXPECT_EQ(runs[0].status, runs[1].status);
        EXPECT_EQ(runs[0].files.files, runs[1].files.files);
        EXPECT_EQ(1u, runs[1].files.files.count("REPORT.TXT"));
        EXPECT_EQ(1u, runs[1].files.files.count("OUT.DAT"));
        EXPECT_EQ(c.loaded, runs[1].loaded);
        EXPECT_GT(runs[1].slots, runs[1].loaded);
        EXPECT_EQ(100, runs[0].slots);
    }
}

// The greeting names the limit, not the slots the tables start with.
TEST(GrowingTables, TheGreetingNamesTheLimit) {
    test::Bench b("\n", startingSmall());
    runSession(b.state());
    EXPECT_NE(std::string::npos, b.out().find("THIS VERSION HANDLES UP TO   16 CONDUITS."));
    EXPECT_EQ(2, b.state().MAXC);
}

}  // namespace
}  // namespace gravo
