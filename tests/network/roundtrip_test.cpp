// Generated networks through the data file: a seeded generator types data
// files as a user would, within the layout the reader takes, with now and
// then a value the writer's fixed decimals or columns would misstate; each
// must load without a message, hold what its cards said, store, load back
// without a message and store again identically.
#include "support/roundtrip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "network/store.h"
#include "platform/format.h"
#include "support/rng.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo {
namespace {

// --- The generator ---------------------------------------------------------

using test::readable;
using test::Rng;

long tenTo(int places) {
    long v = 1;
    while (places-- > 0) v *= 10;
    return v;
}

// The value UNITS / 10^PLACES as the reader holds it. The quotient of two
// doubles is the double nearest to the decimal, as the reader's conversion of
// the typed digits is, so both narrow to the same float.
float val(long units, int places) {
    return static_cast<float>(static_cast<double>(units) / static_cast<double>(tenTo(places)));
}

// The decimal UNITS / 10^PLACES as a user might type it: trailing zeros, the
// zero before the point, or the point itself now and then left out, and with
// EXP now and then in exponent form. SHORTEST gives the shortest form.
std::string typed(Rng& r, long units, int places, bool exp = false, bool shortest = false) {
    const std::string sign = units < 0 ? "-" : "";
    const long m = units < 0 ? -units : units;
    if (exp && !shortest && m != 0 && r.chance(15)) {
        std::string d = std::to_string(m);
        int e = -places;
        while (d.size() > 1 && d.back() == '0') d.pop_back(), ++e;
        e += static_cast<int>(d.size()) - 1;
        const std::string mant = d.size() > 1 ? d.substr(0, 1) + "." + d.substr(1) : d;
        return sign + mant + r.pick({"E", "E", "D"}) + std::to_string(e);
    }
    std::string whole = std::to_string(m / tenTo(places));
    std::string frac = places > 0 ? std::to_string(m % tenTo(places)) : "";
    frac = std::string(places - frac.size(), '0') + frac;
    if (shortest || r.chance(60))
        while (!frac.empty() && frac.back() == '0') frac.pop_back();
    if (whole == "0" && !frac.empty() && (shortest || r.chance(50))) whole.clear();
    if (frac.empty()) return sign + whole + (shortest || r.chance(80) ? "" : r.pick({".", ".0"}));
    return sign + whole + "." + frac;
}

// A whole number typed for a table entry that is read as a real; with
// FRACTION, sometimes with decimals that the reader truncates away.
std::string whole(Rng& r, long n, bool fraction = false) {
    if (fraction && r.chance(5)) return std::to_string(n) + "." + std::to_string(r.in(1, 9));
    return typed(r, n, 0);
}

// The fields of a card joined by blanks, now and then more than one, and now
// and then after a few blanks in front; single blanks when that is too long.
std::string cardOf(Rng& r, const std::vector<std::string>& fields) {
    std::string card = r.chance(5) ? std::string(r.in(1, 3), ' ') : "";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) card += std::string(r.chance(15) ? r.in(2, 4) : 1, ' ');
        card += fields[i];
    }
    if (readable(card)) return card;
    card.clear();
    for (std::size_t i = 0; i < fields.size(); ++i) card += (i > 0 ? " " : "") + fields[i];
    return card;
}

const std::vector<std::string> kSections = {"INFI", "MANN", "FLPC", "PEAK", "TYPE", "COND",
                                            "REDE", "FCAP", "FDEP", "SUBS", "SLOP"};

// Whether the reader passes over a line that starts with C: a control
// character or one above the printable range. A card that starts with a name
// beginning so must be indented.
bool oddFirst(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u < 32 || u > 126;
}

// Unique manhole names in a few styles users keep: MH12, numbers alone, area
// letters and a number, eight characters with something typed after them;
// now and then behind a control character or a letter beyond plain ASCII.
class Names {
public:
    explicit Names(Rng& r) : r_(r), style_(static_cast<int>(r.in(0, 3))) {}
    int odd = 0;  // names that begin with a character the reader passes over in column 1

    // The name as typed; it is unique in its first eight characters, the part
    // the reader keeps, and never starts like a section keyword.
    std::string manhole() {
        for (;;) {
            const int style = r_.chance(85) ? style_ : static_cast<int>(r_.in(0, 3));
            std::string n;
            switch (style) {
                case 0:
                    n = "MH" + std::to_string(r_.in(1, 99999));
                    break;
                case 1:
                    n = std::to_string(r_.in(1, 99999999));
                    break;
                case 2:
                    n = r_.pick({"NTH", "RIV", "EHL", "A", "B-", "S12-", "PS"}) +
                        std::to_string(r_.in(1, 9999));
                    break;
                default:
                    n = "MANH" + std::to_string(r_.in(1000, 9999));
                    if (r_.chance(30)) n += r_.pick({"X", "-OLD", "2"});
                    break;
            }
            const bool oddOne = r_.chance(2);
            if (oddOne) n = r_.pick({"\x01", "\x1B", "\x7F", "\xA7", "\xC3\x84"}) + n;
            if (take(n)) {
                odd += oddOne;
                return n;
            }
        }
    }
    std::string outfall() {
        for (;;) {
            const std::string n =
                r_.pick({"OUT", "WWTP", "OUTFALL", "RIVER", "O"}) + std::to_string(r_.in(1, 99));
            if (take(n)) return n;
        }
    }

private:
    bool take(const std::string& n) {
        std::string head = n.substr(0, 4);
        head.resize(4, ' ');
        if (std::find(kSections.begin(), kSections.end(), head) != kSections.end()) return false;
        return used_.insert(n.substr(0, 8)).second;
    }
    Rng& r_;
    int style_;
    std::set<std::string> used_;
};

// One conduit record as generated: what its two cards say.
struct Conduit {
    std::string up, dn;         // as typed
    int sub = 1;                // subsystem
    long upel = 0, dnel = 0;    // inverts in units of the elevation places (elevation mode)
    int elPlaces = 2;           // decimals of the inverts
    long slope = 0;             // in units of the slope places (slope mode)
    int slopePlaces = 5;        // decimals of the slope
    int shape = 1;              // 1..6
    int dims[3] = {0, 0, 0};    // as the reader truncates them
    int mann = 0;               // in units of the Manning places; 0 = the subsystem's default
    int mannPlaces = 4;         // decimals of the Manning coefficient
    int length = 0;             // 0 = left out (slope mode only)
    long flow[7] = {};          // second card 1..6, in units of its places; 0 = not given
    int flowPlaces[7] = {};     // decimals of each flow input
    std::string first, second;  // the cards; second empty = left out at the end
    float value(int i) const { return val(flow[i], flowPlaces[i]); }
};

// A generated data file and the tables the reader must fill from it.
struct Net {
    std::string text;
    std::string title;  // 80 characters
    int16_t units[6] = {};
    bool slopeMode = false;
    int32_t subinf[MAXSUB + 1];
    float subman[MAXSUB + 1];
    int16_t subfpc[MAXSUB + 1];
    bool pkeqn = false;
    float pkfac[NPEAK + 1] = {}, pkpop[NPEAK + 1] = {};
    int16_t icrit[3] = {0, 1, 1};
    float crfrac[3][NCRIT + 1], crdiam[3][NCRIT + 1];
    std::vector<Conduit> conduits;   // in file order: conduit K goes into slot K
    std::vector<std::string> roots;  // outfalls in the order the structure finds them
    // What the generator chose, so the seeds can be shown to cover the layout.
    int peaking = 0;  // 0 start-up table, 1 a PEAK table, 2 the equation
    int tenPointRows = 0;
    int endlessRows = 0;  // ten-point rows without an end mark
    int deepest = 1;      // conduits on the longest path to an outfall
    std::set<int> shapes;
    int pumps = 0;
    // Values that the writer's fixed decimals or columns would misstate.
    // Positive values that the layout's decimals show as 0:
    int smallFlows = 0;      // flows per capita and upstream mileages below one half
    int tinyThresholds = 0;  // criteria thresholds below 0.05
    int tinyManning = 0;     // Manning coefficients and defaults below what their decimals show
    int tinySlopes = 0;      // slopes below 0.000005
    int oddDefaults = 0;     // Manning defaults the reader would not take on a conduit card
    int closeInverts = 0;    // inverts that two decimals show as equal
    int oddNames = 0;        // names that begin with a character the reader passes over
};

const int kDims[NSHAPE + 1] = {0, 1, 2, 2, 3, 2, 2};
const std::vector<std::string> kShapeWords[NSHAPE + 1] = {
    {},
    {"CIRC", "CIRCULAR"},
    {"RECT", "RECTANGULAR"},
    {"OBLO", "OBLONG"},
    {"TRAP", "TRAPEZOIDAL"},
    {"TRIA", "TRIANGULAR"},
    {"HORS", "HORSESHOE"},
};

// A group of section cards. Most record what they set in the model as they
// are made; APPLY records what depends on the cards before them, and runs
// in file order.
struct Section {
    std::vector<std::string> cards;
    std::function<void(Net&)> apply;
};

// INFI, MANN or FLPC cards giving the pairs, a few pairs to a card; the
// last card now and then closes with the pair "0 0" and words after it.
void defaultCards(Rng& r, const std::vector<std::string>& words, std::vector<std::string> pairs,
                  std::vector<Section>& out) {
    if (pairs.empty()) return;
    Section sec;
    r.shuffle(pairs);
    for (std::size_t p = 0; p < pairs.size();) {
        const std::size_t n = std::min<std::size_t>(r.in(1, 8), pairs.size() - p);
        std::vector<std::string> fields = {r.pick(words)};
        for (std::size_t i = 0; i < n; ++i) fields.push_back(pairs[p + i]);
        p += n;
        if (p == pairs.size() && r.chance(25)) {
            fields.push_back("0");
            fields.push_back("0");
            fields.push_back(std::to_string(r.in(1, 20)));  // after the end: ignored
            fields.push_back("99999");
        }
        sec.cards.push_back(cardOf(r, fields));
    }
    sec.apply = [](Net&) {};
    out.push_back(sec);
}

// The sections: subsystem defaults, a peaking table or equation, criteria
// rows, the analysis type and the slope card, in a random order.
std::vector<Section> sections(Rng& r, Net& net) {
    std::vector<Section> out;

    std::vector<std::string> infi, mann, flpc;
    for (int j = 1; j <= MAXSUB; ++j) {
        auto sub = [&]() { return r.chance(5) ? "0" + std::to_string(j) : std::to_string(j); };
        if (r.chance(50)) {
            net.subinf[j] = static_cast<int32_t>(r.chance(10) ? 0 : r.in(1, 60000));
            infi.push_back(sub() + " " + whole(r, net.subinf[j]));
        }
        if (r.chance(50)) {
            // Now and then a default that the reader copies in unchecked but
            // would not take as a coefficient on a conduit card, or one below
            // what the MANN card's five decimals show.
            long m = r.in(90, 800);
            int places = 4;
            if (r.chance(8)) {
                const long odd[] = {0, 900, 5000, 20000, 250000, -130};  // 0, .09, .5, 2, 25, -.013
                m = odd[r.in(0, 5)];
                ++net.oddDefaults;
            } else if (r.chance(4)) {
                m = r.in(1, 4);
                places = 6;
                ++net.tinyManning;
            }
            net.subman[j] = val(m, places);
            mann.push_back(sub() + " " + typed(r, m, places, true));
        }
        if (r.chance(50)) {
            net.subfpc[j] = static_cast<int16_t>(r.in(40, 400));
            flpc.push_back(sub() + " " + whole(r, net.subfpc[j]));
        }
    }
    defaultCards(r, {"INFI", "INFIL", "INFILTRATION"}, infi, out);
    defaultCards(r, {"MANN", "MANNING"}, mann, out);
    defaultCards(r, {"FLPC"}, flpc, out);

    const int peaking = static_cast<int>(r.in(0, 9));
    if (peaking >= 3 && peaking <= 6) {
        const int n = static_cast<int>(r.in(1, NPEAK));
        net.peaking = 1;
        std::vector<std::string> fac = {r.pick({"PEAK", "PEAKING"})}, pop = {r.pick({"POPULATION", "POPU"})};
        long f = r.in(150, 600), p = r.chance(50) ? 0 : r.in(1, 2000);
        for (int j = 1; j <= n; ++j) {
            net.pkfac[j] = val(f, 2);
            net.pkpop[j] = val(p, 0);
            fac.push_back(typed(r, f, 2));
            pop.push_back(whole(r, p));
            f = std::max(50L, f - (r.chance(20) ? 0 : r.in(1, 120)));
            p += r.chance(10) ? 0 : r.in(1, 800000);
        }
        out.push_back({{cardOf(r, fac), cardOf(r, pop)}, [](Net&) {}});
    } else if (peaking >= 7) {
        const int n = static_cast<int>(r.in(1, 6));
        std::vector<std::string> fields = {r.pick({"PEAK", "PEAKING"}), r.pick({"EQUA", "EQUATION"})};
        net.pkeqn = true;
        net.peaking = 2;
        for (int j = 1; j <= 6; ++j) net.pkfac[j] = 0.0f;
        for (int j = 1; j <= n; ++j) {
            const long c = r.in(-5000, 30000);
            net.pkfac[j] = val(c, 3);
            fields.push_back(typed(r, c, 3));
        }
        out.push_back({{cardOf(r, fields)}, [](Net&) {}});
    }

    // Criteria cards act in file order: each takes its points over the
    // reader's lists, whose later points stay from the card before.
    const int ncards = static_cast<int>(r.in(0, 3));
    for (int c = 0; c < ncards; ++c) {
        const int kind = r.chance(50) ? 1 : 2;
        const std::string word =
            kind == 1 ? r.pick({"REDE", "REDESIGN", "FCAP", "FCAPAC"}) : r.pick({"FDEP", "FDEPTH"});
        const int row = static_cast<int>(r.in(0, 2));  // 0 both
        const int points = r.chance(25) ? NCRIT : static_cast<int>(r.in(1, NCRIT));
        // A row of ten points now and then gives a tenth threshold too, and so
        // has no end mark; its sizes stay below 100 so that the card fits.
        // Thresholds are in hundredths: tenths, and now and then one or two
        // below 0.05, which one decimal would show as 0.
        const bool endless = points == NCRIT && r.chance(50);
        const int thresholds = endless ? points : points - 1;
        std::vector<long> frac, diam;
        for (int j = 0; j < points; ++j) frac.push_back(r.in(30, 100));
        for (int j = 0; j < thresholds; ++j) diam.push_back(10 * r.in(1, endless ? 999 : 6000));
        if (thresholds > 0 && r.chance(20)) {
            const int tiny = std::min<int>(thresholds, static_cast<int>(r.in(1, 2)));
            for (int t = 0; t < tiny; ++t) diam[t] = r.in(1, 4);
            ++net.tinyThresholds;
        }
        std::sort(diam.begin(), diam.end());
        if (points > 2 && r.chance(20)) diam[1] = diam[0];  // an equal threshold
        if (points == NCRIT) ++net.tenPointRows;
        if (endless) ++net.endlessRows;
        auto fields = [&](bool shortest) {
            std::vector<std::string> f = {shortest ? word.substr(0, 4) : word};
            if (row) f.push_back(row == 1 ? "OLD" : "NEW");
            for (int j = 0; j < points; ++j) {
                f.push_back(typed(r, frac[j], 2, false, shortest));
                if (j < thresholds) f.push_back(typed(r, diam[j], 2, false, shortest));
            }
            return f;
        };
        std::string card = cardOf(r, fields(false));
        if (!readable(card)) card = cardOf(r, fields(true));
        EXPECT_TRUE(readable(card)) << card;
        out.push_back({{card}, [kind, row, points, thresholds, frac, diam](Net& n) {
                           for (int i = 1; i <= 2; ++i) {
                               if (row && row != i) continue;
                               n.icrit[i] = static_cast<int16_t>(kind);
                               for (int j = 1; j <= points; ++j) {
                                   n.crfrac[i][j] = val(frac[j - 1], 2);
                                   n.crdiam[i][j] = j <= thresholds ? val(diam[j - 1], 2) : 0.0f;
                               }
                           }
                       }});
    }

    if (r.chance(30)) out.push_back({{cardOf(r, {"TYPE", std::to_string(r.in(1, 3))})}, [](Net&) {}});
    if (net.slopeMode) out.push_back({{r.pick({"SLOP", "SLOPE", "SLOPES"})}, [](Net&) {}});
    r.shuffle(out);
    return out;
}

// The first card of a conduit record.
std::string firstCard(Rng& r, const Conduit& c, bool slopeMode) {
    std::vector<std::string> f = {c.up, c.dn};
    if (slopeMode) {
        f.push_back(typed(r, c.slope, c.slopePlaces, true));
    } else {
        f.push_back(typed(r, c.upel, c.elPlaces));
        f.push_back(typed(r, c.dnel, c.elPlaces));
    }
    if (c.shape != 1 || r.chance(50)) f.push_back(r.pick(kShapeWords[c.shape]));
    for (int d = 0; d < kDims[c.shape]; ++d) f.push_back(whole(r, c.dims[d], true));
    std::vector<std::string> tail;
    if (c.mann) tail.push_back(typed(r, c.mann, c.mannPlaces, true));
    if (c.length) tail.push_back(whole(r, c.length, true));
    if (r.chance(50)) std::reverse(tail.begin(), tail.end());
    f.insert(f.end(), tail.begin(), tail.end());
    std::string card = cardOf(r, f);
    if (oddFirst(card[0])) card = " " + card;
    return card;
}

// The second card: the flow inputs up to the last one given, those not
// given as 0 or a negative number, now and then with zeros after the last.
std::string secondCard(Rng& r, const Conduit& c) {
    int last = 0;
    for (int i = 1; i <= 6; ++i)
        if (c.flow[i]) last = i;
    if (last < 6 && r.chance(20)) last = static_cast<int>(r.in(last, 6));
    std::vector<std::string> f;
    for (int i = 1; i <= std::max(last, 1); ++i)
        f.push_back(c.flow[i] ? (c.flowPlaces[i] ? typed(r, c.flow[i], c.flowPlaces[i]) : whole(r, c.flow[i]))
                              : r.pick({"0", "0", "0", "-1", "0.", "-5"}));
    return cardOf(r, f);
}

// A network of N conduits draining to NROOTS outfalls, typed into a data
// file. CHAIN is the percentage of conduits that drain into the conduit made
// just before them (-1: chosen by the seed).
Net generate(uint64_t seed, int n, int nroots, int chain) {
    Rng r(seed);
    Net net;
    for (int j = 1; j <= MAXSUB; ++j) {
        net.subinf[j] = 0;
        net.subman[j] = 0.013f;
        net.subfpc[j] = 150;
    }
    net.pkfac[1] = net.pkfac[2] = 1.0f;
    net.pkpop[2] = 100000.0f;
    for (int i = 1; i <= 2; ++i)
        for (int j = 1; j <= NCRIT; ++j) {
            net.crfrac[i][j] = 0.8f;
            net.crdiam[i][j] = 0.0f;
        }

    const int unitStyle = static_cast<int>(r.in(0, 2));
    for (int c = 1; c <= 5; ++c)
        net.units[c] = static_cast<int16_t>(unitStyle == 2 ? r.in(1, 2) : unitStyle + 1);
    net.slopeMode = r.chance(40);

    std::string title;
    const std::vector<std::string> words = {"MILLBROOK", "SANITARY", "SEWERS",  "-",     "NORTH",
                                            "AREA",      "1987",     "REVISED", "TRUNK", "LINE",
                                            "(PHASE",    "2)",       "EAST",    "HILL,"};
    const int titleWords = static_cast<int>(r.in(0, 14));
    for (int w = 0; w < titleWords; ++w) {
        const std::string next = (title.empty() ? "" : " ") + r.pick(words);
        if (title.size() + next.size() > 80) break;
        title += next;
    }
    net.title = title + std::string(80 - title.size(), ' ');

    // The trees: conduit c (in the order made) drains into an outfall when it
    // is one of the first NROOTS, else into the upstream manhole of a conduit
    // made before it, often the one just before, which makes long paths.
    Names names(r);
    std::vector<std::string> outfalls;
    std::vector<long> outInvert;
    std::vector<int> treeSub;
    for (int t = 0; t < nroots; ++t) {
        outfalls.push_back(names.outfall());
        outInvert.push_back(r.in(2000, 90000));
        treeSub.push_back(static_cast<int>(r.in(1, MAXSUB)));
    }
    const int chainBias = chain >= 0 ? chain : r.chance(25) ? 0 : static_cast<int>(r.in(30, 97));
    std::vector<Conduit> made(n);
    std::vector<long> upInvert(n);
    std::vector<int> tree(n), depth(n);
    for (int c = 0; c < n; ++c) {
        Conduit& k = made[c];
        k.up = names.manhole();
        long below;
        if (c < nroots) {
            tree[c] = c;
            depth[c] = 1;
            k.dn = outfalls[c];
            below = outInvert[c];
        } else {
            const int j = r.chance(chainBias) ? c - 1 : static_cast<int>(r.in(0, c - 1));
            tree[c] = tree[j];
            depth[c] = depth[j] + 1;
            net.deepest = std::max(net.deepest, depth[c]);
            k.dn = made[j].up;
            below = upInvert[j];
        }
        k.sub = r.chance(80) ? treeSub[tree[c]] : static_cast<int>(r.in(1, MAXSUB));

        // A force main may run uphill; a gravity conduit falls.
        const bool pump = r.chance(6);
        if (pump) {
            k.flow[6] = r.in(1000, 5000000);
            ++net.pumps;
        }
        k.dnel = below + (r.chance(70) ? 0 : r.in(1, 50));
        k.upel = k.dnel + (pump && r.chance(50) ? -r.in(0, 400) : r.in(1, 300));
        upInvert[c] = k.upel;
        if (!pump && !net.slopeMode && r.chance(4)) {
            // A fall of a few thousandths, which two decimals show as none.
            const long a = r.in(0, 3);
            k.elPlaces = 3;
            k.dnel = 10 * below + a;
            k.upel = 10 * below + r.in(a + 1, 4);
            upInvert[c] = below;
            ++net.closeInverts;
        }
        k.slope = pump && r.chance(50) ? r.in(-800, 0) : r.in(10, 20000);
        if (!pump && net.slopeMode && r.chance(3)) {
            k.slope = r.in(1, 4);  // ten-millionths, which five decimals show as 0
            k.slopePlaces = 7;
            ++net.tinySlopes;
        }

        k.shape = static_cast<int>(r.in(1, NSHAPE));
        net.shapes.insert(k.shape);
        for (int d = 0; d < kDims[k.shape]; ++d) k.dims[d] = static_cast<int>(r.in(4, 144));
        if (r.chance(70)) k.mann = static_cast<int>(r.in(90, 800));
        if (r.chance(2)) {
            k.mann = static_cast<int>(r.in(1, 4));  // hundred-thousandths, which four decimals show as 0
            k.mannPlaces = 5;
            ++net.tinyManning;
        }
        if (!net.slopeMode || r.chance(80))
            k.length = static_cast<int>(r.chance(3) ? r.in(2, 32767) : r.in(2, 3000));

        if (r.chance(20)) k.flow[1] = r.in(1, 200000);
        if (r.chance(70)) k.flow[2] = r.in(1, 32767);
        if (r.chance(25)) k.flow[3] = r.in(20, 400);
        if (r.chance(15)) k.flow[4] = r.in(1, 30);
        // Now and then a flow per capita or an upstream mileage below the
        // half that no decimals would show as 0.
        for (int i : {3, 4})
            if (!k.flow[i] && r.chance(3)) {
                k.flowPlaces[i] = static_cast<int>(r.in(1, 2));
                k.flow[i] = r.in(1, 5 * tenTo(k.flowPlaces[i] - 1) - 1);
                ++net.smallFlows;
            }
        if (r.chance(20)) k.flow[5] = r.in(1, 60000);
    }

    // The order in which the user typed them: from the outfalls up, from the
    // tops down, or any order.
    std::vector<int> order(n);
    for (int c = 0; c < n; ++c) order[c] = c;
    const int orderStyle = static_cast<int>(r.in(0, 2));
    if (orderStyle == 1) std::reverse(order.begin(), order.end());
    if (orderStyle == 2) r.shuffle(order);
    for (int c : order) net.conduits.push_back(made[c]);

    std::vector<Section> secs = sections(r, net);
    for (Section& s : secs) s.apply(net);

    std::vector<std::string> lines = {r.pick({"GRAVO", "GRAVO SEWER DATA", "GRAVO DATA FILE"}), title, ""};
    for (int c = 1; c <= 5; ++c) lines[2] += std::to_string(net.units[c]);
    auto maybeBlank = [&]() {
        if (r.chance(3)) lines.push_back(r.pick({"", "   ", "\f"}));
    };
    for (const Section& s : secs)
        for (const std::string& card : s.cards) {
            lines.push_back(card);
            maybeBlank();
        }

    // The conduit section opens with a COND card, or with the first SUBS
    // card; conduits of subsystem 1 may come before either.
    int current = 1;
    bool open = r.chance(50);
    const bool bareStart = r.chance(30);
    if (open) lines.push_back(r.pick({"COND", "CONDUITS"}));
    for (std::size_t i = 0; i < net.conduits.size(); ++i) {
        Conduit& k = net.conduits[i];
        if (k.sub != current || (!open && !(bareStart && k.sub == 1)) || r.chance(2)) {
            lines.push_back(cardOf(r, {r.pick({"SUBS", "SUBSYSTEM"}), std::to_string(k.sub)}));
            current = k.sub;
            open = true;
        }
        k.first = firstCard(r, k, net.slopeMode);
        const bool lastOne = i + 1 == net.conduits.size();
        const bool noFlows = std::all_of(k.flow + 1, k.flow + 7, [](long v) { return v == 0; });
        k.second = lastOne && noFlows && r.chance(50) ? "" : secondCard(r, k);
        lines.push_back(k.first);
        maybeBlank();
        if (!k.second.empty()) lines.push_back(k.second);
        maybeBlank();
    }
    for (const std::string& l : lines) {
        EXPECT_TRUE(readable(l)) << l;
        net.text += l + "\n";
    }
    net.oddNames = names.odd;

    // The structure finds an outfall at the first conduit, in slot order,
    // that drains into a manhole no conduit starts at.
    std::set<std::string> ups, seen;
    for (const Conduit& k : net.conduits) ups.insert(k.up.substr(0, 8));
    for (const Conduit& k : net.conduits)
        if (!ups.count(k.dn.substr(0, 8)) && seen.insert(k.dn.substr(0, 8)).second) net.roots.push_back(k.dn);
    return net;
}

// --- Checks --------------------------------------------------------------------

// A manhole name as the tables hold it.
std::string held(const std::string& typedName) {
    return A(8, typedName.substr(0, 8));
}

// What loading writes on the console for a sound file: the title, then the
// outfalls seven to a record, each after two blanks (the first of which is
// the record's carriage control).
std::string loadTranscript(const std::string& title80, const std::vector<std::string>& roots) {
    std::string t =
        "\nTITLE CARD FOR THIS DATA SET IS\n" + title80 + "\n\n\nTHE FOLLOWING NODES ARE ROOT NODES \n";
    for (std::size_t i = 0; i < roots.size(); i += 7) {
        std::string rec;
        for (std::size_t j = i; j < std::min(i + 7, roots.size()); ++j) rec += X(2) + held(roots[j]);
        t += rec.substr(1) + "\n";
    }
    return t;
}

// The tables hold what the generated cards said, with the subsystem defaults
// filled in where a conduit left a value out.
void expectAsGenerated(const Net& net, const State& s) {
    EXPECT_EQ(net.title, s.TITLE);
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(net.units[c], s.IUNITS[c]) << "units " << c;
    EXPECT_EQ(net.slopeMode, s.SLOPMD);
    for (int j = 1; j <= MAXSUB; ++j) {
        EXPECT_EQ(net.subinf[j], s.SUBINF[j]) << "INFI " << j;
        EXPECT_EQ(net.subman[j], s.SUBMAN[j]) << "MANN " << j;
        EXPECT_EQ(net.subfpc[j], s.SUBFPC[j]) << "FLPC " << j;
    }
    EXPECT_EQ(net.pkeqn, s.PKEQN);
    for (int j = 1; j <= NPEAK; ++j) {
        EXPECT_EQ(net.pkfac[j], s.PKFAC[j]) << "PKFAC " << j;
        EXPECT_EQ(net.pkpop[j], s.PKPOP[j]) << "PKPOP " << j;
    }
    for (int i = 1; i <= 2; ++i) {
        EXPECT_EQ(net.icrit[i], s.ICRIT[i]) << "row " << i;
        for (int j = 1; j <= NCRIT; ++j) {
            EXPECT_EQ(net.crfrac[i][j], s.CRFRAC[i][j]) << "row " << i << " point " << j;
            EXPECT_EQ(net.crdiam[i][j], s.CRDIAM[i][j]) << "row " << i << " point " << j;
            if (net.crdiam[i][j] == 0.0f) break;
        }
    }
    ASSERT_EQ(static_cast<int>(net.conduits.size()), s.NCOND);
    for (int k = 1; k <= s.NCOND; ++k) {
        const Conduit& c = net.conduits[k - 1];
        SCOPED_TRACE(c.first + " / " + c.second);
        EXPECT_EQ(held(c.up), s.UPNODE[k]);
        EXPECT_EQ(held(c.dn), s.DNNODE[k]);
        EXPECT_EQ(c.sub, s.ISUB[k]);
        EXPECT_EQ(c.shape, s.ISHAPE[k]);
        EXPECT_EQ(c.dims[0], s.RISE[k]);
        EXPECT_EQ(c.dims[1], s.SPAN[k]);
        EXPECT_EQ(c.dims[2], s.BOT[k]);
        EXPECT_EQ(c.mann ? val(c.mann, c.mannPlaces) : net.subman[c.sub], s.XMANN[k]);
        EXPECT_EQ(c.length, s.LENGTH[k]);
        if (net.slopeMode) {
            EXPECT_EQ(val(c.slope, c.slopePlaces), s.SLOPE[k]);
        } else {
            EXPECT_EQ(val(c.upel, c.elPlaces), s.UPELEV[k]);
            EXPECT_EQ(val(c.dnel, c.elPlaces), s.DNELEV[k]);
            const float fall = (val(c.upel, c.elPlaces) - val(c.dnel, c.elPlaces)) * s.CONV[net.units[1]][1];
            EXPECT_FLOAT_EQ(fall / (s.CONV[net.units[2]][2] * static_cast<float>(c.length)), s.SLOPE[k]);
        }
        EXPECT_EQ(c.flow[1], s.INFLOW[k]);
        EXPECT_EQ(c.flow[2], s.IPOP[k]);
        EXPECT_EQ(c.flow[3] ? c.value(3) : static_cast<float>(net.subfpc[c.sub]), s.FPC[k]);
        EXPECT_EQ(c.value(4), s.UPP[k]);
        EXPECT_EQ(c.flow[6] ? 0 : c.flow[5] ? c.flow[5] : net.subinf[c.sub], s.INFILT[k]);
        EXPECT_EQ(c.flow[6], s.IPUMP[k]);
    }
}

// --- The test --------------------------------------------------------------------

TEST(GeneratedRoundTrip, TypedNetworksLoadStoreAndLoadBackExactly) {
    struct Case {
        uint64_t seed;
        int conduits;
        int outfalls;    // 0: chosen by the seed
        int chain = -1;  // percentage of conduits made into a chain; -1: chosen by the seed
    };
    // The two largest fill every slot: each manhole but the outfalls starts a
    // conduit, so conduits and outfalls together take the 1000 slots.
    const Case cases[] = {
        {11, 1, 1},   {12, 2, 0},   {13, 5, 0},   {14, 12, 0}, {15, 30, 0},  {16, 45, 20},     {17, 80, 0},
        {18, 120, 0}, {19, 200, 0}, {20, 333, 0}, {21, 64, 3}, {22, 150, 0}, {23, 999, 1, 99}, {24, 980, 20},
    };
    int slopeSets = 0, metric = 0, english = 0, tables = 0, equations = 0, tenPointRows = 0, endlessRows = 0,
        pumps = 0;
    int smallFlows = 0, tinyThresholds = 0, tinyManning = 0, tinySlopes = 0, oddDefaults = 0,
        closeInverts = 0, oddNames = 0;
    int deepest = 0;
    std::set<int> shapes;
    for (const Case& c : cases) {
        Rng pickRoots(c.seed * 7919);
        const int nroots =
            c.outfalls ? c.outfalls : static_cast<int>(pickRoots.in(1, std::min(20, c.conduits)));
        const Net net = generate(c.seed, c.conduits, nroots, c.chain);
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        slopeSets += net.slopeMode;
        for (int u = 1; u <= 5; ++u) (net.units[u] == 2 ? metric : english) += 1;
        tables += net.peaking == 1;
        equations += net.peaking == 2;
        tenPointRows += net.tenPointRows;
        endlessRows += net.endlessRows;
        pumps += net.pumps;
        smallFlows += net.smallFlows;
        tinyThresholds += net.tinyThresholds;
        tinyManning += net.tinyManning;
        tinySlopes += net.tinySlopes;
        oddDefaults += net.oddDefaults;
        closeInverts += net.closeInverts;
        oddNames += net.oddNames;
        deepest = std::max(deepest, net.deepest);
        shapes.insert(net.shapes.begin(), net.shapes.end());

        test::MemoryFiles mem;
        mem.files["NET.DAT"] = net.text;
        test::Bench first("ONE.DAT YES\n", mem);
        State& a = first.state();
        test::loadNetwork(a, "NET.DAT");
        EXPECT_EQ(loadTranscript(net.title, net.roots), first.out());
        expectAsGenerated(net, a);
        first.clearOut();
        STORE(a);
        EXPECT_NE(std::string::npos, first.out().find("STORE SUCCESSFULLY COMPLETED.")) << first.out();
        EXPECT_TRUE(test::VerifyNetwork(a)) << "with the analysis order built";

        test::Bench second("TWO.DAT YES\n", mem);
        State& b = second.state();
        test::loadNetwork(b, "ONE.DAT");
        std::vector<std::string> treeOrder;
        for (int r = 1; r <= a.NROOT; ++r) treeOrder.push_back(a.UPNODE[a.IROOT[r]]);
        EXPECT_EQ(loadTranscript(net.title, treeOrder), second.out())
            << "the stored file loads without a message";
        STORE(b);
        EXPECT_EQ(mem.files["ONE.DAT"], mem.files["TWO.DAT"]);
        test::expectSameNetwork(a, b);
        if (HasFailure()) {
            if (net.text.size() < 6000) ADD_FAILURE() << "generated file:\n" << net.text;
            return;
        }
    }
    // The seeds cover the layout.
    EXPECT_GT(slopeSets, 0);
    EXPECT_LT(slopeSets, static_cast<int>(std::size(cases)));
    EXPECT_GT(metric, 0);
    EXPECT_GT(english, 0);
    EXPECT_GT(tables, 0);
    EXPECT_GT(equations, 0);
    EXPECT_GT(tenPointRows, 0);
    EXPECT_GT(endlessRows, 0);
    EXPECT_GT(pumps, 0);
    EXPECT_GT(deepest, 350) << "a path longer than a working list of 350 conduits";
    EXPECT_EQ(static_cast<std::size_t>(NSHAPE), shapes.size());
    EXPECT_GT(smallFlows, 0);
    EXPECT_GT(tinyThresholds, 0);
    EXPECT_GT(tinyManning, 0);
    EXPECT_GT(tinySlopes, 0);
    EXPECT_GT(oddDefaults, 0);
    EXPECT_GT(closeInverts, 0);
    EXPECT_GT(oddNames, 0);
}

}  // namespace
}  // namespace gravo
