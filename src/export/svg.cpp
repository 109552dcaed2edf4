// The SVG schematic of the network. The layout comes from the analysis order:
// a manhole's column is its number of conduits from the outfall (the outfall
// on the right), and the rows are handed out to the upstream ends in
// analysis order, every other manhole taking the row of its upstream conduit
// with the largest design flow. As each tree and each branch of it then
// holds a band of rows of its own, and every conduit joins two neighbouring
// columns, no two conduits cross. A big network makes a big picture: the
// spacing never shrinks, so a browser scrolls it.
#include "export/svg.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "export/csv.h"
#include "export/names.h"
#include "hydraulics/calvel.h"
#include "network/struct.h"
#include "platform/format.h"

namespace gravo {

namespace {

constexpr double DX = 48.0;      // between columns
constexpr double DY = 20.0;      // between rows
constexpr double LEFT = 40.0;    // left of the farthest column: half a label and more
constexpr double TOP = 136.0;    // the first row, below the title and the legend
constexpr double RIGHT = 110.0;  // right of the outfalls: their names
constexpr double BOTTOM = 30.0;
constexpr double LABEL = 10.0;  // font size of a manhole name
constexpr double CHARW = 6.0;   // width of a character of it (monospace, 0.6 em)

// The colour classes in legend order, with their legend texts.
struct Legend {
    const char* cls;
    const char* text;
};
const Legend LEGEND[] = {
    {"flow-low", "below 0.8"},    {"flow-near", "0.8 to 1.0"}, {"flow-over", "above 1.0 (no capacity)"},
    {"redesigned", "redesigned"}, {"over-500", "over 500 %"},  {"force-main", "force main"},
};

constexpr double LEGEND_CHARW = 6.6;                          // width of a character of the legend (11 px)
constexpr double LEGEND_X = 20.0 + 24 * LEGEND_CHARW + 12.0;  // after "design flow / capacity:"

// The second row of the legend: the mark of a failed design check, then how
// to read the lines.
const char* const CHECK_TEXT = "fails a design check";
const char* const WIDTH_TEXT = "line width: conduit size; hover over a line for its figures";
constexpr double CHECK_X = 20.0;                 // the halo's sample
constexpr double CHECK_TEXT_X = CHECK_X + 34.0;  // its text
// After the text of the halo's sample; the texts are a few dozen characters,
// exact as doubles.
const double WIDTH_TEXT_X =
    CHECK_TEXT_X + static_cast<double>(std::string(CHECK_TEXT).size()) * LEGEND_CHARW + 24.0;

// Where the legend entry after the given one starts.
double legendNext(double x, const Legend& e) {
    // A text's length is a few dozen characters, exact as a double.
    return x + 34.0 + static_cast<double>(std::string(e.text).size()) * LEGEND_CHARW + 18.0;
}

// The picture is at least as wide as its title (16 px) and its legend.
double minWidth(const State& s) {
    double x = LEGEND_X;
    for (const Legend& e : LEGEND) x = legendNext(x, e);
    x = std::max(x, WIDTH_TEXT_X + static_cast<double>(std::string(WIDTH_TEXT).size()) * LEGEND_CHARW + 20.0);
    // The title has at most a line's characters, exact as a double.
    return std::max(x, 20.0 + static_cast<double>(trimRight(s.TITLE).size()) * 9.6 + 20.0);
}

const char* const STYLE[] = {
    "svg{font-family:monospace;background:#ffffff}",
    ".conduit,.swatch{fill:none;stroke-linecap:round}",
    ".flow-low{stroke:#1a9850}",
    ".flow-near{stroke:#e6a100}",
    ".flow-over{stroke:#d7191c}",
    ".redesigned{stroke:#7b3294}",
    ".over-500{stroke:#000000}",
    ".force-main{stroke:#2c7bb6;stroke-dasharray:6 3}",
    // A wide light band under a conduit that fails a design check: it shows
    // on screen beside every flow colour and prints as a grey band.
    ".check-halo{fill:none;stroke:#f4a3c4;stroke-linecap:round}",
    ".manhole{fill:#ffffff;stroke:#333333;stroke-width:1}",
    ".outfall{fill:#333333}",
    // A white halo keeps a name readable where conduits pass under it.
    ".label,.outfall-label{paint-order:stroke;stroke:#ffffff;stroke-width:3px;stroke-linejoin:round}",
    ".label{font-size:10px;text-anchor:middle;fill:#333333}",
    ".outfall-label{font-size:11px;font-weight:bold;fill:#000000}",
    ".title{font-size:16px;font-weight:bold}",
    ".subtitle{font-size:12px}",
    ".legend{font-size:11px}",
};

// Writes records until the first failure; ok tells whether all went out.
struct Writer {
    OutFile& out;
    bool ok = true;
    void line(const std::string& rec) {
        if (ok) ok = out.writeLine(rec);
    }
};

std::string num(double v) {
    return csvNumber(1, v);
}

std::string attr(const std::string& name, double v) {
    return " " + name + "=\"" + num(v) + "\"";
}

std::string trimmed(const std::string& name) {
    const std::size_t first = name.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : trimRight(name.substr(first));
}

// The valid UTF-8 sequence at P: its length, or 0 when there is none or it
// encodes a character XML does not allow.
std::size_t utf8At(const std::string& t, std::size_t p) {
    const auto b = [&](std::size_t i) { return i < t.size() ? static_cast<unsigned char>(t[i]) : 0u; };
    const unsigned c = b(p);
    std::size_t n = 0;
    unsigned lo = 0x80, hi = 0xBF;  // the range of the second byte
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (b(p + 1) < lo || b(p + 1) > hi) return 0;
    for (std::size_t i = 2; i < n; ++i)
        if (b(p + i) < 0x80 || b(p + i) > 0xBF) return 0;
    // U+FFFE and U+FFFF are not characters.
    if (c == 0xEF && b(p + 1) == 0xBF && b(p + 2) >= 0xBE) return 0;
    return n;
}

std::string hexRef(unsigned c) {
    const char* digits = "0123456789ABCDEF";
    return std::string("&#x") + digits[c >> 4] + digits[c & 15] + ";";
}

// The size of a conduit as a line width: thicker for larger conduits.
double width(const State& s, int k) {
    const double inches = s.RISE[k] * s.CONV[s.IUNITS[3]][3];
    return std::clamp(1.0 + inches / 8.0, 1.5, 8.0);
}

std::string analysisText(const State& s) {
    const char* const TYPE[] = {"NO ANALYSIS", "AVERAGE DRY WEATHER FLOW", "MAXIMUM DRY WEATHER FLOW",
                                "MAXIMUM WET WEATHER FLOW"};
    std::string text = TYPE[s.IRUN >= 1 && s.IRUN <= 3 ? s.IRUN : 0];
    if (s.IRUN > 1 && s.FIXPF > 0.0f) text += ", FIXED PEAKING FACTOR OF " + trimmed(G(10, 3, s.FIXPF));
    return text;
}

// Where every slot of the analysis order is drawn.
struct Layout {
    std::vector<Slot> order;   // IORDER up to its end, root entries negated
    std::vector<double> x, y;  // per slot
    // Per slot, the text its manhole is shown by: its ID when a names file
    // gives one, else its name. Empty: every manhole by its name.
    std::vector<std::string> shown;
    double width = 0.0, height = TOP + BOTTOM;
    // The page's additions: the line width of each conduit, and whether the
    // picture goes inside a page (SvgOptions::inPage).
    std::vector<double> stroke;
    bool inPage = false;
    std::vector<int> depth;          // conduits from the outfall, per slot
    std::vector<double> row;         // per slot
    const NameMap* names = nullptr;  // the table's IDs for the hover texts; none = the data file's names
};

Layout layout(const State& s) {
    Layout l;
    for (int m = 1; m <= s.NORDER && s.IORDER[m] != 0; ++m) l.order.push_back(s.IORDER[m]);
    std::vector<int> depth(s.MAXC + 1, 0);
    std::vector<double> row(s.MAXC + 1, 0.0);
    // Backwards, every slot comes after the one it discharges into.
    int deepest = 0;
    for (auto it = l.order.rbegin(); it != l.order.rend(); ++it) {
        const int k = *it < 0 ? -*it : *it;
        depth[k] = *it < 0 ? 0 : depth[s.ITO[k]] + 1;
        deepest = std::max(deepest, depth[k]);
    }
    double next = 0.0;
    for (Slot e : l.order) {
        const int k = e < 0 ? -e : e;
        int main = 0;
        for (int j = s.IUPST[k]; j > 0; j = s.ISIB[j])
            if (main == 0 || s.QTOT[j] > s.QTOT[main]) main = j;
        if (main == 0) {
            row[k] = next;
            next += 1.0;
        } else {
            row[k] = row[main];
        }
        if (e < 0) next += 1.0;  // a free row between trees
    }
    l.x.assign(s.MAXC + 1, 0.0);
    l.y.assign(s.MAXC + 1, 0.0);
    for (Slot e : l.order) {
        const int k = e < 0 ? -e : e;
        l.x[k] = LEFT + (deepest - depth[k]) * DX;
        l.y[k] = TOP + row[k] * DY;
    }
    l.width = std::max(minWidth(s), LEFT + deepest * DX + RIGHT);
    l.height = TOP + std::max(0.0, next - 1.0) * DY + BOTTOM;
    l.depth = std::move(depth);
    l.row = std::move(row);
    l.stroke.assign(s.MAXC + 1, 0.0);
    for (Slot e : l.order)
        if (e > 0) l.stroke[e] = width(s, e);
    return l;
}

// The trees side by side: each tree keeps its own shape (its outfall on the
// right, its rows as the column layout gives them) and the trees are set
// left to right in analysis order, a new row of trees starting where the
// next would pass PAGE.
void packTrees(const State& s, Layout& l, double page) {
    double left = 0.0, top = TOP, shelf = 0.0, widest = 0.0;
    std::size_t begin = 0;
    for (std::size_t i = 0; i < l.order.size(); ++i) {
        if (l.order[i] > 0) continue;
        // Slots begin..i are one tree, its root entry last.
        int deepest = 0;
        double lo = 0.0, hi = 0.0;
        for (std::size_t j = begin; j <= i; ++j) {
            const int k = std::abs(l.order[j]);
            deepest = std::max(deepest, l.depth[k]);
            lo = j == begin ? l.row[k] : std::min(lo, l.row[k]);
            hi = j == begin ? l.row[k] : std::max(hi, l.row[k]);
        }
        const double wide = LEFT + deepest * DX + RIGHT, tall = (hi - lo + 1.0) * DY;
        if (left > 0.0 && left + wide > page) {
            left = 0.0;
            top += shelf;
            shelf = 0.0;
        }
        for (std::size_t j = begin; j <= i; ++j) {
            const int k = std::abs(l.order[j]);
            l.x[k] = left + LEFT + (deepest - l.depth[k]) * DX;
            l.y[k] = top + (l.row[k] - lo) * DY;
        }
        left += wide;
        widest = std::max(widest, left);
        shelf = std::max(shelf, tall);
        begin = i + 1;
    }
    l.width = std::max(minWidth(s), widest);
    l.height = top + std::max(0.0, shelf - DY) + BOTTOM;
}

// The text manhole K (the upstream end of slot K) is shown by.
std::string shownName(const State& s, const Layout& l, int k) {
    return l.shown.empty() ? trimmed(s.UPNODE[k]) : l.shown[k];
}

// The plan to scale: each manhole of layout L moved to where the names file
// puts it, north up, the whole fitted into about PLAN_W by PLAN_H pixels.
// False, with L as it was, when the names file lacks the coordinates of some
// manhole drawn.
constexpr double PLAN_W = 1000.0;
constexpr double PLAN_H = 800.0;
constexpr double SCALE_BAR = 40.0;  // the band under the plan that holds the scale bar

bool toPlan(const State& s, const NameMap& names, Layout& l, double& unitsPerPixel) {
    std::vector<double> x(s.MAXC + 1, 0.0), y(s.MAXC + 1, 0.0);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool first = true;
    for (Slot e : l.order) {
        const int k = e < 0 ? -e : e;
        const auto it = names.xy.find(trimmed(s.UPNODE[k]));
        if (it == names.xy.end()) return false;
        x[k] = it->second.first;
        y[k] = it->second.second;
        x0 = first ? x[k] : std::min(x0, x[k]);
        x1 = first ? x[k] : std::max(x1, x[k]);
        y0 = first ? y[k] : std::min(y0, y[k]);
        y1 = first ? y[k] : std::max(y1, y[k]);
        first = false;
    }
    if (first) return false;
    unitsPerPixel = std::max({(x1 - x0) / PLAN_W, (y1 - y0) / PLAN_H, 1e-9});
    for (Slot e : l.order) {
        const int k = e < 0 ? -e : e;
        l.x[k] = LEFT + (x[k] - x0) / unitsPerPixel;
        l.y[k] = TOP + (y1 - y[k]) / unitsPerPixel;  // north up: y grows downwards on the picture
    }
    l.width = std::max(minWidth(s), LEFT + (x1 - x0) / unitsPerPixel + RIGHT);
    l.height = TOP + (y1 - y0) / unitsPerPixel + SCALE_BAR + BOTTOM;
    return true;
}

// The scale bar under the plan: a round length (1, 2 or 5 times a power of
// ten) near a fifth of the plan's width, in the data set's length unit.
void scaleBar(const State& s, const Layout& l, double unitsPerPixel, Writer& w) {
    const double target = std::max((l.width - LEFT - RIGHT) / 5.0, 60.0) * unitsPerPixel;
    const double base = std::pow(10.0, std::floor(std::log10(target)));
    double length = base;
    for (double times : {2.0, 5.0})
        if (times * base <= target) length = times * base;
    const double px = length / unitsPerPixel;
    const double y = l.height - BOTTOM - 10.0;
    const std::string unit = s.IUNITS[2] == 2 ? " m" : " ft";
    w.line("<g class=\"legend\">");
    w.line("<line" + attr("x1", LEFT) + attr("y1", y) + attr("x2", LEFT + px) + attr("y2", y) +
           " stroke=\"#000000\" stroke-width=\"2\"/>");
    for (double at : {LEFT, LEFT + px})
        w.line("<line" + attr("x1", at) + attr("y1", y - 4.0) + attr("x2", at) + attr("y2", y + 4.0) +
               " stroke=\"#000000\" stroke-width=\"1\"/>");
    w.line("<text" + attr("x", LEFT + px + 8.0) + attr("y", y + 4.0) + ">" + csvNumber(0, length) + unit +
           " (north up)</text>");
    w.line("</g>");
}

void header(const State& s, const Layout& l, Writer& w) {
    if (!l.inPage) w.line("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    w.line("<svg xmlns=\"http://www.w3.org/2000/svg\"" + attr("width", l.width) + attr("height", l.height) +
           " viewBox=\"0 0 " + num(l.width) + " " + num(l.height) + "\">");
    w.line("<style>");
    for (const char* rule : STYLE) w.line(rule);
    w.line("</style>");
    w.line("<rect x=\"0\" y=\"0\"" + attr("width", l.width) + attr("height", l.height) +
           " fill=\"#ffffff\"/>");
    w.line("<text class=\"title\" x=\"20\" y=\"30\">" + xmlText(trimRight(s.TITLE)) + "</text>");
    w.line("<text class=\"subtitle\" x=\"20\" y=\"52\">" + xmlText(analysisText(s)) + "</text>");

    // The legend: a sample line of each colour with its name.
    w.line("<g class=\"legend\">");
    w.line("<text x=\"20\" y=\"80\">design flow / capacity:</text>");
    double x = LEGEND_X;
    for (const Legend& e : LEGEND) {
        w.line("<line class=\"swatch " + std::string(e.cls) + "\"" + attr("x1", x) + attr("y1", 76.0) +
               attr("x2", x + 28.0) + attr("y2", 76.0) + " stroke-width=\"4\"/>");
        w.line("<text" + attr("x", x + 34.0) + " y=\"80\">" + xmlText(e.text) + "</text>");
        x = legendNext(x, e);
    }
    w.line("<line class=\"check-halo\"" + attr("x1", CHECK_X) + attr("y1", 96.0) +
           attr("x2", CHECK_X + 28.0) + attr("y2", 96.0) + " stroke-width=\"10\"/>");
    w.line("<line class=\"swatch flow-low\"" + attr("x1", CHECK_X) + attr("y1", 96.0) +
           attr("x2", CHECK_X + 28.0) + attr("y2", 96.0) + " stroke-width=\"2\"/>");
    w.line("<text" + attr("x", CHECK_TEXT_X) + " y=\"100\">" + xmlText(CHECK_TEXT) + "</text>");
    w.line("<text" + attr("x", WIDTH_TEXT_X) + " y=\"100\">" + xmlText(WIDTH_TEXT) + "</text>");
    w.line("</g>");
}

// Plain text as the content of a <title>: escaped, each newline a line break.
std::string tipText(const std::string& text) {
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find('\n', from)) != std::string::npos; from = at + 1)
        out += xmlText(text.substr(from, at - from)) + "&#10;";
    return out + xmlText(text.substr(from));
}

bool fails(const std::vector<Design>& designs, int k) {
    return static_cast<std::size_t>(k) < designs.size() && !designs[k].checks.empty();
}

// The two ends of conduit K's line as attributes.
std::string ends(const State& s, const Layout& l, int k) {
    const int to = s.ITO[k];
    return attr("x1", l.x[k]) + attr("y1", l.y[k]) + attr("x2", l.x[to]) + attr("y2", l.y[to]);
}

// The halos first, so that every conduit is drawn over them. The ends of
// each halo's line are kept in HALOED (by slot) for its conduit.
void halos(const State& s, const Layout& l, const std::vector<Design>& designs,
           std::vector<std::string>& haloed, Writer& w) {
    w.line("<g class=\"check-halos\">");
    for (Slot e : l.order) {
        if (e < 0 || !fails(designs, e)) continue;
        const int k = e;
        if (haloed.empty()) haloed.resize(static_cast<std::size_t>(s.MAXC) + 1);
        haloed[k] = ends(s, l, k);
        w.line("<line class=\"check-halo\"" + haloed[k] + attr("stroke-width", l.stroke[k] + 8.0) + "/>");
    }
    w.line("</g>");
}

void conduits(const State& s, const Layout& l, const std::vector<Design>& designs,
              const std::vector<std::string>& haloed, Writer& w) {
    static const Design none;
    w.line("<g class=\"conduits\">");
    for (Slot e : l.order) {
        if (e < 0) continue;
        const int k = e;
        const bool marked = fails(designs, k);
        const Design& d = static_cast<std::size_t>(k) < designs.size() ? designs[k] : none;
        const std::string id = l.inPage ? " id=\"c-" + std::to_string(k) + "\"" : "";
        w.line("<line" + id + " class=\"conduit " + flowClass(s, k) + (marked ? " fails-check" : "") +
               "\" data-up=\"" + xmlText(trimmed(s.UPNODE[k])) + "\" data-down=\"" +
               xmlText(trimmed(s.DNNODE[k])) + "\"" + (marked ? haloed[k] : ends(s, l, k)) +
               attr("stroke-width", l.stroke[k]) + "><title>" + tipText(conduitTip(s, k, d, l.names)) +
               "</title></line>");
    }
    w.line("</g>");
}

// Manholes as rings, outfalls as squares; each names itself on hover.
void manholes(const State& s, const Layout& l, Writer& w) {
    w.line("<g class=\"manholes\">");
    for (Slot e : l.order) {
        const int k = e < 0 ? -e : e;
        const std::string tip = "<title>" + xmlText(shownName(s, l, k)) + "</title>";
        const std::string key = l.inPage ? " data-k=\"" + std::to_string(k) + "\"" : "";
        std::string rec = e < 0 ? "<rect" : "<circle";
        rec += key;
        if (e < 0)
            rec.append(" class=\"outfall\"")
                .append(attr("x", l.x[k] - 4.0))
                .append(attr("y", l.y[k] - 4.0))
                .append(" width=\"8\" height=\"8\">")
                .append(tip)
                .append("</rect>");
        else
            rec.append(" class=\"manhole\"")
                .append(attr("cx", l.x[k]))
                .append(attr("cy", l.y[k]))
                .append(" r=\"2.5\">")
                .append(tip)
                .append("</circle>");
        w.line(rec);
    }
    w.line("</g>");
}

// The names in the order they are placed: outfalls first, then junctions,
// then upstream ends, then the rest, each shown unless it would overlap one
// shown before it. SLOT gets the entries of the analysis order so ranked,
// and the result says which of them are shown.
std::vector<bool> placeLabels(const State& s, const Layout& l, std::vector<int>& slot) {
    for (int rank = 0; rank < 4; ++rank) {
        for (Slot e : l.order) {
            const int k = e < 0 ? -e : e;
            int upstream = 0;
            for (int j = s.IUPST[k]; j > 0; j = s.ISIB[j]) ++upstream;
            const int r = e < 0 ? 0 : upstream >= 2 ? 1 : upstream == 0 ? 2 : 3;
            if (r == rank) slot.push_back(e);
        }
    }
    std::vector<LabelBox> boxes;
    for (int e : slot) {
        const int k = e < 0 ? -e : e;
        // A little room on either side, so that names never run together.
        // A name is at most 8 characters, exact as a double.
        const double wide = static_cast<double>(shownName(s, l, k).size()) * (e < 0 ? 6.6 : CHARW) + 4.0;
        if (e < 0)
            boxes.push_back({l.x[k] + 8.0, l.y[k] - 8.0, l.x[k] + 8.0 + wide, l.y[k] + 6.0});
        else
            boxes.push_back({l.x[k] - wide / 2.0, l.y[k] - 5.0 - LABEL, l.x[k] + wide / 2.0, l.y[k] - 3.0});
    }
    return thinLabels(boxes);
}

void labels(const State& s, const Layout& l, Writer& w) {
    std::vector<int> slot;
    const std::vector<bool> shown = placeLabels(s, l, slot);
    w.line("<g class=\"labels\">");
    for (std::size_t i = 0; i < slot.size(); ++i) {
        if (!shown[i]) continue;
        const int e = slot[i];
        const int k = e < 0 ? -e : e;
        const std::string name = xmlText(shownName(s, l, k));
        if (e < 0)
            w.line("<text class=\"outfall-label\"" + attr("x", l.x[k] + 8.0) + attr("y", l.y[k] + 4.0) + ">" +
                   name + "</text>");
        else
            w.line("<text class=\"label\"" + attr("x", l.x[k]) + attr("y", l.y[k] - 5.0) + ">" + name +
                   "</text>");
    }
    w.line("</g>");
    if (l.inPage) {
        // The names left out, hidden until their manhole is hovered.
        w.line("<g class=\"labels-more\">");
        for (std::size_t i = 0; i < slot.size(); ++i) {
            const int k = std::abs(slot[i]);
            if (!shown[i] && slot[i] > 0)
                w.line("<text class=\"label\" data-k=\"" + std::to_string(k) + "\"" + attr("x", l.x[k]) +
                       attr("y", l.y[k] - 5.0) + ">" + xmlText(shownName(s, l, k)) + "</text>");
        }
        w.line("</g>");
    }
}

// The width a conduit takes as its new section: the rule of width() for the
// redesigned rise.
double newWidth(const State& s, int newRise) {
    const double inches = static_cast<double>(newRise) * s.CONV[s.IUNITS[3]][3];
    return std::clamp(1.0 + inches / 8.0, 1.5, 8.0);
}

}  // namespace

std::string flowClass(const State& s, int K) {
    const ConduitStatus status = conduitStatus(s, K);
    if (status == ConduitStatus::NoCapacity) return "flow-over";
    if (status != ConduitStatus::Ok) return statusWord(status);
    const float ratio = s.QTOT[K] / s.CAPOLD[K];
    if (ratio < 0.8f) return "flow-low";
    return ratio <= 1.0f ? "flow-near" : "flow-over";
}

std::vector<bool> thinLabels(const std::vector<LabelBox>& boxes) {
    // The labels kept so far, filed by the cells of a grid that they cover,
    // so that a label is tried against its neighbours only, not against all.
    constexpr double CELL = 64.0;
    std::unordered_map<int64_t, std::vector<std::size_t>> grid;
    const auto cells = [](const LabelBox& b, auto visit) {
        const auto lo = [](double v) { return static_cast<int64_t>(std::floor(v / CELL)); };
        for (int64_t cx = lo(b.x0); cx <= lo(b.x1); ++cx)
            for (int64_t cy = lo(b.y0); cy <= lo(b.y1); ++cy)
                if (!visit(cx * 4000037 + cy)) return;
    };
    std::vector<bool> shown(boxes.size(), false);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const LabelBox& b = boxes[i];
        bool clear = true;
        cells(b, [&](int64_t cell) {
            const auto it = grid.find(cell);
            if (it == grid.end()) return true;
            for (std::size_t j : it->second) {
                const LabelBox& k = boxes[j];
                if (b.x0 < k.x1 && k.x0 < b.x1 && b.y0 < k.y1 && k.y0 < b.y1) {
                    clear = false;
                    return false;
                }
            }
            return true;
        });
        if (!clear) continue;
        shown[i] = true;
        cells(b, [&](int64_t cell) {
            grid[cell].push_back(i);
            return true;
        });
    }
    return shown;
}

std::string xmlText(const std::string& text) {
    // Names, figures and fixed words are mostly plain printable ASCII without
    // markup characters, and go out as they are.
    const auto plain = [](char ch) {
        const unsigned char c = static_cast<unsigned char>(ch);
        return c >= 0x20 && c < 0x7F && c != '&' && c != '<' && c != '>' && c != '"' && c != '\'';
    };
    if (std::all_of(text.begin(), text.end(), plain)) return text;
    std::string out;
    for (std::size_t p = 0; p < text.size(); ++p) {
        const unsigned char c = static_cast<unsigned char>(text[p]);
        switch (c) {
            case '&':
                out += "&amp;";
                continue;
            case '<':
                out += "&lt;";
                continue;
            case '>':
                out += "&gt;";
                continue;
            case '"':
                out += "&quot;";
                continue;
            case '\'':
                out += "&apos;";
                continue;
            default:
                break;
        }
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F && utf8At(text, p) == 0)) {
            out += ' ';
        } else if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::size_t n = utf8At(text, p)) {
            out += text.substr(p, n);
            p += n - 1;
        } else {
            out += hexRef(c);
        }
    }
    return out;
}

std::string conduitTip(const State& s, int K, const Design& D, const NameMap* names) {
    const std::string flow = s.IUNITS[5] == 2 ? " L/S" : " CFS";
    std::string tip = conduitName(s, K, names, " to ") + ": " + statusWord(conduitStatus(s, K)) +
                      ", design flow " + csvNumber(2, s.QTOT[K]) + ", capacity " + csvNumber(2, s.CAPOLD[K]) +
                      flow;
    if (D.redesigned) {
        // The new section as the data set gives dimensions: rise, then span
        // and bottom width where the shape has them.
        std::string size = std::to_string(D.newRise);
        if (s.ISHAPE[K] != CIRC) size += " x " + std::to_string(D.newSpan);
        if (s.ISHAPE[K] == TRAP) size += " x " + std::to_string(D.newBot);
        tip += "\nredesigned: +" + std::to_string(s.NEWDIM[K]) + " %, new section " + size +
               (s.IUNITS[3] == 2 ? " cm" : " in") + ", new capacity " +
               (D.capNew ? csvNumber(2, *D.capNew) : "") + flow;
    }
    if (D.qRatio || D.depthRatio) {
        std::string ratios;
        if (D.qRatio) ratios += "q_ratio " + csvNumber(2, *D.qRatio);
        if (D.depthRatio)
            ratios +=
                (ratios.empty() ? "" : ", ") + std::string("depth_ratio ") + csvNumber(2, *D.depthRatio);
        tip += "\n" + ratios;
    }
    if (!D.checks.empty()) {
        tip += "\nfails:";
        for (std::size_t i = 0; i < D.checks.size(); ++i) tip += (i == 0 ? " " : ", ") + D.checks[i];
    }
    return tip;
}

bool writeSvg(State& s, OutFile& out, const std::vector<Design>& designs) {
    return writeSvg(s, out, designs, SvgOptions{});
}

namespace {

// The layout of OPTIONS: the column layout, the trees side by side in a
// page, or the plan to scale (TOSCALE, with its UNITSPERPIXEL).
Layout layoutFor(State& s, const SvgOptions& options, bool& toScale, double& unitsPerPixel) {
    if (s.IREORD != 0) ORDNET(s);
    Layout l = layout(s);
    unitsPerPixel = 0.0;
    toScale = options.names && toPlan(s, *options.names, l, unitsPerPixel);
    if (!toScale && options.pageWidth > 0.0) packTrees(s, l, options.pageWidth);
    if (options.names) {
        l.shown.assign(s.MAXC + 1, std::string());
        for (Slot e : l.order) {
            const int k = e < 0 ? -e : e;
            l.shown[k] = manholeName(options.names, trimmed(s.UPNODE[k]));
        }
    }
    l.inPage = options.inPage;
    l.names = options.names;
    return l;
}

}  // namespace

SchematicPlan schematicPlan(State& s, const std::vector<Design>& designs, const SvgOptions& options) {
    bool toScale = false;
    SchematicPlan p;
    Layout l = layoutFor(s, options, toScale, p.unitsPerPixel);
    std::vector<int> slot;
    const std::vector<bool> shown = placeLabels(s, l, slot);
    p.labelled.assign(static_cast<std::size_t>(s.MAXC) + 1, false);
    for (std::size_t i = 0; i < slot.size(); ++i)
        p.labelled[static_cast<std::size_t>(std::abs(slot[i]))] = shown[i];
    p.shown.assign(static_cast<std::size_t>(s.MAXC) + 1, std::string());
    for (Slot e : l.order) {
        const int k = e < 0 ? -e : e;
        p.shown[static_cast<std::size_t>(k)] = shownName(s, l, k);
        if (e > 0 && static_cast<std::size_t>(e) < designs.size() && designs[e].redesigned)
            l.stroke[e] = std::max(l.stroke[e], newWidth(s, designs[e].newRise));
    }
    p.order = std::move(l.order);
    p.x = std::move(l.x);
    p.y = std::move(l.y);
    p.stroke = std::move(l.stroke);
    p.width = l.width;
    p.height = l.height;
    return p;
}

bool writeSvg(State& s, OutFile& out, const std::vector<Design>& designs, const SvgOptions& options) {
    bool toScale = false;
    double unitsPerPixel = 0.0;
    Layout l = layoutFor(s, options, toScale, unitsPerPixel);
    // The conduits are drawn in this order: in a page the redesigned ones
    // last, in front, and never thinner than their new size.
    Layout drawn = l;
    if (options.inPage) {
        const auto redesigned = [&](Slot e) {
            return e > 0 && static_cast<std::size_t>(e) < designs.size() && designs[e].redesigned;
        };
        std::stable_partition(drawn.order.begin(), drawn.order.end(), [&](Slot e) { return !redesigned(e); });
        for (Slot e : drawn.order)
            if (redesigned(e)) drawn.stroke[e] = std::max(drawn.stroke[e], newWidth(s, designs[e].newRise));
    }
    Writer w{out};
    header(s, l, w);
    std::vector<std::string> haloed;
    halos(s, drawn, designs, haloed, w);
    conduits(s, drawn, designs, haloed, w);
    manholes(s, l, w);
    labels(s, l, w);
    if (toScale) scaleBar(s, l, unitsPerPixel, w);
    w.line("</svg>");
    return w.ok;
}

}  // namespace gravo
