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

enum Code { ADVERSE, FLAT, LOWVEL, HIGHVEL, DEEP, SMALL, DECREASE, PUMP, CATALOGUE, NCODES };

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
    return s.IPUMP[k] == 1 && !(s.SLOPE[k] > 0.0f);
}

bool forceMain(const State& s, int k) {
    return s.IPUMP[k] > 0 && !adverse(s, k);
}

// A slot that holds a conduit: neither free nor a root entry.
bool conduit(const State& s, int k) {
    return s.UPNODE[k].find_first_not_of(' ') != std::string::npos &&
           s.DNNODE[k].find_first_not_of(' ') != std::string::npos;
}

// A dimension enlarged by PCT percent, rounded up to a whole unit; exact,
// since both are whole numbers.
int enlarged(int dim, int pct) {
    const long n = static_cast<long>(dim) * (100 + pct);
    return static_cast<int>(n > 0 ? (n + 99) / 100 : n / 100);
}

double minSlopeFor(const Criteria& c, double size) {
    if (c.minSlope.empty()) return 0.0;
    double slope = c.minSlope.front().second;
    for (const auto& row : c.minSlope)
        if (row.first <= size) slope = row.second;
    return slope;
}

// One number of a criteria value: plain decimal, finite.
bool number(const std::string& text, double& v) {
    if (text.empty() || text.find_first_of(" \t") != std::string::npos) return false;
    for (char ch : text)
        if (!(std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == 'e' || ch == 'E' ||
              ch == '-' || ch == '+'))
            return false;
    char* end = nullptr;
    v = std::strtod(text.c_str(), &end);
    return *end == '\0' && std::isfinite(v);
}

std::string trim(const std::string& text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = text.find(sep, from);
        parts.push_back(trim(text.substr(from, at - from)));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

bool slopeRows(const std::string& text, std::vector<std::pair<double, double>>& rows, std::string& why) {
    rows.clear();
    for (const std::string& part : split(text, ',')) {
        const std::size_t colon = part.find(':');
        double size = 0.0, slope = 0.0;
        if (colon == std::string::npos || !number(trim(part.substr(0, colon)), size) ||
            !number(trim(part.substr(colon + 1)), slope) || size <= 0.0 || slope < 0.0) {
            why = "min_slope rows are size:slope, a size above 0 and a slope of 0 or more, not " +
                  (part.empty() ? std::string("an empty row") : part);
            return false;
        }
        if (!rows.empty() && size <= rows.back().first) {
            why = "min_slope sizes must ascend";
            return false;
        }
        rows.emplace_back(size, slope);
    }
    return true;
}

}  // namespace

const std::vector<std::string>& checkCodes() {
    static const std::vector<std::string> CODES = {"adverse-slope", "flat-slope",      "low-velocity",
                                                   "high-velocity", "deep-flow",       "below-min-size",
                                                   "size-decrease", "pump-overloaded", "over-catalogue"};
    return CODES;
}

Criteria defaultCriteria(const State& s) {
    Criteria c;
    const bool metricSpeed = s.IUNITS[2] == 2, metricSize = s.IUNITS[3] == 2;
    c.minVelocity = metricSpeed ? 0.6 : 2.0;
    c.maxVelocity = metricSpeed ? 3.0 : 10.0;
    c.minSize = metricSize ? 20.0 : 8.0;
    for (const auto& row : SLOPES)
        c.minSlope.emplace_back(metricSize ? row.first * 2.54 : row.first, row.second);
    return c;
}

std::vector<Design> judge(const State& s, const Criteria& c) {
    std::vector<Design> designs(static_cast<std::size_t>(s.MAXC) + 1);
    const float toFeet = s.CONV[s.IUNITS[3]][3] / 12.0f;
    const double flowOut = s.CONV[s.IUNITS[5]][5];
    const double speedOut = s.CONV[s.IUNITS[2]][2];
    std::vector<int> rise(designs.size(), 0);  // the rise of the section that carries the flow
    std::vector<char> gravity(designs.size(), 0);
    std::vector<std::array<bool, NCODES>> failed(designs.size());

    for (int k = 1; k <= s.MAXC; ++k) {
        if (!conduit(s, k)) continue;
        Design& d = designs[k];
        std::array<bool, NCODES>& f = failed[k];
        f.fill(false);
        d.judged = true;
        if (forceMain(s, k)) {
            // The pump sets the flow: only whether it can take what arrives.
            f[PUMP] = s.QTOT[k] > s.CAPOLD[k];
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
            d.minSlope = minSlopeFor(c, r);
            f[SMALL] = below(r, c.minSize);
            if (adverse(s, k)) {
                // Its inverts rise: no gravity figures, and no slope check
                // beside the one that names the fault.
                f[ADVERSE] = true;
            } else {
                f[FLAT] = below(writtenSlope(s, k), d.minSlope);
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
                    if (n.found) {
                        d.qRatio = q / full.Q;
                        d.depthRatio = n.ratio;
                        d.velDesign = fitFloat(static_cast<float>(n.V / speedOut));
                        f[DEEP] = above(n.ratio, c.maxDepthRatio);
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
    }
    // A gravity conduit smaller than a gravity conduit discharging into it.
    for (int k = 1; k <= s.MAXC; ++k) {
        const int t = gravity[k] ? s.ITO[k] : 0;
        if (t > 0 && gravity[t] && rise[t] < rise[k]) failed[t][DECREASE] = true;
    }
    const std::vector<std::string>& codes = checkCodes();
    for (int k = 1; k <= s.MAXC; ++k)
        if (designs[k].judged)
            for (int i = 0; i < NCODES; ++i)
                if (failed[k][i]) designs[k].checks.push_back(codes[i]);
    return designs;
}

bool readCatalogue(const std::string& text, std::vector<double>& sizes, std::string& why) {
    sizes.clear();
    for (const std::string& part : split(text, ',')) {
        double size = 0.0;
        if (!number(part, size) || size < 1.0 || size > 32767.0 || size != std::floor(size)) {
            why = "catalogue sizes are whole numbers from 1 to 32767, not " +
                  (part.empty() ? std::string("an empty size") : part);
            return false;
        }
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
        if (key == "min_velocity") {
            if (!inRange(set.minVelocity, 0.0, false, HUGE_VAL))
                return fail("min_velocity must be a number of 0 or more, not " + value);
        } else if (key == "max_velocity") {
            if (!inRange(set.maxVelocity, 0.0, true, HUGE_VAL))
                return fail("max_velocity must be a number above 0, not " + value);
        } else if (key == "max_depth_ratio") {
            if (!inRange(set.maxDepthRatio, 0.0, true, 1.0))
                return fail("max_depth_ratio must be a number above 0 and at most 1, not " + value);
        } else if (key == "min_size") {
            if (!inRange(set.minSize, 0.0, false, HUGE_VAL))
                return fail("min_size must be a number of 0 or more, not " + value);
        } else if (key == "velocity_at") {
            if (value != "full" && value != "design")
                return fail("velocity_at must be full or design, not " + value);
            set.velocityAtFull = value == "full";
        } else if (key == "min_slope") {
            std::vector<std::pair<double, double>> rows;
            if (!slopeRows(value, rows, reason)) return fail(reason);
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
    return c;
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
