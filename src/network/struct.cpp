// The network structure. STRUCT runs once after the data file is loaded and
// links the conduits into trees, one per outfall; ORDNET lists the trees in
// analysis order for every command that walks IORDER.
#include "network/struct.h"

#include <algorithm>
#include <unordered_set>
#include <utility>
#include <vector>

#include "core/finish.h"
#include "core/output.h"
#include "input/keyword_match.h"
#include "network/lookup.h"
#include "platform/format.h"

namespace gravo {

namespace {

// A record of names, each preceded by two blanks.
std::string nameRecord(const State& s, const Slot* slots, int count) {
    std::string rec;
    for (int i = 0; i < count; ++i) rec += X(2) + A(8, s.UPNODE[slots[i]]);
    return rec;
}

// The three-line notice for a conduit whose upstream manhole is taken; the
// conduit counts among what the load disregarded.
void reportDuplicate(State& s, int i, int j) {
    ++s.NSKIP;
    say(s, " THE " + I(3, i) + A(2, SUFFIX(i)) + " PIPE READ USES " + A(8, s.UPNODE[i]) +
               " AS AN UPSTREAM NODE.");
    say(s, " THIS NODE HAS ALREADY BEEN USED AS AN UPSTREAM NODE FOR THE " + I(3, j) + A(2, SUFFIX(j)) +
               " PIPE.");
    say(s, " THE " + I(3, i) + A(2, SUFFIX(i)) + " PIPE WILL HENCE BE DISREGARDED.");
}

[[noreturn]] void tooManyNodes(State& s) {
    say(s, "");
    say(s, " THERE ARE MORE THAN" + I(widthFor(4, s.MAXC), s.MAXC) + " NODES IN THE SEWER NETWORK.");
    say(s, " EXECUTION ABORTED.");
    finishRun(s, EXIT_FATAL);
}

// ROOTS holds the MAXROOT + 1 root slots found. Their names go six to a
// record; the last record follows the closing line.
[[noreturn]] void tooManyRoots(State& s, const std::vector<Slot>& roots) {
    say(s, "");
    say(s, " MORE THAN " + I(widthFor(2, s.MAXROOT), s.MAXROOT) + " ROOT NODES HAVE BEEN FOUND.");
    const int count = s.MAXROOT + 1;
    const int last = (count - 1) / 6 * 6;
    for (int first = 0; first < last; first += 6) say(s, nameRecord(s, roots.data() + first, 6));
    say(s, " PROGRAM EXECUTION TERMINATED.");
    say(s, nameRecord(s, roots.data() + last, count - last));
    finishRun(s, EXIT_FATAL);
}

[[noreturn]] void closedLoop(State& s, int k) {
    say(s, "");
    say(s, " CONDUITS FORM A CLOSED LOOP THROUGH " + A(8, s.UPNODE[k]) + ".");
    say(s, " EXECUTION ABORTED.");
    finishRun(s, EXIT_FATAL);
}

// Appends conduit K at the end of the upstream list of the slot it discharges into.
void linkUpstream(State& s, int k) {
    const int t = s.ITO[k];
    if (s.IUPST[t] == 0) {
        s.IUPST[t] = k;
        return;
    }
    int p = s.IUPST[t];
    while (s.ISIB[p] != 0) p = s.ISIB[p];
    s.ISIB[p] = k;
}

}  // namespace

void STRUCT(State& s, Slot N) {
    takeSlots(s, N);
    for (auto* table : {&s.IHASH, &s.ITO, &s.IUPST, &s.ISIB, &s.IROOT})
        std::fill(table->begin(), table->end(), 0);

    // A manhole is the upstream end of one conduit only: a later conduit
    // starting at a manhole already used is dropped.
    for (int i = 1; i <= N; ++i) {
        if (isBlank(s.UPNODE[i])) continue;
        Slot index = i;
        bool found = false;
        LOOKUP(s, s.UPNODE[i], LookupMode::INSERT, index, found);
        if (found && index != i) {
            reportDuplicate(s, i, index);
            s.UPNODE[i] = BLANK8;
            s.DNNODE[i] = BLANK8;
        }
    }

    // Each conduit discharges into the conduit starting at its downstream
    // manhole; a downstream manhole that starts no conduit is an outfall and
    // gets a root entry, taken from the top slot down.
    s.NROOT = 0;
    Slot f = s.MAXC;
    std::vector<Slot> roots(static_cast<std::size_t>(s.MAXROOT) + 1);  // the root slots in the order found
    for (int i = 1; i <= N; ++i) {
        if (isBlank(s.DNNODE[i])) continue;
        Slot index = f;
        bool found = false;
        LOOKUP(s, s.DNNODE[i], LookupMode::INSERT, index, found);
        if (found) {
            s.ITO[i] = index;
            continue;
        }
        s.ITO[i] = f;
        if (!isBlank(s.UPNODE[f])) tooManyNodes(s);
        s.UPNODE[f] = s.DNNODE[i];
        s.DNNODE[f] = BLANK8;
        takeSlot(s, f);
        roots[static_cast<std::size_t>(s.NROOT)] = f;
        ++s.NROOT;
        if (s.NROOT > s.MAXROOT) tooManyRoots(s, roots);
        s.IROOT[s.NROOT] = f;
        --f;
    }

    say(s, " THE FOLLOWING NODES ARE ROOT NODES ");
    for (int r = 0; r < s.NROOT; r += 7) say(s, nameRecord(s, roots.data() + r, std::min(7, s.NROOT - r)));

    // Upstream lists. Each walk goes down from a conduit to the first slot
    // already placed and links the conduits it passed, nearest that slot
    // first. Meanwhile IORDER(K) is a mark: the number of slots from K down to
    // its root entry, the root entry counting 1; -1 while K is on the current
    // walk, so that a walk that comes back to itself has found a closed loop.
    std::fill(s.IORDER.begin(), s.IORDER.end(), 0);
    std::vector<Slot> walk(static_cast<std::size_t>(s.MAXC) + 1);
    for (int i = 1; i <= N; ++i) {
        if (isBlank(s.UPNODE[i])) continue;
        int k = i;
        int n = 0;
        while (s.IORDER[k] == 0) {
            if (s.ITO[k] == 0) {
                s.IORDER[k] = 1;
                break;
            }
            if (n == s.MAXC) closedLoop(s, k);  // cannot happen: the marks end every walk
            walk[++n] = k;
            s.IORDER[k] = -1;
            k = s.ITO[k];
        }
        if (s.IORDER[k] < 0) closedLoop(s, k);
        const int l = s.IORDER[k];
        for (int j = 1; j <= n; ++j) {
            s.IORDER[walk[j]] = n + l - j + 1;
            linkUpstream(s, walk[n - j + 1]);
        }
    }

    s.IREORD = 1;
}

int countOutfalls(const State& s, Slot N) {
    std::unordered_set<std::string> upstream, outfalls;
    for (Slot i = 1; i <= N; ++i)
        if (!isBlank(s.UPNODE[i])) upstream.insert(s.UPNODE[i]);
    for (Slot i = 1; i <= N; ++i)
        if (!isBlank(s.DNNODE[i]) && upstream.count(s.DNNODE[i]) == 0) outfalls.insert(s.DNNODE[i]);
    return static_cast<int>(outfalls.size());
}

void ORDNET(State& s) {
    const int nroot = std::min<int>(s.NROOT, s.MAXROOT);

    // Trees in ascending order of the subsystem of the root's first upstream
    // conduit; equal keys keep their order.
    auto key = [&s](int r) { return s.IUPST[r] ? s.ISUB[s.IUPST[r]] : 0; };
    for (bool swapped = nroot > 1; swapped;) {
        swapped = false;
        for (int r = 1; r < nroot; ++r) {
            if (key(s.IROOT[r]) > key(s.IROOT[r + 1])) {
                std::swap(s.IROOT[r], s.IROOT[r + 1]);
                swapped = true;
            }
        }
    }

    // Post-order walk of each tree without a stack: going up a conduit's
    // IUPST, or along an ISIB, the link keeps the negated slot we came from,
    // and is restored on the way back. START marks the beginning of the walk:
    // a number above every slot.
    const Slot START = s.MAXC + 1;
    int count = 0;
    auto list = [&s, &count](int k, bool isRoot) {
        ++count;
        if (count >= s.NORDER) return;  // the last entry is kept for the end mark
        s.IORDER[count] = isRoot ? -k : k;
        s.IPOS[k] = count;
    };
    for (int r = 1; r <= nroot; ++r) {
        s.IRBEG[r] = std::min(count + 1, s.NORDER);
        Slot cur = s.IROOT[r];
        Slot back = START;
        bool up = true;
        for (;;) {
            if (up) {
                while (s.IUPST[cur] > 0) {
                    const Slot next = s.IUPST[cur];
                    s.IUPST[cur] = -back;
                    back = cur;
                    cur = next;
                }
            }
            list(cur, back == START);
            if (back == START) break;
            if (s.ISIB[cur] > 0) {
                const Slot next = s.ISIB[cur];
                s.ISIB[cur] = -back;
                back = cur;
                cur = next;
                up = true;
                continue;
            }
            // Last of its list: back along the siblings to the first, then
            // down to the conduit they discharge into, which is listed next.
            while (s.ISIB[back] < 0) {
                const Slot prev = back;
                back = -s.ISIB[prev];
                s.ISIB[prev] = cur;
                cur = prev;
            }
            const Slot down = back;
            back = -s.IUPST[down];
            s.IUPST[down] = cur;
            cur = down;
            up = false;
        }
    }
    // Every position after the list is cleared: STRUCT leaves its marks there
    // and an older, longer order its tail, and the invert check of RUN scans
    // past the end mark.
    for (int p = std::min(count + 1, static_cast<int>(s.NORDER)); p <= s.NORDER; ++p) s.IORDER[p] = 0;
    s.IREORD = 0;
}

}  // namespace gravo
