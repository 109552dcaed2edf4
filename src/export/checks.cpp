// Design checks of every conduit after the analysis. Every figure is worked
// in feet and cubic feet per second by the section routines the analysis
// uses, from the stored dimensions converted as the capacity step converts
// them, and given back in the data set's output units.
#include "export/checks.h"

#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "export/results.h"
#include "hydraulics/calvel.h"
#include "hydraulics/section.h"
#include "network/struct.h"
#include "platform/format.h"

namespace gravo {

namespace {

enum Code {
    ADVERSE,
    FLAT,
    LOWVEL,
    HIGHVEL,
    DEEP,
    SMALL,
    DECREASE,
    PUMP,
    CATALOGUE,
    MINCOVER,
    MAXDEPTH,
    SURCHARGED,
    FLOODS,
    FREEBOARD,
    SPACING,
    DROP,
    CROWN,
    ANCHOR,
    FMVELOCITY,
    NCODES
};

// The minimum slopes of widely used North American practice: (inches, slope).
const std::pair<double, double> SLOPES[] = {{8, 0.0040},   {10, 0.0028},  {12, 0.0022},  {14, 0.0017},
                                            {15, 0.0015},  {16, 0.0014},  {18, 0.0012},  {21, 0.0010},
                                            {24, 0.0008},  {27, 0.00067}, {30, 0.00058}, {33, 0.00052},
                                            {36, 0.00046}, {39, 0.00041}, {42, 0.00037}};

// Every figure is compared with its limit so that a figure equal to the limit
// as written (in the data file, the criteria file or the table) passes: it
// fails only when it lies beyond the limit by more than a millionth of the
// limit. The figures are held in single precision, whose seventh digit is not
// sure (a slope read as 0.0028 is held as 0.00279999990), and the normal depth
// is found to a millionth of the section's height, so a figure at its limit
// may come out a few units in the seventh digit on either side of it; a
// millionth is far finer than any limit is written to. The same rule holds
// for velocities, slopes, depth ratios and sizes (whole units, exact).
constexpr double SURE = 1.0e-6;

bool below(double figure, double limit) {
    return figure < limit - std::fabs(limit) * SURE;
}

bool above(double figure, double limit) {
    return figure > limit + std::fabs(limit) * SURE;
}

// For the two rules worded "this much or more" (a drop of 24 inches or more,
// a slope of 20 % or more): a figure equal to its limit as written fails,
// one short of it by more than a millionth of the limit passes.
bool atLeast(double figure, double limit) {
    return !below(figure, limit);
}

// A number of the data file as it was written: the fewest digits that read
// back as the value held.
double written(float value) {
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, value);
    double v = value;
    std::from_chars(text, r.ptr, v);
    return v;
}

// The slope of conduit K as the data file gives it: in slope mode the slope
// itself; otherwise the fall between the inverts as written over the whole
// length, worked in double precision. The reader's own slope is worked from
// the inverts as held in single precision, which holds an invert of 500 ft
// only to 0.00003 ft: a pipe laid at 0.0040 from 500.00 to 499.60 over 100 ft
// comes out there at 0.00399994, short of its limit by 15 parts in a million.
double writtenSlope(const State& s, int k) {
    if (s.SLOPMD || s.LENGTH[k] <= 0) return s.SLOPE[k];
    const double fall = (written(s.UPELEV[k]) - written(s.DNELEV[k])) * s.CONV[s.IUNITS[1]][1];
    const double slope = fall / (static_cast<double>(s.CONV[s.IUNITS[2]][2]) * s.LENGTH[k]);
    return std::isfinite(slope) ? slope : s.SLOPE[k];
}

// A conduit that loaded as a force main of capacity 1 because its inverts do
// not fall: the reader's stand-in for a gravity conduit it cannot analyse.
bool adverse(const State& s, int k) {
    // Written as "not above 0" so that a level conduit counts as well as a rising one. An IPUMP
    // other than 1 is not adverse, whatever its slope.
    return s.IPUMP[k] == 1 && !(s.SLOPE[k] > 0.0f);
}

// The adverse conduits are taken out here, so judge sends them down its gravity branch although
// their IPUMP is positive.
bool forceMain(const State& s, int k) {
    return s.IPUMP[k] > 0 && !adverse(s, k);
}

// A slot that holds a conduit: neither free nor a root entry.
bool conduit(const State& s, int k) {
    // A free slot fails on its blank upstream name, a root entry on its blank downstream name.
    return s.UPNODE[k].find_first_not_of(' ') != std::string::npos &&
           s.DNNODE[k].find_first_not_of(' ') != std::string::npos;
}

// A dimension enlarged by PCT percent, rounded up to a whole unit; exact,
// since both are whole numbers.
int enlarged(int dim, int pct) {
    // Adding 99 before the integer division rounds up: 15 enlarged by 10 percent is 1650, then
    // 1749 / 100 = 17, while 10 by 20 percent is 1200, then 1299 / 100 = 12 exactly. A product of
    // 0 or less is divided plainly, so an unused dimension of 0 stays 0.
    const long n = static_cast<long>(dim) * (100 + pct);
    return static_cast<int>(n > 0 ? (n + 99) / 100 : n / 100);
}

// The longest conduit between manholes for the sizes above 30 inches, which
// the standards leave to the designer: none.
constexpr double UNLIMITED = 0.0;

// The manhole spacing of the standards: (inches, feet), 400 ft up to 15
// inches (and below 18), 500 ft from 18 to 30 inches, no limit above.
const std::pair<double, double> SPACING_ROWS[] = {{8, 400}, {18, 500}, {33, UNLIMITED}};

// An invert of the data file as written, in feet.
double invertFt(const State& s, float elev) {
    return written(elev) * s.CONV[s.IUNITS[1]][1];
}

// The code's position in checkCodes(); NCODES when it is none of them.
int codeIndex(const std::string& code) {
    const std::vector<std::string>& codes = checkCodes();
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return static_cast<int>(i);
    return NCODES;
}

void addCheck(Design& d, Code code) {
    const std::string& name = checkCodes()[code];
    for (const std::string& c : d.checks)
        if (c == name) return;
    auto at = d.checks.begin();
    while (at != d.checks.end() && codeIndex(*at) < code) ++at;
    d.checks.insert(at, name);
}

// One number of a criteria value: plain decimal, finite.
bool number(const std::string& text, double& v) {
    // strtod would skip leading blanks and also accept words such as inf and nan or hexadecimal,
    // so blanks are refused here and other characters by the loop below.
    if (text.empty() || text.find_first_of(" \t") != std::string::npos) return false;
    for (char ch : text)
        if (!(std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == 'e' || ch == 'E' ||
              ch == '-' || ch == '+'))
            return false;
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    // The whole text must be consumed: "1.5e" stops at the e and "1-2" at the minus sign. A value
    // too large for a double, such as 1e999, comes back infinite and is refused too.
    return *end == '\0' && std::isfinite(v);
}

std::string trim(const std::string& text) {
    // The carriage return is among the blanks, so lines ending in CR LF read the same as others.
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Empty parts are kept so that the callers can refuse them: "8,,12" gives "8", "" and "12", a
// trailing separator adds an empty part, and an empty text gives one empty part.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(sep, from);
        // At the last part the count computed from npos is huge, and substr cuts it at the end of
        // the text.
        parts.push_back(trim(text.substr(from, at - from)));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// The rows "size:value" of a table by size under KEY, each value a number
// of 0 or more (above 0 with POSITIVE) and at most HIGHEST; WHAT names the
// value in the reason ("slope").
bool sizeRows(const std::string& key, const std::string& what, bool positive, double highest,
              const std::string& text, SizeTable& rows, std::string& why) {
    rows.clear();
    for (const std::string& part : split(text, ',')) {
        const std::size_t colon = part.find(':');
        double size = 0.0, value = 0.0;
        if (colon == std::string::npos || !number(trim(part.substr(0, colon)), size) ||
            !number(trim(part.substr(colon + 1)), value) || size <= 0.0 || value < 0.0 ||
            (positive && value == 0.0) || value > highest) {
            why = key + " rows are size:" + what + ", a size above 0 and a " + what +
                  (positive ? " above 0" : " of 0 or more") + (highest < HUGE_VAL ? " and at most 1" : "") +
                  ", not " + (part.empty() ? std::string("an empty row") : part);
            return false;
        }
        if (!rows.empty() && size <= rows.back().first) {
            why = key + " sizes must ascend";
            return false;
        }
        rows.emplace_back(size, value);
    }
    return true;
}

}  // namespace

const std::vector<std::string>& checkCodes() {
    static const std::vector<std::string> CODES = {
        "adverse-slope",  "flat-slope",     "low-velocity",    "high-velocity",      "deep-flow",
        "below-min-size", "size-decrease",  "pump-overloaded", "over-catalogue",     "min-cover",
        "max-depth",      "surcharged",     "floods",          "low-freeboard",      "manhole-spacing",
        "drop-needed",    "crown-mismatch", "anchoring",       "force-main-velocity"};
    return CODES;
}

double limitFor(const SizeTable& table, double size, double fallback) {
    if (table.empty()) return fallback;
    double limit = table.front().second;
    for (const auto& row : table)
        if (row.first <= size) limit = row.second;
    return limit;
}

Criteria defaultCriteria(const State& s) {
    Criteria c;
    const bool metricSpeed = s.IUNITS[2] == 2, metricSize = s.IUNITS[3] == 2;
    c.minVelocity = metricSpeed ? 0.6 : 2.0;
    c.maxVelocity = metricSpeed ? 3.0 : 10.0;
    c.minSize = metricSize ? 20.0 : 8.0;
    c.maxDepthRatio = {{1.0, 0.75}};  // one ratio for every size
    for (const auto& row : SLOPES)
        c.minSlope.emplace_back(metricSize ? row.first * 2.54 : row.first, row.second);
    const bool metricElev = s.IUNITS[1] == 2;
    c.minCover = metricElev ? 0.9 : 3.0;
    c.maxDepth = metricElev ? 6.0 : 20.0;
    c.minFreeboard = metricElev ? 0.3 : 1.0;
    c.dropHeight = metricElev ? 0.6 : 2.0;
    for (const auto& row : SPACING_ROWS)
        c.spacing.emplace_back(metricSize ? row.first * 2.54 : row.first,
                               metricSpeed ? row.second * 0.3048 : row.second);
    c.forceMainMinVelocity = metricSpeed ? 0.6 : 2.0;
    c.forceMainMaxVelocity = metricSpeed ? 2.4 : 8.0;
    return c;
}

std::vector<Design> judge(const State& s, const Criteria& c, const Spread& spread,
                          std::vector<UniformFlow>* uniform) {
    std::vector<Design> designs(static_cast<std::size_t>(s.MAXC) + 1);
    if (uniform) uniform->assign(designs.size(), UniformFlow{});
    const float toFeet = s.CONV[s.IUNITS[3]][3] / 12.0f;
    const double flowOut = s.CONV[s.IUNITS[5]][5];
    const double speedOut = s.CONV[s.IUNITS[2]][2];
    std::vector<int> rise(designs.size(), 0);  // the rise of the section that carries the flow
    std::vector<int> span(designs.size(), 0);  // and its span
    std::vector<char> gravity(designs.size(), 0);
    std::vector<std::array<bool, NCODES>> failed(designs.size());

    // Each conduit's own checks read the tables and write its own slots
    // alone, so they may be judged in any order, side by side.
    const auto one = [&](int k) {
        if (!conduit(s, k)) return;
        Design& d = designs[k];
        std::array<bool, NCODES>& f = failed[k];
        f.fill(false);
        d.judged = true;
        if (forceMain(s, k)) {
            // The pump sets the flow: whether it can take what arrives, and
            // whether its capacity keeps the main clean and unworn, at the
            // velocity in the full section.
            f[PUMP] = s.QTOT[k] > s.CAPOLD[k];
            const FullFlow full = fullFlow(s.ISHAPE[k], static_cast<float>(s.RISE[k]) * toFeet,
                                           static_cast<float>(s.SPAN[k]) * toFeet,
                                           static_cast<float>(s.BOT[k]) * toFeet, 1.0f, 1.0f);
            if (full.A > 0.0) {
                d.velDesign = fitFloat(static_cast<float>(s.CAPOLD[k] * flowOut / full.A / speedOut));
                f[FMVELOCITY] = below(*d.velDesign, c.forceMainMinVelocity) ||
                                above(*d.velDesign, c.forceMainMaxVelocity);
            }
        } else {
            gravity[k] = 1;
            int r = s.RISE[k], sp = s.SPAN[k], b = s.BOT[k];
            const int pct = s.NEWDIM[k];
            d.redesigned = !adverse(s, k) && s.CAPOLD[k] != s.CAPNEW[k] && s.CAPNEW[k] > 0.0f && pct > 0;
            if (d.redesigned) {
                r = enlarged(r, pct);
                sp = enlarged(sp, pct);
                b = enlarged(b, pct);
                if (s.ISHAPE[k] == CIRC && !c.catalogue.empty()) {
                    // The smallest size not below the enlarged rise, compared
                    // exactly: size * 100 >= RISE * (100 + NEWDIM).
                    const double need = static_cast<double>(s.RISE[k]) * (100 + pct);
                    bool found = false;
                    for (double size : c.catalogue)
                        if (size * 100.0 >= need) {
                            r = static_cast<int>(size);
                            found = true;
                            break;
                        }
                    f[CATALOGUE] = !found;
                }
                d.newRise = r;
                d.newSpan = sp;
                d.newBot = b;
            }
            rise[k] = r;
            span[k] = sp;
            d.minSlope = limitFor(c.minSlope, r, 0.0);
            f[SMALL] = below(r, c.minSize);
            const double spacing = limitFor(c.spacing, r, UNLIMITED);
            f[SPACING] = spacing > UNLIMITED && above(s.LENGTH[k], spacing);
            if (adverse(s, k)) {
                // Its inverts rise: no gravity figures, and no slope check
                // beside the one that names the fault.
                f[ADVERSE] = true;
            } else {
                const double slope = writtenSlope(s, k);
                f[FLAT] = below(slope, d.minSlope);
                f[ANCHOR] = atLeast(slope, c.anchorSlope);
                const float R = static_cast<float>(r) * toFeet, SP = static_cast<float>(sp) * toFeet,
                            B = static_cast<float>(b) * toFeet;
                const FullFlow full = fullFlow(s.ISHAPE[k], R, SP, B, s.XMANN[k], s.SLOPE[k]);
                // The new section's capacity as the analysis finds one, under
                // the criteria for new conduits, in the output flow unit.
                if (d.redesigned)
                    d.capNew = fitFloat(CAPAC(s, R, SP, B, s.XMANN[k], s.SLOPE[k], s.ISHAPE[k], 2) /
                                        s.CONV[s.IUNITS[5]][5]);
                if (full.Q > 0.0) {
                    d.capFull = fitFloat(static_cast<float>(full.Q / flowOut));
                    d.velFull = fitFloat(static_cast<float>(full.V / speedOut));
                    const double q = static_cast<double>(s.QTOT[k]) * flowOut;
                    const NormalFlow n = normalFlow(q, full.Q, s.ISHAPE[k], R, SP, B, s.XMANN[k], s.SLOPE[k]);
                    if (uniform) (*uniform)[k] = {true, R, SP, B, q, full, n};
                    if (n.found) {
                        d.qRatio = q / full.Q;
                        d.depthRatio = n.ratio;
                        d.velDesign = fitFloat(static_cast<float>(n.V / speedOut));
                        f[DEEP] = above(n.ratio, limitFor(c.maxDepthRatio, r, 0.75));
                        f[HIGHVEL] = above(*d.velDesign, c.maxVelocity);
                    } else {
                        // More than the section carries full: it runs surcharged.
                        f[DEEP] = true;
                    }
                    const std::optional<double>& v = c.velocityAtFull ? d.velFull : d.velDesign;
                    f[LOWVEL] = v && below(*v, c.minVelocity);
                }
            }
        }
    };
    constexpr int BLOCK = 256;  // conduits a task judges
    const std::size_t blocks = static_cast<std::size_t>(s.MAXC + BLOCK - 1) / BLOCK;
    const auto block = [&](std::size_t b) {
        const int from = static_cast<int>(b) * BLOCK + 1, to = std::min(s.MAXC, from + BLOCK - 1);
        for (int k = from; k <= to; ++k) one(k);
    };
    if (spread && blocks > 1) {
        spread(blocks, block);
    } else {
        for (std::size_t b = 0; b < blocks; ++b) block(b);
    }
    // A gravity conduit smaller than a gravity conduit discharging into it;
    // with inverts, an outlet high above the outgoing invert (a drop), and
    // a larger outgoing conduit whose 0.8-depth point stands above the
    // incoming one's, so that the smaller one is held back by the larger.
    const double elevOut = s.CONV[s.IUNITS[1]][1];
    for (int k = 1; k <= s.MAXC; ++k) {
        const int t = gravity[k] ? s.ITO[k] : 0;
        if (t <= 0 || !gravity[t]) continue;
        if (rise[t] < rise[k]) failed[t][DECREASE] = true;
        if (s.SLOPMD || adverse(s, k) || adverse(s, t)) continue;
        const double outlet = invertFt(s, s.DNELEV[k]), inlet = invertFt(s, s.UPELEV[t]);
        failed[k][DROP] = atLeast((outlet - inlet) / elevOut, c.dropHeight);
        if (rise[t] > rise[k]) {
            const double pointK =
                outlet + c.crownMatch * fullHeight(s.ISHAPE[k], static_cast<float>(rise[k]) * toFeet,
                                                   static_cast<float>(span[k]) * toFeet);
            const double pointT =
                inlet + c.crownMatch * fullHeight(s.ISHAPE[t], static_cast<float>(rise[t]) * toFeet,
                                                  static_cast<float>(span[t]) * toFeet);
            if (above(pointT, pointK)) failed[t][CROWN] = true;
        }
    }
    const std::vector<std::string>& codes = checkCodes();
    for (int k = 1; k <= s.MAXC; ++k)
        if (designs[k].judged)
            for (int i = 0; i < NCODES; ++i)
                if (failed[k][i]) designs[k].checks.push_back(codes[i]);
    return designs;
}

// An empty text is refused, as split returns one empty part for it. After a refusal sizes may hold
// the values read so far.
bool readCatalogue(const std::string& text, std::vector<double>& sizes, std::string& why) {
    sizes.clear();
    for (const std::string& part : split(text, ',')) {
        double size = 0.0;
        if (!number(part, size) || size < 1.0 || size > 32767.0 || size != std::floor(size)) {
            why = "catalogue sizes are whole numbers from 1 to 32767, not " +
                  (part.empty() ? std::string("an empty size") : part);
            return false;
        }
        // Judge takes the first size large enough, so an unsorted list would give it too large a
        // pipe.
        if (!sizes.empty() && size <= sizes.back()) {
            why = "catalogue sizes must ascend";
            return false;
        }
        sizes.push_back(size);
    }
    return true;
}

bool readCriteria(const std::vector<std::string>& lines, const std::string& file, CriteriaSet& set,
                  std::string& why) {
    std::vector<std::string> seen;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string text = trim(lines[i].substr(0, lines[i].find('#')));
        std::string reason;
        const auto fail = [&](const std::string& r) {
            const long line = static_cast<long>(i) + 1;
            why = file;
            why.append(":").append(I(widthFor(1, line), line)).append(": ").append(r);
            return false;
        };
        if (text.empty()) continue;
        const std::size_t eq = text.find('=');
        if (eq == std::string::npos) return fail("not key = value: " + text);
        const std::string key = trim(text.substr(0, eq)), value = trim(text.substr(eq + 1));
        for (const std::string& k : seen)
            if (k == key) return fail(key + " given twice");
        double v = 0.0;
        const auto inRange = [&](std::optional<double>& field, double lowest, bool above, double highest) {
            if (!number(value, v) || v < lowest || (above && v == lowest) || v > highest) return false;
            field = v;
            return true;
        };
        const auto at = [&](std::optional<double>& field, double lowest, bool above, const char* rule) {
            if (inRange(field, lowest, above, HUGE_VAL)) return true;
            reason = key + " must be a number " + rule + ", not " + value;
            return false;
        };
        const std::string word = key.substr(0, key.find_first_of(" \t"));
        if (key == "min_velocity") {
            if (!inRange(set.minVelocity, 0.0, false, HUGE_VAL))
                return fail("min_velocity must be a number of 0 or more, not " + value);
        } else if (key == "max_velocity") {
            if (!inRange(set.maxVelocity, 0.0, true, HUGE_VAL))
                return fail("max_velocity must be a number above 0, not " + value);
        } else if (key == "max_depth_ratio") {
            // One ratio for every size, or a table by size.
            SizeTable rows;
            std::optional<double> one;
            if (value.find(':') != std::string::npos) {
                if (!sizeRows(key, "ratio", true, 1.0, value, rows, reason)) return fail(reason);
            } else if (inRange(one, 0.0, true, 1.0)) {
                rows = {{1.0, *one}};
            } else {
                return fail("max_depth_ratio must be a number above 0 and at most 1, not " + value);
            }
            set.maxDepthRatio = rows;
        } else if (key == "min_size") {
            if (!inRange(set.minSize, 0.0, false, HUGE_VAL))
                return fail("min_size must be a number of 0 or more, not " + value);
        } else if (key == "min_cover" || key == "min_freeboard" || key == "manhole_loss" ||
                   key == "force_main_min_velocity") {
            std::optional<double>& field = key == "min_cover"       ? set.minCover
                                           : key == "min_freeboard" ? set.minFreeboard
                                           : key == "manhole_loss"  ? set.manholeLoss
                                                                    : set.forceMainMinVelocity;
            if (!at(field, 0.0, false, "of 0 or more")) return fail(reason);
        } else if (key == "max_depth" || key == "drop_height" || key == "anchor_slope" ||
                   key == "force_main_max_velocity") {
            std::optional<double>& field = key == "max_depth"      ? set.maxDepth
                                           : key == "drop_height"  ? set.dropHeight
                                           : key == "anchor_slope" ? set.anchorSlope
                                                                   : set.forceMainMaxVelocity;
            if (!at(field, 0.0, true, "above 0")) return fail(reason);
        } else if (key == "crown_match_depth") {
            if (!inRange(set.crownMatch, 0.0, false, 1.0))
                return fail("crown_match_depth must be a number from 0 to 1, not " + value);
        } else if (key == "hgl_sections") {
            if (value != "existing" && value != "redesigned")
                return fail("hgl_sections must be existing or redesigned, not " + value);
            set.hglExisting = value == "existing";
        } else if (word == "outfall_level") {
            const std::string name = trim(key.substr(word.size()));
            if (name.empty())
                return fail("outfall_level needs the outfall's name: outfall_level NAME = ELEV");
            if (!number(value, v) || std::fabs(v) > 1.0e6)
                return fail("outfall_level " + name + " must be an elevation, a number, not " + value);
            const long line = static_cast<long>(i) + 1;
            set.outfallLevels.push_back({name, file + ":" + I(widthFor(1, line), line), v});
        } else if (key == "manhole_spacing") {
            SizeTable rows;
            if (!sizeRows(key, "length", false, HUGE_VAL, value, rows, reason)) return fail(reason);
            set.spacing = rows;
        } else if (key == "velocity_at") {
            if (value != "full" && value != "design")
                return fail("velocity_at must be full or design, not " + value);
            set.velocityAtFull = value == "full";
        } else if (key == "min_slope") {
            SizeTable rows;
            if (!sizeRows(key, "slope", false, HUGE_VAL, value, rows, reason)) return fail(reason);
            set.minSlope = rows;
        } else if (key == "catalogue") {
            std::vector<double> sizes;
            if (!readCatalogue(value, sizes, reason)) return fail(reason);
            set.catalogue = sizes;
        } else {
            return fail("unknown key " + key);
        }
        seen.push_back(key);
    }
    return true;
}

bool readCriteriaFile(FileSystem& fs, const std::string& name, CriteriaSet& set, std::string& why) {
    std::string text, reason;
    if (!fs.readWhole(name, CRITERIA_LIMIT, text, reason)) {
        why = "cannot read the criteria file " + name + (fs.exists(name) ? " (" + reason + ")" : "");
        return false;
    }
    std::vector<std::string> lines;
    for (std::size_t from = 0; from < text.size();) {
        std::size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(from, end - from));
        if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
        from = end + 1;
    }
    return readCriteria(lines, name, set, why);
}

Criteria criteriaFor(const State& s, const CriteriaSet& set) {
    Criteria c = defaultCriteria(s);
    if (set.minVelocity) c.minVelocity = *set.minVelocity;
    if (set.velocityAtFull) c.velocityAtFull = *set.velocityAtFull;
    if (set.maxVelocity) c.maxVelocity = *set.maxVelocity;
    if (set.maxDepthRatio) c.maxDepthRatio = *set.maxDepthRatio;
    if (set.minSize) c.minSize = *set.minSize;
    if (set.minSlope) c.minSlope = *set.minSlope;
    if (set.catalogue) c.catalogue = *set.catalogue;
    if (set.minCover) c.minCover = *set.minCover;
    if (set.maxDepth) c.maxDepth = *set.maxDepth;
    if (set.minFreeboard) c.minFreeboard = *set.minFreeboard;
    if (set.manholeLoss) c.manholeLoss = *set.manholeLoss;
    if (set.hglExisting) c.hglExisting = *set.hglExisting;
    if (set.spacing) c.spacing = *set.spacing;
    if (set.dropHeight) c.dropHeight = *set.dropHeight;
    if (set.anchorSlope) c.anchorSlope = *set.anchorSlope;
    if (set.crownMatch) c.crownMatch = *set.crownMatch;
    if (set.forceMainMinVelocity) c.forceMainMinVelocity = *set.forceMainMinVelocity;
    if (set.forceMainMaxVelocity) c.forceMainMaxVelocity = *set.forceMainMaxVelocity;
    return c;
}

bool outfallLevels(const State& s, const CriteriaSet& set, Criteria& c, std::string& why) {
    c.outfallLevel.clear();
    for (const OutfallLevelLine& o : set.outfallLevels) {
        const Slot root = outfallSlot(s, o.name);
        if (root == 0) {
            why = o.where + ": no outfall " + o.name + " in the data file";
            return false;
        }
        c.outfallLevel[root] = o.level;
    }
    return true;
}

void judgeLevels(const State& s, const Criteria& c, const GradeLine& grade,
                 const std::unordered_map<std::string, double>* rim, std::vector<Design>& designs) {
    const float toFeet = s.CONV[s.IUNITS[3]][3] / 12.0f;
    const double elevFt = s.CONV[s.IUNITS[1]][1];
    // A rim is not known without the names file's, nor in slope mode, whose
    // levels are relative to each outfall's invert and cannot meet the ground.
    const auto rimOf = [&](const std::string& node) -> std::optional<double> {
        if (rim == nullptr || s.SLOPMD) return std::nullopt;
        const auto it = rim->find(typedName(node));
        return it == rim->end() ? std::nullopt : std::optional<double>(it->second);
    };
    const std::size_t slots = std::min(designs.size(), static_cast<std::size_t>(s.MAXC) + 1);
    for (std::size_t k = 1; k < slots; ++k) {
        Design& d = designs[k];
        if (!d.judged) continue;
        d.rimUp = rimOf(s.UPNODE[k]);
        d.rimDn = rimOf(s.DNNODE[k]);
        if (!s.SLOPMD) {
            // The crown of the section that carries the flow; the wall's
            // thickness is not known, so cover is the rim over the crown.
            const float r = static_cast<float>(d.redesigned ? d.newRise : s.RISE[k]) * toFeet;
            const float sp = static_cast<float>(d.redesigned ? d.newSpan : s.SPAN[k]) * toFeet;
            const double height = fullHeight(s.ISHAPE[k], r, sp) / elevFt;
            const double up = written(s.UPELEV[k]), dn = written(s.DNELEV[k]);
            if (d.rimUp) d.coverUp = *d.rimUp - (up + height);
            if (d.rimDn) d.coverDn = *d.rimDn - (dn + height);
            const bool shallow =
                (d.coverUp && below(*d.coverUp, c.minCover)) || (d.coverDn && below(*d.coverDn, c.minCover));
            const bool deep = (d.rimUp && above(*d.rimUp - up, c.maxDepth)) ||
                              (d.rimDn && above(*d.rimDn - dn, c.maxDepth));
            if (shallow) addCheck(d, MINCOVER);
            if (deep) addCheck(d, MAXDEPTH);
        }
        if (!grade.computed || k >= grade.conduit.size() || !grade.conduit[k].computed) continue;
        const ConduitGrade& g = grade.conduit[k];
        if (!grade.relative) {
            d.hglUp = g.hglUp;
            d.hglDn = g.hglDn;
        }
        d.waterUp = g.depthUp;
        d.waterDn = g.depthDn;
        d.surchargeUp = g.surchargeUp;
        // A force main runs full by design, and its upstream level is the
        // pump's discharge: it is not judged by its grade line.
        if (!g.forceMain && (above(g.hglUp, g.crownUp) || above(g.hglDn, g.crownDn))) addCheck(d, SURCHARGED);
        if (grade.relative) continue;
        // The manhole at the upstream end, and an outfall's with the
        // conduits that enter it.
        const auto judgeManhole = [&](const std::optional<double>& ground, double level, bool upstream) {
            if (!ground) return;
            if (upstream) d.freeboardUp = *ground - level;
            if (above(level, *ground))
                addCheck(d, FLOODS);
            else if (below(*ground - level, c.minFreeboard))
                addCheck(d, FREEBOARD);
        };
        if (k < grade.manhole.size()) judgeManhole(d.rimUp, grade.manhole[k], true);
        const Slot t = s.ITO[k];
        if (t > 0 && s.ITO[t] == 0 && static_cast<std::size_t>(t) < grade.manhole.size())
            judgeManhole(d.rimDn, grade.manhole[t], false);
    }
}

bool anyFails(const std::vector<Design>& designs) {
    for (const Design& d : designs)
        if (!d.checks.empty()) return true;
    return false;
}

std::vector<std::string> checkSummary(State& s, const std::vector<Design>& designs) {
    return checkSummary(resultsTable(s, designs), designs);
}

}  // namespace gravo
