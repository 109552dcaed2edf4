// A long random sequence of edits on a generated network, each typed as a
// user types it. A model of the network (which manhole drains into which)
// says beforehand what every edit must do, refusals included; after each edit
// the tables must pass VerifyNetwork and hold exactly the model's conduits and
// outfalls. At the end the edited network is stored and loaded back, and both
// give the same analysis.
//
// Every edit is typed as well into a twin: tables of the same limit that
// start with two slots and grow as the load and ADD need them. The twin must
// write the same, keep its slots in the same order (so every list that
// follows the slots' order, and the analysis order, names the same manholes
// in the same order) and store the same file.
//
// A new kind of edit joins the sequence as one row of EDITS: a routine that
// chooses its answers from the model, types them, runs the command and says
// how the model changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "edit/add.h"
#include "edit/bulk_change.h"
#include "edit/delete.h"
#include "edit/fixture.h"
#include "edit/revise.h"
#include "edit/table.h"
#include "hydraulics/analys.h"
#include "input/dialog.h"
#include "network/store.h"
#include "network/struct.h"
#include "platform/format.h"
#include "support/rng.h"
#include "support/roundtrip.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo {
namespace {

using test::Rng;

// The network as the user sees it: each conduit by its two manholes.
struct Model {
    std::map<std::string, std::string> down;  // upstream manhole -> downstream manhole

    bool isConduit(const std::string& m) const { return down.count(m) > 0; }
    std::set<std::string> outfalls() const {
        std::set<std::string> o;
        for (const auto& [up, dn] : down)
            if (!isConduit(dn)) o.insert(dn);
        return o;
    }
    std::vector<std::string> manholes() const {
        std::set<std::string> m;
        for (const auto& [up, dn] : down) m.insert({up, dn});
        return {m.begin(), m.end()};
    }
    std::vector<std::string> conduits() const {
        std::vector<std::string> c;
        for (const auto& [up, dn] : down) c.push_back(up);
        return c;
    }
    // Whether water from manhole FROM reaches manhole TO.
    bool drainsInto(std::string from, const std::string& to) const {
        for (;;) {
            if (from == to) return true;
            auto it = down.find(from);
            if (it == down.end()) return false;
            from = it->second;
        }
    }
};

std::string bare(const std::string& name) {
    const std::size_t first = name.find_first_not_of(' ');
    return first == std::string::npos ? "" : name.substr(first);
}

// The build's capacity made at full size, and the same limit starting with
// two slots.
Capacity fullSize() {
    Capacity c = buildCapacity();
    c.start = 0;
    return c;
}
Capacity startingSmall() {
    Capacity c = buildCapacity();
    c.start = 2;
    return c;
}

class Sequence {
public:
    explicit Sequence(uint64_t seed)
        : rng(seed), bench_("", fullSize()), twin_("", bench_.files(), startingSmall()) {}

    Rng rng;
    Model model;

    State& s() { return bench_.state(); }
    State& twin() { return twin_.state(); }
    test::Bench& bench() { return bench_; }
    std::string freshName() { return "N" + std::to_string(++fresh_); }

    // Types LINES, runs COMMAND, and returns what it wrote. Whatever is left
    // of the last line is thrown away, as the command loop does with it. The
    // twin is given the same and must write the same.
    std::string run(void (*command)(State&), const std::string& lines) {
        for (test::Bench* b : {&bench_, &twin_}) {
            b->clearOut();
            b->type(lines);
            command(b->state());
            discardLine(b->state());
        }
        EXPECT_EQ(bench_.out(), twin_.out()) << "in tables that start small";
        return bench_.out();
    }

private:
    test::Bench bench_;
    test::Bench twin_;
    int fresh_ = 0;
};

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// --- The edits ----------------------------------------------------------------

void addEdit(Sequence& q) {
    Model& m = q.model;
    Rng& r = q.rng;
    const std::set<std::string> o = m.outfalls();
    const std::vector<std::string> outfalls(o.begin(), o.end());
    std::string up;
    const int upKind = static_cast<int>(r.in(1, 100));
    if (upKind <= 10 && !m.down.empty())
        up = r.pick(m.conduits());  // already starts a conduit
    else if (upKind <= 45 && !outfalls.empty())
        up = r.pick(outfalls);
    else
        up = q.freshName();
    std::string dn = r.chance(70) && !m.down.empty() ? r.pick(m.manholes()) : q.freshName();
    if (r.chance(3)) dn = up;

    // Uphill now and then, with a pump.
    const bool uphill = r.chance(10);
    const std::string step1 = up + (uphill ? " 98 " : " 100 ") + dn + " 99 " + std::to_string(r.in(0, 20));
    const std::string rest = ".013 100 CIRC 12\n0 10 0 " + std::string(uphill ? "5000" : "0") + "\n-1 -1\n";
    const std::string thanks = " \aTHANK YOU.\n\n";

    // The same name twice is refused as soon as the downstream name is read,
    // before the upstream manhole is looked up.
    if (m.isConduit(up) && dn != up) {
        EXPECT_TRUE(
            endsWith(q.run(ADD, step1 + "\n"), "ALREADY EXISTS.\n \aADD COMMAND HAS BEEN CANCELLED.\n"));
        return;
    }
    if (dn == up || m.drainsInto(dn, up)) {
        // A bad answer: step 1 is asked again, and then cancelled.
        const std::string out = q.run(ADD, step1 + "\nCANCEL\n");
        EXPECT_NE(std::string::npos, out.find("ERROR       TRY AGAIN"));
        EXPECT_TRUE(endsWith(out, "ADD COMMAND HAS BEEN CANCELLED.\n"));
        return;
    }
    Model after = m;
    after.down[up] = dn;
    const std::string out = q.run(ADD, step1 + "\n" + rest);
    if (after.outfalls().size() > static_cast<std::size_t>(q.s().MAXROOT)) {
        EXPECT_TRUE(endsWith(out, "MORE THAN 20 ROOT NODES WOULD RESULT.  ADD COMMAND CANCELLED.\n"));
        return;
    }
    EXPECT_TRUE(endsWith(out, thanks)) << out;
    m = after;
}

void deleteEdit(Sequence& q) {
    Model& m = q.model;
    Rng& r = q.rng;
    const std::set<std::string> o = m.outfalls();
    const std::vector<std::string> outfalls(o.begin(), o.end());
    if (m.down.empty() || r.chance(5)) {
        const std::string out = q.run(DELETE, q.freshName() + "\n");
        EXPECT_TRUE(endsWith(out, "DESIGNATED CONDUIT DOES NOT EXIST.\nDELETE COMMAND CANCELLED.\n"));
        return;
    }
    if (r.chance(10)) {
        const std::string out = q.run(DELETE, r.pick(outfalls) + " YES\n");
        EXPECT_TRUE(endsWith(out, " IS A ROOT NODE.\n"));
        return;
    }
    const std::string up = r.pick(m.conduits());
    Model after = m;
    after.down.erase(up);
    const std::string out = q.run(DELETE, up + " YES\n");
    if (after.outfalls().size() > static_cast<std::size_t>(q.s().MAXROOT)) {
        EXPECT_TRUE(endsWith(out, "MORE THAN 20 ROOT NODES WOULD RESULT.  DELETE COMMAND CANCELLED.\n"));
        return;
    }
    EXPECT_TRUE(endsWith(out, "DONE.\n\n")) << out;
    m = after;
}

// REVISE of a conduit: one to three elements, each on a line of its own (a
// refused value first now and then), then DONE or CANCEL. The inverts stay
// such that every slope is positive, as a data file read back requires of a
// conduit without a pump. The conduit must hold what was typed, with its
// slope recomputed, and nothing else may change.
void reviseEdit(Sequence& q) {
    Model& m = q.model;
    Rng& r = q.rng;
    const std::set<std::string> o = m.outfalls();
    if (m.down.empty() || r.chance(5)) {
        const std::string out = q.run(REVISE, q.freshName() + " MANNING .02\n");
        EXPECT_TRUE(endsWith(out, "IS NOT AN EXISTING NODE.\n \aREVISE COMMAND CANCELLED.\n")) << out;
        return;
    }
    if (r.chance(5)) {
        const std::string out =
            q.run(REVISE, r.pick(std::vector<std::string>(o.begin(), o.end())) + " DONE\n");
        EXPECT_TRUE(endsWith(out, " IS A ROOT NODE.\n")) << out;
        return;
    }
    const std::string up = r.pick(m.conduits());
    const int k = test::slotOf(q.s(), up);
    ASSERT_NE(0, k) << up;
    const test::ConduitTable before = test::ConduitTable::of(q.s());
    test::ConduitTable want = before;
    std::string lines = up + "\n";
    bool fpcDefault = false;
    for (long n = r.in(1, 3); n > 0; --n) {
        const long v = r.in(1, 20);
        switch (r.in(1, 9)) {
            case 1:
                lines += "MANNING .0" + std::to_string(10 + v) + "\n";
                want.XMANN[k] = std::stof(".0" + std::to_string(10 + v));
                break;
            case 2:
                lines += std::string(r.chance(30) ? "LENGTH 0 " : "LENGTH ") + std::to_string(20 * v) + "\n";
                want.LENGTH[k] = static_cast<int16_t>(20 * v);
                break;
            case 3:
                lines +=
                    std::string(r.chance(30) ? "SUBSYSTEM 21 " : "SUBSYSTEM ") + std::to_string(v) + "\n";
                want.ISUB[k] = static_cast<int16_t>(v);
                break;
            case 4:
                lines += "UPSTREAM " + std::to_string(100 + v) + "\n";
                want.UPELEV[k] = static_cast<float>(100 + v);
                break;
            case 5:
                lines += "DOWNSTREAM " + std::to_string(77 + v) + "\n";
                want.DNELEV[k] = static_cast<float>(77 + v);
                break;
            case 6:
                lines += "XSEC CIRC " + std::to_string(6 + v) + "\n";
                want.ISHAPE[k] = 1;
                want.RISE[k] = static_cast<int16_t>(6 + v);
                want.SPAN[k] = want.BOT[k] = 0;
                break;
            case 7:
                // A negative flow per capita asks for the default of the
                // subsystem the conduit ends up in.
                fpcDefault = r.chance(20);
                lines += "INFILTRATION " + std::to_string(50 * v) + " FPC " +
                         (fpcDefault ? "-1" : std::to_string(90 + v)) + "\n";
                want.INFILT[k] = static_cast<int32_t>(50 * v);
                want.FPC[k] = static_cast<float>(90 + v);
                break;
            case 8:
                lines +=
                    "POPULATION " + std::to_string(10 * v) + " INFLOW " + std::to_string(1000 * v) + "\n";
                want.IPOP[k] = static_cast<int16_t>(10 * v);
                want.INFLOW[k] = static_cast<int32_t>(1000 * v);
                break;
            default:
                lines += "PUMP " + std::to_string(2000 + v) + "\n";
                want.IPUMP[k] = static_cast<int32_t>(2000 + v);
                break;
        }
    }
    const bool cancel = r.chance(15);
    const std::string out = q.run(REVISE, lines + (cancel ? "CANCEL\n" : "DONE\n"));
    const test::ConduitTable after = test::ConduitTable::of(q.s());
    if (cancel) {
        EXPECT_TRUE(endsWith(
            out, "NO CHANGES HAVE BEEN MADE TO CONDUIT FROM " + A(8, up) + " TO " + A(8, m.down[up]) + "\n"))
            << out;
        want = before;
    } else {
        EXPECT_EQ(std::string::npos, out.find("CANCELLED")) << out;
        if (fpcDefault) want.FPC[k] = q.s().SUBFPC[want.ISUB[k]];
        if (want.IPUMP[k] > 0) want.INFILT[k] = 0;
        const State& s = q.s();
        want.SLOPE[k] = (want.UPELEV[k] - want.DNELEV[k]) * s.CONV[s.IUNITS[1]][1] /
                        (s.CONV[s.IUNITS[2]][2] * want.LENGTH[k]);
    }
    // Finding the name moves it up into a deleted entry it passes.
    want.IHASH = after.IHASH;
    EXPECT_EQ("", test::tableDiff(want, after));
}

// A bulk change of flow per capita, Manning coefficients or infiltration by
// a designation drawn at random. The model says which conduits drain into a
// manhole; each conduit so designated must take the new value and every
// other entry stay as it was.
void valchgEdit(Sequence& q) {
    Model& m = q.model;
    Rng& r = q.rng;
    if (m.down.empty()) return;
    const int16_t cmd = static_cast<int16_t>(r.in(1, 3));
    static void (*const commands[])(State&) = {nullptr, [](State& s) { VALCHG(s, BulkValue::INFIL); },
                                               [](State& s) { VALCHG(s, BulkValue::MANNING); },
                                               [](State& s) { VALCHG(s, BulkValue::FPC); }};
    const long v = r.in(1, 40);
    const std::string value = cmd == 2 ? ".0" + std::to_string(10 + v) : std::to_string(25 * v);
    const float val = std::stof(value);
    const State& s = q.s();
    test::ConduitTable want = test::ConduitTable::of(s);
    auto set = [&](int c) {
        if (cmd == 1 && s.IPUMP[c] <= 0) want.INFILT[c] = static_cast<int32_t>(val);
        if (cmd == 2) want.XMANN[c] = val;
        if (cmd == 3) want.FPC[c] = val;
    };
    auto holdsDefault = [&](int c) {
        const int sub = s.ISUB[c];
        if (cmd == 1) return s.INFILT[c] == s.SUBINF[sub];
        if (cmd == 2) return s.XMANN[c] == s.SUBMAN[sub];
        return s.FPC[c] == static_cast<float>(s.SUBFPC[sub]);
    };
    const char* const selections[] = {"ALL", "DEFAULT", "NOT DEFAULT"};
    const int sel = static_cast<int>(r.in(0, 2));
    auto selected = [&](int c) { return sel == 0 || holdsDefault(c) == (sel == 1); };

    std::string typed;
    const long kind = r.in(1, 100);
    if (kind <= 30) {
        const long n = r.in(1, 20);
        typed = value + " SUBS " + std::to_string(n) + " " + selections[sel] + " YES";
        for (const std::string& c : m.conduits()) {
            const int k = test::slotOf(s, c);
            if (s.ISUB[k] == n && selected(k)) set(k);
        }
    } else if (kind <= 70) {
        const std::vector<std::string> manholes = m.manholes();
        const std::string x = r.pick(manholes);
        typed = value + " " + x + " " + selections[sel] + " YES";
        for (const std::string& c : m.conduits()) {
            const int k = test::slotOf(s, c);
            if (c != x && m.drainsInto(c, x) && selected(k)) set(k);
        }
    } else if (kind <= 90) {
        const std::string x = r.pick(m.conduits());
        const int k = test::slotOf(s, x);
        typed = value + " " + x + (r.chance(50) ? " ONLY" : " " + m.down[x]);
        if (cmd != 1 || s.IPUMP[k] <= 0) set(k);
    } else {
        typed = value + " ALL YES";
        if (cmd != 2)
            for (int k = 1; k <= s.MAXC; ++k) set(k);
    }
    const std::string out = q.run(commands[cmd], typed + "\n");
    const test::ConduitTable after = test::ConduitTable::of(s);
    want.IHASH = after.IHASH;  // finding a name moves it up into a deleted entry it passes
    if (kind <= 70) {
        // A subsystem or a manhole is served in the analysis order, rebuilt
        // first when an edit left it out of date: the root list is sorted.
        want.IREORD = 0;
        want.IROOT = after.IROOT;
    }
    EXPECT_EQ("", test::tableDiff(want, after)) << typed << "\n" << out;
}

struct Edit {
    const char* name;
    int weight;  // how often it is chosen, relative to the others
    void (*apply)(Sequence&);
};

const Edit EDITS[] = {
    {"ADD", 55, addEdit},
    {"DELETE", 45, deleteEdit},
    {"REVISE", 30, reviseEdit},
    {"bulk change", 15, valchgEdit},
};

const Edit& chooseEdit(Rng& r) {
    int total = 0;
    for (const Edit& e : EDITS) total += e.weight;
    long x = r.in(1, total);
    for (const Edit& e : EDITS) {
        if (x <= e.weight) return e;
        x -= e.weight;
    }
    return EDITS[0];
}

// --- The checks ---------------------------------------------------------------

// The tables hold exactly the model's conduits and outfalls.
void expectModel(const State& s, const Model& m) {
    std::map<std::string, std::string> conduits;
    for (int k = 1; k <= s.MAXC; ++k)
        if (s.UPNODE[k] != BLANK8 && s.DNNODE[k] != BLANK8) conduits[bare(s.UPNODE[k])] = bare(s.DNNODE[k]);
    EXPECT_EQ(m.down, conduits);
    std::set<std::string> roots;
    for (int r = 1; r <= s.NROOT; ++r) roots.insert(bare(s.UPNODE[s.IROOT[r]]));
    EXPECT_EQ(m.outfalls(), roots);
    EXPECT_EQ(m.outfalls().size(), static_cast<std::size_t>(s.NROOT));
}

// The occupied slots of S in ascending order, each as its manholes and the
// upstream manhole of the slot it drains into; the root entries in IROOT's
// order; and, when it is up to date, the analysis order as manhole names.
struct Layout {
    std::vector<std::string> slots, roots, order;
    bool operator==(const Layout& o) const {
        return slots == o.slots && roots == o.roots && order == o.order;
    }
};

Layout layoutOf(const State& s) {
    Layout l;
    for (int k = 1; k <= s.MAXC; ++k)
        if (s.UPNODE[k] != BLANK8)
            l.slots.push_back(s.UPNODE[k] + s.DNNODE[k] + (s.ITO[k] ? s.UPNODE[s.ITO[k]] : BLANK8));
    for (int r = 1; r <= s.NROOT; ++r) l.roots.push_back(s.UPNODE[s.IROOT[r]]);
    if (s.IREORD == 0)
        for (int p = 1; p <= s.NORDER && s.IORDER[p] != 0; ++p)
            l.order.push_back((s.IORDER[p] < 0 ? "-" : "") + s.UPNODE[std::abs(s.IORDER[p])]);
    return l;
}

// A generated network: OUTFALLS trees grown conduit by conduit, each new
// conduit draining into a manhole already there, written to the data file in
// a shuffled order under a few subsystem cards.
std::string generate(Rng& r, Model& m, int outfalls, int conduits) {
    std::vector<std::string> manholes;
    for (int i = 1; i <= outfalls; ++i) manholes.push_back("O" + std::to_string(i));
    std::vector<std::string> order;
    for (int i = 1; i <= conduits; ++i) {
        const std::string up = "G" + std::to_string(i);
        m.down[up] = r.pick(manholes);
        manholes.push_back(up);
        order.push_back(up);
    }
    for (std::size_t i = order.size(); i > 1; --i)
        std::swap(order[i - 1], order[static_cast<std::size_t>(r.in(0, static_cast<long>(i) - 1))]);
    std::string text = "GRAVO\nGENERATED NETWORK FOR EDITING\n11111\n";
    for (const std::string& up : order) {
        if (r.chance(10)) text += "SUBSYSTEM " + std::to_string(r.in(1, 20)) + "\n";
        text += up + " " + m.down[up] + " 100 99 12 .013 100\n0 10\n";
    }
    return text;
}

TEST(EditSequence, RandomEditsKeepTheNetworkWhole) {
    Sequence q(20240611);
    q.bench().files().files["GEN.DAT"] = generate(q.rng, q.model, 6, 90);
    test::loadNetwork(q.s(), "GEN.DAT");
    test::loadNetwork(q.twin(), "GEN.DAT");
    expectModel(q.s(), q.model);
    ASSERT_LT(q.twin().MAXC, q.s().MAXC);

    std::map<std::string, int> done;
    for (int i = 1; i <= 600; ++i) {
        const Edit& e = chooseEdit(q.rng);
        SCOPED_TRACE(std::string("edit ") + std::to_string(i) + ", " + e.name);
        e.apply(q);
        ++done[e.name];
        ASSERT_TRUE(test::VerifyNetwork(q.s()));
        ASSERT_TRUE(test::VerifyNetwork(q.twin()));
        expectModel(q.s(), q.model);
        if (i % 25 == 0) {
            ORDNET(q.s());
            ORDNET(q.twin());
            ASSERT_TRUE(test::VerifyNetwork(q.s()));
            ASSERT_TRUE(test::VerifyNetwork(q.twin()));
        }
        EXPECT_TRUE(layoutOf(q.s()) == layoutOf(q.twin())) << "the slots of tables that start small";
        if (::testing::Test::HasFailure()) return;
    }
    for (const Edit& e : EDITS) EXPECT_GT(done[e.name], 0) << e.name;
    // The twin grew past the slots the load gave it, and is still short of
    // the limit.
    EXPECT_GT(q.twin().MAXC, 128);
    EXPECT_LT(q.twin().MAXC, q.s().MAXC);

    // Stored and loaded back, the edited network is the same. NCOND is the
    // reader's count: here it counts the conduits the edits left.
    q.s().NCOND = static_cast<int16_t>(q.model.down.size());
    auto out = q.s().fs.openWrite("EDITED.DAT");
    ASSERT_TRUE(out && writeStore(q.s(), *out) && out->commit());
    q.twin().NCOND = q.s().NCOND;
    auto twinOut = q.twin().fs.openWrite("TWIN.DAT");
    ASSERT_TRUE(twinOut && writeStore(q.twin(), *twinOut) && twinOut->commit());
    EXPECT_EQ(q.bench().files().files["EDITED.DAT"], q.bench().files().files["TWIN.DAT"]);
    test::Bench again("", q.bench().files());
    test::loadNetwork(again.state(), "EDITED.DAT");
    test::expectSameNetwork(q.s(), again.state());
    expectModel(again.state(), q.model);

    // And it gives the same analysis.
    for (State* st : {&q.s(), &again.state()}) {
        resetResults(*st);
        analysisPass(*st, 3);
    }
    const State& a = q.s();
    const State& b = again.state();
    for (int k = 1; k <= a.MAXC; ++k) {
        if (a.UPNODE[k] == BLANK8 || a.DNNODE[k] == BLANK8) continue;
        int m = 1;
        while (m <= b.MAXC && b.UPNODE[m] != a.UPNODE[k]) ++m;
        ASSERT_LE(m, b.MAXC) << a.UPNODE[k];
        SCOPED_TRACE(a.UPNODE[k]);
        EXPECT_GT(a.QTOT[k], 0.0f);
        EXPECT_FLOAT_EQ(a.QTOT[k], b.QTOT[m]);
        EXPECT_FLOAT_EQ(a.CAPOLD[k], b.CAPOLD[m]);
        EXPECT_FLOAT_EQ(a.CAPNEW[k], b.CAPNEW[m]);
        EXPECT_FLOAT_EQ(a.VEL[k], b.VEL[m]);
        EXPECT_EQ(a.NEWDIM[k], b.NEWDIM[m]);
    }
}

}  // namespace
}  // namespace gravo
