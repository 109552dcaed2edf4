// Longitudinal profiles of the lines of a network, and the standalone SVG of
// one of them.
#include "export/profile.h"

#include <algorithm>
#include <cmath>

#include "export/csv.h"
#include "export/svg.h"
#include "platform/files.h"

namespace gravo {

namespace {

// Cuts the blanks on the left here and those on the right through trimRight. A name of blanks
// alone comes back empty, which is how a free slot's name reads, so manholeSlot refuses to look
// for an empty name.
std::string trimmed(const std::string& name) {
    const std::size_t first = name.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : trimRight(name.substr(first));
}

// A root slot stands for the outfall's manhole rather than for a conduit of the line. That is why
// lineFrom stops before it, profileLine climbs the network from it, and profileOf still asks it
// for the grade line level at the last manhole.
bool isRoot(const State& s, int k) {
    return s.ITO[k] == 0 && s.ISUB[k] == 0;
}

// Two decimals for each coordinate and size in the drawing, through the codec's number writer.
std::string num(double v) {
    return csvNumber(2, v);
}

// The leading blank lets calls be chained straight after a tag name or another attribute. The
// value is a formatted number, so it needs no XML escaping; text must go through xmlText instead.
std::string attr(const std::string& name, double v) {
    return " " + name + "=\"" + num(v) + "\"";
}

// The hover text on one line: its line breaks as "; ".
std::string tipLine(std::string tip) {
    // The search starts again from the beginning after each replacement, and it ends because the
    // replacement holds no line break itself.
    for (std::size_t at; (at = tip.find('\n')) != std::string::npos;) tip.replace(at, 1, "; ");
    return tip;
}

// A step for the ticks of an axis over RANGE: 1, 2 or 5 times a power of
// ten, giving four to ten ticks.
double tickStep(double range) {
    // Written as a negated test so that a NaN range is caught along with zero and negative ones;
    // the logarithm below needs a positive number.
    if (!(range > 0.0)) return 1.0;
    // The step is the first of 1, 2 and 5 times the power of ten that is no smaller than a fifth
    // of the range, so at most five steps fit in it. For a range of 960, raw is 192 and ten is
    // 100: 100 is too small, 200 is taken. For a range of 35, raw is 7, none of 1, 2 and 5 reaches
    // it, and the fallback gives 10.
    const double raw = range / 5.0;
    const double ten = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * ten >= raw) return m * ten;
    return 10.0 * ten;
}

}  // namespace

// The order of the rules matters. A failing conduit's line carries both the invert and the fails
// class, and of two equally specific CSS rules the later one wins: were .fails put before .invert,
// the ordinary stroke and width of 2 would hide the failure's colour and width of 4. The .fm rule
// sets nothing but the dashes, so it combines with whichever line class it is added to.
std::string profileStyle() {
    // A conduit that fails a design check is drawn in the failures' own
    // colour, never in a capacity band's, whose green would read as sound.
    return std::string(
               ".profile{font-family:monospace;font-size:11px}.axis{stroke:#333333;fill:none}"
               ".grid{stroke:#dddddd}.invert{stroke:#333333;stroke-width:2;fill:none}"
               ".crown{stroke:#777777;stroke-width:1;fill:none}.hgl{stroke:#2c7bb6;stroke-width:1.5;"
               "fill:none}.surcharge{stroke:#d7191c;stroke-width:3;fill:none}.ground{stroke:#8c510a;"
               "stroke-width:1.5;fill:none}.floods{stroke:#d7191c;stroke-width:2;fill:none}"
               ".pipe{fill:#f2f2f2}.fm{stroke-dasharray:6 3}.fails{stroke:") +
           FAILS_COLOUR +
           ";stroke-width:4}.mh{stroke:#333333;stroke-width:1}.mh-label{text-anchor:middle}"
           ".drop{fill:#7b3294}";
}

// Climbs from ROOT, taking one inflowing conduit at each junction until a slot has none. ROOT
// itself is not part of the result, and a root with nothing draining to it gives an empty line.
std::vector<int> trunkOf(const State& s, int ROOT) {
    std::vector<int> up;  // from the outfall upstream
    for (int k = ROOT;;) {
        int best = 0;
        bool bestGravity = false;
        for (int j = s.IUPST[k]; j > 0; j = s.ISIB[j]) {
            // A gravity conduit beats a pumped one whatever their flows; between two of the same
            // sort the larger QTOT wins, and on a tie the first in the sibling chain stays. With a
            // pumped conduit of flow 9 and gravity ones of 3 and 4, the one of 4 is followed.
            const bool gravity = s.IPUMP[j] <= 0;
            if (best == 0 || (gravity && !bestGravity) ||
                (gravity == bestGravity && s.QTOT[j] > s.QTOT[best])) {
                best = j;
                bestGravity = gravity;
            }
        }
        if (best == 0) break;
        up.push_back(best);
        k = best;
    }
    // The conduits were gathered from the outfall up; reversed, they run from the head down, the
    // order lineFrom also gives and profileOf needs to add up its distances.
    return std::vector<int>(up.rbegin(), up.rend());
}

// Follows ITO downstream from K, which is itself the first entry, and leaves out the root slot at
// the end. A K of 0, or one that is a root, gives an empty line.
std::vector<int> lineFrom(const State& s, int K) {
    std::vector<int> line;
    // A tree has no cycles; the bound guards a table under repair.
    for (int k = K; k > 0 && !isRoot(s, k) && static_cast<int>(line.size()) <= s.MAXC; k = s.ITO[k])
        line.push_back(k);
    return line;
}

// NAME must come without its justifying blanks, since it is compared with trimmed names. Slots
// count from 1 up to and including MAXC, which leaves 0 free to mean that no manhole has the name.
int manholeSlot(const State& s, const std::string& NAME) {
    // Every manhole is the upstream end of one slot; a free slot's name is blank.
    for (int k = 1; k <= s.MAXC; ++k)
        if (!NAME.empty() && trimmed(s.UPNODE[k]) == NAME) return k;
    return 0;
}

// A root slot has no conduit leading on from it, so its profile is the trunk that drains to it;
// for another slot it is the way down from there.
std::vector<int> profileLine(const State& s, int K) {
    return isRoot(s, K) ? trunkOf(s, K) : lineFrom(s, K);
}

// Walks LINE from head to outfall and lays the conduits end to end. The result has one manhole
// more than it has spans, so that span i lies between manholes i and i + 1; profileSvg indexes
// both lists on that footing. An empty LINE gives an empty profile.
Profile profileOf(const State& s, const std::vector<Design>& designs, const GradeLine& grade,
                  const NameMap* names, const std::vector<int>& LINE) {
    Profile p;
    // Dimensions to feet, then feet to the elevation unit.
    const double toFeet = static_cast<double>(s.CONV[s.IUNITS[3]][3]) / 12.0;
    const double elevToFeet = s.CONV[s.IUNITS[1]][1];
    static const Design none;
    // Rims are looked up by the manhole's name in the data file, not by its ID. No names file, or
    // no rim for this manhole, gives no value rather than a zero that would be drawn as ground.
    const auto rimOf = [&](const std::string& name) -> std::optional<double> {
        if (names == nullptr) return std::nullopt;
        const auto at = names->rim.find(name);
        return at == names->rim.end() ? std::nullopt : std::optional<double>(at->second);
    };
    // The level is indexed by slot. Slot 0, which ITO holds where nothing lies downstream, and a
    // slot beyond the table both give no level.
    const auto levelAt = [&](int slot) -> std::optional<double> {
        if (!grade.computed || slot <= 0 || static_cast<std::size_t>(slot) >= grade.manhole.size())
            return std::nullopt;
        return grade.manhole[static_cast<std::size_t>(slot)];
    };
    double x = 0.0;
    for (std::size_t i = 0; i < LINE.size(); ++i) {
        const int k = LINE[i];
        // Designs are indexed by slot and may be fewer than the slots, so a slot past their end
        // falls back on a default Design.
        const Design& d = static_cast<std::size_t>(k) < designs.size() ? designs[k] : none;
        ProfileSpan span;
        span.slot = k;
        span.x0 = x;
        // The running distance is moved on between the two assignments, so each span starts
        // exactly where the one before it ended.
        x += s.LENGTH[k];
        span.x1 = x;
        span.invert0 = s.UPELEV[k];
        span.invert1 = s.DNELEV[k];
        // A redesigned conduit is drawn at its new size. The rise is then brought to the elevation
        // unit so that it can be added to an invert: with both conversion factors 1, a rise of 18
        // becomes 18 / 12 = 1.5.
        const int rise = d.redesigned ? d.newRise : s.RISE[k];
        span.rise = rise * toFeet / elevToFeet;
        span.forceMain = s.IPUMP[k] > 0;
        span.fails = !d.checks.empty();
        const ConduitGrade* g = grade.computed && static_cast<std::size_t>(k) < grade.conduit.size()
                                    ? &grade.conduit[static_cast<std::size_t>(k)]
                                    : nullptr;
        if (g != nullptr && g->computed) {
            // Within the conduit the grade line runs straight between the
            // points where it changes its course: the ends and the ends of
            // the stretch that runs full, where the water meets the crown.
            const double L = span.x1 - span.x0;
            // The crown level at a distance along the conduit, by straight interpolation: from 102
            // to 100 over a length of 200, the distance 50 gives 101.5. A conduit without length
            // would divide by zero, so it takes its upstream crown.
            const auto crownAt = [&](double at) {
                return L > 0.0 ? g->crownUp + (g->crownDn - g->crownUp) * (at / L) : g->crownUp;
            };
            const bool part = g->full == Full::PART;
            // The comparisons are strict so that a full stretch beginning or ending at a conduit's
            // end adds no second point there. With L 200, fullFrom 50 and fullTo 200, startsInside
            // holds and endsInside does not: the grade line gets points at 0, 50 and 200, and the
            // surcharge runs from 50 to the conduit's end.
            const bool startsInside = part && g->fullFrom > 0.0 && g->fullFrom < L;
            const bool endsInside = part && g->fullTo > 0.0 && g->fullTo < L && g->fullTo > g->fullFrom;
            // Distances here count from the conduit's own upstream end, not from the head of the
            // line; profileSvg adds the span's x0. The points must be added in rising order, as
            // they are joined in turn.
            span.grade.emplace_back(0.0, g->hglUp);
            if (startsInside) span.grade.emplace_back(g->fullFrom, crownAt(g->fullFrom));
            if (endsInside) span.grade.emplace_back(g->fullTo, crownAt(g->fullTo));
            span.grade.emplace_back(L, g->hglDn);
            // A force main runs full by design: its pressure is not a surcharge.
            if (!span.forceMain && g->full == Full::ALL) {
                span.surcharge = {span.grade.front(), span.grade.back()};
            } else if (!span.forceMain && part && g->fullTo > g->fullFrom) {
                // Where the full stretch reaches an end of the conduit, the surcharge takes the
                // grade line's own end point, whose level may stand above the crown.
                span.surcharge.push_back(startsInside ? std::pair{g->fullFrom, crownAt(g->fullFrom)}
                                                      : span.grade.front());
                span.surcharge.push_back(endsInside ? std::pair{g->fullTo, crownAt(g->fullTo)}
                                                    : span.grade.back());
            }
        }
        ProfileManhole in;
        in.name = trimmed(s.UPNODE[k]);
        in.x = span.x0;
        in.invertOut = span.invert0;
        in.rim = rimOf(in.name);
        in.level = levelAt(k);
        // The last span in the list is still the previous conduit here, because the current one is
        // added below; moving that line up would give the manhole its own conduit's lower invert.
        // The head manhole has no conduit arriving in the line and so no invert in.
        if (i > 0) in.invertIn = p.spans.back().invert1;
        p.manholes.push_back(in);
        p.spans.push_back(span);
    }
    if (!LINE.empty()) {
        // The closing manhole has no conduit of its own in the line, so its name comes from the
        // last conduit's downstream end and its level from the slot that conduit flows to. It has
        // an invert in but no invert out.
        ProfileManhole last;
        last.name = trimmed(s.DNNODE[LINE.back()]);
        last.x = x;
        last.invertIn = p.spans.back().invert1;
        last.rim = rimOf(last.name);
        last.level = levelAt(s.ITO[LINE.back()]);
        p.manholes.push_back(last);
    }
    return p;
}

// Returns the drawing as lines of SVG text. Later elements are painted over earlier ones, so the
// order of the blocks is the order of the layers: background, grid, conduits, then manholes with
// their labels.
std::vector<std::string> profileSvg(const State& s, const std::vector<Design>& designs, const Profile& p,
                                    const NameMap* names) {
    const auto shown = [&](const std::string& name) { return manholeName(names, name); };
    constexpr double W = 960.0, H = 420.0, LEFTM = 80.0, RIGHTM = 40.0, TOPM = 70.0, BOTTOMM = 60.0;
    const std::string lengthUnit = s.IUNITS[2] == 2 ? "m" : "ft";
    const std::string elevUnit = s.IUNITS[1] == 2 ? "m" : "ft";
    // These values stand for an empty profile, which still gets a frame with valid scales.
    double lo = 0.0, hi = 1.0, len = 1.0;
    if (!p.spans.empty()) {
        lo = hi = p.spans.front().invert0;
        // The range takes in the ground and the grade line as well as the pipes.
        for (const ProfileSpan& sp : p.spans) {
            lo = std::min({lo, sp.invert0, sp.invert1});
            hi = std::max({hi, sp.invert0 + sp.rise, sp.invert1 + sp.rise});
            for (const auto& [at, level] : sp.grade) {
                lo = std::min(lo, level);
                hi = std::max(hi, level);
            }
        }
        for (const ProfileManhole& m : p.manholes)
            if (m.rim) {
                lo = std::min(lo, *m.rim);
                hi = std::max(hi, *m.rim);
            }
        // At least 1, since X divides by it.
        len = std::max(1.0, p.spans.back().x1);
    }
    // A twentieth of the range on either side, and no less than 0.5, so the padded range is at
    // least 1: Y never divides by zero, even for a flat line.
    const double pad = std::max(0.5, (hi - lo) * 0.05);
    lo -= pad;
    hi += pad;
    const double plotW = W - LEFTM - RIGHTM, plotH = H - TOPM - BOTTOMM;
    // The plot area is 840 wide and 290 high. With a length of 420, the distance 210 falls at 80 +
    // 0.5 * 840 = 500. Y runs the other way, because SVG counts downwards: with lo 90 and hi 100,
    // the level 95 falls at 70 + 0.5 * 290 = 215.
    const auto X = [&](double d) { return LEFTM + d / len * plotW; };
    const auto Y = [&](double e) { return TOPM + (hi - e) / (hi - lo) * plotH; };

    std::vector<std::string> out;
    out.push_back("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"profile\"" + attr("width", W) +
                  attr("height", H) + " viewBox=\"0 0 " + num(W) + " " + num(H) + "\">");
    out.push_back("<style>" + profileStyle() + "</style>");
    out.push_back("<rect x=\"0\" y=\"0\"" + attr("width", W) + attr("height", H) + " fill=\"#ffffff\"/>");
    std::string title = "Profile";
    if (!p.manholes.empty())
        title += " from " + shown(p.manholes.front().name) + " to " + shown(p.manholes.back().name);
    out.push_back("<text x=\"20\" y=\"24\" font-size=\"14\" font-weight=\"bold\">" + xmlText(title) +
                  "</text>");
    // Drawing units per unit of elevation over those per unit of length: a range of 10 and a
    // length of 420 give 29 / 2 = 14.5.
    const double vscale = (plotH / (hi - lo)) / (plotW / len);
    out.push_back("<text x=\"20\" y=\"42\">" + xmlText(PROFILE_LEGEND) + "</text>");
    out.push_back("<text x=\"20\" y=\"56\">" +
                  xmlText("vertical scale " + csvNumber(1, vscale) + " times the horizontal") + "</text>");

    // The axes, their ticks and the grid.
    const double ex = tickStep(len), ey = tickStep(hi - lo);
    // The small allowance keeps a last tick that should fall on the edge but lands a hair past it
    // through rounding of the repeated sums.
    for (double d = 0.0; d <= len + 1e-9; d += ex) {
        out.push_back("<line class=\"grid\"" + attr("x1", X(d)) + attr("y1", TOPM) + attr("x2", X(d)) +
                      attr("y2", TOPM + plotH) + "/>");
        out.push_back("<text" + attr("x", X(d)) + attr("y", TOPM + plotH + 16.0) +
                      " text-anchor=\"middle\">" + csvNumber(0, d) + "</text>");
    }
    // Starts at the first multiple of the step inside the range, so the labels are round figures:
    // lo 99.3 with a step of 0.5 starts at 99.5.
    for (double e = std::ceil(lo / ey) * ey; e <= hi + 1e-9; e += ey) {
        out.push_back("<line class=\"grid\"" + attr("x1", LEFTM) + attr("y1", Y(e)) +
                      attr("x2", LEFTM + plotW) + attr("y2", Y(e)) + "/>");
        // The padded range is at least 1, so the step is never below 0.2 and one decimal is enough
        // to tell the ticks apart.
        out.push_back("<text" + attr("x", LEFTM - 6.0) + attr("y", Y(e) + 4.0) + " text-anchor=\"end\">" +
                      csvNumber(ey < 1.0 ? 1 : 0, e) + "</text>");
    }
    out.push_back("<rect class=\"axis\"" + attr("x", LEFTM) + attr("y", TOPM) + attr("width", plotW) +
                  attr("height", plotH) + "/>");
    out.push_back("<text" + attr("x", LEFTM + plotW / 2.0) + attr("y", H - 14.0) +
                  " text-anchor=\"middle\">" + xmlText("distance from the head (" + lengthUnit + ")") +
                  "</text>");
    out.push_back("<text transform=\"translate(16 " + num(TOPM + plotH / 2.0) +
                  ") rotate(-90)\" text-anchor=\"middle\">" + xmlText("elevation (" + elevUnit + ")") +
                  "</text>");

    // A polyline through the points (distance from X0, level).
    const auto points = [&](double x0, const std::vector<std::pair<double, double>>& along) {
        std::string text;
        for (const auto& [at, level] : along)
            text += (text.empty() ? "" : " ") + num(X(x0 + at)) + "," + num(Y(level));
        return text;
    };
    // Each conduit: the pipe between invert and crown, the lines, its
    // figures on hover with the grade line and the cover at its ends.
    static const Design none;
    for (std::size_t i = 0; i < p.spans.size(); ++i) {
        const ProfileSpan& sp = p.spans[i];
        const ProfileManhole &up = p.manholes[i], &dn = p.manholes[i + 1];
        const Design& d = static_cast<std::size_t>(sp.slot) < designs.size() ? designs[sp.slot] : none;
        const std::string fm = sp.forceMain ? " fm" : "";
        std::string tip = tipLine(conduitTip(s, sp.slot, d, names));
        if (!sp.grade.empty())
            tip += "; grade line up " + csvNumber(2, sp.grade.front().second) + ", down " +
                   csvNumber(2, sp.grade.back().second) + " " + elevUnit;
        // The cover at each end is the rim less this conduit's own crown there: a rim of 105 over
        // an invert of 100 and a rise of 1.5 leaves 3.50. An end without a rim is left out, and
        // the comma appears just when both are given.
        if (up.rim || dn.rim) {
            tip += "; cover";
            if (up.rim) tip += " up " + csvNumber(2, *up.rim - (sp.invert0 + sp.rise));
            if (up.rim && dn.rim) tip += ",";
            if (dn.rim) tip += " down " + csvNumber(2, *dn.rim - (sp.invert1 + sp.rise));
            tip += " " + elevUnit;
        }
        out.push_back("<g class=\"span\" data-k=\"" + std::to_string(sp.slot) + "\"><title>" + xmlText(tip) +
                      "</title>");
        // The filled pipe comes first so that the lines drawn after it stay visible; the surcharge
        // likewise follows the grade line it thickens.
        out.push_back("<polygon class=\"pipe\" points=\"" + num(X(sp.x0)) + "," + num(Y(sp.invert0)) + " " +
                      num(X(sp.x1)) + "," + num(Y(sp.invert1)) + " " + num(X(sp.x1)) + "," +
                      num(Y(sp.invert1 + sp.rise)) + " " + num(X(sp.x0)) + "," +
                      num(Y(sp.invert0 + sp.rise)) + "\"/>");
        if (up.rim && dn.rim)
            out.push_back("<line class=\"ground\"" + attr("x1", X(sp.x0)) + attr("y1", Y(*up.rim)) +
                          attr("x2", X(sp.x1)) + attr("y2", Y(*dn.rim)) + "/>");
        out.push_back("<line class=\"crown" + fm + "\"" + attr("x1", X(sp.x0)) +
                      attr("y1", Y(sp.invert0 + sp.rise)) + attr("x2", X(sp.x1)) +
                      attr("y2", Y(sp.invert1 + sp.rise)) + "/>");
        if (!sp.grade.empty())
            out.push_back("<polyline class=\"hgl" + fm + "\" points=\"" + points(sp.x0, sp.grade) + "\"/>");
        if (!sp.surcharge.empty())
            out.push_back("<polyline class=\"surcharge\" points=\"" + points(sp.x0, sp.surcharge) + "\"/>");
        const std::string invertCls = sp.fails ? "invert fails" : "invert";
        out.push_back("<line class=\"" + invertCls + fm + "\"" + attr("x1", X(sp.x0)) +
                      attr("y1", Y(sp.invert0)) + attr("x2", X(sp.x1)) + attr("y2", Y(sp.invert1)) + "/>");
        out.push_back("</g>");
    }
    // The manholes: a mark from the lower invert to above the crowns, the
    // ground and the grade line, the name above it, the drop below where
    // there is one. Names and drops are thinned as the schematic's names
    // are, the outfall's and the head's first; every manhole tells its
    // figures on hover: the cover under the highest crown of the line there.
    const std::size_t n = p.manholes.size();
    std::vector<double> bottoms(n), tops(n), crowns(n);
    std::vector<LabelBox> labels, drops;
    std::vector<std::size_t> nameOrder;
    // Labels are put forward in order of importance, not of position: for four manholes the order
    // is 3, 0, 1, 2.
    if (n > 0) nameOrder = {n - 1, 0};
    for (std::size_t i = 1; i + 1 < n; ++i) nameOrder.push_back(i);
    for (std::size_t i = 0; i < n; ++i) {
        const ProfileManhole& m = p.manholes[i];
        // One of the two inverts is present for each manhole profileOf makes: an invert out for
        // all but the last, and an invert in for the last.
        double bottom = m.invertOut ? *m.invertOut : *m.invertIn;
        if (m.invertIn) bottom = std::min(bottom, *m.invertIn);
        double top = bottom;
        if (i < p.spans.size()) top = std::max(top, p.spans[i].invert0 + p.spans[i].rise);
        if (i > 0) top = std::max(top, p.spans[i - 1].invert1 + p.spans[i - 1].rise);
        bottoms[i] = bottom;
        // The crown is kept before the rim and the grade line raise the top, because the cover is
        // measured from the crown while the mark and the name must clear everything.
        crowns[i] = top;
        if (m.rim) top = std::max(top, *m.rim);
        if (m.level) top = std::max(top, *m.level);
        tops[i] = top;
    }
    const auto box = [&](std::size_t i, double y, const std::string& text) {
        // An estimate of the text's half width, 3.3 a character plus a margin of 2: five
        // characters give 18.5. The height and baseline offsets here must match those used where
        // the text is written, or the thinning would judge other places than the ones drawn.
        const double half = static_cast<double>(text.size()) * 3.3 + 2.0;
        return LabelBox{X(p.manholes[i].x) - half, y - 10.0, X(p.manholes[i].x) + half, y + 2.0};
    };
    for (std::size_t i : nameOrder) labels.push_back(box(i, Y(tops[i]) - 12.0, shown(p.manholes[i].name)));
    std::vector<std::size_t> dropOrder;  // the manholes with a drop to tell
    for (std::size_t i = 0; i < n; ++i)
        if (p.manholes[i].dropLabelled()) {
            dropOrder.push_back(i);
            drops.push_back(box(i, Y(bottoms[i]) + 14.0, "drop " + csvNumber(2, p.manholes[i].drop())));
        }
    const std::vector<bool> nameShown = thinLabels(labels), dropShown = thinLabels(drops);
    std::vector<bool> showName(n, false), showDrop(n, false);
    // The thinning answers in the order the boxes were given, so its flags are carried back
    // through the two order lists to the manholes' own positions.
    for (std::size_t j = 0; j < nameOrder.size(); ++j) showName[nameOrder[j]] = nameShown[j];
    for (std::size_t j = 0; j < dropOrder.size(); ++j) showDrop[dropOrder[j]] = dropShown[j];
    for (std::size_t i = 0; i < n; ++i) {
        const ProfileManhole& m = p.manholes[i];
        const std::string name = shown(m.name);
        std::string tip = name;
        if (m.invertIn) tip += ", invert in " + csvNumber(2, *m.invertIn);
        if (m.invertOut) tip += ", invert out " + csvNumber(2, *m.invertOut);
        if (m.invertIn && m.invertOut) tip += ", drop " + csvNumber(2, m.drop());
        if (m.rim)
            tip += ", rim " + csvNumber(2, *m.rim) + ", cover " + csvNumber(2, *m.rim - crowns[i]) +
                   ", depth " + csvNumber(2, *m.rim - bottoms[i]);
        if (m.level) tip += ", grade line " + csvNumber(2, *m.level);
        out.push_back("<g class=\"pf-manhole\" data-name=\"" + xmlText(name) + "\"><title>" +
                      xmlText(tip + " " + elevUnit + (m.floods() ? ", floods" : "")) + "</title>");
        out.push_back("<line class=\"mh\"" + attr("x1", X(m.x)) + attr("y1", Y(bottoms[i])) +
                      attr("x2", X(m.x)) + attr("y2", Y(tops[i]) - 8.0) + "/>");
        // A rim that no ground line reaches is marked where it stands.
        const bool grounded = (i > 0 && p.manholes[i - 1].rim) || (i + 1 < n && p.manholes[i + 1].rim);
        // A ground line is drawn between two neighbours when both have rims, so a rim with none
        // beside it would otherwise leave no trace; it gets a short stroke 12 wide.
        if (m.rim && !grounded)
            out.push_back("<line class=\"ground\"" + attr("x1", X(m.x) - 6.0) + attr("y1", Y(*m.rim)) +
                          attr("x2", X(m.x) + 6.0) + attr("y2", Y(*m.rim)) + "/>");
        if (m.floods())
            out.push_back("<circle class=\"floods\"" + attr("cx", X(m.x)) + attr("cy", Y(*m.level)) +
                          attr("r", 5.0) + "/>");
        if (showName[i])
            out.push_back("<text class=\"mh-label\"" + attr("x", X(m.x)) + attr("y", Y(tops[i]) - 12.0) +
                          ">" + xmlText(name) + "</text>");
        if (showDrop[i])
            out.push_back("<text class=\"drop mh-label\"" + attr("x", X(m.x)) +
                          attr("y", Y(bottoms[i]) + 14.0) + ">" + xmlText("drop " + csvNumber(2, m.drop())) +
                          "</text>");
        out.push_back("</g>");
    }
    out.push_back("</svg>");
    return out;
}

}  // namespace gravo
