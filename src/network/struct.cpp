// The network structure. STRUCT runs once after the data file is loaded and
// links the conduits into trees, one per outfall; ORDNET lists the trees in
// analysis order for every command that walks IORDER.
#include "network/struct.h"

#include <algorithm>
#include <utility>

#include "core/finish.h"
#include "core/output.h"
#include "input/sufwhich.h"
#include "network/lookup.h"
#include "platform/format.h"

namespace gravo {

namespace {

// A record of names, each preceded by two blanks.
std::string nameRecord(const State& s, const int16_t* slots, int count) {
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
    say(s, " THERE ARE MORE THAN" + I(4, MAXC) + " NODES IN THE SEWER NETWORK.");
    say(s, " EXECUTION ABORTED.");
    finishRun(s, EXIT_FATAL);
}

// ROOTS holds the 21 root slots found.
[[noreturn]] void tooManyRoots(State& s, const int16_t* roots) {
    say(s, "");
    say(s, " MORE THAN 20 ROOT NODES HAVE BEEN FOUND.");
    for (int line = 0; line < 3; ++line) say(s, nameRecord(s, roots + 6 * line, 6));
    say(s, " PROGRAM EXECUTION TERMINATED.");
    say(s, nameRecord(s, roots + 18, 3));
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
        s.IUPST[t] = static_cast<int16_t>(k);
        return;
    }
    int p = s.IUPST[t];
    while (s.ISIB[p] != 0) p = s.ISIB[p];
    s.ISIB[p] = static_cast<int16_t>(k);
}

}  // namespace

void STRUCT(State& s, int16_t N) {
    s.IHASH.fill(0);
    for (int k = 1; k <= MAXC; ++k) s.ITO[k] = s.IUPST[k] = s.ISIB[k] = 0;
    s.IROOT.fill(0);

    // A manhole is the upstream end of one conduit only: a later conduit
    // starting at a manhole already used is dropped.
    for (int i = 1; i <= N; ++i) {
        if (isBlank(s.UPNODE[i])) continue;
        int16_t index = static_cast<int16_t>(i);
        bool found = false;
        LOOKUP(s, s.UPNODE[i], LK_INSERT, index, found);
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
    int16_t f = MAXC;
    int16_t roots[MAXROOT + 1];  // the root slots in the order found
    for (int i = 1; i <= N; ++i) {
        if (isBlank(s.DNNODE[i])) continue;
        int16_t index = f;
        bool found = false;
        LOOKUP(s, s.DNNODE[i], LK_INSERT, index, found);
        if (found) {
            s.ITO[i] = index;
            continue;
        }
        s.ITO[i] = f;
        if (!isBlank(s.UPNODE[f])) tooManyNodes(s);
        s.UPNODE[f] = s.DNNODE[i];
        s.DNNODE[f] = BLANK8;
        roots[s.NROOT] = f;
        ++s.NROOT;
        if (s.NROOT > MAXROOT) tooManyRoots(s, roots);
        s.IROOT[s.NROOT] = f;
        --f;
    }

    say(s, " THE FOLLOWING NODES ARE ROOT NODES ");
    for (int r = 0; r < s.NROOT; r += 7) say(s, nameRecord(s, roots + r, std::min(7, s.NROOT - r)));

    // Upstream lists. Each walk goes down from a conduit to the first slot
    // already placed and links the conduits it passed, nearest that slot
    // first. Meanwhile IORDER(K) is a mark: the number of slots from K down to
    // its root entry, the root entry counting 1; -1 while K is on the current
    // walk, so that a walk that comes back to itself has found a closed loop.
    s.IORDER.fill(0);
    int16_t walk[MAXC + 1];
    for (int i = 1; i <= N; ++i) {
        if (isBlank(s.UPNODE[i])) continue;
        int k = i;
        int n = 0;
        while (s.IORDER[k] == 0) {
            if (s.ITO[k] == 0) {
                s.IORDER[k] = 1;
                break;
            }
            if (n == MAXC) closedLoop(s, k);  // cannot happen: the marks end every walk
            walk[++n] = static_cast<int16_t>(k);
            s.IORDER[k] = -1;
            k = s.ITO[k];
        }
        if (s.IORDER[k] < 0) closedLoop(s, k);
        const int l = s.IORDER[k];
        for (int j = 1; j <= n; ++j) {
            s.IORDER[walk[j]] = static_cast<int16_t>(n + l - j + 1);
            linkUpstream(s, walk[n - j + 1]);
        }
    }

    s.IREORD = 1;
}

void ORDNET(State& s) {
    const int nroot = std::min<int>(s.NROOT, MAXROOT);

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
    // and is restored on the way back. START marks the beginning of the walk.
    constexpr int16_t START = 2000;
    int count = 0;
    auto list = [&s, &count](int k, bool isRoot) {
        ++count;
        if (count >= NORDER) return;  // the last entry is kept for the end mark
        s.IORDER[count] = static_cast<int16_t>(isRoot ? -k : k);
        s.IPOS[k] = static_cast<int16_t>(count);
    };
    for (int r = 1; r <= nroot; ++r) {
        s.IRBEG[r] = static_cast<int16_t>(std::min(count + 1, static_cast<int>(NORDER)));
        int16_t cur = s.IROOT[r];
        int16_t back = START;
        bool up = true;
        for (;;) {
            if (up) {
                while (s.IUPST[cur] > 0) {
                    const int16_t next = s.IUPST[cur];
                    s.IUPST[cur] = static_cast<int16_t>(-back);
                    back = cur;
                    cur = next;
                }
            }
            list(cur, back == START);
            if (back == START) break;
            if (s.ISIB[cur] > 0) {
                const int16_t next = s.ISIB[cur];
                s.ISIB[cur] = static_cast<int16_t>(-back);
                back = cur;
                cur = next;
                up = true;
                continue;
            }
            // Last of its list: back along the siblings to the first, then
            // down to the conduit they discharge into, which is listed next.
            while (s.ISIB[back] < 0) {
                const int16_t prev = back;
                back = static_cast<int16_t>(-s.ISIB[prev]);
                s.ISIB[prev] = cur;
                cur = prev;
            }
            const int16_t down = back;
            back = static_cast<int16_t>(-s.IUPST[down]);
            s.IUPST[down] = cur;
            cur = down;
            up = false;
        }
    }
    // Every position after the list is cleared: STRUCT leaves its marks there
    // and an older, longer order its tail, and the invert check of RUN scans
    // past the end mark.
    for (int p = std::min(count + 1, static_cast<int>(NORDER)); p <= NORDER; ++p) s.IORDER[p] = 0;
    s.IREORD = 0;
}

}  // namespace gravo
