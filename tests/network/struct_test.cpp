// STRUCT and ORDNET: the links, the root entries and the analysis order built
// from the reader's slots, the dropped duplicate, the stops for a closed
// loop, too many outfalls and too many nodes, and the invariant checker that
// every other test leans on. The tests name the slots of the default build's
// tables, whose root entries start from slot 1000.
#include "network/struct.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/finish.h"
#include "network/lookup.h"
#include "platform/format.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo {
namespace {

// A network as the reader leaves it: conduit K in slot K, names right-justified.
struct Conduit {
    std::string up, dn;
    int sub = 1;
};

void load(State& s, const std::vector<Conduit>& net) {
    int k = 0;
    for (const Conduit& c : net) {
        ++k;
        s.UPNODE[k] = A(8, c.up);
        s.DNNODE[k] = A(8, c.dn);
        s.ISUB[k] = static_cast<int16_t>(c.sub);
    }
    s.NCOND = static_cast<int16_t>(k);
}

// The console lines of a record of names, each name preceded by two blanks
// (the first blank is the record's carriage control).
std::string nameLine(const std::vector<std::string>& names) {
    std::string rec;
    for (const std::string& n : names) rec += "  " + A(8, n);
    return rec.substr(1) + "\n";
}

const std::string kRootHeading = "THE FOLLOWING NODES ARE ROOT NODES \n";

// The end of the run STRUCT asks for, or -1 when it returns.
int structEnd(State& s) {
    try {
        STRUCT(s, s.NCOND);
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    return -1;
}

std::vector<int> order(const State& s) {
    std::vector<int> got;
    for (int p = 1; p <= s.NORDER && s.IORDER[p] != 0; ++p) got.push_back(s.IORDER[p]);
    return got;
}

TEST(Struct, ChainOfTwoDrainsToOneRootEntryInTheTopSlot) {
    test::Bench bench("", test::CLASSIC);
    State& s = bench.state();
    load(s, {{"MH1", "MH2"}, {"MH2", "OUT"}});
    STRUCT(s, s.NCOND);
    EXPECT_EQ(bench.out(), kRootHeading + "      OUT\n");
    EXPECT_EQ(s.NROOT, 1);
    EXPECT_EQ(s.IROOT[1], 1000);
    EXPECT_EQ(s.UPNODE[1000], A(8, "OUT"));
    EXPECT_EQ(s.DNNODE[1000], BLANK8);
    EXPECT_EQ(s.ITO[1], 2);
    EXPECT_EQ(s.ITO[2], 1000);
    EXPECT_EQ(s.ITO[1000], 0);
    EXPECT_EQ(s.IREORD, 1) << "the order is built when it is first needed";
    EXPECT_TRUE(test::VerifyNetwork(s));

    ORDNET(s);
    EXPECT_EQ(order(s), (std::vector<int>{1, 2, -1000}));
    EXPECT_EQ(s.IPOS[1000], 3);
    EXPECT_EQ(s.IRBEG[1], 1);
    EXPECT_EQ(s.IREORD, 0);
    EXPECT_TRUE(test::VerifyNetwork(s));
}

TEST(Struct, UpstreamListsFollowTheOrderTheWalksReachThem) {
    test::Bench bench("", test::CLASSIC);
    State& s = bench.state();
    // A merge into OUT, and into X: B->X (slot 4) is reached by the walk from
    // slot 2 before the walk from slot 3 starts, so it heads X's list.
    load(s, {{"X", "OUT"}, {"A", "B"}, {"E", "X"}, {"B", "X"}, {"F", "OUT"}});
    STRUCT(s, s.NCOND);
    EXPECT_EQ(s.IUPST[1000], 1);
    EXPECT_EQ(s.ISIB[1], 5);
    EXPECT_EQ(s.IUPST[1], 4);
    EXPECT_EQ(s.ISIB[4], 3);
    EXPECT_EQ(s.ISIB[3], 0);
    EXPECT_EQ(s.IUPST[4], 2);
    EXPECT_TRUE(test::VerifyNetwork(s));

    const auto upst = s.IUPST;
    const auto sib = s.ISIB;
    ORDNET(s);
    EXPECT_EQ(order(s), (std::vector<int>{2, 4, 3, 1, 5, -1000}));
    EXPECT_EQ(s.IUPST, upst) << "the walk restores every link";
    EXPECT_EQ(s.ISIB, sib);
    EXPECT_TRUE(test::VerifyNetwork(s));
}

TEST(Struct, ASecondConduitFromTheSameManholeIsDropped) {
    test::Bench bench("", test::CLASSIC);
    State& s = bench.state();
    load(s, {{"MH1", "MH2"}, {"MH1", "MH3"}, {"MH2", "OUT"}});
    STRUCT(s, s.NCOND);
    EXPECT_EQ(bench.out(),
              "THE   2ND PIPE READ USES      MH1 AS AN UPSTREAM NODE.\n"
              "THIS NODE HAS ALREADY BEEN USED AS AN UPSTREAM NODE FOR THE   1ST PIPE.\n"
              "THE   2ND PIPE WILL HENCE BE DISREGARDED.\n" +
                  kRootHeading + "      OUT\n");
    EXPECT_EQ(s.UPNODE[2], BLANK8);
    EXPECT_EQ(s.DNNODE[2], BLANK8);
    EXPECT_EQ(s.NROOT, 1) << "the dropped conduit's outfall is no root";
    EXPECT_EQ(s.ITO[1], 3);
    EXPECT_TRUE(test::VerifyNetwork(s));
}

TEST(Struct, RootListHoldsSevenNamesToALine) {
    test::Bench bench("", test::CLASSIC);
    State& s = bench.state();
    std::vector<Conduit> net;
    std::vector<std::string> outs;
    for (int i = 1; i <= 8; ++i) {
        net.push_back({"C" + std::to_string(i), "OUTFALL" + std::to_string(i)});
        outs.push_back("OUTFALL" + std::to_string(i));
    }
    load(s, net);
    STRUCT(s, s.NCOND);
    EXPECT_EQ(bench.out(), kRootHeading + nameLine({outs.begin(), outs.begin() + 7}) + nameLine({outs[7]}));
    EXPECT_EQ(s.IROOT[8], 993);
    EXPECT_TRUE(test::VerifyNetwork(s));
}

TEST(Struct, NoConduitsNoRoots) {
    test::Bench bench("", test::CLASSIC);
    State& s = bench.state();
    STRUCT(s, 0);
    EXPECT_EQ(bench.out(), kRootHeading);
    EXPECT_EQ(s.NROOT, 0);
    ORDNET(s);
    EXPECT_EQ(s.IORDER[1], 0);
    EXPECT_TRUE(test::VerifyNetwork(s));
}

TEST(Ordnet, TreesAreOrderedBySubsystemOfTheFirstConduitStably) {
    test::Bench bench("", test::CLASSIC);
    State& s = bench.state();
    load(s, {{"A", "O1", 3}, {"B", "O2", 1}, {"C", "O3", 2}, {"D", "O4", 1}, {"E", "D", 5}});
    STRUCT(s, s.NCOND);
    ORDNET(s);
    EXPECT_EQ(s.NROOT, 4);
    EXPECT_EQ((std::vector<int>{s.IROOT[1], s.IROOT[2], s.IROOT[3], s.IROOT[4]}),
              (std::vector<int>{999, 997, 998, 1000}));
    EXPECT_EQ(order(s), (std::vector<int>{2, -999, 5, 4, -997, 3, -998, 1, -1000}));
    EXPECT_EQ((std::vector<int>{s.IRBEG[1], s.IRBEG[2], s.IRBEG[3], s.IRBEG[4]}),
              (std::vector<int>{1, 3, 6, 8}));
    EXPECT_TRUE(test::VerifyNetwork(s));
}

TEST(Ordnet, NothingStaysAfterTheEndOfTheOrder) {
    // STRUCT leaves its marks in IORDER, among them 1 in the root entry's
    // slot 1000; an older order leaves its tail when a shorter one replaces
    // it. RUN's invert check scans every position, past the end mark.
    test::Bench bench("", test::CLASSIC);
    State& s = bench.state();
    load(s, {{"A", "B"}, {"B", "C"}, {"C", "OUT"}});
    STRUCT(s, s.NCOND);
    s.IORDER[s.NORDER] = 7;
    ORDNET(s);
    ASSERT_EQ(order(s), (std::vector<int>{1, 2, 3, -1000}));
    for (int p = 5; p <= s.NORDER; ++p) EXPECT_EQ(s.IORDER[p], 0) << "position " << p;
}

TEST(Ordnet, GeneratedForestIsListedInPostOrderAndLinksAreRestored) {
    test::Bench bench("", test::CLASSIC);
    State& s = bench.state();
    // 990 conduits in ten trees: conduit i drains into a random earlier
    // manhole of its tree, or into the tree's outfall; slots are shuffled.
    std::mt19937 rng(12345);
    std::vector<Conduit> net;
    for (int i = 0; i < 990; ++i) {
        const int tree = i % 10;
        const int below = i - 10 * (1 + static_cast<int>(rng() % 8));
        std::string dn = below >= 0 ? "M" + std::to_string(below) : "OUT" + std::to_string(tree);
        net.push_back({"M" + std::to_string(i), dn, 1 + static_cast<int>(rng() % 20)});
    }
    std::shuffle(net.begin(), net.end(), rng);
    load(s, net);
    STRUCT(s, s.NCOND);
    ASSERT_TRUE(test::VerifyNetwork(s));
    const auto upst = s.IUPST;
    const auto sib = s.ISIB;
    ORDNET(s);
    EXPECT_EQ(s.IUPST, upst);
    EXPECT_EQ(s.ISIB, sib);
    EXPECT_EQ(order(s).size(), 1000u);
    EXPECT_TRUE(test::VerifyNetwork(s));
    ORDNET(s);
    EXPECT_TRUE(test::VerifyNetwork(s)) << "a second ORDNET gives a consistent order too";
}

TEST(Struct, LongestChainNeedsNoStack) {
    test::Bench bench("", test::CLASSIC);
    State& s = bench.state();
    // Slot 1 is the far upstream end, so the first walk passes all 999 conduits.
    std::vector<Conduit> net;
    for (int i = 1; i <= 999; ++i)
        net.push_back({"MH" + std::to_string(i), i < 999 ? "MH" + std::to_string(i + 1) : "OUT"});
    load(s, net);
    STRUCT(s, s.NCOND);
    ASSERT_TRUE(test::VerifyNetwork(s));
    ORDNET(s);
    std::vector<int> want;
    for (int i = 1; i <= 999; ++i) want.push_back(i);
    want.push_back(-1000);
    EXPECT_EQ(order(s), want);
    EXPECT_TRUE(test::VerifyNetwork(s));
}

TEST(Struct, TwentyOneOutfallsEndTheRunListingThemAll) {
    test::Bench bench("", test::CLASSIC);
    State& s = bench.state();
    std::vector<Conduit> net;
    std::vector<std::string> outs;
    for (int i = 1; i <= 22; ++i) {
        net.push_back({"C" + std::to_string(i), "O" + std::to_string(i)});
        outs.push_back("O" + std::to_string(i));
    }
    load(s, net);
    EXPECT_EQ(structEnd(s), EXIT_FATAL);
    auto names = [&outs](int from, int to) { return nameLine({outs.begin() + from - 1, outs.begin() + to}); };
    EXPECT_EQ(bench.out(), "\nMORE THAN 20 ROOT NODES HAVE BEEN FOUND.\n" + names(1, 6) + names(7, 12) +
                               names(13, 18) + "PROGRAM EXECUTION TERMINATED.\n" + names(19, 21));
}

TEST(Struct, MoreNodesThanSlotsEndTheRun) {
    test::Bench bench("", test::CLASSIC);
    State& s = bench.state();
    std::vector<Conduit> net;
    for (int i = 1; i <= 1000; ++i)
        net.push_back({"MH" + std::to_string(i), i < 1000 ? "MH" + std::to_string(i + 1) : "OUT"});
    load(s, net);
    EXPECT_EQ(structEnd(s), EXIT_FATAL);
    EXPECT_EQ(bench.out(), "\nTHERE ARE MORE THAN1000 NODES IN THE SEWER NETWORK.\nEXECUTION ABORTED.\n");
}

TEST(Struct, ARootEntryMayTakeTheSlotOfADroppedConduit) {
    test::Bench bench("", test::CLASSIC);
    State& s = bench.state();
    std::vector<Conduit> net;
    for (int i = 1; i <= 999; ++i)
        net.push_back({"MH" + std::to_string(i), i < 999 ? "MH" + std::to_string(i + 1) : "OUT"});
    net.push_back({"MH5", "ELSEWHERE"});  // slot 1000, dropped as a duplicate
    load(s, net);
    EXPECT_EQ(structEnd(s), -1);
    EXPECT_EQ(s.UPNODE[1000], A(8, "OUT"));
    EXPECT_EQ(s.NROOT, 1);
    EXPECT_TRUE(test::VerifyNetwork(s));
}

struct LoopCase {
    const char* label;
    std::vector<Conduit> net;
    std::string roots;  // console lines of the root list
    const char* through;
};

TEST(Struct, AClosedLoopEndsTheRun) {
    const LoopCase cases[] = {
        {"three conduits in a ring", {{"A", "B"}, {"B", "C"}, {"C", "A"}}, "", "       A"},
        {"a conduit into itself", {{"M1", "OUT"}, {"SELF", "SELF"}}, "      OUT\n", "    SELF"},
        {"a ring fed by a branch, beside a sound tree",
         {{"M1", "OUT"}, {"W", "X"}, {"X", "Y"}, {"Y", "Z"}, {"Z", "X"}},
         "      OUT\n",
         "       X"},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.label);
        test::Bench bench("", test::CLASSIC);
        State& s = bench.state();
        load(s, c.net);
        EXPECT_EQ(structEnd(s), EXIT_FATAL);
        EXPECT_EQ(bench.out(), kRootHeading + c.roots + "\nCONDUITS FORM A CLOSED LOOP THROUGH " + c.through +
                                   ".\nEXECUTION ABORTED.\n");
    }
}

// The checker must see the faults it is there for.
struct Fault {
    const char* label;
    std::function<void(State&)> spoil;
};

TEST(VerifyNetwork, SeesEachKindOfFault) {
    const Fault faults[] = {
        {"name missing from the index", [](State& s) { std::fill(s.IHASH.begin(), s.IHASH.end(), 0); }},
        {"two slots with one name",
         [](State& s) {
             s.UPNODE[6] = s.UPNODE[1];
             s.DNNODE[6] = s.DNNODE[1];
         }},
        {"ITO not the downstream manhole's slot", [](State& s) { s.ITO[1] = 2; }},
        {"conduit missing from its upstream list", [](State& s) { s.ISIB[1] = 0; }},
        {"root entry missing from IROOT", [](State& s) { s.NROOT = 1; }},
        {"IROOT names a conduit", [](State& s) { s.IROOT[2] = 1; }},
        {"list order differs from IORDER",
         [](State& s) {
             std::swap(s.IORDER[1], s.IORDER[2]);
             s.IPOS[1] = 2;
             s.IPOS[2] = 1;
         }},
        {"IPOS disagrees", [](State& s) { s.IPOS[3] = 1; }},
        {"IRBEG disagrees", [](State& s) { s.IRBEG[2] = 1; }},
        {"link left reversed", [](State& s) { s.IUPST[1000] = -2000; }},
        {"free slot still discharging", [](State& s) { s.ITO[500] = 3; }},
        {"free slot still heading a list", [](State& s) { s.IUPST[500] = 1; }},
        {"free slot still in a list", [](State& s) { s.ISIB[500] = 4; }},
    };
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.label);
        test::Bench bench("", test::CLASSIC);
        State& s = bench.state();
        load(s, {{"A", "X"}, {"B", "X"}, {"X", "OUT"}, {"C", "OUT2"}});
        STRUCT(s, s.NCOND);
        ORDNET(s);
        ASSERT_TRUE(test::VerifyNetwork(s));
        f.spoil(s);
        EXPECT_FALSE(test::VerifyNetwork(s));
    }
}

// A search that meets a deleted entry moves the name it then finds onto it;
// the checker searches as LOOKUP does but leaves the index as it found it.
TEST(VerifyNetwork, LeavesTheIndexAsItWas) {
    test::Bench bench("", test::CLASSIC);
    State& s = bench.state();
    load(s, {{"A", "X"}, {"B", "X"}, {"X", "OUT"}});
    STRUCT(s, s.NCOND);
    ORDNET(s);
    // Slot 1's entry moved on to a later empty entry of its name's way, a
    // deleted mark left where it was: found by trying each empty entry.
    const auto at = std::find(s.IHASH.begin() + 1, s.IHASH.end(), 1);
    ASSERT_NE(s.IHASH.end(), at);
    const auto was = static_cast<std::size_t>(at - s.IHASH.begin());
    const auto sound = s.IHASH;
    bool moved = false;
    for (std::size_t q = 1; q < sound.size() && !moved; ++q) {
        if (sound[q] != 0) continue;
        s.IHASH = sound;
        s.IHASH[was] = -1;
        s.IHASH[q] = 1;
        const auto planted = s.IHASH;
        Slot index = 0;
        bool found = false;
        LOOKUP(s, s.UPNODE[1], LookupMode::FIND, index, found);
        moved = found && s.IHASH != planted;
        s.IHASH = planted;
    }
    ASSERT_TRUE(moved);
    const auto before = s.IHASH;
    EXPECT_TRUE(test::VerifyNetwork(s));
    EXPECT_EQ(before, s.IHASH);
}

}  // namespace
}  // namespace gravo
