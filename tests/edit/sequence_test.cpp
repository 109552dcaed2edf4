// A long random sequence of edits on a generated network, each typed as a
// user types it. A model of the network (which manhole drains into which)
// says beforehand what every edit must do, refusals included; after each edit
// the tables must pass VerifyNetwork and hold exactly the model's conduits and
// outfalls. At the end the edited network is stored and loaded back, and both
// give the same analysis.
//
// A new kind of edit joins the sequence as one row of EDITS: a routine that
// chooses its answers from the model, types them, runs the command and says
// how the model changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "edit/add.h"
#include "edit/delete.h"
#include "hydraulics/analys.h"
#include "input/dialog.h"
#include "network/store.h"
#include "network/struct.h"
#include "support/roundtrip.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo {
namespace {

// SplitMix64: the same seed gives the same sequence everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : x_(seed) {}
    uint64_t next() {
        uint64_t z = (x_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    long in(long lo, long hi) { return lo + static_cast<long>(next() % static_cast<uint64_t>(hi - lo + 1)); }
    bool chance(int percent) { return in(1, 100) <= percent; }
    template <typename T>
    const T& pick(const std::vector<T>& v) {
        return v[in(0, static_cast<long>(v.size()) - 1)];
    }

private:
    uint64_t x_;
};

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

class Sequence {
public:
    explicit Sequence(uint64_t seed) : rng(seed) {}

    Rng rng;
    Model model;

    State& s() { return bench_.state(); }
    test::Bench& bench() { return bench_; }
    std::string freshName() { return "N" + std::to_string(++fresh_); }

    // Types LINES, runs COMMAND, and returns what it wrote. Whatever is left
    // of the last line is thrown away, as the command loop does with it.
    std::string run(void (*command)(State&), const std::string& lines) {
        bench_.clearOut();
        bench_.type(lines);
        command(s());
        DISCRD(s());
        return bench_.out();
    }

private:
    test::Bench bench_;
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

    if (m.isConduit(up)) {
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
    if (after.outfalls().size() > static_cast<std::size_t>(MAXROOT)) {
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
    if (after.outfalls().size() > static_cast<std::size_t>(MAXROOT)) {
        EXPECT_TRUE(endsWith(out, "MORE THAN 20 ROOT NODES WOULD RESULT.  DELETE COMMAND CANCELLED.\n"));
        return;
    }
    EXPECT_TRUE(endsWith(out, "DONE.\n\n")) << out;
    m = after;
}

struct Edit {
    const char* name;
    int weight;  // how often it is chosen, relative to the others
    void (*apply)(Sequence&);
};

const Edit EDITS[] = {
    {"ADD", 55, addEdit},
    {"DELETE", 45, deleteEdit},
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
    for (int k = 1; k <= MAXC; ++k)
        if (s.UPNODE[k] != BLANK8 && s.DNNODE[k] != BLANK8) conduits[bare(s.UPNODE[k])] = bare(s.DNNODE[k]);
    EXPECT_EQ(m.down, conduits);
    std::set<std::string> roots;
    for (int r = 1; r <= s.NROOT; ++r) roots.insert(bare(s.UPNODE[s.IROOT[r]]));
    EXPECT_EQ(m.outfalls(), roots);
    EXPECT_EQ(m.outfalls().size(), static_cast<std::size_t>(s.NROOT));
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
    for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[r.in(0, i - 1)]);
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
    expectModel(q.s(), q.model);

    std::map<std::string, int> done;
    for (int i = 1; i <= 600; ++i) {
        const Edit& e = chooseEdit(q.rng);
        SCOPED_TRACE(std::string("edit ") + std::to_string(i) + ", " + e.name);
        e.apply(q);
        ++done[e.name];
        ASSERT_TRUE(test::VerifyNetwork(q.s()));
        expectModel(q.s(), q.model);
        if (i % 25 == 0) {
            ORDNET(q.s());
            ASSERT_TRUE(test::VerifyNetwork(q.s()));
        }
        if (::testing::Test::HasFailure()) return;
    }
    for (const Edit& e : EDITS) EXPECT_GT(done[e.name], 0) << e.name;

    // Stored and loaded back, the edited network is the same. NCOND is the
    // reader's count: here it counts the conduits the edits left.
    q.s().NCOND = static_cast<int16_t>(q.model.down.size());
    auto out = q.s().fs.openWrite("EDITED.DAT");
    ASSERT_TRUE(out && WRSTOR(q.s(), *out) && out->commit());
    test::Bench again("", q.bench().files());
    test::loadNetwork(again.state(), "EDITED.DAT");
    test::expectSameNetwork(q.s(), again.state());
    expectModel(again.state(), q.model);

    // And it gives the same analysis.
    for (State* st : {&q.s(), &again.state()}) {
        ANRSET(*st);
        ANPASS(*st, 3);
    }
    const State& a = q.s();
    const State& b = again.state();
    for (int k = 1; k <= MAXC; ++k) {
        if (a.UPNODE[k] == BLANK8 || a.DNNODE[k] == BLANK8) continue;
        int m = 1;
        while (m <= MAXC && b.UPNODE[m] != a.UPNODE[k]) ++m;
        ASSERT_LE(m, MAXC) << a.UPNODE[k];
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
