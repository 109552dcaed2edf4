#include "support/verify.h"

#include <map>
#include <sstream>
#include <vector>

#include "network/lookup.h"

namespace gravo::test {

namespace {

bool blank(const std::string& name) {
    return name.find_first_not_of(' ') == std::string::npos;
}

std::string quoted(const std::string& name) {
    return "'" + name + "'";
}

// Finds names as every caller does, through LOOKUP, and leaves the index as
// it was: a search may move the entry it finds onto a deleted one met before
// it, which keeps every name findable but is still a change the checker must
// not make.
class Finder {
public:
    // The checker is handed states that are variables of their own, never
    // const objects, so the search may run on one and undo what it moved.
    explicit Finder(const State& s) : s_(const_cast<State&>(s)), saved_(s.IHASH) {}
    ~Finder() { s_.IHASH = saved_; }
    Finder(const Finder&) = delete;
    Finder& operator=(const Finder&) = delete;

    // The slot found for NAME; 0 when it is not found.
    int slotOf(const std::string& name) {
        Slot index = 0;
        bool found = false;
        LOOKUP(s_, name, LookupMode::FIND, index, found);
        return found ? index : 0;
    }

private:
    State& s_;
    const decltype(State::IHASH) saved_;
};

class Faults {
public:
    template <typename... Parts>
    void add(const Parts&... parts) {
        if (++count_ > 12) return;
        std::ostringstream line;
        (line << ... << parts);
        text_ << "\n  " << line.str();
    }
    bool any() const { return count_ > 0; }
    std::string text() const {
        return text_.str() + (count_ > 12 ? "\n  ... " + std::to_string(count_ - 12) + " more" : "");
    }

private:
    int count_ = 0;
    std::ostringstream text_;
};

}  // namespace

::testing::AssertionResult VerifyNetwork(const State& s) {
    Faults bad;
    auto occupied = [&s](int k) { return k >= 1 && k <= s.MAXC && !blank(s.UPNODE[k]); };
    auto isRoot = [&s, &occupied](int k) { return occupied(k) && blank(s.DNNODE[k]); };

    // Names and the index.
    for (int p = 1; p <= s.NHASH; ++p)
        if (s.IHASH[p] < -1 || s.IHASH[p] > s.MAXC) bad.add("IHASH(", p, ") = ", s.IHASH[p], " is no slot");
    // An entry that is no slot would send a search outside the tables: the
    // names are looked up only in an index without one.
    const bool searchable = !bad.any();
    std::map<std::string, int> owner;
    {
        Finder finder(s);
        for (int k = 1; k <= s.MAXC; ++k) {
            if (!occupied(k)) continue;
            auto [it, fresh] = owner.emplace(s.UPNODE[k], k);
            if (!fresh) bad.add("slots ", it->second, " and ", k, " both start at ", quoted(s.UPNODE[k]));
            const int got = searchable ? finder.slotOf(s.UPNODE[k]) : k;
            if (got != k) bad.add("LOOKUP finds ", quoted(s.UPNODE[k]), " at slot ", got, ", not ", k);
        }
    }

    // Free slots carry no links: a conduit or list that still pointed there
    // would be found again when the slot is taken.
    for (int k = 1; k <= s.MAXC; ++k)
        if (!occupied(k) && (s.ITO[k] != 0 || s.IUPST[k] != 0 || s.ISIB[k] != 0))
            bad.add("free slot ", k, " has ITO ", s.ITO[k], ", IUPST ", s.IUPST[k], ", ISIB ", s.ISIB[k]);

    // The passes over the slots in use visit every occupied slot.
    for (int k = 1; k <= s.MAXC; ++k)
        if (occupied(k) && k > s.KLOW && k < s.KHIGH)
            bad.add("occupied slot ", k, " lies between the slots in use, ", s.KLOW, " and ", s.KHIGH);

    // Root entries.
    if (s.NROOT < 0 || s.NROOT > s.MAXROOT) {
        bad.add("NROOT = ", s.NROOT);
        return ::testing::AssertionFailure() << "network tables inconsistent:" << bad.text();
    }
    std::vector<int> rootIndex(s.MAXC + 1, 0);  // r when slot k is IROOT(r)
    for (int r = 1; r <= s.NROOT; ++r) {
        const int k = s.IROOT[r];
        if (!isRoot(k)) {
            bad.add("IROOT(", r, ") = ", k, " is not a root entry");
            continue;
        }
        if (rootIndex[k]) bad.add("slot ", k, " is IROOT(", rootIndex[k], ") and IROOT(", r, ")");
        rootIndex[k] = r;
        if (s.ITO[k] != 0) bad.add("root entry ", k, " has ITO ", s.ITO[k]);
    }
    for (int k = 1; k <= s.MAXC; ++k)
        if (isRoot(k) && !rootIndex[k])
            bad.add("root entry ", k, " ", quoted(s.UPNODE[k]), " is not in IROOT");

    // Downstream links and their chains.
    for (int k = 1; k <= s.MAXC; ++k) {
        if (!occupied(k) || isRoot(k)) continue;
        const int t = s.ITO[k];
        if (!occupied(t) || s.UPNODE[t] != s.DNNODE[k]) {
            bad.add("conduit ", k, " ends at ", quoted(s.DNNODE[k]), " but ITO = ", t);
            continue;
        }
        int steps = 0;
        int c = k;
        while (occupied(c) && s.ITO[c] != 0 && steps <= s.MAXC) {
            c = s.ITO[c];
            ++steps;
        }
        if (!isRoot(c) || s.ITO[c] != 0)
            bad.add("ITO chain from conduit ", k, " does not end at a root entry");
    }

    // Upstream lists.
    std::vector<int> listedIn(s.MAXC + 1, 0);
    for (int t = 1; t <= s.MAXC; ++t) {
        if (!occupied(t)) continue;
        int steps = 0;
        for (int m = s.IUPST[t]; m != 0; m = s.ISIB[m]) {
            if (m < 0 || m > s.MAXC) {
                bad.add("upstream list of ", t, " holds ", m);
                break;
            }
            if (listedIn[m]) {
                bad.add("conduit ", m, " is listed upstream of ", listedIn[m], " and of ", t);
                break;
            }
            listedIn[m] = t;
            if (!occupied(m) || s.ITO[m] != t)
                bad.add("upstream list of ", t, " holds ", m, " whose ITO is ", s.ITO[m]);
            if (++steps > s.MAXC) break;
        }
    }
    for (int k = 1; k <= s.MAXC; ++k)
        if (occupied(k) && s.ITO[k] > 0 && listedIn[k] != s.ITO[k])
            bad.add("conduit ", k, " is missing from the upstream list of ", s.ITO[k]);

    if (bad.any()) return ::testing::AssertionFailure() << "network tables inconsistent:" << bad.text();
    if (s.IREORD != 0) return ::testing::AssertionSuccess();

    // The analysis order.
    std::vector<int> pos(s.MAXC + 1, 0);
    int count = 0;
    while (count + 1 <= s.NORDER && s.IORDER[count + 1] != 0) {
        ++count;
        const int e = s.IORDER[count];
        const int k = e < 0 ? -e : e;
        if (!occupied(k)) {
            bad.add("IORDER(", count, ") = ", e, " is no occupied slot");
            continue;
        }
        if ((e < 0) != isRoot(k)) bad.add("IORDER(", count, ") = ", e, ": only root entries are negated");
        if (pos[k]) bad.add("slot ", k, " is listed at ", pos[k], " and at ", count);
        pos[k] = count;
        if (s.IPOS[k] != count) bad.add("IPOS(", k, ") = ", s.IPOS[k], ", listed at ", count);
    }
    if (count == s.NORDER) bad.add("IORDER has no end mark");
    for (int k = 1; k <= s.MAXC; ++k)
        if (occupied(k) && !pos[k]) bad.add("slot ", k, " is missing from IORDER");
    if (bad.any()) return ::testing::AssertionFailure() << "IORDER inconsistent:" << bad.text();

    // Post-order: each slot's tree fills the positions just before it, its
    // upstream conduits' trees in list order.
    std::vector<int> size(s.MAXC + 1, 0);
    for (int p = 1; p <= count; ++p) {
        const int t = s.IORDER[p] < 0 ? -s.IORDER[p] : s.IORDER[p];
        size[t] = 1;
        for (int m = s.IUPST[t]; m != 0; m = s.ISIB[m]) {
            if (pos[m] > p) bad.add("conduit ", m, " is listed after ", t, ", which it discharges into");
            size[t] += size[m];
        }
        int next = p - size[t] + 1;
        for (int m = s.IUPST[t]; m != 0; m = s.ISIB[m]) {
            if (pos[m] - size[m] + 1 != next)
                bad.add("tree of ", m, " is not where the list of ", t, " puts it");
            next = pos[m] + 1;
        }
        if (next != p) bad.add("slot ", t, " does not follow its upstream trees");
    }
    int next = 1;
    for (int r = 1; r <= s.NROOT; ++r) {
        const int k = s.IROOT[r];
        if (s.IRBEG[r] != next || pos[k] - size[k] + 1 != next)
            bad.add("tree ", r, " (root ", k, ") starts at ", pos[k] - size[k] + 1, ", IRBEG ", s.IRBEG[r],
                    ", expected ", next);
        next = pos[k] + 1;
    }
    if (next != count + 1) bad.add("IORDER holds ", count, " entries, the trees ", next - 1);
    if (bad.any()) return ::testing::AssertionFailure() << "IORDER inconsistent:" << bad.text();
    return ::testing::AssertionSuccess();
}

}  // namespace gravo::test
