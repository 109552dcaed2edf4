// The name index IHASH: an open-addressing table from upstream manhole name to
// slot, with double hashing, deleted marks and relocation on insert. Used by
// STRUCT and by every command that names a manhole.
#include "network/lookup.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>

namespace gravo {

int32_t classicKeyPlain(const std::string& name) {
    int32_t h = 0;
    for (int i = 0; i < 8; ++i) {
        unsigned char c = i < static_cast<int>(name.size()) ? static_cast<unsigned char>(name[i]) : ' ';
        h += static_cast<int32_t>(c) << i;
    }
    return h;
}

int32_t classicKey(const std::string& name) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    if (name.size() == 8) {
        // The eight codes as one word, character i in byte i. The even
        // characters, each in a 16-bit lane, times a word of lane weights
        // 64, 16, 4, 1 leave c0 + 4 c2 + 16 c4 + 64 c6 in the top lane (no
        // lane can reach 65536, so none carries into the next); the odd
        // characters give the same for c1, c3, c5, c7, counted twice.
        uint64_t x = 0;
        std::memcpy(&x, name.data(), sizeof x);
        constexpr uint64_t LANES = 0x00FF00FF00FF00FFull;
        constexpr uint64_t WEIGHTS = (uint64_t{1} << 48) | (uint64_t{4} << 32) | (uint64_t{16} << 16) | 64u;
        const uint64_t even = ((x & LANES) * WEIGHTS) >> 48;
        const uint64_t odd = (((x >> 8) & LANES) * WEIGHTS) >> 48;
        return static_cast<int32_t>(even + 2 * odd);
    }
#endif
    return classicKeyPlain(name);
}

namespace {

// The sizes of the index of 1097 entries and of its probe step.
constexpr int CLASSIC_HASH = 1097;
constexpr int CLASSIC_STEP = 1095;

// Key of a name in an index of any other size: FNV-1a over its eight
// characters. The weighted sum gives names that differ only in their digits
// nearly the same key, which a large index cannot afford.
uint32_t mixedKey(const std::string& name) {
    uint32_t h = 2166136261u;
    for (int i = 0; i < 8; ++i) {
        const unsigned char c = i < static_cast<int>(name.size()) ? static_cast<unsigned char>(name[i]) : ' ';
        h = (h ^ c) * 16777619u;
    }
    return h;
}

// Whether two names are the same; names in their eight columns are
// compared as one word.
inline bool sameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    if (a.size() != 8) return a == b;
    uint64_t x = 0, y = 0;
    std::memcpy(&x, a.data(), sizeof x);
    std::memcpy(&y, b.data(), sizeof y);
    return x == y;
}

// Where the probe sequence of a name starts, and its step.
struct Probe {
    int home;
    int step;
};

// The index as one walk sees it: its entries and sizes held in locals, so
// that a store into an entry does not make the sizes be read again at every
// step, and the remainders of the fixed build's index taken by constants.
// It computes the same entries as the sizes in the State do.
class Index {
public:
    explicit Index(State& s) : H_(s.IHASH.data()), n_(s.NHASH), nstep_(s.NHSTEP), kind_(kindOf(s)) {
        // Every entry reached lies in 1..NHASH, which next keeps and the
        // table's size (NHASH + 1) allows: the entries are read without a
        // check.
        assert(s.IHASH.size() == static_cast<std::size_t>(s.NHASH) + 1);
    }

    Slot& operator[](int p) const { return H_[p]; }

    Probe probe(const std::string& name) const {
        switch (kind_) {
            case Kind::FIXED: {
                const int32_t h = classicKey(name);
                return {h % CLASSIC_HASH + 1, h % CLASSIC_STEP + 1};
            }
            case Kind::CLASSIC: {
                const int32_t h = classicKey(name);
                return {h % n_ + 1, h % nstep_ + 1};
            }
            case Kind::MIXED:
                break;
        }
        const uint32_t h = mixedKey(name);
        return {static_cast<int>(h % static_cast<uint32_t>(n_)) + 1,
                static_cast<int>(h % static_cast<uint32_t>(nstep_)) + 1};
    }

    // The step alone, for a name met on the way whose entry may move.
    int step(const std::string& name) const {
        if (kind_ == Kind::FIXED) return classicKey(name) % CLASSIC_STEP + 1;
        return probe(name).step;
    }

    // The next entry of a probe sequence, kept within 1..NHASH.
    int next(int p, int d) const {
        p += d;
        return p > n_ ? p - n_ : p;
    }

private:
    enum class Kind { FIXED, CLASSIC, MIXED };
    static Kind kindOf(const State& s) {
        if (s.MIXKEY) return Kind::MIXED;
        return s.NHASH == CLASSIC_HASH && s.NHSTEP == CLASSIC_STEP ? Kind::FIXED : Kind::CLASSIC;
    }

    Slot* H_;
    int n_;
    int nstep_;
    Kind kind_;
};

// Where a search for NAME ended: the entry that holds it, or where it would
// be inserted, with what the insert needs to know of the way there.
struct Search {
    int found = 0;          // entry of IHASH holding NAME; 0 = not found
    int ins = 0;            // where NAME would be inserted
    int passed = 0;         // occupied, non-matching entries passed
    bool sawEmpty = false;  // an empty entry lies on the sequence
    int home = 0;           // the first entry of NAME's sequence
    int step = 0;           // and its step
};

// Walks NAME's probe sequence. A deleted entry met on the way takes NAME's
// entry when NAME lies further on, so that the next search is shorter.
Search search(State& s, const std::string& NAME) {
    const Index H(s);
    const std::string* const UP = s.UPNODE.data();
    const Probe probe = H.probe(NAME);
    Search r;
    r.home = probe.home;
    r.step = probe.step;
    const int p0 = probe.home;
    const int d = probe.step;
    int p = p0;
    int passed = 0;
    for (;;) {
        const int e = H[p];
        if (e == 0) {
            r.ins = p;
            r.sawEmpty = true;
            break;
        }
        if (e == -1) {
            r.ins = p;
            for (int q = H.next(p, d); q != p0; q = H.next(q, d)) {
                const int e2 = H[q];
                if (e2 == 0) {
                    r.sawEmpty = true;
                    break;
                }
                if (e2 > 0 && sameName(UP[e2], NAME)) {
                    H[p] = e2;
                    H[q] = -1;
                    r.found = p;
                    break;
                }
            }
            break;
        }
        if (sameName(UP[e], NAME)) {
            r.found = p;
            break;
        }
        ++passed;
        p = H.next(p, d);
        if (p == p0) {
            r.ins = p0;  // the sequence is exhausted
            break;
        }
    }
    r.passed = passed;
    return r;
}

// Records NAME for slot INDEX at the end of search R, which did not find it.
// A name met on the way may move further along its own sequence if that
// shortens the probing of both names together.
void record(State& s, const Search& r, Slot INDEX) {
    const Index H(s);
    const std::string* const UP = s.UPNODE.data();
    // The index stored is a slot: anything else would corrupt the table.
    assert(INDEX >= 1 && INDEX <= s.MAXC);
    int c = r.passed;
    if (c == 0) {
        H[r.ins] = INDEX;
        return;
    }
    int t = r.ins;
    bool td = H[t] != 0;  // t is a deleted entry
    int v = 0;            // entry to vacate for the new name; 0 = none
    int e = r.home;
    for (int j = 0; j < c; ++j, e = H.next(e, r.step)) {
        const int d2 = H.step(UP[H[e]]);
        int q = e;
        for (int m = 1; m <= c - j; ++m) {
            q = H.next(q, d2);
            const int hq = H[q];
            if (hq == 0 || hq == -1) {
                if (!(td && hq == 0)) {
                    t = q;
                    v = e;
                    c = j + m - 1;
                    if (hq == -1) td = true;
                }
                break;
            }
        }
    }
    if (v) {
        H[t] = H[v];
        H[v] = INDEX;
    } else {
        H[t] = INDEX;
    }
}

// The insert: NAME's slot when it is there already, else 0 after recording
// it for INDEX. When the name's probe sequence holds no empty entry (or is
// too long), the table is rebuilt from UPNODE and the insert made again,
// once; the rebuilt table already holds NAME when UPNODE of the given slot
// was set before the call, and that is the insert asked for.
Slot insertName(State& s, const std::string& NAME, Slot INDEX, bool mayRehash, bool& recorded) {
    const Search r = search(s, NAME);
    recorded = false;
    if (r.found) return s.IHASH[static_cast<std::size_t>(r.found)];
    if (!r.sawEmpty || r.passed > s.NHSTEP) {
        if (!mayRehash) return 0;
        rehash(s);
        bool again = false;
        const Slot k = insertName(s, NAME, INDEX, false, again);
        if (again) recorded = true;
        if (k == INDEX) recorded = true;
        return k == INDEX ? 0 : k;
    }
    record(s, r, INDEX);
    recorded = true;
    return 0;
}

}  // namespace

Slot findName(State& s, const std::string& NAME) {
    const Search r = search(s, NAME);
    return r.found ? s.IHASH[static_cast<std::size_t>(r.found)] : 0;
}

Slot deleteName(State& s, const std::string& NAME) {
    const Search r = search(s, NAME);
    if (!r.found) return 0;
    const Slot k = s.IHASH[static_cast<std::size_t>(r.found)];
    s.IHASH[static_cast<std::size_t>(r.found)] = -1;
    return k;
}

Slot insertName(State& s, const std::string& NAME, Slot INDEX) {
    bool recorded = false;
    const Slot k = insertName(s, NAME, INDEX, true, recorded);
    return recorded ? INDEX : k;
}

// FIND finds NAME; INSERT finds it or records it for slot INDEX; DELETE
// finds it and marks its entry deleted. FOUND tells whether NAME was present;
// INDEX is its slot (0 when absent in FIND and DELETE, and when an INSERT
// found no room even in the rebuilt table). A match is always against UPNODE
// of the recorded slot, so an entry whose slot was renamed or freed no longer
// answers for the old name.
void LOOKUP(State& s, const std::string& NAME, LookupMode MODE, Slot& INDEX, bool& FOUND) {
    switch (MODE) {
        case LookupMode::FIND:
            INDEX = findName(s, NAME);
            FOUND = INDEX != 0;
            return;
        case LookupMode::DELETE:
            INDEX = deleteName(s, NAME);
            FOUND = INDEX != 0;
            return;
        case LookupMode::INSERT: {
            bool recorded = false;
            const Slot k = insertName(s, NAME, INDEX, true, recorded);
            FOUND = k != 0;
            if (FOUND)
                INDEX = k;
            else if (!recorded)
                INDEX = 0;
            return;
        }
    }
}

// Clears IHASH and records the name of every occupied slot, lowest slot first;
// a name held by two slots is recorded for the lower one. This also clears
// every deleted mark, so probe sequences are short again.
void rehash(State& s) {
    std::fill(s.IHASH.begin(), s.IHASH.end(), 0);
    forSlotsInUse(s, [&s](Slot k) {
        if (isBlank(s.UPNODE[k])) return;
        bool recorded = false;
        insertName(s, s.UPNODE[k], k, false, recorded);
    });
}

}  // namespace gravo
