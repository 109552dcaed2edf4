// The hydraulic grade line: steady gradually varied flow at the design flows,
// worked from each outfall up its tree in the reverse of the analysis order,
// so that every conduit starts from the level of the manhole it discharges
// into. Everything is computed in feet and cubic feet per second, as the
// analysis computes, and given back in the data set's units.
//
// The methods are the textbook ones (V. T. Chow, Open-Channel Hydraulics,
// McGraw-Hill 1959: ch. 9 and 10 for the flow profiles and the standard step,
// ch. 15 for the hydraulic jump; Manning's formula for the friction slope, with
// the analysis's constants 1.49 and R^0.667, so that a conduit's normal depth
// here is the one the analysis and the design checks find).
#include "hydraulics/grade_line.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <utility>

#include "hydraulics/calvel.h"
#include "hydraulics/section.h"

namespace gravo {

namespace {

constexpr double G = 32.2;                                         // acceleration of gravity, ft/s^2
constexpr double NONE = -std::numeric_limits<double>::infinity();  // no level given
constexpr double INF = std::numeric_limits<double>::infinity();

// The root of F, which rises from F(LO) = FLO <= 0 to F(HI) = FHI >= 0, to
// TOL: false position, the end that stays put weighted down (Illinois).
// A caller that takes the root no higher than CAP (the lesser of the two)
// is given LO as soon as the bracket lies at or above CAP, and one that
// takes it no lower than FLOOR is given HI as soon as the bracket lies at or
// below FLOOR: the root never leaves the bracket, so the caller's figure is
// CAP (or FLOOR) either way, and the trials that would not change it are
// not made.
template <typename Fn>
double rootOf(Fn f, double lo, double hi, double flo, double fhi, double tol, double cap = INF,
              double floor = NONE) {
    int kept = 0;  // which end stayed put at the last trial: -1 low, 1 high
    for (int n = 0; n < 100 && hi - lo > tol; ++n) {
        if (lo >= cap) return lo;
        if (hi <= floor) return hi;
        double mid = lo - flo * (hi - lo) / (fhi - flo);
        if (!(mid > lo && mid < hi)) mid = (lo + hi) / 2.0;
        const double fm = f(mid);
        if (fm < 0.0) {
            lo = mid;
            flo = fm;
            if (kept == 1) fhi /= 2.0;
            kept = 1;
        } else {
            hi = mid;
            fhi = fm;
            if (kept == -1) flo /= 2.0;
            kept = -1;
            if (fm == 0.0) return mid;
        }
    }
    return (lo + hi) / 2.0;
}

// A conduit's section carrying the flow Q (cfs), in feet. Above the full
// height D the water is under pressure: the area is the full area.
struct Channel {
    int16_t shape = 0;
    float rise = 0.0f, span = 0.0f, bot = 0.0f;  // feet
    float n = 0.0f;                              // Manning coefficient
    double D = 0.0;                              // full height, feet
    double Q = 0.0;                              // cfs

    // The section wetted to one depth, as the geometry gives it, and its
    // conveyance once it is asked for.
    struct Wetted {
        uint32_t bits = 0;  // the depth's float, bit for bit
        bool filled = false;
        bool conveyed = false;
        float a = 0.0f, r = 0.0f;
        double K = 0.0;
    };
    // The depths wetted lately, each in the slot its last bits pick (the
    // bits that differ from one trial to the next). The geometry is the
    // dearest part of a trial, and the same depths come back: each trial of
    // the standard step asks for its depth twice (its energy, then its
    // friction slope), every reach asks again for the crown and for critical
    // depth, the last halvings for critical depth land on floats already
    // wetted, and the specific force wets its upper limit twice. The figures
    // are the geometry's own either way, since the geometry depends on
    // nothing but the section and the depth's float, and a depth is found
    // here only by comparing that float bit for bit.
    static constexpr std::size_t KEPT = 128;
    mutable Wetted kept[KEPT];

    Wetted& wetted(float y) const {
        uint32_t bits = 0;
        std::memcpy(&bits, &y, sizeof bits);
        Wetted& w = kept[bits % KEPT];
        if (w.filled && w.bits == bits) return w;
        float depth = y, p = 0.0f;
        w = Wetted();
        w.bits = bits;
        w.filled = true;
        wetSection(shape, depth, rise, span, bot, w.a, p, w.r);
        return w;
    }

    // Area and hydraulic radius at depth Y as the geometry gives them (an
    // open channel goes on widening above D).
    void wet(double Y, double& A, double& R) const {
        const Wetted& w = wetted(static_cast<float>(Y));
        A = w.a;
        R = w.r;
    }
    double area(double Y) const {
        double A = 0.0, R = 0.0;
        wet(std::min(Y, D), A, R);
        return A;
    }
    // Velocity head V^2 / 2g at depth Y.
    double head(double Y) const {
        const double A = area(Y);
        return A > 0.0 ? Q * Q / (2.0 * G * A * A) : 0.0;
    }
    // Specific energy: depth (pressure head where full) + velocity head.
    double energy(double Y) const { return Y + head(Y); }
    // Friction slope by Manning's formula, Sf = (Q / K)^2 with the conveyance
    // K = (1.49 / n) A R^0.667: the discharge the section carries at slope 1.
    double friction(double Y) const {
        Wetted& w = wetted(static_cast<float>(std::min(Y, D)));
        if (!w.conveyed) {
            w.K = manning(w.a, w.r, 1.0f, n);
            w.conveyed = true;
        }
        const double K = w.K;
        return K > 0.0 && std::isfinite(K) ? (Q / K) * (Q / K) : 0.0;
    }
    // Top width at depth Y, from the area on either side.
    double top(double Y) const {
        const double h = D * 1.0e-4, lo = std::max(Y - h, 0.0), hi = Y + h;
        double A0 = 0.0, A1 = 0.0, R = 0.0;
        wet(lo, A0, R);
        wet(hi, A1, R);
        return (A1 - A0) / (hi - lo);
    }
    // Critical depth, where the Froude number Q^2 T / (g A^3) is 1; D when
    // the section is full before it reaches it (an open section's rise).
    double critical() const {
        if (!(Q > 0.0)) return 0.0;
        auto above = [this](double Y) {
            const double A = area(Y);
            return !(A > 0.0) || Q * Q * top(Y) > G * A * A * A;
        };
        if (above(D)) return D;
        double lo = 0.0, hi = D;
        for (int i = 0; i < 32; ++i) {
            const double mid = (lo + hi) / 2.0;
            (above(mid) ? lo : hi) = mid;
        }
        return hi;
    }
    // The specific force Q^2 / (g A) + A z, z the depth of the area's
    // centroid, whose first moment A z is the integral of the area from the
    // invert to Y (Simpson's rule). Equal on both sides of a hydraulic jump.
    double force(double Y) const {
        constexpr int PANELS = 16;
        const double h = Y / PANELS;
        double sum = area(0.0) + area(Y);
        for (int i = 1; i < PANELS; ++i) sum += area(i * h) * (i % 2 ? 4.0 : 2.0);
        const double A = area(Y);
        return (A > 0.0 ? Q * Q / (G * A) : 0.0) + sum * h / 3.0;
    }
    // The depth above critical depth YC with the specific energy E; NONE when
    // even critical depth has more. Above the crown: the pressure head.
    double depthAt(double E, double YC) const {
        const double ec = energy(YC) - E;
        if (!(ec < 0.0)) return NONE;
        const double ed = energy(D) - E;
        if (ed <= 0.0) return E - head(D);
        return rootOf([this, E](double y) { return energy(y) - E; }, YC, D, ec, ed, D * 1.0e-9);
    }
};

// The depth above critical depth YC with the specific force of supercritical
// depth Y1 in channel C: its sequent depth; D when that lies above the
// crown. The grade line only compares depths with it, so it is found only as
// far as a comparison needs: by false position from YC to D as rootOf finds
// a root, trial by trial, until the depth compared lies outside the bracket.
// The sequent depth the whole search gives never leaves the bracket (it is
// a trial inside it, or the middle of the last one), so a depth below the
// bracket is below it and a depth at or above the bracket is not: every
// answer is the one a comparison with the whole search's depth gives, and
// the trials of the specific force (17 wettings each) that would not change
// it are not made.
class Sequent {
public:
    Sequent(const Channel& c, double Y1, double YC) : c_(c), y1_(Y1), lo_(YC), hi_(c.D) {}

    // Whether depth Y lies below the sequent depth.
    bool below(double Y) {
        // Never below critical depth: nothing to work for a depth below it.
        if (Y < lo_) return true;
        if (!started_) start();
        for (;;) {
            if (done_) return Y < value_;
            if (Y < lo_) return true;
            if (!(Y < hi_)) return false;
            trial();
        }
    }

private:
    void start() {
        started_ = true;
        m1_ = c_.force(y1_);
        flo_ = c_.force(lo_) - m1_;
        if (flo_ >= 0.0) {
            finish(lo_);
            return;
        }
        fhi_ = c_.force(hi_) - m1_;
        if (fhi_ <= 0.0) finish(hi_);
    }
    void finish(double v) {
        value_ = v;
        done_ = true;
    }
    // One trial of rootOf, the bracket [lo, hi] narrowed to it.
    void trial() {
        if (!(n_ < 100 && hi_ - lo_ > tol_)) {
            finish((lo_ + hi_) / 2.0);
            return;
        }
        ++n_;
        double mid = lo_ - flo_ * (hi_ - lo_) / (fhi_ - flo_);
        if (!(mid > lo_ && mid < hi_)) mid = (lo_ + hi_) / 2.0;
        const double fm = c_.force(mid) - m1_;
        if (fm < 0.0) {
            lo_ = mid;
            flo_ = fm;
            if (kept_ == 1) fhi_ /= 2.0;
            kept_ = 1;
        } else {
            hi_ = mid;
            fhi_ = fm;
            if (kept_ == -1) flo_ /= 2.0;
            kept_ = -1;
            if (fm == 0.0) finish(mid);
        }
    }

    const Channel& c_;
    double y1_;
    double lo_, hi_;  // the bracket: the specific force below Y1's at lo, not below at hi
    double m1_ = 0.0, flo_ = 0.0, fhi_ = 0.0;
    double tol_ = c_.D * 1.0e-9;
    int n_ = 0;     // trials made
    int kept_ = 0;  // which end stayed put at the last trial: -1 low, 1 high
    bool started_ = false, done_ = false;
    double value_ = 0.0;
};

// One conduit's water, in feet, distances measured up from its downstream end.
struct Profile {
    double yUp = 0.0, yDn = 0.0;      // depth above the invert; above D the pressure head
    double fullA = 0.0, fullB = 0.0;  // the stretch [fullA, fullB] that runs full
    bool steep = false, drowned = false;
};

// The bits of a float or a double, for comparing a figure as it is held.
uint32_t bitsOf(float v) {
    uint32_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}
uint64_t bitsOf(double v) {
    uint64_t b = 0;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Whether KNOWN holds the uniform flow of C: the same section and flow, bit
// for bit.
bool solvedFor(const UniformFlow* known, const Channel& c) {
    return known != nullptr && known->solved && bitsOf(known->rise) == bitsOf(c.rise) &&
           bitsOf(known->span) == bitsOf(c.span) && bitsOf(known->bot) == bitsOf(c.bot) &&
           bitsOf(known->Q) == bitsOf(c.Q);
}

// The water surface of a gravity conduit of length L (feet) between inverts
// ZUP and ZDN, at slope S, below a manhole whose level is GIVEN (feet, with the
// manhole loss; NONE for a free outfall) and whose energy level, with the
// loss, is TARGET. Worked by the standard step at REACHES equal reaches: at
// each station the depth that balances the energy of the station below and
// the friction loss at the mean of the two friction slopes, found by false
// position; the standard step rather than the direct step, because its
// stations are fixed along the conduit, so the crown, the invert and a level
// reached partway are found where they are. The one reach in which the water
// reaches the crown, or jumps, is cut by the direct step instead: from the
// depth at its lower station the distance to the depth that ends it. KNOWN
// (or null), the uniform flow solved before, stands in for solving it again
// where it is the conduit's own.
Profile gravity(const Channel& c, double L, double zUp, double zDn, float S, double given, double target,
                int reaches, const UniformFlow* known) {
    Profile p;
    const double D = c.D;
    const double S0 = L > 0.0 ? (zUp - zDn) / L : 0.0;  // the fall of the inverts per foot
    if (!(c.Q > 0.0)) {
        // Standing water: level from the manhole below, as far up as it reaches.
        p.yDn = std::max(given - zDn, 0.0);
        p.yUp = std::max(zDn + p.yDn - zUp, 0.0);
        if (p.yDn >= D) p.fullB = S0 > 0.0 ? std::min(L, (p.yDn - D) / S0) : L;
        return p;
    }
    const double yc = c.critical();
    // The conduit's shape, coefficient and slope are the tables' own here
    // and in the checks, so a known flow on the same section is this one.
    const bool solved = solvedFor(known, c);
    const FullFlow full = solved ? known->full : fullFlow(c.shape, c.rise, c.span, c.bot, c.n, S);
    const NormalFlow normal =
        solved ? known->normal : normalFlow(c.Q, full.Q, c.shape, c.rise, c.span, c.bot, c.n, S);
    const double yn = normal.found ? normal.depth : std::numeric_limits<double>::infinity();
    p.steep = yn < yc;
    // A free outfall runs at the lower of critical and normal depth; a level
    // below it cannot hold the conduit back. Nor can the water lose energy as
    // it enters the manhole: where the outgoing conduit runs faster, the
    // level rises to the energy that accelerates the flow into it.
    const double y0 = std::max({given - zDn, std::min(yc, yn), c.depthAt(target - zDn, yc)});
    p.yDn = p.yUp = y0;
    if (!(L > 0.0)) return p;
    Sequent seq(c, yn, yc);
    if (p.steep) {
        // Supercritical flow, controlled at the conduit's upstream end: at
        // normal depth unless the level below reaches the sequent depth of
        // the normal depth, when the jump moves into the conduit and the
        // backwater curve (S1) governs below it.
        if (seq.below(y0)) {
            p.yDn = p.yUp = yn;
            return p;
        }
        p.drowned = true;
    }
    const double sfFull = c.friction(D);
    double x = 0.0, y = y0;
    if (y >= D) {
        // Full at the outlet: the grade line rises by the full-pipe friction
        // slope, and runs full as far as it stays above the crown.
        const double hUp = zDn + y + sfFull * L;
        p.fullB = L;
        if (hUp >= zUp + D) {
            p.yUp = hUp - zUp;
            return p;
        }
        x = (y - D) / (S0 - sfFull);
        p.fullB = x;
        y = D;
    }
    const bool fromBelow = y < yn;
    double H = zDn + S0 * x + c.energy(y);  // energy level at the station below
    double sf = c.friction(y);
    for (int i = 1; i <= reaches; ++i) {
        const double xi = i == reaches ? L : L * i / reaches;
        if (xi <= x) continue;
        const double dx = xi - x, zi = zDn + S0 * xi;
        auto f = [&](double yy) { return zi + c.energy(yy) - H - (c.friction(yy) + sf) / 2.0 * dx; };
        const double fd = f(D);
        if (fd < 0.0) {
            // The water reaches the crown within this reach: the direct step
            // to the crown, and full from there up.
            const double den = (sfFull + sf) / 2.0 - S0;
            const double d = den > 0.0 ? std::clamp((zDn + S0 * x + c.energy(D) - H) / den, 0.0, dx) : dx;
            p.fullA = x + d;
            p.fullB = L;
            p.yUp = zDn + S0 * (x + d) + D + sfFull * (L - x - d) - zUp;
            return p;
        }
        const double fc = f(yc);
        // No depth above critical balances the energy: the water passes
        // through critical depth there.
        // A profile approaches normal depth and never crosses it (M1 from
        // above, M2 from below); a long reach by the critical end would step
        // past it.
        const bool approach = !p.steep && normal.found;
        double cap = INF, floor = NONE;  // the root is taken no higher, no lower
        if (approach) (fromBelow ? cap : floor) = yn;
        double yi = fc > 0.0 ? yc : rootOf(f, yc, D, fc, fd, D * 1.0e-9, cap, floor);
        if (approach) yi = fromBelow ? std::min(yi, yn) : std::max(yi, yn);
        if (p.steep && (fc > 0.0 || seq.below(yi))) {
            // The jump lies within this reach; above it the conduit runs at
            // normal depth.
            p.yUp = yn;
            return p;
        }
        x = xi;
        y = yi;
        H = zi + c.energy(y);
        sf = c.friction(y);
    }
    p.yUp = y;
    return p;
}

// What the pass keeps of each slot, in feet and feet per second.
struct Slotted {
    double zUp = 0.0, zDn = 0.0;  // inverts
    double hUp = 0.0, hDn = 0.0;  // water levels
    double vUp = 0.0, vDn = 0.0;  // velocities
};

// Works STEP(m) for the entries 1..LAST of the analysis order, each after
// the entry of the conduit (or outfall) it discharges into, spread over
// SPREAD's tasks. The order lists each tree in post-order, so the subtree of
// a conduit is the run of entries that ends at its own; a conduit's figures
// depend only on the conduits below it, and each writes its own slots alone.
// First the upper part of every tree, the conduits whose subtrees are
// larger than a task's share, one tree a task from its outfall up; then the
// subtrees hanging from them, side by side. Every figure is the one of the
// single pass. An order that is not whole (a conduit before the conduit it
// discharges into) is worked a tree a task.
template <typename Step>
void spreadTrees(const State& s, int last, const Spread& spread, const Step& step) {
    const std::size_t slots = static_cast<std::size_t>(s.MAXC) + 1;
    std::vector<int> size(slots, 0);  // conduits in each conduit's subtree, itself among them
    int conduits = 0;
    for (int m = 1; m <= last; ++m) {
        const Slot j = s.IORDER[m];
        if (j < 0) continue;
        ++conduits;
        size[j] += 1;
        const Slot k = s.ITO[j];
        if (s.ITO[k] != 0) size[k] += size[j];
    }
    const int share = std::max(16, conduits / 64);  // conduits a task of subtrees takes, about
    std::vector<std::vector<int>> upper;            // each tree's upper entries, from its outfall up
    // The tasks of subtrees, each runs [from, to] of entries, and the
    // conduits the last one takes.
    std::vector<std::vector<std::pair<int, int>>> hanging(1);
    int taken = 0;
    std::vector<char> seen(slots, 0);
    bool whole = true;
    for (int m = last; m >= 1; --m) {
        const Slot e = s.IORDER[m];
        if (upper.empty() || e < 0) upper.emplace_back();
        if (e < 0) {
            upper.back().push_back(m);
            continue;
        }
        const Slot k = s.ITO[e];
        const bool intoRoot = s.ITO[k] == 0;
        whole = whole && (intoRoot || seen[k]);
        seen[e] = 1;
        if (size[e] > share) {
            upper.back().push_back(m);
        } else if (intoRoot || size[k] > share) {
            // A subtree whose conduit below is in the upper part.
            if (taken >= share) {
                hanging.emplace_back();
                taken = 0;
            }
            hanging.back().emplace_back(m - size[e] + 1, m);
            taken += size[e];
        }
    }
    if (!whole) {
        // A tree a task, its entries in the reverse of the order.
        std::vector<std::vector<int>> trees;
        for (int m = last; m >= 1; --m) {
            if (trees.empty() || s.IORDER[m] < 0) trees.emplace_back();
            trees.back().push_back(m);
        }
        spread(trees.size(), [&](std::size_t t) {
            for (int m : trees[t]) step(m);
        });
        return;
    }
    spread(upper.size(), [&](std::size_t t) {
        for (int m : upper[t]) step(m);
    });
    spread(hanging.size(), [&](std::size_t t) {
        for (const std::pair<int, int>& run : hanging[t])
            for (int m = run.second; m >= run.first; --m) step(m);
    });
}

}  // namespace

std::vector<GradeSection> existingSections(const State& s) {
    std::vector<GradeSection> v(static_cast<std::size_t>(s.MAXC) + 1);
    for (int k = 1; k <= s.MAXC; ++k)
        v[k] = {static_cast<float>(s.RISE[k]), static_cast<float>(s.SPAN[k]), static_cast<float>(s.BOT[k])};
    return v;
}

std::vector<GradeSection> redesignedSections(const State& s) {
    std::vector<GradeSection> v = existingSections(s);
    for (int k = 1; k <= s.MAXC; ++k) {
        if (s.IPUMP[k] > 0 || s.NEWDIM[k] <= 0 || !(s.CAPNEW[k] > 0.0f)) continue;
        // The factor of the analysis's step M (NEWDIM = 5 M), 1 + M x 0.05.
        const int M = s.NEWDIM[k] / 5;
        const float grow = 1.0f + static_cast<float>(M) * 0.05f;
        v[k] = {s.RISE[k] * grow, s.SPAN[k] * grow, s.BOT[k] * grow};
    }
    return v;
}

Slot outfallSlot(const State& s, const std::string& NAME) {
    for (int r = 1; r <= s.NROOT; ++r) {
        const std::string& name = s.UPNODE[s.IROOT[r]];
        const std::size_t first = name.find_first_not_of(' ');
        if (first != std::string::npos && name.substr(first) == NAME) return s.IROOT[r];
    }
    return 0;
}

GradeLine gradeLine(const State& s, const GradeLineOptions& O) {
    GradeLine g;
    const std::size_t slots = static_cast<std::size_t>(s.MAXC) + 1;
    g.conduit.assign(slots, ConduitGrade{});
    g.manhole.assign(slots, 0.0);
    if (s.IREORD != 0) return g;
    g.computed = true;
    g.relative = s.SLOPMD;

    const std::vector<GradeSection> own =
        O.sections.size() == slots ? std::vector<GradeSection>{} : existingSections(s);
    const std::vector<GradeSection>& sections = own.empty() ? O.sections : own;
    const double elevFt = s.CONV[s.IUNITS[1]][1];        // elevation unit to feet
    const double lengthFt = s.CONV[s.IUNITS[2]][2];      // length and velocity units to feet
    const float dimFt = s.CONV[s.IUNITS[3]][3] / 12.0f;  // dimension unit to feet
    const double pumpCfs = s.CONV[s.IUNITS[4]][4] / 646272.0;
    const double flowCfs = s.CONV[s.IUNITS[5]][5];
    const double K = std::isfinite(O.manholeLoss) ? std::max(O.manholeLoss, 0.0) : 0.0;
    const int reaches = std::max(O.reaches, 1);

    std::vector<Slotted> ft(slots);
    std::vector<double> fixed(slots, NONE);  // a fixed outfall's level, feet
    std::vector<double> pool(slots, NONE);   // the highest level entering a free outfall or a wet well, feet

    int last = 0;
    while (last < s.NORDER && s.IORDER[last + 1] != 0) ++last;
    // One entry of the order, from the level of the manhole it discharges
    // into, which the entries after it in the order have set.
    const auto step = [&](int m) {
        const Slot e = s.IORDER[m];
        if (e < 0) {
            const auto it = O.outfallLevel.find(-e);
            if (it != O.outfallLevel.end() && std::isfinite(it->second)) fixed[-e] = it->second * elevFt;
            return;
        }
        const Slot j = e, k = s.ITO[j];
        const bool intoRoot = s.ITO[k] == 0;
        ConduitGrade& c = g.conduit[j];
        Slotted& w = ft[j];
        const double L = std::max(0, static_cast<int>(s.LENGTH[j])) * lengthFt;
        if (s.SLOPMD) {
            // No inverts in the data: built down from 0 at the outfall by
            // slope x length, each conduit ending where the next one starts.
            w.zDn = intoRoot ? 0.0 : ft[k].zUp;
            w.zUp = w.zDn + static_cast<double>(s.SLOPE[j]) * L;
        } else {
            w.zDn = s.DNELEV[j] * elevFt;
            w.zUp = s.UPELEV[j] * elevFt;
        }
        // The level and the energy level the conduit discharges against.
        double given = NONE, target = NONE;
        if (intoRoot) {
            given = target = fixed[k];
        } else if (s.IPUMP[k] == 0) {
            const double vh = ft[k].vUp * ft[k].vUp / (2.0 * G);
            given = ft[k].hUp + K * vh;
            target = given + vh;
        }

        Channel ch;
        ch.shape = s.ISHAPE[j];
        ch.rise = sections[j].rise * dimFt;
        ch.span = sections[j].span * dimFt;
        ch.bot = sections[j].bot * dimFt;
        ch.n = s.XMANN[j];
        ch.D = fullHeight(ch.shape, ch.rise, ch.span);
        c.forceMain = s.IPUMP[j] > 0;
        const double q = c.forceMain ? s.IPUMP[j] * pumpCfs : s.QTOT[j] * flowCfs;
        ch.Q = std::isfinite(q) ? std::max(q, 0.0) : 0.0;
        const double Afull = ch.D > 0.0 ? ch.area(ch.D) : 0.0;
        c.computed = std::isfinite(ch.D) && Afull > 0.0 && std::isfinite(Afull);

        if (!c.computed) {
            // No section to carry the flow: the level passes through.
            w.hDn = std::max(given, w.zDn);
            w.hUp = std::max(w.hDn, w.zUp);
        } else if (c.forceMain) {
            // Full throughout, from at least its outlet's crown, rising by its
            // friction at the pump's capacity.
            const double v = ch.Q / Afull;
            w.hDn = std::max({given, w.zDn + ch.D, target - v * v / (2.0 * G)});
            w.hUp = w.hDn + ch.friction(ch.D) * L;
            w.vUp = w.vDn = v;
            c.full = Full::ALL;
            c.fullTo = L / lengthFt;
        } else {
            const UniformFlow* known = O.uniform.size() == slots ? &O.uniform[j] : nullptr;
            const Profile p = gravity(ch, L, w.zUp, w.zDn, s.SLOPE[j], given, target, reaches, known);
            w.hUp = w.zUp + p.yUp;
            w.hDn = w.zDn + p.yDn;
            w.vUp = ch.Q / ch.area(p.yUp);
            w.vDn = ch.Q / ch.area(p.yDn);
            if (!std::isfinite(w.vUp)) w.vUp = 0.0;
            if (!std::isfinite(w.vDn)) w.vDn = 0.0;
            c.steep = p.steep;
            c.drowned = p.drowned;
            if (p.fullB > p.fullA) {
                c.full = p.fullA <= 0.0 && p.fullB >= L ? Full::ALL : Full::PART;
                c.fullFrom = (L - p.fullB) / lengthFt;
                c.fullTo = (L - p.fullA) / lengthFt;
            }
        }

        const double D = c.computed ? ch.D : 0.0;
        c.invertUp = w.zUp / elevFt;
        c.invertDn = w.zDn / elevFt;
        c.crownUp = (w.zUp + D) / elevFt;
        c.crownDn = (w.zDn + D) / elevFt;
        c.hglUp = w.hUp / elevFt;
        c.hglDn = w.hDn / elevFt;
        c.depthUp = (w.hUp - w.zUp) / elevFt;
        c.depthDn = (w.hDn - w.zDn) / elevFt;
        c.velUp = w.vUp / lengthFt;
        c.velDn = w.vDn / lengthFt;
        c.eglUp = (w.hUp + w.vUp * w.vUp / (2.0 * G)) / elevFt;
        c.eglDn = (w.hDn + w.vDn * w.vDn / (2.0 * G)) / elevFt;
        c.surchargeUp = std::max(0.0, c.hglUp - c.crownUp);
        c.surchargeDn = std::max(0.0, c.hglDn - c.crownDn);
        g.manhole[j] = c.hglUp;
    };
    if (!O.spread) {
        for (int m = last; m >= 1; --m) step(m);
    } else {
        spreadTrees(s, last, O.spread, step);
    }
    // The highest level entering a free outfall or a wet well, taken in the
    // order of the pass, so that it is the same however the pass was worked.
    for (int m = last; m >= 1; --m) {
        const Slot j = s.IORDER[m];
        if (j < 0) continue;
        const Slot k = s.ITO[j];
        if (s.ITO[k] == 0 ? fixed[k] == NONE : s.IPUMP[k] > 0) pool[k] = std::max(pool[k], ft[j].hDn);
    }
    // The manholes whose level the conduits entering them set: a free outfall
    // and a wet well; and a fixed outfall's own level.
    for (int m = 1; m <= last; ++m) {
        const Slot e = s.IORDER[m];
        const Slot k = e < 0 ? -e : e;
        if (e < 0)
            g.manhole[k] = (fixed[k] != NONE ? fixed[k] : pool[k] != NONE ? pool[k] : 0.0) / elevFt;
        else if (s.IPUMP[k] > 0)
            g.manhole[k] = (pool[k] != NONE ? pool[k] : ft[k].zUp) / elevFt;
    }
    return g;
}

}  // namespace gravo
