#include "network/lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/format.h"
#include "support/session.h"

namespace gravo {
namespace {

// The key of a name: character codes weighted 1, 2, 4, ..., 128.
long keyOf(const std::string& name) {
    long h = 0;
    for (int i = 0; i < 8; ++i) h += static_cast<unsigned char>(name[i]) * (1L << i);
    return h;
}
int homeOf(const std::string& name) {
    return static_cast<int>(keyOf(name) % 1097) + 1;
}
int stepOf(const std::string& name) {
    return static_cast<int>(keyOf(name) % 1095) + 1;
}
int next(int p, int d) {
    return p + d > 1097 ? p + d - 1097 : p + d;
}

struct Answer {
    int16_t index;
    bool found;
};

Answer look(State& s, const std::string& name, int16_t mode, int16_t index = 0) {
    bool found = true;
    LOOKUP(s, name, mode, index, found);
    return {index, found};
}

// Names the slot and enters it into the index, as the callers of LOOKUP do.
void enter(State& s, int slot, const std::string& name) {
    s.UPNODE[slot] = name;
    Answer a = look(s, name, LK_INSERT, static_cast<int16_t>(slot));
    ASSERT_FALSE(a.found) << name;
    ASSERT_EQ(a.index, slot) << name;
}

// Every named slot is found through the index at its own slot.
::testing::AssertionResult allFindable(State& s) {
    for (int k = 1; k <= MAXC; ++k) {
        if (s.UPNODE[k] == BLANK8) continue;
        Answer a = look(s, s.UPNODE[k], LK_FIND);
        if (!a.found || a.index != k)
            return ::testing::AssertionFailure()
                   << "'" << s.UPNODE[k] << "' of slot " << k << " found at " << a.index;
    }
    return ::testing::AssertionSuccess();
}

// Two names with the same home entry and different steps: their keys differ
// by 1097 (1 + 8 + 64 + 1024 from the first, fourth, seventh and eighth
// characters).
struct Pair {
    std::string x = "MHAAAAAA", y = "NHABAABI";
};
Pair sameHome() {
    Pair p;
    EXPECT_EQ(keyOf(p.y) - keyOf(p.x), 1097);
    return p;
}

TEST(Lookup, FindInsertDeleteAndInsertAgain) {
    test::Bench bench;
    State& s = bench.state();
    const std::string mh = A(8, "MH1");
    EXPECT_FALSE(look(s, mh, LK_FIND).found);
    EXPECT_EQ(look(s, mh, LK_FIND).index, 0);

    enter(s, 5, mh);
    Answer again = look(s, mh, LK_INSERT, 7);
    EXPECT_TRUE(again.found) << "a name already present is not inserted twice";
    EXPECT_EQ(again.index, 5);
    EXPECT_EQ(look(s, mh, LK_FIND).index, 5);
    enter(s, 7, A(8, "MH7"));
    EXPECT_TRUE(allFindable(s));

    Answer del = look(s, mh, LK_DELETE);
    EXPECT_TRUE(del.found);
    EXPECT_EQ(del.index, 5);
    EXPECT_FALSE(look(s, mh, LK_FIND).found);
    s.UPNODE[5] = BLANK8;  // as DELETE frees the slot
    Answer del2 = look(s, mh, LK_DELETE);
    EXPECT_FALSE(del2.found);
    EXPECT_EQ(del2.index, 0);
    EXPECT_TRUE(allFindable(s)) << "the other name is still found";

    enter(s, 5, mh);
    EXPECT_EQ(look(s, mh, LK_FIND).index, 5);
    EXPECT_TRUE(allFindable(s));
}

TEST(Lookup, MatchesAgainstTheSlotsCurrentName) {
    test::Bench bench;
    State& s = bench.state();
    enter(s, 3, A(8, "OLD"));
    s.UPNODE[3] = A(8, "NEW");
    EXPECT_FALSE(look(s, A(8, "OLD"), LK_FIND).found) << "a renamed slot no longer answers";
    s.UPNODE[3] = BLANK8;
    EXPECT_FALSE(look(s, A(8, "NEW"), LK_FIND).found) << "nor does a freed one";
}

// Two names whose probe sequences start at one entry stay findable however
// an insert settles them, whether the entries on their ways are free, held
// by a freed slot's stale entry or deleted; deleting either leaves the other
// found, also when it lies behind the deleted entry, and each can come back.
TEST(Lookup, NamesThatShareTheirFirstEntryStayFindable) {
    const Pair n = sameHome();
    const int h = homeOf(n.x);
    const int xNext = next(h, stepOf(n.x));
    const int yNext = next(h, stepOf(n.y));
    ASSERT_NE(xNext, yNext);
    struct Case {
        const char* label;
        std::vector<std::pair<int, int16_t>> planted;  // entries of IHASH before the inserts
    };
    const Case cases[] = {
        {"free ways", {}},
        {"the first entry is stale", {{h, 9}}},
        {"the entry X could move on to is stale", {{xNext, 9}}},
        {"Y's second entry is deleted", {{yNext, -1}}},
        {"both second entries deleted", {{xNext, -1}, {yNext, -1}}},
        {"the first entry deleted, X's second stale", {{h, -1}, {xNext, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (bool yFirst : {false, true}) {
            SCOPED_TRACE(yFirst ? "Y removed first" : "X removed first");
            test::Bench bench;
            State& s = bench.state();
            for (const auto& [p, e] : c.planted) s.IHASH[p] = e;
            enter(s, 1, n.x);
            enter(s, 2, n.y);
            ASSERT_TRUE(allFindable(s));

            const int gone = yFirst ? 2 : 1;
            const int kept = yFirst ? 1 : 2;
            ASSERT_TRUE(look(s, s.UPNODE[gone], LK_DELETE).found);
            const std::string name = s.UPNODE[gone];
            s.UPNODE[gone] = BLANK8;
            EXPECT_FALSE(look(s, name, LK_FIND).found);
            EXPECT_EQ(look(s, s.UPNODE[kept], LK_FIND).index, kept);
            EXPECT_EQ(look(s, s.UPNODE[kept], LK_FIND).index, kept) << "and again";
            enter(s, gone, name);
            EXPECT_TRUE(allFindable(s));

            ASSERT_TRUE(look(s, s.UPNODE[kept], LK_DELETE).found);
            s.UPNODE[kept] = BLANK8;
            EXPECT_TRUE(allFindable(s));
            EXPECT_FALSE(look(s, yFirst ? n.x : n.y, LK_FIND).found);
        }
    }
}

// A name finds room wherever the only free entry lies: every probe sequence
// passes every entry of the index.
TEST(Lookup, AnInsertReachesEveryFreeEntry) {
    const std::string name = A(8, "NEW");
    const int h = homeOf(name);
    const int d = stepOf(name);
    int last = h;  // the last entry of the name's sequence
    while (next(last, d) != h) last = next(last, d);
    const int free[] = {h, next(h, d), next(next(h, d), d), last, 548};
    for (int at : free) {
        SCOPED_TRACE("free entry " + std::to_string(at));
        for (int16_t fill : {int16_t{999}, int16_t{-1}}) {
            SCOPED_TRACE(fill < 0 ? "the others deleted" : "the others stale");
            test::Bench bench;
            State& s = bench.state();
            enter(s, 1, A(8, "A"));
            enter(s, 2, A(8, "B"));
            for (int p = 1; p <= 1097; ++p)
                if (s.IHASH[p] == 0) s.IHASH[p] = fill;
            s.IHASH[at] = 0;
            s.UPNODE[3] = name;
            Answer a = look(s, name, LK_INSERT, 3);
            EXPECT_FALSE(a.found);
            EXPECT_EQ(a.index, 3);
            EXPECT_TRUE(allFindable(s));
        }
    }
}

TEST(Lookup, AFullSetOfNamesStaysFindableThroughDeletesAndInserts) {
    test::Bench bench;
    State& s = bench.state();
    for (int k = 1; k <= MAXC; ++k) enter(s, k, A(8, "MH" + std::to_string(k)));
    ASSERT_TRUE(allFindable(s));
    for (int k = 1; k <= MAXC; k += 2) {
        ASSERT_TRUE(look(s, s.UPNODE[k], LK_DELETE).found);
        s.UPNODE[k] = BLANK8;
    }
    ASSERT_TRUE(allFindable(s));
    for (int k = 1; k <= MAXC; k += 2) enter(s, k, A(8, "R" + std::to_string(k)));
    EXPECT_TRUE(allFindable(s));
    EXPECT_FALSE(look(s, A(8, "MH1"), LK_FIND).found);
}

TEST(Lookup, ManyDeleteInsertCyclesLeaveEveryNameFindable) {
    test::Bench bench;
    State& s = bench.state();
    const int live = 1000;
    for (int k = 1; k <= live; ++k) enter(s, k, A(8, "C" + std::to_string(k)));
    // Far more deletions than the index has entries: each insert still finds
    // room, whichever entries the deleted marks have taken.
    for (int cycle = 0; cycle < 20000; ++cycle) {
        const int k = 1 + (cycle * 7919) % live;
        ASSERT_TRUE(look(s, s.UPNODE[k], LK_DELETE).found) << "cycle " << cycle;
        s.UPNODE[k] = BLANK8;
        enter(s, k, A(8, "D" + std::to_string(cycle)));
    }
    EXPECT_TRUE(allFindable(s));
    EXPECT_FALSE(look(s, A(8, "C1"), LK_FIND).found);
}

struct FullCase {
    const char* label;
    int16_t fill;  // every entry of IHASH before the insert
};

TEST(Lookup, AnInsertIntoAnIndexWithoutEmptyEntriesSucceeds) {
    const FullCase cases[] = {
        {"all entries deleted", -1},
        {"all entries stale: their slot is free", 999},
    };
    for (const FullCase& c : cases) {
        SCOPED_TRACE(c.label);
        test::Bench bench;
        State& s = bench.state();
        s.UPNODE[1] = A(8, "A");
        s.UPNODE[2] = A(8, "B");
        s.IHASH.fill(c.fill);
        Answer a = look(s, A(8, "NEW"), LK_INSERT, 3);
        EXPECT_FALSE(a.found);
        EXPECT_EQ(a.index, 3);
        s.UPNODE[3] = A(8, "NEW");
        EXPECT_TRUE(allFindable(s));
    }
}

TEST(Lookup, RebuildKeepsTheLowerSlotOfATwiceUsedNameAndHonoursANamedSlot) {
    test::Bench bench;
    State& s = bench.state();
    s.UPNODE[4] = A(8, "SAME");
    s.UPNODE[9] = A(8, "SAME");
    s.UPNODE[6] = A(8, "OWN");
    REHASH(s);
    EXPECT_EQ(look(s, A(8, "SAME"), LK_FIND).index, 4);
    EXPECT_EQ(look(s, A(8, "OWN"), LK_FIND).index, 6);

    // The caller named slot 6 before inserting: the rebuild during the insert
    // does not turn that into a clash.
    s.IHASH.fill(-1);
    Answer a = look(s, A(8, "OWN"), LK_INSERT, 6);
    EXPECT_FALSE(a.found);
    EXPECT_EQ(a.index, 6);
    EXPECT_EQ(look(s, A(8, "OWN"), LK_FIND).index, 6);
}

}  // namespace
}  // namespace gravo
