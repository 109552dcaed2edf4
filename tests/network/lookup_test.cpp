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

int countEntries(const State& s, int value) {
    int n = 0;
    for (int p = 1; p <= 1097; ++p) n += s.IHASH[p] == value;
    return n;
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
    EXPECT_EQ(s.IHASH[homeOf(mh)], 5);
    Answer again = look(s, mh, LK_INSERT, 7);
    EXPECT_TRUE(again.found) << "a name already present is not inserted twice";
    EXPECT_EQ(again.index, 5);
    EXPECT_EQ(countEntries(s, 7), 0);
    EXPECT_EQ(look(s, mh, LK_FIND).index, 5);

    Answer del = look(s, mh, LK_DELETE);
    EXPECT_TRUE(del.found);
    EXPECT_EQ(del.index, 5);
    EXPECT_EQ(s.IHASH[homeOf(mh)], -1);
    EXPECT_FALSE(look(s, mh, LK_FIND).found);
    Answer del2 = look(s, mh, LK_DELETE);
    EXPECT_FALSE(del2.found);
    EXPECT_EQ(del2.index, 0);

    enter(s, 5, mh);
    EXPECT_EQ(s.IHASH[homeOf(mh)], 5) << "the deleted entry is reused";
    EXPECT_EQ(look(s, mh, LK_FIND).index, 5);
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

TEST(Lookup, InsertMovesTheNameInTheWayAlongItsOwnSequence) {
    test::Bench bench;
    State& s = bench.state();
    const Pair n = sameHome();
    const int h = homeOf(n.x);
    enter(s, 1, n.x);
    enter(s, 2, n.y);
    EXPECT_EQ(s.IHASH[h], 2) << "the new name takes the home entry";
    EXPECT_EQ(s.IHASH[next(h, stepOf(n.x))], 1) << "the old one moves one step along its own sequence";
    EXPECT_TRUE(allFindable(s));
}

TEST(Lookup, InsertMovesNothingWhenTheOtherNameCannotMoveCheaper) {
    test::Bench bench;
    State& s = bench.state();
    const Pair n = sameHome();
    const int h = homeOf(n.x);
    const int xNext = next(h, stepOf(n.x));
    const int yNext = next(h, stepOf(n.y));
    ASSERT_NE(xNext, yNext);
    s.IHASH[xNext] = 9;  // the entry X would move to is taken (by a freed slot's entry)
    enter(s, 2, n.x);
    enter(s, 3, n.y);
    EXPECT_EQ(s.IHASH[h], 2);
    EXPECT_EQ(s.IHASH[yNext], 3);
    EXPECT_TRUE(allFindable(s));
}

TEST(Lookup, InsertIntoADeletedEntryMovesNothingIntoAnEmptyOne) {
    test::Bench bench;
    State& s = bench.state();
    const Pair n = sameHome();
    const int h = homeOf(n.x);
    const int yNext = next(h, stepOf(n.y));
    enter(s, 1, n.x);
    s.IHASH[yNext] = -1;  // as a deletion leaves it
    enter(s, 3, n.y);
    EXPECT_EQ(s.IHASH[h], 1) << "X stays home";
    EXPECT_EQ(s.IHASH[yNext], 3) << "Y fills the deleted entry";
    EXPECT_TRUE(allFindable(s));
}

TEST(Lookup, NameBehindADeletedEntryMovesIntoIt) {
    test::Bench bench;
    State& s = bench.state();
    const Pair n = sameHome();
    const int h = homeOf(n.x);
    enter(s, 1, n.x);
    enter(s, 2, n.y);  // Y home, X one step along its sequence
    const int xAt = next(h, stepOf(n.x));
    ASSERT_EQ(s.IHASH[xAt], 1);
    ASSERT_TRUE(look(s, n.y, LK_DELETE).found);
    ASSERT_EQ(s.IHASH[h], -1);

    Answer a = look(s, n.x, LK_FIND);
    EXPECT_TRUE(a.found);
    EXPECT_EQ(a.index, 1);
    EXPECT_EQ(s.IHASH[h], 1) << "found behind the deleted entry, it moves into it";
    EXPECT_EQ(s.IHASH[xAt], -1);

    // Deleting through the moved entry marks that entry.
    ASSERT_TRUE(look(s, n.x, LK_DELETE).found);
    EXPECT_EQ(countEntries(s, -1), 2);
    EXPECT_EQ(countEntries(s, 1), 0);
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

TEST(Lookup, ManyDeleteInsertCyclesRebuildTheIndexWhenNoEmptyEntryIsLeft) {
    test::Bench bench;
    State& s = bench.state();
    const int live = 1000;
    for (int k = 1; k <= live; ++k) enter(s, k, A(8, "C" + std::to_string(k)));
    int empties = countEntries(s, 0);
    bool rebuilt = false;
    for (int cycle = 0; cycle < 20000; ++cycle) {
        const int k = 1 + (cycle * 7919) % live;
        ASSERT_TRUE(look(s, s.UPNODE[k], LK_DELETE).found) << "cycle " << cycle;
        s.UPNODE[k] = BLANK8;
        enter(s, k, A(8, "D" + std::to_string(cycle)));
        const int now = countEntries(s, 0);
        if (now > empties) rebuilt = true;
        empties = now;
    }
    EXPECT_TRUE(rebuilt) << "the deleted entries should have used up every empty one";
    EXPECT_TRUE(allFindable(s));
}

struct FullCase {
    const char* label;
    int16_t fill;  // every entry of IHASH before the insert
};

TEST(Lookup, AnInsertIntoATableWithoutEmptyEntriesRebuildsItFirst) {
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
        EXPECT_EQ(countEntries(s, 0), 1097 - 3);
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
    EXPECT_EQ(countEntries(s, 0), 1097 - 2);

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
