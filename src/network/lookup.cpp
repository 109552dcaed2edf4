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

Probe probeOf(const State& s, const std::string& name) {
    if (s.MIXKEY) {
        const uint32_t h = mixedKey(name);
        return {static_cast<int>(h % static_cast<uint32_t>(s.NHASH)) + 1,
                static_cast<int>(h % static_cast<uint32_t>(s.NHSTEP)) + 1};
    }
    const int32_t h = classicKey(name);
    // The index of the fixed build: its sizes as constants, so that the
    // remainders need no division.
    if (s.NHASH == CLASSIC_HASH && s.NHSTEP == CLASSIC_STEP)
        return {h % CLASSIC_HASH + 1, h % CLASSIC_STEP + 1};
    return {h % s.NHASH + 1, h % s.NHSTEP + 1};
}

// The next entry of a probe sequence, kept within 1..NHASH.
int nextSlot(const State& s, int p, int d) {
    p += d;
    if (p > s.NHASH) p -= s.NHASH;
    return p;
}

// One lookup. When an insert in mode 2 would fail because the name's probe
// sequence holds no empty entry (or is too long), the table is rebuilt from
// UPNODE and the lookup is made again, once.
void lookup(State& s, const std::string& NAME, int16_t MODE, Slot& INDEX, bool& FOUND, bool mayRehash) {
    // Every entry reached lies in 1..NHASH, which nextSlot keeps and the
    // table's size (NHASH + 1) allows: the index is read without a check.
    assert(s.IHASH.size() == static_cast<std::size_t>(s.NHASH) + 1);
    Slot* const H = s.IHASH.data();
    const Probe probe = probeOf(s, NAME);
    const int p0 = probe.home;
    const int d = probe.step;

    int c = 0;              // occupied, non-matching entries passed
    int found = 0;          // entry of IHASH holding NAME; 0 = not found
    int ins = 0;            // where NAME would be inserted
    bool sawEmpty = false;  // an empty entry lies on the sequence

    int p = p0;
    for (;;) {
        const int e = H[p];
        if (e == 0) {
            ins = p;
            sawEmpty = true;
            break;
        }
        if (e == -1) {
            // A deleted entry: look on only for the name; if it is further
            // on, it moves here so that the next search is shorter.
            ins = p;
            for (int q = nextSlot(s, p, d); q != p0; q = nextSlot(s, q, d)) {
                const int e2 = H[q];
                if (e2 == 0) {
                    sawEmpty = true;
                    break;
                }
                if (e2 > 0 && sameName(s.UPNODE[e2], NAME)) {
                    H[p] = e2;
                    H[q] = -1;
                    found = p;
                    break;
                }
            }
            break;
        }
        if (sameName(s.UPNODE[e], NAME)) {
            found = p;
            break;
        }
        ++c;
        p = nextSlot(s, p, d);
        if (p == p0) {
            ins = p0;  // the sequence is exhausted
            break;
        }
    }

    if (found) {
        FOUND = true;
        INDEX = H[found];
        if (MODE == LK_DELETE) H[found] = -1;
        return;
    }
    FOUND = false;
    if (MODE != LK_INSERT) {
        INDEX = 0;
        return;
    }

    if (!sawEmpty || c > s.NHSTEP) {
        if (mayRehash) {
            // The rebuilt table already holds NAME when UPNODE of the given
            // slot was set before the call: that is the insert asked for.
            const Slot given = INDEX;
            rehash(s);
            lookup(s, NAME, MODE, INDEX, FOUND, false);
            if (FOUND && INDEX == given) FOUND = false;
        } else {
            INDEX = 0;
        }
        return;
    }

    // The index stored is a slot: anything else would corrupt the table.
    assert(INDEX >= 1 && INDEX <= s.MAXC);
    if (c == 0) {
        H[ins] = INDEX;
        return;
    }

    // Relocation: a name met on the way may move further along its own
    // sequence if that shortens the probing of both names together.
    int t = ins;
    bool td = H[t] != 0;  // t is a deleted entry
    int v = 0;            // entry to vacate for the new name; 0 = none
    int j = 0;
    int r = p0;
    while (j < c) {
        const int e2 = H[r];
        const int d2 = probeOf(s, s.UPNODE[e2]).step;
        int q = r;
        for (int m = 1; m <= c - j; ++m) {
            q = nextSlot(s, q, d2);
            if (H[q] == 0 || H[q] == -1) {
                if (!(td && H[q] == 0)) {
                    t = q;
                    v = r;
                    c = j + m - 1;
                    if (H[q] == -1) td = true;
                }
                break;
            }
        }
        ++j;
        r = nextSlot(s, r, d);
    }
    if (v) {
        H[t] = H[v];
        H[v] = INDEX;
    } else {
        H[t] = INDEX;
    }
}

}  // namespace

// Mode 1 finds NAME; mode 2 finds it or records it for slot INDEX; mode 3
// finds it and marks its entry deleted. FOUND tells whether NAME was present;
// INDEX is its slot (0 when absent in modes 1 and 3). A match is always
// against UPNODE of the recorded slot, so an entry whose slot was renamed or
// freed no longer answers for the old name.
void LOOKUP(State& s, const std::string& NAME, int16_t MODE, Slot& INDEX, bool& FOUND) {
    lookup(s, NAME, MODE, INDEX, FOUND, true);
}

// Clears IHASH and records the name of every occupied slot, lowest slot first;
// a name held by two slots is recorded for the lower one. This also clears
// every deleted mark, so probe sequences are short again.
void rehash(State& s) {
    std::fill(s.IHASH.begin(), s.IHASH.end(), 0);
    forSlotsInUse(s, [&s](Slot k) {
        if (isBlank(s.UPNODE[k])) return;
        Slot index = k;
        bool found = false;
        lookup(s, s.UPNODE[k], LK_INSERT, index, found, false);
    });
}

}  // namespace gravo
