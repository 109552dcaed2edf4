// gravo-import's steps: the columns of a pipe table and their checks, the
// subsystems, the network in the tables of a run, the names of the manholes,
// their rims and the manholes table, and the names file and data file
// written from them.
#include "import/import.h"

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "core/finish.h"
#include "core/version.h"
#include "import/table.h"
#include "network/rdfile.h"
#include "network/readback.h"
#include "network/store.h"
#include "network/struct.h"
#include "platform/csv.h"
#include "platform/digest.h"
#include "platform/format.h"

namespace gravo {

namespace {

// What a column measures, and so which unit digit of the data set a unit
// at the end of its name is converted to.
enum Quantity {
    Q_NONE,    // takes no unit from its name
    Q_ELEV,    // an elevation: feet or metres
    Q_LENGTH,  // a conduit length: feet or metres
    Q_SIZE,    // a cross-section dimension: inches or centimetres
    Q_UPP,     // upstream pipe: miles or kilometres
};

struct ColumnName {
    const char* name;
    Quantity quantity;
    std::vector<const char*> aliases;
};

const ColumnName COLUMNS[C_COUNT] = {
    {"id",
     Q_NONE,
     {"asset_id", "assetid", "pipe_id", "pipeid", "pipe_no", "link_id", "facilityid", "facility_id"}},
    {"upnode",
     Q_NONE,
     {"from", "us_node", "up_node", "usnode", "from_node", "start_node", "upstream", "upstream_node", "us_mh",
      "up_mh", "from_mh", "start_mh", "us_manhole", "upstream_mh", "upstream_manhole"}},
    {"dnnode",
     Q_NONE,
     {"to", "ds_node", "dn_node", "dsnode", "to_node", "end_node", "downstream", "downstream_node", "ds_mh",
      "dn_mh", "to_mh", "end_mh", "ds_manhole", "downstream_mh", "downstream_manhole"}},
    {"up_invert",
     Q_ELEV,
     {"us_invert", "upinvert", "from_invert", "us_il", "up_il", "inv_up", "us_inv", "up_inv", "usinvert",
      "invert_up", "start_invert", "upstream_invert", "us_invert_level"}},
    {"dn_invert",
     Q_ELEV,
     {"ds_invert", "dninvert", "to_invert", "ds_il", "dn_il", "inv_dn", "ds_inv", "dn_inv", "dsinvert",
      "invert_dn", "end_invert", "downstream_invert", "ds_invert_level"}},
    {"slope", Q_NONE, {"gradient", "grade", "pipe_slope"}},
    {"shape", Q_NONE, {"section", "pipe_shape", "shape_type"}},
    {"rise",
     Q_SIZE,
     {"diameter", "diam", "height", "size", "dia", "pipe_dia", "pipe_diam", "pipe_diameter", "pipe_size",
      "pipe_height"}},
    {"span", Q_SIZE, {"width", "pipe_width"}},
    {"bot", Q_SIZE, {"bottom", "bottom_width", "base_width"}},
    {"n",
     Q_NONE,
     {"manning", "mannings_n", "roughness", "manning_n", "mannings", "n_value", "nvalue",
      "manning_coefficient", "roughness_n"}},
    {"length", Q_LENGTH, {"len", "pipe_length", "pipe_len"}},
    {"inflow", Q_NONE, {"constant_inflow", "const_inflow"}},
    {"population",
     Q_NONE,
     {"pop", "pop_served", "population_served", "served_population", "served_pop", "persons_served"}},
    {"fpc", Q_NONE, {"flow_per_capita", "per_capita_flow", "per_capita"}},
    {"upp", Q_UPP, {"upstream_pipe"}},
    {"infiltration", Q_NONE, {"infilt", "infil", "infiltration_rate"}},
    {"pump", Q_NONE, {"pump_capacity", "pump_cap", "pump_rate"}},
    {"subsystem", Q_NONE, {"subsys", "sub_system"}},
    {"up_x", Q_NONE, {"us_x", "from_x", "start_x"}},
    {"up_y", Q_NONE, {"us_y", "from_y", "start_y"}},
    {"dn_x", Q_NONE, {"ds_x", "to_x", "end_x"}},
    {"dn_y", Q_NONE, {"ds_y", "to_y", "end_y"}},
    // The ground at each end, by the names of asset tables and GIS layers:
    // rim, ground, cover level (CL), before or after the end's mark.
    {"up_rim", Q_ELEV, {"us_rim",          "rim_up",          "rim_us",         "up_ground",
                        "us_ground",       "ground_up",       "ground_us",      "up_cl",
                        "us_cl",           "cl_up",           "cl_us",          "cover_level_up",
                        "cover_level_us",  "up_cover_level",  "us_cover_level", "ground_level_up",
                        "up_ground_level", "us_ground_level", "rim_level_up",   "us_rim_level",
                        "upstream_rim",    "upstream_ground", "from_rim",       "start_rim"}},
    {"dn_rim", Q_ELEV, {"ds_rim",          "rim_dn",
                        "rim_ds",          "dn_ground",
                        "ds_ground",       "ground_dn",
                        "ground_ds",       "dn_cl",
                        "ds_cl",           "cl_dn",
                        "cl_ds",           "cover_level_dn",
                        "cover_level_ds",  "dn_cover_level",
                        "ds_cover_level",  "ground_level_dn",
                        "dn_ground_level", "ds_ground_level",
                        "rim_level_dn",    "ds_rim_level",
                        "downstream_rim",  "downstream_ground",
                        "to_rim",          "end_rim"}},
};

// The columns of a manholes table: its ID as the pipes give it, its rim,
// and its place (a CSV table's; a layer gives its points).
const ColumnName MANHOLE_COLUMNS[M_COUNT] = {
    {"id",
     Q_NONE,
     {"mh_id", "mhid", "manhole_id", "manholeid", "node_id", "nodeid", "asset_id", "assetid", "facilityid",
      "facility_id", "manhole", "mh", "node", "mh_ref", "manhole_ref", "mh_no", "manhole_no"}},
    {"rim",
     Q_ELEV,
     {"rim_level", "rim_elev", "rim_elevation", "ground", "ground_level", "ground_elev", "ground_elevation",
      "cover_level", "cover", "cl", "surface_level"}},
    {"x", Q_NONE, {"easting", "x_coord", "coord_x", "xcoord", "point_x"}},
    {"y", Q_NONE, {"northing", "y_coord", "coord_y", "ycoord", "point_y"}},
};

// A column name as it is matched: lower case, with blanks, hyphens, dots and
// brackets read as underscores ("US IL (m)" is us_il_m), apostrophes left out
// ("Manning's n" is mannings_n), and no underscore doubled or at either end.
std::string normalName(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\'') continue;
        const bool gap = c == ' ' || c == '-' || c == '.' || c == '(' || c == ')' || c == '[' || c == ']' ||
                         c == '_' || c == '\t';
        if (gap) {
            if (!out.empty() && out.back() != '_') out += '_';
            continue;
        }
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (!out.empty() && out.back() == '_') out.pop_back();
    return out;
}

// The column of KNOWN (COUNT columns) a normalised name is, or -1.
int columnNamed(const std::string& h, const ColumnName* known, int count) {
    for (int k = 0; k < count; ++k) {
        if (h == known[k].name) return k;
        for (const char* a : known[k].aliases)
            if (h == a) return k;
    }
    return -1;
}

// The units a column name may end in, each in tenths of a millimetre so that
// the ratio of two of them is exact (a foot is 12 inches, not nearly).
struct LengthUnit {
    const char* suffix;
    double tenthsOfMm;
};
const LengthUnit UNITS[] = {{"mm", 10.0}, {"cm", 100.0}, {"m", 10000.0}, {"in", 254.0}, {"ft", 3048.0}};

// The data set's unit of a quantity, in tenths of a millimetre, by its digit.
double dataSetUnit(Quantity q, const std::string& digits) {
    const bool metric = [&] {
        switch (q) {
            case Q_ELEV:
                return digits[0] == '2';
            case Q_SIZE:
                return digits[2] == '2';
            default:
                return digits[1] == '2';
        }
    }();
    switch (q) {
        case Q_SIZE:
            return metric ? 100.0 : 254.0;
        case Q_UPP:
            return metric ? 10000000.0 : 16093440.0;
        default:
            return metric ? 10000.0 : 3048.0;
    }
}

// Cuts blanks and tabs at the ends and leaves those inside. With nothing else in the text, b is
// npos and the result is empty.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// A number as a table gives it: the whole cell, finite.
bool number(const std::string& cell, double& v) {
    // "12 m" fails because strtod stops before the end of the text. "inf", "nan" and "1e999" are
    // read to the end but are not finite. Apart from a blank cell, v is overwritten even when the
    // result is false.
    const std::string t = trim(cell);
    if (t.empty()) return false;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size() && std::isfinite(v);
}

// The largest whole numbers the data file's entries hold.
constexpr double SHORT_MAX = 32767.0;
// Bounds inflow, infiltration and pump in the table and infiltration in the defaults file. The
// messages of readDefaults repeat this number and 32767 as text, so they must change along with
// the constants.
constexpr double LONG_MAX_CARD = 2147483583.0;

// Whether GRAVO can hold a manhole ID as its name: at most 8 printable
// characters without a blank, starting with a letter (so that it is not read
// as a number), and not read as a card keyword by its first four letters in
// any case.
bool holdable(const std::string& id) {
    if (id.empty() || id.size() > 8 || !std::isalpha(static_cast<unsigned char>(id[0]))) return false;
    for (char c : id)
        if (c <= ' ' || c > '~') return false;
    std::string upper = id;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return !beginsLikeCard(upper);
}

// Whether single precision, in which GRAVO holds every real, holds V: 0, or
// a magnitude from the smallest normal number to the largest. A smaller one
// would be held as 0 or lose its digits, a larger one is no number at all.
bool singleHolds(double v) {
    const double m = std::fabs(v);
    return m == 0.0 || (m >= FLT_MIN && m <= FLT_MAX);
}

// The largest coordinate a names file takes: room for any plane's metres or
// feet, and a bound on what the pictures and maps draw from it.
constexpr double COORD_MAX = 1e9;

// The shape a cell names, as its index into SHAPNM (1 CIRC to 6 HORS); a
// blank cell is a circle; 0 for a shape GRAVO does not know.
int shapeOf(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    s = trim(s);
    static const std::map<std::string, int> words = {
        {"CIRC", 1}, {"CIRCULAR", 1},    {"RECT", 2}, {"RECTANGULAR", 2}, {"OBLO", 3}, {"OBLONG", 3},
        {"TRAP", 4}, {"TRAPEZOIDAL", 4}, {"TRIA", 5}, {"TRIANGULAR", 5},  {"HORS", 6}, {"HORSESHOE", 6},
        {"", 1}};
    const auto it = words.find(s);
    return it == words.end() ? 0 : it->second;
}

// The length of a line in its plane's units: every part, segment by segment,
// the bends and all.
double lineLength(const PipeRow& r) {
    // The points (0,0), (3,4) and (3,10) give 5 + 6 = 11. The gap between two parts is not
    // counted, and a part of one point adds nothing.
    double total = 0.0;
    for (const auto& part : r.parts)
        for (std::size_t i = 1; i < part.size(); ++i)
            total += std::hypot(part[i].x - part[i - 1].x, part[i].y - part[i - 1].y);
    return total;
}

// The peaking curves of sewer design that the data file's peaking equation,
// (C1 + C2 X^C3) / (C4 + C5 X^C6) with X the population in thousands, holds
// exactly, by the names --peaking and the defaults file give them.
struct PeakingMethod {
    const char* name;
    float coefficients[6];  // C1 to C6
};
const PeakingMethod PEAKING_METHODS[] = {
    // Harmon: 1 + 14 / (4 + X^0.5) = (18 + X^0.5) / (4 + X^0.5).
    {"harmon", {18, 1, .5f, 4, 1, .5f}},
    // Babbitt: 5 / X^0.2; C2 = 0 leaves the numerator 5, C4 = 0 the denominator X^0.2.
    {"babbitt", {5, 0, 0, 0, 1, .2f}},
    // Gifft: 5 / X^(1/6), the exponent as near as single precision holds it.
    {"gifft", {5, 0, 0, 0, 1, 1.0f / 6.0f}},
};

// The method of NAME, in any case; null for none.
const PeakingMethod* peakingMethod(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const PeakingMethod& m : PEAKING_METHODS)
        if (lower == m.name) return &m;
    return nullptr;
}

std::string peakingMethodNames() {
    return "harmon, babbitt or gifft";
}

// Appends to out and stops at the first bad word, leaving the numbers before it in out. Empty text
// succeeds with nothing added, so callers test for an empty list themselves.
bool numbersOf(const std::string& text, std::vector<double>& out) {
    std::string word;
    std::istringstream in(text);
    while (in >> word) {
        double v;
        if (!number(word, v)) return false;
        out.push_back(v);
    }
    return true;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A coordinate or a rim as the names file gives it: three decimals.
// A coordinate as the names file gives it: to the thousandth where that is
// the coordinate itself (a projected layer's metres or feet as surveyed),
// else every digit that reads back as it (a longitude and latitude, whose
// thousandth of a degree is some hundred metres, or a finer survey).
std::string coordinate(double v) {
    std::string thousandths = trim(F(24, 3, v));
    if (std::strtod(thousandths.c_str(), nullptr) == v) return thousandths;
    // Plain decimals, as the names file's readers take them; a value next to
    // 0 may need some 330 places.
    char text[400];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed);
    return r.ec == std::errc() ? std::string(text, r.ptr) : thousandths;
}

// A pipe's line as well-known text, each coordinate as the names file gives
// one: a LINESTRING of one part, a MULTILINESTRING of more.
std::string lineWkt(const std::vector<std::vector<Point>>& parts) {
    const auto part = [](const std::vector<Point>& points) {
        std::string t = "(";
        for (std::size_t i = 0; i < points.size(); ++i)
            t += (i ? ", " : "") + coordinate(points[i].x) + " " + coordinate(points[i].y);
        return t + ")";
    };
    if (parts.size() == 1) return "LINESTRING " + part(parts[0]);
    std::string t = "MULTILINESTRING (";
    for (std::size_t i = 0; i < parts.size(); ++i) t += (i ? ", " : "") + part(parts[i]);
    return t + ")";
}

// An elevation as the data file's columns take it: within 999999.
bool elevationHeld(double v) {
    return std::fabs(v) < 1e6;
}

// An elevation in thousandths, as the names file gives a rim: two figures
// are one when they are written alike.
long long thousandths(double v) {
    return std::llround(v * 1000.0);
}

// A console that shows nothing: STRUCT lists the outfalls as it links the
// network, which gravo-import reports in its own words.
class SilentConsole : public Console {
protected:
    bool getLine(std::string&) override { return false; }
    void put(const std::string&) override {}
    bool echoes() const override { return false; }
};

// The last part of a path: the names file records its data file by the
// name it has beside it.
std::string baseName(const std::string& name) {
    return name.substr(name.find_last_of('/') + 1);
}

// Finds the columns of KNOWN (COUNT of them) in HEADER, each name or alias
// once: AT[k] the index of column k (-1 = not there), SCALE[k] the factor
// that takes its values to the data set's unit (a name that is a column's
// with a unit after it, diameter_mm or length_ft, is that column, its
// values converted from the unit). USED marks the header's columns matched;
// the problems of the header go to P at row 1.
void matchHeader(const std::vector<std::string>& header, const ColumnName* known, int count,
                 const std::string& units, int* at, double* scale, std::vector<bool>& used, Problems& p) {
    std::fill(at, at + count, -1);
    std::fill(scale, scale + count, 1.0);
    used.assign(header.size(), false);
    for (std::size_t c = 0; c < header.size(); ++c) {
        const std::string h = normalName(header[c]);
        int k = columnNamed(h, known, count);
        const LengthUnit* unit = nullptr;
        for (const LengthUnit& u : UNITS) {
            const std::string tail = std::string("_") + u.suffix;
            if (k >= 0 || h.size() <= tail.size() ||
                h.compare(h.size() - tail.size(), tail.size(), tail) != 0)
                continue;
            k = columnNamed(h.substr(0, h.size() - tail.size()), known, count);
            if (k >= 0) unit = &u;
        }
        if (k < 0) continue;
        used[c] = true;
        if (at[k] >= 0) {
            p.add(1, known[k].name,
                  "given twice (as " + header[static_cast<std::size_t>(at[k])] + " and " + header[c] + ")");
            continue;
        }
        at[k] = static_cast<int>(c);
        if (!unit) continue;
        if (known[k].quantity == Q_NONE)
            p.add(
                1, header[c],
                std::string("ends in the unit ") + unit->suffix +
                    ", which gravo-import converts only for inverts, rims, lengths, dimensions and upstream "
                    "pipe");
        else
            scale[k] = unit->tenthsOfMm / dataSetUnit(known[k].quantity, units);
    }
}

// The header's columns not USED, in its order and spelling, ", " between them.
std::string unusedColumns(const std::vector<std::string>& header, const std::vector<bool>& used) {
    std::string unused;
    for (std::size_t c = 0; c < header.size(); ++c)
        if (!used[c]) unused += (unused.empty() ? "" : ", ") + header[c];
    return unused;
}

}  // namespace

const std::vector<Option>& importOptions() {
    static const std::vector<Option> table = {
        {"--units", 0, "CODE",
         "five digits, each 1 (english) or 2 (metric): elevations, lengths, sizes, flows, output"},
        {"--title", 0, "TEXT",
         "the data file's title (at most 80 plain characters; default the table's name)"},
        {"--slope-mode", 0, "", "the table gives slopes, not downstream inverts"},
        {"--defaults", 0, "FILE", "subsystem defaults, peaking and criteria as key = value lines"},
        {"--peaking", 0, "NAME", "a peaking curve: " + peakingMethodNames()},
        {"--layer", 0, "NAME", "the pipes' layer of a GIS data source (default: its only line layer)"},
        {"--manholes", 0, "FILE",
         "the manholes' rims (and places) as a table of id, rim, x, y or a point layer"},
        {"--manholes-layer", 0, "NAME",
         "the manholes' point layer, of --manholes FILE or else of the pipes' data source"},
        {"--strict", 0, "", "a column not used is a problem, not a warning"},
        {"--output", 'o', "DATAFILE", "the data file written (its names file beside it, DATAFILE.names.csv)"},
        {"--help", 0, "", "this help"},
        {"--version", 0, "", "the version"},
    };
    return table;
}

bool parseImportArgs(const std::vector<std::string>& argv, ImportArgs& args, std::string& why) {
    ParsedOptions o;
    if (!parseOptions(importOptions(), argv, o, why)) return false;
    args.help = o.has("--help");
    args.version = o.has("--version");
    args.slopeMode = o.has("--slope-mode");
    args.strict = o.has("--strict");
    args.defaults = o.value("--defaults");
    args.manholes = o.value("--manholes");
    args.layer = o.value("--layer");
    args.manholesLayer = o.value("--manholes-layer");
    args.output = o.value("--output");
    if (o.has("--units")) {
        const std::string value = o.value("--units");
        bool good = value.size() == 5;
        for (char c : value) good = good && (c == '1' || c == '2');
        if (!good) {
            why = "--units takes five digits, each 1 (english) or 2 (metric)";
            return false;
        }
        args.units = value;
    }
    if (o.has("--title")) {
        const std::string value = o.value("--title");
        bool good = value.size() <= 80;
        for (char c : value) good = good && c >= ' ' && c <= '~';
        if (!good) {
            why = "--title takes at most 80 plain printable characters";
            return false;
        }
        args.title = value;
    }
    if (o.has("--peaking")) {
        const PeakingMethod* m = peakingMethod(o.value("--peaking"));
        if (!m) {
            why = "--peaking takes " + peakingMethodNames();
            return false;
        }
        args.peaking = m->name;
    }
    if (args.help || args.version) return true;
    if (o.operands.size() != 1) {
        why = o.operands.empty() ? "no pipe table given" : "more than one pipe table given";
        return false;
    }
    args.pipes = o.operands[0];
    if (args.output.empty()) {
        why = "no data file given (-o DATAFILE)";
        return false;
    }
    return true;
}

std::string namesFileOf(const std::string& data) {
    return data + ".names.csv";
}

bool outputsApart(FileSystem& fs, const ImportArgs& args, std::string& why) {
    const std::string outputs[2] = {args.output, namesFileOf(args.output)};
    const std::string what[2] = {"the data file " + args.output,
                                 "the names file " + namesFileOf(args.output)};
    for (int k = 0; k < 2; ++k) {
        if (sameTarget(fs, outputs[k], args.pipes)) {
            why = what[k] + " would replace the pipe table " + args.pipes + " (they are one file)";
            return false;
        }
        if (!args.defaults.empty() && sameTarget(fs, outputs[k], args.defaults)) {
            why = what[k] + " would replace the defaults file " + args.defaults + " (they are one file)";
            return false;
        }
        if (!args.manholes.empty() && sameTarget(fs, outputs[k], args.manholes)) {
            why = what[k] + " would replace the manholes table " + args.manholes + " (they are one file)";
            return false;
        }
    }
    return true;
}

std::string Given::where() const {
    return file + ":" + std::to_string(row);
}

std::string Manholes::placeFrom(const std::string& id) const {
    const Place& q = xy.at(id);
    return (q.fromManholes ? manholesFile : pipesFile) + ":" + std::to_string(q.row);
}

void Problems::add(std::size_t row, const std::string& column, const std::string& reason) {
    lines.push_back(file + ":" + std::to_string(row) + ": " + column + ": " + reason);
}

void Problems::add(const Given& at, const std::string& reason) {
    lines.push_back(at.where() + ": " + at.column + ": " + reason);
}

namespace {

const char* kindName(GisGeometry g) {
    switch (g) {
        case GisGeometry::LINE:
            return "lines";
        case GisGeometry::POINT:
            return "points";
        case GisGeometry::OTHER:
            return "other shapes";
        case GisGeometry::NONE:
            break;
    }
    return "no geometry";
}

// The layers of a data source as a message lists them.
std::string layerList(const std::vector<GisLayerInfo>& layers) {
    std::string list;
    for (const GisLayerInfo& l : layers)
        list += (list.empty() ? "" : ", ") + l.name + " (" + kindName(l.geometry) + ", " +
                std::to_string(l.features) + (l.features == 1 ? " feature)" : " features)");
    return list;
}

// The layer of a data source of LAYERS that is to be read: LAYER, or the
// only one, or the only one of FEATURES. Empty, with the reason in WHY, when
// there is none or no one.
std::string pickLayer(const std::vector<GisLayerInfo>& layers, const std::string& layer, Features features,
                      const std::string& option, std::string& why) {
    if (!layer.empty()) {
        for (const GisLayerInfo& l : layers)
            if (l.name == layer) return l.name;
        why = "no layer " + layer + "; its layers: " + layerList(layers);
        return "";
    }
    if (layers.size() == 1) return layers[0].name;
    const GisGeometry wanted = features == Features::POINTS ? GisGeometry::POINT : GisGeometry::LINE;
    std::vector<std::string> fit;
    for (const GisLayerInfo& l : layers)
        if (l.geometry == wanted) fit.push_back(l.name);
    if (fit.size() == 1) return fit[0];
    why = (layers.empty() ? std::string("it holds no layer")
                          : (fit.empty() ? "no layer" : std::to_string(fit.size()) + " layers") + " of " +
                                kindName(wanted) + ": give the one to read with " + option +
                                "; its layers: " + layerList(layers));
    return "";
}

}  // namespace

bool readTable(const std::string& name, const std::string& layer, Features features, const ReadWhole& read,
               PipeTable& table, std::ostream& err) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (lower.size() > 1 && lower.back() == '/') lower.pop_back();
    const auto ends = [&](const std::string& s) {
        return lower.size() >= s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
    };
    const std::string what = features == Features::POINTS ? "manholes" : "pipes";
    // A file geodatabase is a folder, which GDAL reads by its path.
    const bool folder = ends(".gdb");
    std::string text, why;
    if (!folder && !read(name, text, why)) {
        err << IMPNAM << ": cannot read " << name << ": " << why << "\n";
        return false;
    }
    if (folder || gisTable(name, text, !layer.empty())) {
        if (*GDAL_MISSING) {
            err << name << ": " << GDAL_MISSING << "\n";
            return false;
        }
        // The file is read within the program's bounds and given to GDAL
        // from memory; a Shapefile takes its siblings (the fields, the index,
        // the coordinate system, the code page) beside it.
        GisMemory memory;
        std::string path = name;
        if (!folder) {
            // A file that only its name calls CSV goes to GDAL without the
            // name, or GDAL's CSV driver would take it line by line.
            const bool misnamed = (ends(".csv") || ends(".tsv") || ends(".txt")) && gisSignature(text);
            path = memory.hold(misnamed ? name.substr(0, name.size() - 4) : name, text);
            if (ends(".shp")) {
                const std::string stem = name.substr(0, name.size() - 4);
                const bool capitals = name.compare(name.size() - 3, 3, "SHP") == 0;
                for (const char* ext : {"shx", "dbf", "prj", "cpg"}) {
                    std::string e = ext;
                    if (capitals)
                        for (char& c : e) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                    std::string sibling, ignored;
                    if (read(stem + "." + e, sibling, ignored)) memory.hold(stem + "." + e, sibling);
                }
            }
        }
        std::vector<GisLayerInfo> layers;
        if (!gisLayers(path, layers, why)) {
            err << name << ": GDAL reads no layer from it: " << memory.named(why) << "\n";
            return false;
        }
        const std::string chosen = pickLayer(
            layers, layer, features, features == Features::POINTS ? "--manholes-layer" : "--layer", why);
        if (chosen.empty()) {
            err << name << ": " << why << "\n";
            return false;
        }
        GisLayer whole;
        if (!gisReadLayer(path, chosen, whole, why)) {
            err << name << ":" << chosen << ": " << memory.named(why) << "\n";
            return false;
        }
        table.source = name + ":" + chosen;
        std::vector<TableProblem> problems;
        const bool ok = tableOfLayer(whole, features, table, problems);
        Problems p{table.source, {}};
        for (const auto& t : problems) p.add(t.row, t.column, t.reason);
        for (const auto& l : p.lines) err << l << "\n";
        return ok;
    }
    // A file that is no table at all gets one word on what it is, not a
    // problem on every line its reader would find.
    const std::string foreign = foreignTable(text, "a CSV table", what);
    if (!foreign.empty()) {
        err << name << ": " << foreign << "\n";
        return false;
    }
    table.source = name;
    std::vector<TableProblem> problems;
    const bool ok = readCsv(text, table, problems);
    Problems p{name, {}};
    for (const auto& t : problems) p.add(t.row, t.column, t.reason);
    for (const auto& l : p.lines) err << l << "\n";
    return ok;
}

bool mapColumns(const PipeTable& table, const ImportArgs& args, Columns& columns, Problems& p) {
    const std::size_t before = p.lines.size();
    std::vector<bool> used;
    matchHeader(table.header, COLUMNS, C_COUNT, args.units, columns.at, columns.scale, used, p);
    std::vector<int> required = {C_UP, C_DN, C_UPINV, C_RISE};
    required.push_back(args.slopeMode ? C_SLOPE : C_DNINV);
    if (!args.slopeMode && !table.geometry) required.push_back(C_LENGTH);
    for (int k : required)
        if (columns.at[k] < 0) p.add(1, COLUMNS[k].name, "missing: the table has no such column");
    // Known columns this table's mode passes over are not used either: a slope
    // beside inverts, a downstream invert beside a slope, and the manholes'
    // coordinates of a layer whose lines give them.
    std::vector<int> passedOver = {args.slopeMode ? C_DNINV : C_SLOPE};
    if (table.geometry) passedOver.insert(passedOver.end(), {C_UPX, C_UPY, C_DNX, C_DNY});
    for (int k : passedOver)
        if (columns.at[k] >= 0) used[static_cast<std::size_t>(columns.at[k])] = false;
    columns.unused = unusedColumns(table.header, used);
    return p.lines.size() == before;
}

bool mapManholeColumns(const PipeTable& table, const ImportArgs& args, ManholeColumns& columns, Problems& p) {
    const std::size_t before = p.lines.size();
    std::vector<bool> used;
    matchHeader(table.header, MANHOLE_COLUMNS, M_COUNT, args.units, columns.at, columns.scale, used, p);
    for (int k : {M_ID, M_RIM})
        if (columns.at[k] < 0) p.add(1, MANHOLE_COLUMNS[k].name, "missing: the table has no such column");
    // A layer's points give the places.
    for (int k : {M_X, M_Y})
        if (table.geometry && columns.at[k] >= 0) used[static_cast<std::size_t>(columns.at[k])] = false;
    columns.unused = unusedColumns(table.header, used);
    return p.lines.size() == before;
}

std::vector<Pipe> checkRows(const PipeTable& table, const Columns& columns, const ImportArgs& args,
                            Problems& p) {
    // A pipe a row at most, reserved at once: a vector grown by doubling
    // would hold its old and new storage together while the rows are held.
    std::vector<Pipe> pipes;
    pipes.reserve(table.rows.size());
    const int* at = columns.at;
    for (const PipeRow& r : table.rows) {
        Pipe q;
        q.row = r.row;
        auto cell = [&](int k) {
            return at[k] < 0 ? std::string() : trim(r.cells[static_cast<std::size_t>(at[k])]);
        };
        // A number of column K: required, or 0 when blank; false after a
        // problem. Every real of the data file is held in single precision.
        auto num = [&](int k, double& v, bool needed) {
            const std::string c = cell(k);
            if (c.empty()) {
                if (needed) p.add(r.row, COLUMNS[k].name, "missing");
                v = 0.0;
                return !needed;
            }
            if (!number(c, v)) {
                p.add(r.row, COLUMNS[k].name, "\"" + c + "\" is not a number");
                return false;
            }
            v *= columns.scale[k];
            // The coordinates go to the names file, not to GRAVO's tables.
            const bool placing = k == C_UPX || k == C_UPY || k == C_DNX || k == C_DNY;
            if (!placing && !singleHolds(v)) {
                p.add(r.row, COLUMNS[k].name,
                      c + " cannot be held: GRAVO holds numbers from 1.2E-38 to 3.4E38 in magnitude");
                return false;
            }
            return true;
        };
        // A whole-number entry of the data file: rounded, within 0..MAX.
        auto whole = [&](int k, long& out, double max, bool needed) {
            double v;
            if (!num(k, v, needed)) return false;
            if (v < 0.0 || std::round(v) > max) {
                p.add(r.row, COLUMNS[k].name,
                      cell(k) + " cannot be held: the data file takes 0 to " +
                          trim(I(12, static_cast<long>(max))));
                return false;
            }
            out = std::lround(v);
            return true;
        };
        q.id = cell(C_ID);
        q.up = cell(C_UP);
        q.dn = cell(C_DN);
        if (q.up.empty()) p.add(r.row, "upnode", "missing");
        if (q.dn.empty()) p.add(r.row, "dnnode", "missing");
        if (!q.up.empty() && q.up == q.dn) p.add(r.row, "dnnode", "the same manhole as upnode");
        bool good = true;
        // An invert within 999999, as the data file's columns take it.
        auto invert = [&](int k, double& out) {
            double v = 0;
            if (!num(k, v, true)) return false;
            out = v;
            if (!elevationHeld(v)) {
                p.add(r.row, COLUMNS[k].name, cell(k) + " cannot be held: an invert must lie within 999999");
                return false;
            }
            return true;
        };
        good = invert(C_UPINV, q.upInv) && good;
        if (args.slopeMode)
            good = num(C_SLOPE, q.slope, true) && good;
        else
            good = invert(C_DNINV, q.dnInv) && good;
        // A rim: a blank cell is not known; a figure is held as an invert is.
        auto rim = [&](int k, bool& has, double& out) {
            double v = 0;
            if (cell(k).empty() || !num(k, v, false)) return;
            if (!elevationHeld(v)) {
                p.add(r.row, COLUMNS[k].name, cell(k) + " cannot be held: a rim must lie within 999999");
                return;
            }
            has = true;
            out = v;
        };
        rim(C_UPRIM, q.hasUpRim, q.upRim);
        rim(C_DNRIM, q.hasDnRim, q.dnRim);
        q.shape = shapeOf(cell(C_SHAPE));
        if (q.shape == 0) {
            p.add(r.row, "shape",
                  "unknown shape \"" + cell(C_SHAPE) + "\" (CIRC, RECT, OBLO, TRAP, TRIA or HORS)");
            good = false;
        } else {
            const int count = q.shape == 1 ? 1 : q.shape == 4 ? 3 : 2;
            const int dimCols[3] = {C_RISE, C_SPAN, C_BOT};
            for (int d = 0; d < count; ++d) {
                if (!whole(dimCols[d], q.dims[d], SHORT_MAX, true)) {
                    good = false;
                } else if (q.dims[d] < 1) {
                    p.add(r.row, COLUMNS[dimCols[d]].name, "a dimension must be at least 1");
                    good = false;
                }
            }
        }
        if (num(C_N, q.n, false) && !cell(C_N).empty() && !manningReadsBack(static_cast<float>(q.n))) {
            p.add(r.row, "n",
                  cell(C_N) + " cannot be held: a Manning coefficient must be above 0 and at most 0.08");
            good = false;
        }
        // The ends of a layer's line lie within the names file's range, or
        // the line has no length and no place on the map.
        bool placed = true;
        for (const auto& part : r.parts)
            for (const Point& pt : part)
                if (!(std::fabs(pt.x) <= COORD_MAX && std::fabs(pt.y) <= COORD_MAX)) placed = false;
        if (!placed) {
            p.add(r.row, "geometry", "a coordinate beyond 1000000000 in magnitude");
            good = false;
        }
        if (cell(C_LENGTH).empty() && table.geometry && !r.parts.empty()) {
            if (!table.projected) {
                p.add(r.row, "length", "missing, and the layer's coordinates are longitude and latitude");
                good = false;
            } else if (placed) {
                // The plane's units to the data set's unit of length, where
                // the layer names its units; else they are taken as the data
                // set's own.
                const double perUnit = table.metresPerUnit > 0.0
                                           ? table.metresPerUnit * 10000.0 / dataSetUnit(Q_LENGTH, args.units)
                                           : 1.0;
                const double length = lineLength(r) * perUnit;
                if (std::round(length) > SHORT_MAX) {
                    p.add(r.row, "length",
                          "the line is " + trim(F(24, 1, length)) +
                              " units long: the data file takes 0 to 32767");
                    good = false;
                } else {
                    q.length = std::lround(length);
                }
            }
        } else if (!whole(C_LENGTH, q.length, SHORT_MAX, !args.slopeMode)) {
            good = false;
        }
        if (good && (q.length == 1 || (q.length == 0 && !args.slopeMode))) {
            p.add(r.row, "length", "a length must be at least 2 whole units");
            good = false;
        }
        good = whole(C_INFLOW, q.inflow, LONG_MAX_CARD, false) && good;
        good = whole(C_POP, q.pop, SHORT_MAX, false) && good;
        good = whole(C_INFILT, q.infilt, LONG_MAX_CARD, false) && good;
        good = whole(C_PUMP, q.pump, LONG_MAX_CARD, false) && good;
        // The data file keeps a flow per capita and upstream pipe in whole
        // units (a value below .5 in the decimals it needs): .5 mile would
        // load as 1.
        auto wholeUnits = [&](int k, double v) {
            const float f = static_cast<float>(v);
            if (f < 0.5f || std::nearbyint(f) == f) return true;
            p.add(r.row, COLUMNS[k].name,
                  cell(k) + " cannot be held: the data file keeps a value of .5 or more in whole units");
            return false;
        };
        const auto ranged = [&](int k, double& v, double max, const std::string& what) {
            if (!num(k, v, false)) return false;
            if (v < 0.0 || v > max) {
                p.add(r.row, COLUMNS[k].name,
                      cell(k) + " cannot be held: " + what + " must be from 0 to " +
                          trim(I(12, static_cast<long>(max))));
                return false;
            }
            return wholeUnits(k, v);
        };
        good = ranged(C_FPC, q.fpc, 1e7, "a flow per capita") && good;
        good = ranged(C_UPP, q.upp, 1e6, "upstream pipe") && good;
        // A pipe that does not fall, as GRAVO holds its inverts, is a force
        // main only with its pump.
        if (good && q.pump == 0) {
            const bool falls = args.slopeMode ? static_cast<float>(q.slope) > 0.0f
                                              : static_cast<float>(q.upInv) > static_cast<float>(q.dnInv);
            if (!falls) {
                p.add(r.row, args.slopeMode ? "slope" : "dn_invert",
                      "the pipe does not fall and has no pump");
                good = false;
            }
        }
        if (good && args.slopeMode && (q.slope < 0.0 || q.slope >= 10.0)) {
            p.add(r.row, "slope", cell(C_SLOPE) + " cannot be held: a slope must be below 10");
            good = false;
        }
        const std::string sub = cell(C_SUB);
        double sv;
        if (sub.empty()) {
            q.sub = 1;
        } else if (number(sub, sv) && sv == std::floor(sv) && sv >= 1 && sv <= 20) {
            q.sub = static_cast<int>(sv);
        } else {
            q.sub = 0;  // a label, numbered with the others
            q.label = sub;
        }
        // Coordinates of the ends: the line's first and last points, or the columns.
        if (!r.parts.empty()) {
            q.hasUpXY = q.hasDnXY = placed;
            q.upXY = r.parts.front().front();
            q.dnXY = r.parts.back().back();
            if (placed) q.line = r.parts;
        } else {
            auto point = [&](int kx, int ky, Point& pt) {
                double x, y;
                if (cell(kx).empty() || cell(ky).empty() || !num(kx, x, false) || !num(ky, y, false))
                    return false;
                for (int k : {kx, ky})
                    if (std::fabs(k == kx ? x : y) > COORD_MAX) {
                        p.add(r.row, COLUMNS[k].name,
                              cell(k) + " cannot be held: a coordinate must lie within 1000000000");
                        return false;
                    }
                pt = {x, y};
                return true;
            };
            q.hasUpXY = point(C_UPX, C_UPY, q.upXY);
            q.hasDnXY = point(C_DNX, C_DNY, q.dnXY);
        }
        pipes.push_back(std::move(q));
    }
    return pipes;
}

std::set<int> numberSubsystems(std::vector<Pipe>& pipes, Problems& p) {
    std::set<int> numbered;
    std::vector<std::pair<std::string, std::size_t>> labels;  // each label and the row it first appears on
    std::unordered_map<std::string, int> numberOf;
    for (const Pipe& q : pipes) {
        if (q.sub != 0)
            numbered.insert(q.sub);
        else if (numberOf.emplace(q.label, 0).second)
            labels.push_back({q.label, q.row});
    }
    int next = 1;
    for (const auto& [label, row] : labels) {
        while (next <= MAXSUB && numbered.count(next)) ++next;
        if (next > MAXSUB) {
            p.add(row, "subsystem", "more than 20 subsystems (\"" + label + "\" has no number left)");
            continue;
        }
        numberOf[label] = next;
        numbered.insert(next++);
    }
    for (Pipe& q : pipes)
        if (q.sub == 0) q.sub = numberOf[q.label];
    return numbered;
}

Manholes nameManholes(const std::vector<Pipe>& pipes, const std::string& file) {
    Manholes m;
    std::unordered_set<std::string> taken;
    // A network has about a manhole a pipe: room for them at once, and each
    // ID looked up once where it is met.
    m.nameOf.reserve(pipes.size() + 1);
    m.xy.reserve(pipes.size() + 1);
    m.pipesFile = file;
    for (const Pipe& q : pipes)
        for (int e = 0; e < 2; ++e) {
            const std::string& id = e == 0 ? q.up : q.dn;
            if (id.empty()) continue;
            const auto [named, first] = m.nameOf.try_emplace(id);
            if (first) {
                m.order.push_back(id);
                if (holdable(id)) {
                    named->second = id;
                    taken.insert(id);
                }
            }
            if (e == 0 ? q.hasUpXY : q.hasDnXY) {
                m.xy.try_emplace(id, Place{e == 0 ? q.upXY : q.dnXY, q.row, false});
            }
        }
    long serial = 0;
    for (const std::string& id : m.order) {
        std::string& given = m.nameOf[id];
        if (!given.empty()) continue;
        std::string name;
        // M and seven digits: the serial number with leading zeros.
        do {
            name = "M" + I(7, ++serial);
            std::replace(name.begin(), name.end(), ' ', '0');
        } while (taken.count(name));
        given = name;
        taken.insert(name);
    }
    return m;
}

namespace {

// Takes the rim V given AT for the manhole ID, unless a rim given before is
// another figure (as the names file writes them): then both rows are named.
void offerRim(Manholes& m, const std::string& id, double v, const Given& at, Problems& p) {
    const auto it = m.rim.find(id);
    if (it == m.rim.end()) {
        m.rim[id] = {v, at};
        return;
    }
    if (thousandths(it->second.value) != thousandths(v))
        p.add(at, "manhole " + id + " has two rims: " + trim(F(24, 3, v)) + " here and " +
                      trim(F(24, 3, it->second.value)) + " on " + it->second.at.where());
}

// Whether a point lies beyond longitude and latitude, so that its
// coordinates can only be a plane's.
bool beyondDegrees(const Point& q) {
    return std::fabs(q.x) > 180.0 || std::fabs(q.y) > 90.0;
}

}  // namespace

void gatherRims(const std::vector<Pipe>& pipes, const std::string& file, Manholes& manholes, Problems& p) {
    for (const Pipe& q : pipes) {
        if (q.hasUpRim && !q.up.empty()) offerRim(manholes, q.up, q.upRim, {file, q.row, "up_rim"}, p);
        if (q.hasDnRim && !q.dn.empty()) offerRim(manholes, q.dn, q.dnRim, {file, q.row, "dn_rim"}, p);
    }
}

void takeManholes(const PipeTable& table, const ManholeColumns& columns, const ImportArgs& args,
                  Manholes& manholes, Problems& p, std::vector<std::string>& warnings) {
    const std::string file = table.source.empty() ? args.manholes : table.source;
    // The points go with the pipes' coordinates only in one coordinate
    // system: a layer that names another is placed nowhere.
    bool placing = true;
    if (!table.crs.empty()) {
        if (!manholes.crs.empty() && manholes.crs != table.crs) {
            warnings.push_back(file + ": warning: its coordinate system " + table.crs +
                               " is not the pipes' " + manholes.crs + ": its points are passed over");
            placing = false;
        } else if (manholes.xy.empty()) {
            manholes.crs = table.crs;
        }
    }
    // Each row as read; an ID of no manhole of the pipes is passed over
    // unjudged, since nothing of it is used.
    struct Entry {
        std::size_t row = 0;
        std::string id;
        bool hasRim = false, hasXY = false;
        double rim = 0;
        Point xy;
    };
    std::vector<Entry> entries;
    const int* at = columns.at;
    for (const PipeRow& r : table.rows) {
        auto cell = [&](int k) {
            return at[k] < 0 ? std::string() : trim(r.cells[static_cast<std::size_t>(at[k])]);
        };
        // A number of column K, or false after its problem.
        auto num = [&](int k, double& v) {
            if (!number(cell(k), v)) {
                p.add(r.row, MANHOLE_COLUMNS[k].name, "\"" + cell(k) + "\" is not a number");
                return false;
            }
            v *= columns.scale[k];
            return true;
        };
        Entry e;
        e.row = r.row;
        e.id = cell(M_ID);
        if (e.id.empty()) {
            p.add(r.row, "id", "missing");
            continue;
        }
        if (!manholes.nameOf.count(e.id)) {
            warnings.push_back(file + ":" + std::to_string(r.row) + ": warning: id: " + e.id +
                               " is no manhole of the pipes; the row is passed over");
            continue;
        }
        double v = 0;
        if (!cell(M_RIM).empty() && num(M_RIM, v)) {
            if (!singleHolds(v))
                p.add(
                    r.row, "rim",
                    cell(M_RIM) + " cannot be held: GRAVO holds numbers from 1.2E-38 to 3.4E38 in magnitude");
            else if (!elevationHeld(v))
                p.add(r.row, "rim", cell(M_RIM) + " cannot be held: a rim must lie within 999999");
            else {
                e.hasRim = true;
                e.rim = v;
            }
        }
        if (!r.parts.empty() && !r.parts[0].empty()) {
            e.xy = r.parts[0][0];
            e.hasXY = std::fabs(e.xy.x) <= COORD_MAX && std::fabs(e.xy.y) <= COORD_MAX;
            if (!e.hasXY) p.add(r.row, "geometry", "a coordinate beyond 1000000000 in magnitude");
        } else if (!table.geometry && !cell(M_X).empty() && !cell(M_Y).empty()) {
            e.hasXY = num(M_X, e.xy.x) && num(M_Y, e.xy.y);
            for (int k : {M_X, M_Y})
                if (e.hasXY && std::fabs(k == M_X ? e.xy.x : e.xy.y) > COORD_MAX) {
                    p.add(r.row, MANHOLE_COLUMNS[k].name,
                          cell(k) + " cannot be held: a coordinate must lie within 1000000000");
                    e.hasXY = false;
                }
        }
        entries.push_back(e);
    }
    // Two places of one manhole are one within the tolerance of their kind
    // of coordinates.
    bool plane = manholes.projected || table.projected;
    for (const auto& kept : manholes.xy) plane = plane || beyondDegrees(kept.second.xy);
    for (const Entry& e : entries) plane = plane || (e.hasXY && beyondDegrees(e.xy));
    const double tolerance = plane ? PLACE_TOLERANCE : PLACE_TOLERANCE_DEGREES;
    for (const Entry& e : entries) {
        if (e.hasRim) offerRim(manholes, e.id, e.rim, {file, e.row, "rim"}, p);
        if (!e.hasXY || !placing) continue;
        const auto kept = manholes.xy.find(e.id);
        if (kept == manholes.xy.end()) {
            manholes.xy[e.id] = {e.xy, e.row, true};
            manholes.manholesFile = file;
            continue;
        }
        const double apart = std::hypot(e.xy.x - kept->second.xy.x, e.xy.y - kept->second.xy.y);
        if (apart > tolerance)
            warnings.push_back(
                file + ":" + std::to_string(e.row) + ": warning: x, y: manhole " + e.id + " lies " +
                (plane ? trim(F(24, 3, apart)) + " units" : trim(F(24, 6, apart)) + " degrees") +
                " from its place on " + manholes.placeFrom(e.id) + " (more than " +
                (plane ? "1 unit" : ".00001 degree") + "): that place is kept");
    }
}

void checkRims(const std::vector<Pipe>& pipes, const ImportArgs& args, const Manholes& manholes,
               Problems& p) {
    // The highest invert of a pipe at each manhole, and that pipe's row.
    std::unordered_map<std::string, std::pair<double, std::size_t>> highest;
    const auto invertAt = [&](const std::string& id, double invert, std::size_t row) {
        const auto it = highest.find(id);
        if (!id.empty() && (it == highest.end() || invert > it->second.first)) highest[id] = {invert, row};
    };
    for (const Pipe& q : pipes) {
        invertAt(q.up, q.upInv, q.row);
        // With slopes the downstream invert is the fall along a length the table gives.
        if (!args.slopeMode)
            invertAt(q.dn, q.dnInv, q.row);
        else if (q.length > 0)
            invertAt(q.dn, q.upInv - q.slope * static_cast<double>(q.length), q.row);
    }
    for (const std::string& id : manholes.order) {
        const auto rim = manholes.rim.find(id);
        const auto invert = highest.find(id);
        if (rim == manholes.rim.end() || invert == highest.end()) continue;
        if (thousandths(rim->second.value) < thousandths(invert->second.first))
            p.add(rim->second.at, "manhole " + id + " has its rim " + trim(F(24, 3, rim->second.value)) +
                                      " below the invert " + trim(F(24, 3, invert->second.first)) +
                                      " of the pipe on " + p.file + ":" +
                                      std::to_string(invert->second.second) +
                                      ": the ground cannot lie below a pipe");
    }
}

DefaultsGiven readDefaults(const std::string& file, const std::string& text, const std::set<int>& subsystems,
                           State& s, Problems& p) {
    DefaultsGiven given;
    std::istringstream in(text);
    std::string line;
    std::size_t lineNo = 0;
    std::vector<double> peak, popu, equation;
    const PeakingMethod* named = nullptr;
    std::size_t peakLine = 0, equationLine = 0, namedLine = 0;
    Problems own{file, {}};
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (lineNo == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        const auto eq = t.find('=');
        if (eq == std::string::npos) {
            own.add(lineNo, "", "not a key = value line");
            continue;
        }
        const std::string key = normalName(trim(t.substr(0, eq)));
        std::string value = trim(t.substr(eq + 1));
        std::vector<double> v;
        // Every number of a line as single precision holds it.
        const auto held = [&](const std::vector<double>& list) {
            for (double x : list)
                if (!singleHolds(x)) {
                    own.add(lineNo, key, "a number beyond what GRAVO holds (1.2E-38 to 3.4E38 in magnitude)");
                    return false;
                }
            return true;
        };
        if (key == "infiltration" || key == "manning" || key == "fpc") {
            if (!numbersOf(value, v) || v.empty()) {
                own.add(lineNo, key, "not a list of numbers");
                continue;
            }
            // The subsystem numbers are judged before any is taken as one.
            std::vector<std::pair<int, double>> pairs;
            if (v.size() == 1) {
                for (int sub : subsystems) pairs.push_back({sub, v[0]});
            } else if (v.size() % 2 != 0) {
                own.add(lineNo, key, "not pairs of a subsystem and its value");
                continue;
            } else {
                bool good = true;
                for (std::size_t i = 0; i < v.size(); i += 2)
                    if (v[i] != std::floor(v[i]) || v[i] < 1 || v[i] > MAXSUB) good = false;
                if (!good) {
                    own.add(lineNo, key, "a subsystem number is not a whole number from 1 to 20");
                    continue;
                }
                for (std::size_t i = 0; i < v.size(); i += 2)
                    pairs.push_back({static_cast<int>(v[i]), v[i + 1]});
            }
            bool good = true;
            for (const auto& pr : pairs) {
                if (key == "manning" && !(pr.second > 0.0 && pr.second <= 1.0)) good = false;
                if (key != "manning" &&
                    !(pr.second >= 0.0 && pr.second <= (key == "fpc" ? SHORT_MAX : LONG_MAX_CARD)))
                    good = false;
            }
            if (!good) {
                own.add(lineNo, key,
                        key == "manning" ? "a Manning coefficient must be above 0 and at most 1"
                                         : "a value must be from 0 to " +
                                               std::string(key == "fpc" ? "32767" : "2147483583"));
                continue;
            }
            if (!held(v)) continue;
            for (const auto& [sub, x] : pairs) {
                if (key == "infiltration") s.SUBINF[sub] = static_cast<int32_t>(std::lround(x));
                if (key == "manning") s.SUBMAN[sub] = static_cast<float>(x);
                if (key == "fpc") s.SUBFPC[sub] = static_cast<int16_t>(std::lround(x));
            }
        } else if (key == "peak" || key == "population") {
            auto& list = key == "peak" ? peak : popu;
            list.clear();
            if (!numbersOf(value, list) || list.empty() || list.size() > NPEAK) {
                own.add(lineNo, key, "not a list of one to seven numbers");
                list.clear();
                continue;
            }
            bool ordered = true;
            for (std::size_t i = 1; i < list.size(); ++i)
                if (key == "peak" ? list[i] > list[i - 1] : list[i] < list[i - 1]) ordered = false;
            for (double x : list)
                if (!(x > 0.0) && key == "peak") ordered = false;
            if (!ordered) {
                own.add(lineNo, key,
                        key == "peak" ? "the factors must be above 0, each not greater than the one before"
                                      : "each population must not be smaller than the one before");
                list.clear();
                continue;
            }
            if (!held(list)) {
                list.clear();
                continue;
            }
            if (key == "peak") peakLine = lineNo;
        } else if (key == "peak_equation") {
            if (!numbersOf(value, v) || v.size() != 6) {
                own.add(lineNo, key, "not six numbers");
                continue;
            }
            if (!held(v)) continue;
            equation = v;
            equationLine = lineNo;
        } else if (key == "peaking") {
            const PeakingMethod* m = peakingMethod(value);
            if (!m) {
                own.add(lineNo, key, "unknown method \"" + value + "\" (" + peakingMethodNames() + ")");
                continue;
            }
            named = m;
            namedLine = lineNo;
        } else if (key == "fcapac" || key == "fdepth") {
            const std::string head = upper(value.substr(0, 3));
            int row = 0;  // 1 existing conduits, 2 new ones, 0 both
            if ((head == "OLD" || head == "NEW") && (value.size() == 3 || value[3] == ' ')) {
                row = head == "OLD" ? 1 : 2;
                value = value.substr(3);
            }
            // Fraction, size, ..., fraction: at most ten fractions, and a size
            // after the last one only after the tenth.
            if (!numbersOf(value, v) || v.empty() || v.size() > 2 * std::size_t{NCRIT} ||
                (v.size() % 2 == 0 && v.size() != 2 * std::size_t{NCRIT})) {
                own.add(lineNo, key, "not a row of fractions and sizes");
                continue;
            }
            bool good = true;
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (i % 2 == 0 && (v[i] < 0.3 || v[i] > 1.0)) good = false;
                if (i % 2 == 1 && (!(v[i] > 0.0) || (i >= 3 && v[i] < v[i - 2]))) good = false;
            }
            if (!good) {
                own.add(lineNo, key, "each fraction must be from 0.3 to 1.0, and the sizes must not fall");
                continue;
            }
            if (!held(v)) continue;
            // As the loader takes the card: point J's fraction and the size
            // below which it applies, a 0 size ending the row.
            for (int i = 1; i <= 2; ++i) {
                if (row != 0 && row != i) continue;
                s.ICRIT[i] = key == "fcapac" ? 1 : 2;
                for (std::size_t j = 0; 2 * j < v.size(); ++j) {
                    s.CRFRAC[i][j + 1] = static_cast<float>(v[2 * j]);
                    s.CRDIAM[i][j + 1] = 2 * j + 1 < v.size() ? static_cast<float>(v[2 * j + 1]) : 0.0f;
                }
            }
        } else {
            own.add(lineNo, key, "not a key gravo-import knows");
        }
    }
    if (!peak.empty() || !popu.empty()) {
        if (peak.size() != popu.size()) {
            own.add(peakLine ? peakLine : lineNo, "population",
                    "the peaking table needs one population for each factor");
        } else {
            initPeaking(s);
            for (std::size_t i = 0; i < peak.size(); ++i) {
                s.PKFAC[i + 1] = static_cast<float>(peak[i]);
                s.PKPOP[i + 1] = static_cast<float>(popu[i]);
            }
            given.peaking = true;
        }
    }
    if (!equation.empty() || named) {
        s.PKEQN = true;
        for (int j = 1; j <= 6; ++j)
            s.PKFAC[j] = named ? named->coefficients[j - 1] : static_cast<float>(equation[j - 1]);
        given.peaking = true;
    }
    // One peaking: a named method beside a table or an equation would leave
    // the reader to pick one of them.
    if (namedLine && (peakLine || equationLine))
        own.add(namedLine, "peaking", "a peaking table or peak_equation is given too: give one of them");
    for (int sub = 1; sub <= MAXSUB; ++sub) given.infiltration = given.infiltration || s.SUBINF[sub] > 0;
    for (auto& l : own.lines) p.lines.push_back(l);
    return given;
}

std::unique_ptr<State> networkState(Console& console, FileSystem& files, const std::vector<Pipe>& pipes,
                                    const Manholes& manholes) {
    // Room for every pipe and a root entry for each manhole that starts no
    // pipe: the tables never fill, so STRUCT never stops for their size.
    std::unordered_set<std::string> upstream;
    for (const Pipe& q : pipes) upstream.insert(q.up);
    std::size_t outfalls = 0;
    for (const std::string& id : manholes.order) outfalls += upstream.count(id) == 0;
    Capacity c{static_cast<int>(pipes.size() + outfalls) + 1, static_cast<int>(outfalls) + 1};
    c.grows = true;
    return std::make_unique<State>(console, files, c);
}

void buildNetwork(State& s, const std::vector<Pipe>& pipes, const Manholes& manholes, const ImportArgs& args,
                  Problems& p) {
    std::string title = args.title;
    if (title.empty()) {
        // The table's name, as plain printable characters.
        title = args.pipes.substr(0, 80);
        for (char& ch : title)
            if (ch < ' ' || ch > '~') ch = '?';
    }
    s.TITLE = title;
    s.TITLE.resize(80, ' ');
    for (int c = 1; c <= 5; ++c) s.IUNITS[c] = static_cast<int16_t>(args.units[c - 1] - '0');
    s.SLOPMD = args.slopeMode;
    const auto nameOf = [&](const std::string& id) {
        const auto it = manholes.nameOf.find(id);
        return it == manholes.nameOf.end() ? BLANK8 : A(8, it->second);
    };
    // Each pipe in the slot of its row, with what the loader copies in from
    // the subsystem's defaults where the row gives nothing.
    Slot k = 0;
    for (const Pipe& q : pipes) {
        ++k;
        const int sub = q.sub >= 1 && q.sub <= MAXSUB ? q.sub : 1;
        s.UPNODE[k] = nameOf(q.up);
        s.DNNODE[k] = nameOf(q.dn);
        s.UPELEV[k] = static_cast<float>(q.upInv);
        s.DNELEV[k] = static_cast<float>(q.dnInv);
        s.LENGTH[k] = static_cast<int16_t>(q.length);
        s.ISUB[k] = static_cast<int16_t>(sub);
        s.XMANN[k] = q.n > 0.0 ? static_cast<float>(q.n) : s.SUBMAN[sub];
        s.ISHAPE[k] = static_cast<int16_t>(q.shape >= 1 ? q.shape : 1);
        s.RISE[k] = static_cast<int16_t>(q.dims[0]);
        s.SPAN[k] = static_cast<int16_t>(q.dims[1]);
        s.BOT[k] = static_cast<int16_t>(q.dims[2]);
        s.INFLOW[k] = static_cast<int32_t>(q.inflow);
        s.IPOP[k] = static_cast<int16_t>(q.pop);
        s.FPC[k] = q.fpc > 0.0 ? static_cast<float>(q.fpc) : static_cast<float>(s.SUBFPC[sub]);
        s.UPP[k] = static_cast<float>(q.upp);
        s.INFILT[k] = q.infilt > 0 ? static_cast<int32_t>(q.infilt) : s.SUBINF[sub];
        s.IPUMP[k] = static_cast<int32_t>(q.pump);
        // A force main takes no infiltration.
        if (q.pump > 0) s.INFILT[k] = 0;
        if (args.slopeMode)
            s.SLOPE[k] = static_cast<float>(q.slope);
        else if (q.length > 0)
            computeSlope(s, s.UPELEV[k], s.DNELEV[k], s.LENGTH[k], s.SLOPE[k]);
    }
    s.NCOND = k;
    takeSlots(s, k);

    // STRUCT links the conduits; a conduit from a manhole another already
    // leaves is dropped (its name blanked), and a closed loop ends the
    // linking. Both are told at the rows of the table.
    std::unordered_map<std::string, std::size_t>
        firstLeaving;  // name -> the index of the first pipe leaving it
    for (std::size_t i = 0; i < pipes.size(); ++i)
        if (!pipes[i].up.empty()) firstLeaving.emplace(s.UPNODE[static_cast<Slot>(i) + 1], i);
    std::unordered_map<std::string, std::string> idOf;  // name -> ID
    for (const auto& [id, name] : manholes.nameOf) idOf[A(8, name)] = id;
    bool ended = false;
    try {
        STRUCT(s, k);
    } catch (const ProgramEnd&) {
        ended = true;
    }
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        const Slot slot = static_cast<Slot>(i) + 1;
        if (pipes[i].up.empty() || !isBlank(s.UPNODE[slot])) continue;
        const std::size_t other = firstLeaving[A(8, manholes.nameOf.at(pipes[i].up))];
        if (other == i) continue;
        p.add(pipes[i].row, "upnode",
              "two pipes leave manhole " + pipes[i].up + " (the other on row " +
                  std::to_string(pipes[other].row) + ")");
    }
    if (!ended) return;
    // The walk STRUCT stopped on is marked -1 in IORDER: it leads from where
    // it began into the loop. Its first conduit is the one no other marked
    // conduit discharges into, unless the walk began on the loop itself.
    std::set<Slot> walk, into;
    for (Slot i = 1; i <= k; ++i)
        if (s.IORDER[i] == -1) {
            walk.insert(i);
            into.insert(s.ITO[i]);
        }
    if (walk.empty()) {
        p.add(pipes.empty() ? 1 : pipes[0].row, "", "the network does not fit the tables of a run");
        return;
    }
    Slot start = *walk.begin();
    for (Slot i : walk)
        if (!into.count(i)) start = i;
    std::set<Slot> seen;
    Slot at = start;
    while (seen.insert(at).second) at = s.ITO[at];
    // AT is the first conduit met twice: the loop runs through its upstream manhole.
    std::size_t row = pipes[static_cast<std::size_t>(at) - 1].row;
    for (Slot j = s.ITO[at]; j != at; j = s.ITO[j])
        row = std::min(row, pipes[static_cast<std::size_t>(j) - 1].row);
    p.add(row, "dnnode", "the pipes through manhole " + idOf[s.UPNODE[at]] + " form a closed loop");
}

std::string namesText(const ImportArgs& args, const std::vector<Pipe>& pipes, const Manholes& manholes,
                      const std::string& dataText) {
    std::string text = csvRecord({"kind", "id", "name", "x", "y", "rim"}) + "\n";
    const auto record = [&](const std::vector<std::string>& fields) { text += csvRecord(fields) + "\n"; };
    // The data file these names belong to, by its name beside them and the
    // digest of its text: a data file written after them, or not written,
    // shows.
    record({"data", baseName(args.output), textDigest(dataText), "", "", ""});
    // The layer's coordinate system goes with the coordinates, so that the
    // results go back onto the map where the pipes were.
    if (!manholes.crs.empty()) record({"crs", manholes.crs, "", "", "", ""});
    for (const std::string& id : manholes.order) {
        const auto xy = manholes.xy.find(id);
        const bool at = xy != manholes.xy.end();
        const auto rim = manholes.rim.find(id);
        record({"manhole", id, manholes.nameOf.at(id), at ? coordinate(xy->second.xy.x) : "",
                at ? coordinate(xy->second.xy.y) : "",
                rim == manholes.rim.end() ? "" : trim(F(24, 3, rim->second.value))});
    }
    for (const Pipe& q : pipes) {
        if (!q.id.empty()) record({"pipe", q.id, manholes.nameOf.at(q.up), "", "", ""});
        if (!q.line.empty()) record({"line", q.id, manholes.nameOf.at(q.up), lineWkt(q.line), "", ""});
    }
    return text;
}

bool writeWhole(FileSystem& files, const std::string& name, std::string text, std::ostream& err) {
    std::unique_ptr<OutFile> out = files.openWrite(name);
    // The text is moved, not copied, into the file: a large data file or
    // names file is held once, not twice, while it is written.
    if (!out || !out->writeLines(std::move(text)) || !out->commit()) {
        err << IMPNAM << ": cannot write " << name << "\n";
        return false;
    }
    return true;
}

int importMain(const std::vector<std::string>& argv, const ReadWhole& read, FileSystem& files,
               std::ostream& out, std::ostream& err) {
    ImportArgs args;
    std::string why;
    if (!parseImportArgs(argv, args, why)) {
        err << IMPNAM << ": " << why << "\n" << IMUSE << "\n";
        return 2;
    }
    if (args.help || args.version) {
        out << (args.help ? optionsHelp(IMUSE, importOptions()) : IMPNAM + " " + VERSION() + "\n");
        if (!out.flush()) {
            err << IMPNAM << ": cannot write " << (args.help ? "the help" : "the version") << "\n";
            return 1;
        }
        return 0;
    }
    if (!outputsApart(files, args, why)) {
        err << IMPNAM << ": " << why << "\n" << IMUSE << "\n";
        return 2;
    }

    PipeTable table;
    if (!readTable(args.pipes, args.layer, Features::LINES, read, table, err)) return 1;
    const std::string& source = table.source;

    Problems p{source, {}};
    Columns columns;
    const bool mapped = mapColumns(table, args, columns, p);
    const std::string& unused = columns.unused;
    if (!unused.empty() && !args.strict) err << source << ": columns not used: " << unused << "\n";
    const std::string refused = source + ":1: columns not used: " + unused + " (--strict)";
    if (!mapped) {
        for (const auto& l : p.lines) err << l << "\n";
        if (!unused.empty() && args.strict) err << refused << "\n";
        return 1;
    }
    if (!unused.empty() && args.strict) p.lines.push_back(refused);

    std::vector<Pipe> pipes = checkRows(table, columns, args, p);
    // The rows' texts are all in the pipes now: their memory goes to the
    // manholes, the network and the files written from it.
    std::vector<PipeRow>().swap(table.rows);
    const std::set<int> subsystems = numberSubsystems(pipes, p);
    Manholes manholes = nameManholes(pipes, source);
    manholes.crs = table.crs;
    manholes.projected = table.projected;
    gatherRims(pipes, source, manholes, p);
    // The manholes table or layer, after the pipes whose manholes it names
    // (a layer of the pipes' own data source where only its layer is
    // given). Its warnings are told before the problems.
    std::vector<std::string> warnings;
    if (!args.manholes.empty() || !args.manholesLayer.empty()) {
        const std::string& file = args.manholes.empty() ? args.pipes : args.manholes;
        PipeTable points;
        if (!readTable(file, args.manholesLayer, Features::POINTS, read, points, err)) return 1;
        Problems own{points.source, {}};
        ManholeColumns mc;
        if (mapManholeColumns(points, args, mc, own)) takeManholes(points, mc, args, manholes, own, warnings);
        if (!mc.unused.empty()) {
            if (args.strict)
                own.add(1, "columns not used", mc.unused + " (--strict)");
            else
                warnings.insert(warnings.begin(), points.source + ": columns not used: " + mc.unused);
        }
        for (auto& l : own.lines) p.lines.push_back(l);
    }
    checkRims(pipes, args, manholes, p);
    for (const auto& w : warnings) err << w << "\n";
    SilentConsole console;
    std::unique_ptr<State> state = networkState(console, files, pipes, manholes);
    State& s = *state;
    // The defaults first, so that the conduits take their subsystem's
    // defaults as the loader gives them; their problems are told after the
    // network's.
    Problems defaultsProblems{args.defaults, {}};
    DefaultsGiven given;
    if (!args.defaults.empty()) {
        std::string dtext;
        if (!read(args.defaults, dtext, why)) {
            err << IMPNAM << ": cannot read " << args.defaults << ": " << why << "\n";
            return 1;
        }
        given = readDefaults(args.defaults, dtext, subsystems, s, defaultsProblems);
    }
    // The command line's method takes the place of the defaults file's peaking.
    if (!args.peaking.empty()) {
        if (given.peaking && p.lines.empty() && defaultsProblems.lines.empty())
            err << IMPNAM << ": --peaking " << args.peaking << " takes the place of the peaking of "
                << args.defaults << "\n";
        const PeakingMethod* m = peakingMethod(args.peaking);
        s.PKEQN = true;
        for (int j = 1; j <= 6; ++j) s.PKFAC[j] = m->coefficients[j - 1];
        given.peaking = true;
    }
    buildNetwork(s, pipes, manholes, args, p);
    for (auto& l : defaultsProblems.lines) p.lines.push_back(l);
    std::string data;
    if (p.lines.empty()) {
        // A card that STORE cannot write whole is the defaults' (every
        // conduit's field is held within its card).
        const std::string misfit = storeCards(s, data);
        if (!misfit.empty())
            p.add(0, "",
                  "the data file cannot hold it: " + trim(misfit.substr(misfit.find_first_not_of(" \a"))));
    }
    if (!p.lines.empty()) {
        for (const auto& l : p.lines) err << l << "\n";
        err << IMPNAM << ": " << p.lines.size() << (p.lines.size() == 1 ? " problem" : " problems")
            << ", nothing written\n";
        return 1;
    }

    // The network's tables have done their work once its cards are written:
    // they are let go before the names file is made beside the data file's
    // text, where the memory peaks.
    const std::size_t outfalls = static_cast<std::size_t>(s.NROOT);
    state.reset();

    // The names first, then the data file: a data file is never beside
    // names that were not written for it.
    const std::string names = namesFileOf(args.output);
    if (!writeWhole(files, names, namesText(args, pipes, manholes, data), err)) return 1;
    if (!writeWhole(files, args.output, std::move(data), err)) return 1;

    // What a default build of GRAVO holds: 1000 places for conduits and
    // outfalls together, and 20 outfalls.
    if (pipes.size() > 1000)
        err << IMPNAM << ": note: " << pipes.size()
            << " conduits, more than the 1000 of a default build of gravo (gravo-export and a larger build "
               "take it)\n";
    else if (pipes.size() + outfalls > 1000)
        err << IMPNAM << ": note: " << pipes.size() << " conduits and " << outfalls
            << " outfalls need more than the 1000 places of a default build of gravo\n";
    if (outfalls > 20)
        err << IMPNAM << ": note: " << outfalls
            << " outfalls, more than the 20 of a default build of gravo (gravo-export and a larger build "
               "take it)\n";
    // GRAVO peaks by a factor of 1 and adds no infiltration unless the data
    // file says otherwise, so the maximum analyses of such a file give the
    // average dry weather flow: worth a word, since nothing else shows it.
    bool populated = false, infiltrated = given.infiltration;
    for (const Pipe& q : pipes) {
        populated = populated || q.pop > 0;
        infiltrated = infiltrated || q.infilt > 0;
    }
    const bool unpeaked = populated && !given.peaking;
    if (unpeaked && !infiltrated)
        err << IMPNAM << ": warning: no peaking and no infiltration given: in " << args.output
            << " every peaking factor is 1 and the maximum wet weather flow is the average dry weather flow; "
               "give --peaking ("
            << peakingMethodNames() << ") and infiltration in a defaults file\n";
    else if (unpeaked)
        err << IMPNAM << ": warning: no peaking given: in " << args.output
            << " every peaking factor is 1 and the maximum dry weather flow is the average dry weather flow; "
               "give --peaking ("
            << peakingMethodNames() << ") or a peaking table in a defaults file\n";
    else if (!infiltrated)
        err << IMPNAM << ": warning: no infiltration given: in " << args.output
            << " the maximum wet weather flow is the maximum dry weather flow; give an infiltration column "
               "or "
               "infiltration in a defaults file\n";
    err << IMPNAM << ": " << pipes.size() << " conduits written to " << args.output << ", names to " << names
        << "\n";
    return 0;
}

}  // namespace gravo
