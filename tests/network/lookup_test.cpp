// The name index: finds, inserts and deletes of names whose probe sequences
// meet, through stale and deleted entries, up to an index with no empty entry
// and a full set of slots, and the rebuild. The tests learn where a name's
// entries lie through LOOKUP itself, so that they hold for any key.
#include "network/lookup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/format.h"
#include "support/rng.h"
#include "support/session.h"

namespace gravo {
namespace {

struct Answer {
    Slot index;
    bool found;
};

Answer look(State& s, const std::string& name, LookupMode mode, Slot index = 0) {
    bool found = true;
    LOOKUP(s, name, mode, index, found);
    return {index, found};
}

// Names the slot and enters it into the index, as the callers of LOOKUP do.
void enter(State& s, int slot, const std::string& name) {
    s.UPNODE[slot] = name;
    takeSlot(s, slot);
    Answer a = look(s, name, LookupMode::INSERT, slot);
    ASSERT_FALSE(a.found) << name;
    ASSERT_EQ(a.index, slot) << name;
}

// Every named slot is found through the index at its own slot.
::testing::AssertionResult allFindable(State& s) {
    for (int k = 1; k <= s.MAXC; ++k) {
        if (s.UPNODE[k] == BLANK8) continue;
        Answer a = look(s, s.UPNODE[k], LookupMode::FIND);
        if (!a.found || a.index != k)
            return ::testing::AssertionFailure()
                   << "'" << s.UPNODE[k] << "' of slot " << k << " found at " << a.index;
    }
    return ::testing::AssertionSuccess();
}

// The first N entries of NAME's probe sequence, as LOOKUP walks it, learnt
// in the scratch state S: a search passes an entry held by another name and
// stops at an empty one. With the entries already learnt held by another
// name, NAME is found exactly when its next entry is among those that hold
// it, so halving the entries that hold it finds that one.
std::vector<int> entriesOf(State& s, const std::string& name, int n) {
    const int mine = 1, other = 2;
    s.UPNODE[mine] = name;
    s.UPNODE[other] = A(8, name == A(8, "OTHER") ? "ANOTHER" : "OTHER");
    std::vector<int> way;
    std::vector<bool> passed(s.NHASH + 1, false);
    auto plant = [&](int lo, int hi) {
        for (int p = 1; p <= s.NHASH; ++p) s.IHASH[p] = passed[p] ? other : p >= lo && p <= hi ? mine : 0;
    };
    while (static_cast<int>(way.size()) < n) {
        int lo = 1, hi = s.NHASH;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            plant(lo, mid);
            if (look(s, name, LookupMode::FIND).found)
                hi = mid;
            else
                lo = mid + 1;
        }
        plant(lo, lo);
        EXPECT_TRUE(look(s, name, LookupMode::FIND).found)
            << "entry " << way.size() << " of '" << name << "'";
        way.push_back(lo);
        passed[lo] = true;
    }
    s.UPNODE[mine] = s.UPNODE[other] = BLANK8;
    std::fill(s.IHASH.begin(), s.IHASH.end(), 0);
    return way;
}

// Two names whose probe sequences start at one entry and part after it.
struct Pair {
    std::string x, y;
    int first = 0;  // the entry both start at
    int xNext = 0;  // the second entry of each
    int yNext = 0;
};
Pair sameFirstEntry(const Capacity& capacity) {
    test::Bench bench("", capacity);
    Pair p;
    p.x = A(8, "MH1");
    const std::vector<int> x = entriesOf(bench.state(), p.x, 2);
    p.first = x[0];
    p.xNext = x[1];
    // Names of eight random letters and digits spread over every entry: a
    // search over enough of them meets one that starts where X does.
    test::Rng rng(15);
    for (int i = 0; i < 100000; ++i) {
        std::string y;
        for (int j = 0; j < 8; ++j) y += "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"[rng.in(0, 35)];
        if (entriesOf(bench.state(), y, 1)[0] != p.first) continue;
        const std::vector<int> yWay = entriesOf(bench.state(), y, 2);
        if (yWay[1] == p.xNext) continue;
        p.y = y;
        p.yNext = yWay[1];
        return p;
    }
    ADD_FAILURE() << "no name shares the first entry of '" << p.x << "'";
    return p;
}

// Every test runs on both indexes: the table of 1097 entries with its own key,
// which the default capacity uses, and the table with the well-mixed key of
// every other capacity.
class Lookup : public ::testing::TestWithParam<Capacity> {};

INSTANTIATE_TEST_SUITE_P(Index, Lookup,
                         ::testing::Values(test::CLASSIC, Capacity{1000, 20, false, Capacity::Index::MIXED}),
                         [](const auto& info) {
                             return info.param.index == Capacity::Index::MIXED ? "Mixed" : "Classic";
                         });

TEST_P(Lookup, FindInsertDeleteAndInsertAgain) {
    test::Bench bench("", GetParam());
    State& s = bench.state();
    const std::string mh = A(8, "MH1");
    EXPECT_FALSE(look(s, mh, LookupMode::FIND).found);
    EXPECT_EQ(look(s, mh, LookupMode::FIND).index, 0);

    enter(s, 5, mh);
    Answer again = look(s, mh, LookupMode::INSERT, 7);
    EXPECT_TRUE(again.found) << "a name already present is not inserted twice";
    EXPECT_EQ(again.index, 5);
    EXPECT_EQ(look(s, mh, LookupMode::FIND).index, 5);
    enter(s, 7, A(8, "MH7"));
    EXPECT_TRUE(allFindable(s));

    Answer del = look(s, mh, LookupMode::DELETE);
    EXPECT_TRUE(del.found);
    EXPECT_EQ(del.index, 5);
    EXPECT_FALSE(look(s, mh, LookupMode::FIND).found);
    s.UPNODE[5] = BLANK8;  // as DELETE frees the slot
    Answer del2 = look(s, mh, LookupMode::DELETE);
    EXPECT_FALSE(del2.found);
    EXPECT_EQ(del2.index, 0);
    EXPECT_TRUE(allFindable(s)) << "the other name is still found";

    enter(s, 5, mh);
    EXPECT_EQ(look(s, mh, LookupMode::FIND).index, 5);
    EXPECT_TRUE(allFindable(s));
}

TEST_P(Lookup, MatchesAgainstTheSlotsCurrentName) {
    test::Bench bench("", GetParam());
    State& s = bench.state();
    enter(s, 3, A(8, "OLD"));
    s.UPNODE[3] = A(8, "NEW");
    EXPECT_FALSE(look(s, A(8, "OLD"), LookupMode::FIND).found) << "a renamed slot no longer answers";
    s.UPNODE[3] = BLANK8;
    EXPECT_FALSE(look(s, A(8, "NEW"), LookupMode::FIND).found) << "nor does a freed one";
}

// Two names whose probe sequences start at one entry stay findable however
// an insert settles them, whether the entries on their ways are free, held
// by a freed slot's stale entry or deleted; deleting either leaves the other
// found, also when it lies behind the deleted entry, and each can come back.
TEST_P(Lookup, NamesThatShareTheirFirstEntryStayFindable) {
    const Pair n = sameFirstEntry(GetParam());
    ASSERT_FALSE(n.y.empty());
    const int h = n.first, xNext = n.xNext, yNext = n.yNext;
    struct Case {
        const char* label;
        std::vector<std::pair<int, Slot>> planted;  // entries of IHASH before the inserts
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
            test::Bench bench("", GetParam());
            State& s = bench.state();
            for (const auto& [p, e] : c.planted) s.IHASH[p] = e;
            enter(s, 1, n.x);
            enter(s, 2, n.y);
            ASSERT_TRUE(allFindable(s));

            const int gone = yFirst ? 2 : 1;
            const int kept = yFirst ? 1 : 2;
            ASSERT_TRUE(look(s, s.UPNODE[gone], LookupMode::DELETE).found);
            const std::string name = s.UPNODE[gone];
            s.UPNODE[gone] = BLANK8;
            EXPECT_FALSE(look(s, name, LookupMode::FIND).found);
            EXPECT_EQ(look(s, s.UPNODE[kept], LookupMode::FIND).index, kept);
            EXPECT_EQ(look(s, s.UPNODE[kept], LookupMode::FIND).index, kept) << "and again";
            enter(s, gone, name);
            EXPECT_TRUE(allFindable(s));

            ASSERT_TRUE(look(s, s.UPNODE[kept], LookupMode::DELETE).found);
            s.UPNODE[kept] = BLANK8;
            EXPECT_TRUE(allFindable(s));
            EXPECT_FALSE(look(s, yFirst ? n.x : n.y, LookupMode::FIND).found);
        }
    }
}

// A name finds room wherever the only free entry lies: every probe sequence
// passes every entry of the index.
TEST_P(Lookup, AnInsertReachesEveryFreeEntry) {
    const std::string name = A(8, "NEW");
    std::vector<int> way;
    {
        test::Bench scratch("", GetParam());
        way = entriesOf(scratch.state(), name, scratch.state().NHASH);
    }
    const int free[] = {way[0], way[1], way[2], way[way.size() / 2], way.back()};
    for (int at : free) {
        SCOPED_TRACE("free entry " + std::to_string(at));
        for (Slot fill : {999, -1}) {
            SCOPED_TRACE(fill < 0 ? "the others deleted" : "the others stale");
            test::Bench bench("", GetParam());
            State& s = bench.state();
            enter(s, 1, A(8, "A"));
            enter(s, 2, A(8, "B"));
            for (int p = 1; p <= s.NHASH; ++p)
                if (s.IHASH[p] == 0) s.IHASH[p] = fill;
            s.IHASH[at] = 0;
            s.UPNODE[3] = name;
            Answer a = look(s, name, LookupMode::INSERT, 3);
            EXPECT_FALSE(a.found);
            EXPECT_EQ(a.index, 3);
            EXPECT_TRUE(allFindable(s));
        }
    }
}

TEST_P(Lookup, AFullSetOfNamesStaysFindableThroughDeletesAndInserts) {
    test::Bench bench("", GetParam());
    State& s = bench.state();
    for (int k = 1; k <= s.MAXC; ++k) enter(s, k, A(8, "MH" + std::to_string(k)));
    ASSERT_TRUE(allFindable(s));
    for (int k = 1; k <= s.MAXC; k += 2) {
        ASSERT_TRUE(look(s, s.UPNODE[k], LookupMode::DELETE).found);
        s.UPNODE[k] = BLANK8;
    }
    ASSERT_TRUE(allFindable(s));
    for (int k = 1; k <= s.MAXC; k += 2) enter(s, k, A(8, "R" + std::to_string(k)));
    EXPECT_TRUE(allFindable(s));
    EXPECT_FALSE(look(s, A(8, "MH1"), LookupMode::FIND).found);
}

TEST_P(Lookup, ManyDeleteInsertCyclesLeaveEveryNameFindable) {
    test::Bench bench("", GetParam());
    State& s = bench.state();
    const int live = 1000;
    for (int k = 1; k <= live; ++k) enter(s, k, A(8, "C" + std::to_string(k)));
    // Far more deletions than the index has entries: each insert still finds
    // room, whichever entries the deleted marks have taken.
    for (int cycle = 0; cycle < 20000; ++cycle) {
        const int k = 1 + (cycle * 7919) % live;
        ASSERT_TRUE(look(s, s.UPNODE[k], LookupMode::DELETE).found) << "cycle " << cycle;
        s.UPNODE[k] = BLANK8;
        enter(s, k, A(8, "D" + std::to_string(cycle)));
    }
    EXPECT_TRUE(allFindable(s));
    EXPECT_FALSE(look(s, A(8, "C1"), LookupMode::FIND).found);
}

struct FullCase {
    const char* label;
    Slot fill;  // every entry of IHASH before the insert
};

TEST_P(Lookup, AnInsertIntoAnIndexWithoutEmptyEntriesSucceeds) {
    const FullCase cases[] = {
        {"all entries deleted", -1},
        {"all entries stale: their slot is free", 999},
    };
    for (const FullCase& c : cases) {
        SCOPED_TRACE(c.label);
        test::Bench bench("", GetParam());
        State& s = bench.state();
        s.UPNODE[1] = A(8, "A");
        s.UPNODE[2] = A(8, "B");
        takeSlot(s, 3);
        std::fill(s.IHASH.begin(), s.IHASH.end(), c.fill);
        Answer a = look(s, A(8, "NEW"), LookupMode::INSERT, 3);
        EXPECT_FALSE(a.found);
        EXPECT_EQ(a.index, 3);
        s.UPNODE[3] = A(8, "NEW");
        EXPECT_TRUE(allFindable(s));
    }
}

TEST_P(Lookup, RebuildKeepsTheLowerSlotOfATwiceUsedNameAndHonoursANamedSlot) {
    test::Bench bench("", GetParam());
    State& s = bench.state();
    s.UPNODE[4] = A(8, "SAME");
    s.UPNODE[9] = A(8, "SAME");
    takeSlot(s, 9);
    s.UPNODE[6] = A(8, "OWN");
    rehash(s);
    EXPECT_EQ(look(s, A(8, "SAME"), LookupMode::FIND).index, 4);
    EXPECT_EQ(look(s, A(8, "OWN"), LookupMode::FIND).index, 6);

    // The caller named slot 6 before inserting: the rebuild during the insert
    // does not turn that into a clash.
    std::fill(s.IHASH.begin(), s.IHASH.end(), -1);
    Answer a = look(s, A(8, "OWN"), LookupMode::INSERT, 6);
    EXPECT_FALSE(a.found);
    EXPECT_EQ(a.index, 6);
    EXPECT_EQ(look(s, A(8, "OWN"), LookupMode::FIND).index, 6);
}

// The index walked the plain way: the key summed code by code, every
// remainder a division, the sizes read from the State at every step. The
// index's entries after any run of inserts and deletes are where this puts
// them, so that every probe sequence, and so every later search, is the one
// it always was.
namespace plain {

int home(const State& s, const std::string& n, bool stepOnly = false) {
    if (s.MIXKEY) {
        uint32_t h = 2166136261u;
        for (int i = 0; i < 8; ++i)
            h = (h ^ static_cast<unsigned char>(i < static_cast<int>(n.size()) ? n[i] : ' ')) * 16777619u;
        return static_cast<int>(h % static_cast<uint32_t>(stepOnly ? s.NHSTEP : s.NHASH)) + 1;
    }
    return classicKeyPlain(n) % (stepOnly ? s.NHSTEP : s.NHASH) + 1;
}
int step(const State& s, const std::string& n) {
    return home(s, n, true);
}
int next(const State& s, int p, int d) {
    return p + d > s.NHASH ? p + d - s.NHASH : p + d;
}

// One search, one insert or one delete, as LOOKUP answers it; false when an
// insert would need the index rebuilt, which the workloads below never do.
bool apply(State& s, const std::string& name, LookupMode mode, Slot index) {
    std::vector<Slot>& H = s.IHASH;
    const int p0 = home(s, name), d = step(s, name);
    int p = p0, passed = 0, ins = 0, found = 0;
    bool sawEmpty = false;
    for (;;) {
        if (H[p] == 0) {
            ins = p;
            sawEmpty = true;
            break;
        }
        if (H[p] == -1) {
            ins = p;
            for (int q = next(s, p, d); q != p0; q = next(s, q, d)) {
                if (H[q] == 0) {
                    sawEmpty = true;
                    break;
                }
                if (H[q] > 0 && s.UPNODE[H[q]] == name) {
                    H[p] = H[q];
                    H[q] = -1;
                    found = p;
                    break;
                }
            }
            break;
        }
        if (s.UPNODE[H[p]] == name) {
            found = p;
            break;
        }
        ++passed;
        p = next(s, p, d);
        if (p == p0) {
            ins = p0;
            break;
        }
    }
    if (mode == LookupMode::DELETE && found) H[found] = -1;
    if (mode != LookupMode::INSERT || found) return true;
    if (!sawEmpty || passed > s.NHSTEP) return false;
    int c = passed, t = ins, v = 0;
    bool td = H[t] != 0;
    for (int j = 0, e = p0; j < c; ++j, e = next(s, e, d)) {
        const int d2 = step(s, s.UPNODE[H[e]]);
        int q = e;
        for (int m = 1; m <= c - j; ++m) {
            q = next(s, q, d2);
            if (H[q] == 0 || H[q] == -1) {
                if (!(td && H[q] == 0)) {
                    t = q;
                    v = e;
                    c = j + m - 1;
                    if (H[q] == -1) td = true;
                }
                break;
            }
        }
    }
    if (v) {
        H[t] = H[v];
        H[v] = index;
    } else {
        H[t] = index;
    }
    return true;
}

}  // namespace plain

struct WalkCase {
    const char* label;   // the kind of probing it drives
    const char* prefix;  // the names: PREFIX and a number
    int live;            // slots named at once
    int cycles;          // deletes, each followed by a new name's insert
    int findsPerCycle;   // searches of names present and absent
};

// The index's entries, after every insert, delete and search of a workload,
// are those of the plain walk: names that differ only in their digits (long
// sequences, entries moved further on), deleted marks taken over on the way,
// and an index nearly full.
TEST_P(Lookup, EveryEntryLiesWhereThePlainWalkPutsIt) {
    const WalkCase cases[] = {
        {"numbered manholes: long sequences, entries moved", "MH", 980, 0, 0},
        {"deleted marks met and taken over", "N", 700, 3000, 2},
        {"a nearly full index", "", 1000, 1500, 1},
    };
    for (const WalkCase& c : cases) {
        SCOPED_TRACE(c.label);
        test::Bench bench("", GetParam());
        State& s = bench.state();
        std::vector<Slot> expected = s.IHASH;
        test::Rng rng(27);
        auto step = [&](const std::string& name, LookupMode mode, Slot index) {
            const std::vector<Slot> before = s.IHASH;
            s.IHASH = expected;
            ASSERT_TRUE(plain::apply(s, name, mode, index));
            expected = s.IHASH;
            s.IHASH = before;
            look(s, name, mode, index);
            ASSERT_EQ(s.IHASH, expected) << "after '" << name << "'";
        };
        for (int k = 1; k <= c.live; ++k) {
            s.UPNODE[k] = A(8, c.prefix + std::to_string(k));
            takeSlot(s, k);
            step(s.UPNODE[k], LookupMode::INSERT, k);
        }
        for (int cycle = 0; cycle < c.cycles; ++cycle) {
            const int k = static_cast<int>(rng.in(1, c.live));
            step(s.UPNODE[k], LookupMode::DELETE, 0);
            s.UPNODE[k] = A(8, c.prefix + std::to_string(c.live + 1 + cycle));
            step(s.UPNODE[k], LookupMode::INSERT, k);
            for (int f = 0; f < c.findsPerCycle; ++f)
                step(A(8, c.prefix + std::to_string(rng.in(1, c.live + cycle))), LookupMode::FIND, 0);
        }
    }
}

// The key of the 1097-entry index, taken a word at a time, is the plain
// weighted sum of the codes: on every byte value in every column, on random
// names of any bytes, and on names shorter or longer than eight characters.
TEST(ClassicKey, IsThePlainWeightedSum) {
    std::vector<std::string> names = {
        "", "A", "       1", "ABCDEFGH", "ABCDEFGHIJ", std::string(8, '\xff'), std::string(8, '\0')};
    for (int col = 0; col < 8; ++col)
        for (int c = 0; c < 256; ++c) {
            std::string n(8, ' ');
            n[col] = static_cast<char>(c);
            names.push_back(n);
        }
    test::Rng rng(1097);
    for (int k = 0; k < 20000; ++k) {
        std::string n(static_cast<std::size_t>(rng.in(0, 9)), ' ');
        for (char& c : n) c = static_cast<char>(rng.chance(50) ? rng.in(0, 255) : rng.in('0', 'Z'));
        names.push_back(n);
    }
    for (const std::string& n : names) ASSERT_EQ(classicKeyPlain(n), classicKey(n)) << "name \"" << n << "\"";
}

}  // namespace
}  // namespace gravo
