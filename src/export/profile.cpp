// Longitudinal profiles of the lines of a network, and the standalone SVG of
// one of them.
#include "export/profile.h"

#include <algorithm>
#include <cmath>

#include "export/csv.h"
#include "export/svg.h"
#include "hydraulics/section.h"
#include "platform/files.h"

namespace gravo {

namespace {

std::string trimmed(const std::string& name) {
    const std::size_t first = name.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : trimRight(name.substr(first));
}

bool isRoot(const State& s, int k) {
    return s.ITO[k] == 0 && s.ISUB[k] == 0;
}

std::string num(double v) {
    return csvNumber(2, v);
}

std::string attr(const std::string& name, double v) {
    return " " + name + "=\"" + num(v) + "\"";
}

// The hover text on one line: its line breaks as "; ".
std::string tipLine(std::string tip) {
    for (std::size_t at; (at = tip.find('\n')) != std::string::npos;) tip.replace(at, 1, "; ");
    return tip;
}

// A step for the ticks of an axis over RANGE: 1, 2 or 5 times a power of
// ten, giving four to ten ticks.
double tickStep(double range) {
    if (!(range > 0.0)) return 1.0;
    const double raw = range / 5.0;
    const double ten = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0})
        if (m * ten >= raw) return m * ten;
    return 10.0 * ten;
}

}  // namespace

std::string profileStyle() {
    // A conduit that fails a design check is drawn in the failures' own
    // colour, never in a capacity band's, whose green would read as sound.
    return std::string(
               ".profile{font-family:monospace;font-size:11px}.axis{stroke:#333333;fill:none}"
               ".grid{stroke:#dddddd}.invert{stroke:#333333;stroke-width:2;fill:none}"
               ".crown{stroke:#777777;stroke-width:1;fill:none}.normal-depth{stroke:#2c7bb6;stroke-width:1.5;"
               "fill:none}.pipe{fill:#f2f2f2}.fm{stroke-dasharray:6 3}.fails{stroke:") +
           FAILS_COLOUR +
           ";stroke-width:4}.mh{stroke:#333333;stroke-width:1}.mh-label{text-anchor:middle}"
           ".drop{fill:#7b3294}";
}

std::vector<int> trunkOf(const State& s, int ROOT) {
    std::vector<int> up;  // from the outfall upstream
    for (int k = ROOT;;) {
        int best = 0;
        bool bestGravity = false;
        for (int j = s.IUPST[k]; j > 0; j = s.ISIB[j]) {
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
    return std::vector<int>(up.rbegin(), up.rend());
}

std::vector<int> lineFrom(const State& s, int K) {
    std::vector<int> line;
    // A tree has no cycles; the bound guards a table under repair.
    for (int k = K; k > 0 && !isRoot(s, k) && static_cast<int>(line.size()) <= s.MAXC; k = s.ITO[k])
        line.push_back(k);
    return line;
}

int manholeSlot(const State& s, const std::string& NAME) {
    // Every manhole is the upstream end of one slot; a free slot's name is blank.
    for (int k = 1; k <= s.MAXC; ++k)
        if (!NAME.empty() && trimmed(s.UPNODE[k]) == NAME) return k;
    return 0;
}

std::vector<int> profileLine(const State& s, int K) {
    return isRoot(s, K) ? trunkOf(s, K) : lineFrom(s, K);
}

Profile profileOf(const State& s, const std::vector<Design>& designs, const std::vector<int>& LINE) {
    Profile p;
    // Dimensions to feet, then feet to the elevation unit.
    const double toFeet = static_cast<double>(s.CONV[s.IUNITS[3]][3]) / 12.0;
    const double elevToFeet = s.CONV[s.IUNITS[1]][1];
    static const Design none;
    double x = 0.0;
    for (std::size_t i = 0; i < LINE.size(); ++i) {
        const int k = LINE[i];
        const Design& d = static_cast<std::size_t>(k) < designs.size() ? designs[k] : none;
        ProfileSpan span;
        span.slot = k;
        span.x0 = x;
        x += s.LENGTH[k];
        span.x1 = x;
        span.invert0 = s.UPELEV[k];
        span.invert1 = s.DNELEV[k];
        const int rise = d.redesigned ? d.newRise : s.RISE[k];
        const int wide = d.redesigned ? d.newSpan : s.SPAN[k];
        span.rise = rise * toFeet / elevToFeet;
        span.forceMain = s.IPUMP[k] > 0;
        span.fails = !d.checks.empty();
        if (!span.forceMain) {
            const double full = fullHeight(s.ISHAPE[k], static_cast<float>(rise * toFeet),
                                           static_cast<float>(wide * toFeet)) /
                                elevToFeet;
            if (d.depthRatio) {
                span.depth = *d.depthRatio * full;
            } else if (s.QTOT[k] > 0.0f) {
                span.surcharged = true;
                span.depth = span.rise;
            }
        }
        ProfileManhole in;
        in.name = trimmed(s.UPNODE[k]);
        in.x = span.x0;
        in.invertOut = span.invert0;
        if (i > 0) in.invertIn = p.spans.back().invert1;
        p.manholes.push_back(in);
        p.spans.push_back(span);
    }
    if (!LINE.empty()) {
        ProfileManhole last;
        last.name = trimmed(s.DNNODE[LINE.back()]);
        last.x = x;
        last.invertIn = p.spans.back().invert1;
        p.manholes.push_back(last);
    }
    return p;
}

std::vector<std::string> profileSvg(const State& s, const std::vector<Design>& designs, const Profile& p,
                                    const NameMap* names) {
    const auto shown = [&](const std::string& name) { return manholeName(names, name); };
    constexpr double W = 960.0, H = 420.0, LEFTM = 80.0, RIGHTM = 40.0, TOPM = 70.0, BOTTOMM = 60.0;
    const std::string lengthUnit = s.IUNITS[2] == 2 ? "m" : "ft";
    const std::string elevUnit = s.IUNITS[1] == 2 ? "m" : "ft";
    double lo = 0.0, hi = 1.0, len = 1.0;
    if (!p.spans.empty()) {
        lo = hi = p.spans.front().invert0;
        for (const ProfileSpan& sp : p.spans) {
            lo = std::min({lo, sp.invert0, sp.invert1});
            hi = std::max({hi, sp.invert0 + sp.rise, sp.invert1 + sp.rise});
        }
        len = std::max(1.0, p.spans.back().x1);
    }
    const double pad = std::max(0.5, (hi - lo) * 0.05);
    lo -= pad;
    hi += pad;
    const double plotW = W - LEFTM - RIGHTM, plotH = H - TOPM - BOTTOMM;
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
    const double vscale = (plotH / (hi - lo)) / (plotW / len);
    out.push_back("<text x=\"20\" y=\"42\">" + xmlText(PROFILE_LEGEND) + "</text>");
    out.push_back("<text x=\"20\" y=\"56\">" +
                  xmlText("vertical scale " + csvNumber(1, vscale) + " times the horizontal") + "</text>");

    // The axes, their ticks and the grid.
    const double ex = tickStep(len), ey = tickStep(hi - lo);
    for (double d = 0.0; d <= len + 1e-9; d += ex) {
        out.push_back("<line class=\"grid\"" + attr("x1", X(d)) + attr("y1", TOPM) + attr("x2", X(d)) +
                      attr("y2", TOPM + plotH) + "/>");
        out.push_back("<text" + attr("x", X(d)) + attr("y", TOPM + plotH + 16.0) +
                      " text-anchor=\"middle\">" + csvNumber(0, d) + "</text>");
    }
    for (double e = std::ceil(lo / ey) * ey; e <= hi + 1e-9; e += ey) {
        out.push_back("<line class=\"grid\"" + attr("x1", LEFTM) + attr("y1", Y(e)) +
                      attr("x2", LEFTM + plotW) + attr("y2", Y(e)) + "/>");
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

    // Each conduit: the pipe between invert and crown, the lines, its figures on hover.
    static const Design none;
    for (const ProfileSpan& sp : p.spans) {
        const Design& d = static_cast<std::size_t>(sp.slot) < designs.size() ? designs[sp.slot] : none;
        const std::string fm = sp.forceMain ? " fm" : "";
        out.push_back("<g class=\"span\" data-k=\"" + std::to_string(sp.slot) + "\"><title>" +
                      xmlText(tipLine(conduitTip(s, sp.slot, d, names))) + "</title>");
        out.push_back("<polygon class=\"pipe\" points=\"" + num(X(sp.x0)) + "," + num(Y(sp.invert0)) + " " +
                      num(X(sp.x1)) + "," + num(Y(sp.invert1)) + " " + num(X(sp.x1)) + "," +
                      num(Y(sp.invert1 + sp.rise)) + " " + num(X(sp.x0)) + "," +
                      num(Y(sp.invert0 + sp.rise)) + "\"/>");
        out.push_back("<line class=\"crown" + fm + "\"" + attr("x1", X(sp.x0)) +
                      attr("y1", Y(sp.invert0 + sp.rise)) + attr("x2", X(sp.x1)) +
                      attr("y2", Y(sp.invert1 + sp.rise)) + "/>");
        if (sp.depth)
            out.push_back("<line class=\"normal-depth\"" + attr("x1", X(sp.x0)) +
                          attr("y1", Y(sp.invert0 + *sp.depth)) + attr("x2", X(sp.x1)) +
                          attr("y2", Y(sp.invert1 + *sp.depth)) + "/>");
        const std::string invertCls = sp.fails ? "invert fails" : "invert";
        out.push_back("<line class=\"" + invertCls + fm + "\"" + attr("x1", X(sp.x0)) +
                      attr("y1", Y(sp.invert0)) + attr("x2", X(sp.x1)) + attr("y2", Y(sp.invert1)) + "/>");
        out.push_back("</g>");
    }
    // The manholes: a mark from the lower invert to above the crowns, the
    // name above it, the drop below where there is one. Names and drops are
    // thinned as the schematic's names are, the outfall's and the head's
    // first; every manhole tells its figures on hover.
    const std::size_t n = p.manholes.size();
    std::vector<double> bottoms(n), tops(n);
    std::vector<LabelBox> labels, drops;
    std::vector<std::size_t> nameOrder;
    if (n > 0) nameOrder = {n - 1, 0};
    for (std::size_t i = 1; i + 1 < n; ++i) nameOrder.push_back(i);
    for (std::size_t i = 0; i < n; ++i) {
        const ProfileManhole& m = p.manholes[i];
        double bottom = m.invertOut ? *m.invertOut : *m.invertIn;
        if (m.invertIn) bottom = std::min(bottom, *m.invertIn);
        double top = bottom;
        if (i < p.spans.size()) top = std::max(top, p.spans[i].invert0 + p.spans[i].rise);
        if (i > 0) top = std::max(top, p.spans[i - 1].invert1 + p.spans[i - 1].rise);
        bottoms[i] = bottom;
        tops[i] = top;
    }
    const auto box = [&](std::size_t i, double y, const std::string& text) {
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
    for (std::size_t j = 0; j < nameOrder.size(); ++j) showName[nameOrder[j]] = nameShown[j];
    for (std::size_t j = 0; j < dropOrder.size(); ++j) showDrop[dropOrder[j]] = dropShown[j];
    for (std::size_t i = 0; i < n; ++i) {
        const ProfileManhole& m = p.manholes[i];
        const std::string name = shown(m.name);
        std::string tip = name;
        if (m.invertIn) tip += ", invert in " + csvNumber(2, *m.invertIn);
        if (m.invertOut) tip += ", invert out " + csvNumber(2, *m.invertOut);
        if (m.invertIn && m.invertOut) tip += ", drop " + csvNumber(2, m.drop());
        out.push_back("<g class=\"pf-manhole\" data-name=\"" + xmlText(name) + "\"><title>" +
                      xmlText(tip + " " + elevUnit) + "</title>");
        out.push_back("<line class=\"mh\"" + attr("x1", X(m.x)) + attr("y1", Y(bottoms[i])) +
                      attr("x2", X(m.x)) + attr("y2", Y(tops[i]) - 8.0) + "/>");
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
