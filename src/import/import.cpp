// gravo-import: the columns of a pipe table, their checks, the names of the
// manholes and the cards of the data file written from them.
#include "import/import.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>

#include "core/version.h"
#include "import/table.h"
#include "platform/csv.h"
#include "platform/format.h"

namespace gravo {

namespace {

// The columns gravo-import knows, each with the other names GIS layers and
// asset tables give it. A header is matched without regard to case, with
// blanks and hyphens read as underscores.
enum Col {
    C_ID,
    C_UP,
    C_DN,
    C_UPINV,
    C_DNINV,
    C_SLOPE,
    C_SHAPE,
    C_RISE,
    C_SPAN,
    C_BOT,
    C_N,
    C_LENGTH,
    C_INFLOW,
    C_POP,
    C_FPC,
    C_UPP,
    C_INFILT,
    C_PUMP,
    C_SUB,
    C_UPX,
    C_UPY,
    C_DNX,
    C_DNY,
    C_COUNT
};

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

// The column a normalised name is, or -1.
int columnNamed(const std::string& h) {
    for (int k = 0; k < C_COUNT; ++k) {
        if (h == COLUMNS[k].name) return k;
        for (const char* a : COLUMNS[k].aliases)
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

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

// A number as a table gives it: the whole cell, finite.
bool number(const std::string& cell, double& v) {
    const std::string t = trim(cell);
    if (t.empty()) return false;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size() && std::isfinite(v);
}

// The largest whole numbers the data file's entries hold.
constexpr double SHORT_MAX = 32767.0;
constexpr double LONG_MAX_CARD = 2147483583.0;

// The section keywords a card's first field is read as by its first four
// letters: a manhole name beginning with one cannot start a conduit record.
const std::set<std::string> KEYWORDS = {"INFI", "MANN", "FLPC", "PEAK", "POPU", "TYPE",
                                        "COND", "REDE", "FCAP", "FDEP", "SUBS", "SLOP"};

// Whether GRAVO can hold a manhole ID as its name: at most 8 printable
// characters without a blank, starting with a letter (so that it is not read
// as a number), and not starting with a section keyword.
bool holdable(const std::string& id) {
    if (id.empty() || id.size() > 8 || !std::isalpha(static_cast<unsigned char>(id[0]))) return false;
    for (char c : id)
        if (c <= ' ' || c > '~') return false;
    std::string head = id.substr(0, 4);
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return KEYWORDS.count(head) == 0;
}

// One pipe as checked, in the units of the data file.
struct Pipe {
    std::size_t row = 0;
    std::string id, up, dn;
    double upInv = 0, dnInv = 0, slope = 0;
    std::string shape = "CIRC";
    long dims[3] = {0, 0, 0};
    double n = 0;  // 0 = the subsystem's default
    long length = 0;
    long inflow = 0, pop = 0, infilt = 0, pump = 0;
    double fpc = 0, upp = 0;
    int sub = 1;
    bool hasUpXY = false, hasDnXY = false;
    Point upXY, dnXY;
};

struct Problems {
    std::string file;
    std::vector<std::string> lines;
    void add(std::size_t row, const std::string& column, const std::string& reason) {
        lines.push_back(file + ":" + std::to_string(row) + ": " + column + ": " + reason);
    }
};

std::string shapeWord(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    s = trim(s);
    static const std::map<std::string, std::string> words = {
        {"CIRC", "CIRC"}, {"CIRCULAR", "CIRC"},   {"RECT", "RECT"}, {"RECTANGULAR", "RECT"},
        {"OBLO", "OBLO"}, {"OBLONG", "OBLO"},     {"TRAP", "TRAP"}, {"TRAPEZOIDAL", "TRAP"},
        {"TRIA", "TRIA"}, {"TRIANGULAR", "TRIA"}, {"HORS", "HORS"}, {"HORSESHOE", "HORS"},
        {"", "CIRC"}};
    const auto it = words.find(s);
    return it == words.end() ? "" : it->second;
}

// The length of a line in its plane's units: every part, segment by segment.
double lineLength(const PipeRow& r) {
    double total = 0.0;
    for (const auto& part : r.parts)
        for (std::size_t i = 1; i < part.size(); ++i)
            total += std::hypot(part[i].x - part[i - 1].x, part[i].y - part[i - 1].y);
    return total;
}

// The cards of the defaults file, as key = value lines.
struct Defaults {
    std::vector<std::string> cards;      // every card but the peaking's, in the file's order
    std::vector<std::string> peakCards;  // the peaking table or equation; empty = none
    bool infiltration = false;           // some subsystem's infiltration rate is above 0
};

// The peaking curves of sewer design that the data file's peaking equation,
// (C1 + C2 X^C3) / (C4 + C5 X^C6) with X the population in thousands, holds
// exactly, by the names --peaking and the defaults file give them.
struct PeakingMethod {
    const char* name;
    const char* coefficients;  // C1 to C6 as the PEAK EQUA card gives them
};
const PeakingMethod PEAKING_METHODS[] = {
    // Harmon: 1 + 14 / (4 + X^0.5) = (18 + X^0.5) / (4 + X^0.5).
    {"harmon", "18 1 .5 4 1 .5"},
    // Babbitt: 5 / X^0.2; C2 = 0 leaves the numerator 5, C4 = 0 the denominator X^0.2.
    {"babbitt", "5 0 0 0 1 .2"},
    // Gifft: 5 / X^(1/6), the exponent to the seven digits a coefficient is held with.
    {"gifft", "5 0 0 0 1 .1666667"},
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

std::string peakingCard(const PeakingMethod& m) {
    return std::string("PEAK EQUA ") + m.coefficients;
}

// The text of a number as a card gives it: F with DECIMALS, or in
// exponent form when that field would lose it.
std::string cardNumber(double v, int decimals) {
    // A whole number is written without the point the F field would give it.
    if (decimals == 0 && std::fabs(v) < 2e9) return trim(I(12, std::lround(v)));
    std::string f = trim(F(24, decimals, v));
    if (f.find('*') != std::string::npos || (v != 0.0 && std::strtod(f.c_str(), nullptr) == 0.0))
        f = trim(E(14, 6, v));
    return f;
}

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

// Reads the defaults file: subsystem defaults as "infiltration = S RATE ...",
// "manning = S N ...", "fpc = S FLOW ..." (or a single value for every
// subsystem), "peak = F1 F2 ...", "population = P1 P2 ...",
// "peak_equation = C1 ... C6" or "peaking = NAME" (one of them), and criteria
// rows "fcapac = [OLD|NEW] ..." and "fdepth = [OLD|NEW] ...". Blank lines and
// lines starting with # are passed over.
void readDefaults(const std::string& file, const std::string& text, const std::set<int>& subsystems,
                  Defaults& d, Problems& p) {
    std::istringstream in(text);
    std::string line;
    std::size_t lineNo = 0;
    std::vector<double> peak, popu;
    std::size_t peakLine = 0;
    std::size_t equationLine = 0, namedLine = 0;  // lines of peak_equation and peaking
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
        if (key == "infiltration" || key == "manning" || key == "fpc") {
            if (!numbersOf(value, v) || v.empty()) {
                own.add(lineNo, key, "not a list of numbers");
                continue;
            }
            std::vector<std::pair<int, double>> pairs;
            if (v.size() == 1) {
                for (int sub : subsystems) pairs.push_back({sub, v[0]});
            } else if (v.size() % 2 != 0) {
                own.add(lineNo, key, "not pairs of a subsystem and its value");
                continue;
            } else {
                for (std::size_t i = 0; i < v.size(); i += 2)
                    pairs.push_back({static_cast<int>(v[i]), v[i + 1]});
                bool good = true;
                for (std::size_t i = 0; i < v.size(); i += 2)
                    if (v[i] != std::floor(v[i]) || v[i] < 1 || v[i] > 20) good = false;
                if (!good) {
                    own.add(lineNo, key, "a subsystem number is not a whole number from 1 to 20");
                    continue;
                }
            }
            bool good = true;
            for (const auto& pr : pairs)
                if (key == "infiltration" && pr.second > 0.0) d.infiltration = true;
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
            const std::string word = key == "infiltration" ? "INFI" : key == "manning" ? "MANN" : "FLPC";
            for (std::size_t first = 0; first < pairs.size(); first += 5) {
                std::string card = A(4, word) + X(6);
                for (std::size_t i = first; i < std::min(first + 5, pairs.size()); ++i) {
                    card += " " + trim(I(2, pairs[i].first)) + " ";
                    card += key == "manning" ? cardNumber(pairs[i].second, 5)
                                             : trim(I(11, std::lround(pairs[i].second)));
                }
                d.cards.push_back(card);
            }
        } else if (key == "peak" || key == "population") {
            auto& list = key == "peak" ? peak : popu;
            if (!numbersOf(value, list) || list.empty() || list.size() > 7) {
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
            if (key == "peak") peakLine = lineNo;
        } else if (key == "peak_equation") {
            if (!numbersOf(value, v) || v.size() != 6) {
                own.add(lineNo, key, "not six numbers");
                continue;
            }
            std::string card = "PEAK EQUA";
            for (double c : v) card += " " + cardNumber(c, 3);
            d.peakCards.push_back(card);
            equationLine = lineNo;
        } else if (key == "peaking") {
            const PeakingMethod* m = peakingMethod(value);
            if (!m) {
                own.add(lineNo, key, "unknown method \"" + value + "\" (" + peakingMethodNames() + ")");
                continue;
            }
            d.peakCards.push_back(peakingCard(*m));
            namedLine = lineNo;
        } else if (key == "fcapac" || key == "fdepth") {
            std::string card = key == "fcapac" ? "FCAPAC" : "FDEPTH";
            std::string upper = value.substr(0, 3);
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if ((upper == "OLD" || upper == "NEW") && (value.size() == 3 || value[3] == ' ')) {
                card += " " + upper;
                value = value.substr(3);
            }
            // Fraction, size, ..., fraction: at most ten fractions, and a size
            // after the last one only after the tenth.
            if (!numbersOf(value, v) || v.empty() || v.size() > 20 || (v.size() % 2 == 0 && v.size() != 20)) {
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
            for (std::size_t i = 0; i < v.size(); ++i) card += " " + cardNumber(v[i], i % 2 == 0 ? 2 : 1);
            d.cards.push_back(card);
        } else {
            own.add(lineNo, key, "not a key gravo-import knows");
        }
    }
    if (!peak.empty() || !popu.empty()) {
        if (peak.size() != popu.size()) {
            own.add(peakLine ? peakLine : lineNo, "population",
                    "the peaking table needs one population for each factor");
        } else {
            std::string pk = "PEAK" + X(6), po = "POPULATION";
            for (std::size_t i = 0; i < peak.size(); ++i) {
                pk += " " + cardNumber(peak[i], 2);
                po += " " + cardNumber(popu[i], 0);
            }
            d.peakCards.push_back(pk);
            d.peakCards.push_back(po);
        }
    }
    // One peaking: a named method beside a table or an equation would leave
    // the reader to pick one of them.
    if (namedLine && (peakLine || equationLine))
        own.add(namedLine, "peaking", "a peaking table or peak_equation is given too: give one of them");
    for (auto& l : own.lines) p.lines.push_back(l);
}

}  // namespace

bool parseImportArgs(const std::vector<std::string>& argv, ImportArgs& args, std::string& why) {
    std::set<std::string> seen;
    bool options = true;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        std::string a = argv[i];
        if (!options || a.size() < 2 || a[0] != '-') {
            rest.push_back(a);
            continue;
        }
        if (a == "--") {
            options = false;
            continue;
        }
        std::string name = a, value;
        bool inlineValue = false;
        const auto eq = a.find('=');
        if (a.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
            inlineValue = true;
        }
        if (name == "--help" || name == "--version" || name == "--slope-mode" || name == "--strict") {
            if (inlineValue) {
                why = name + " takes no value";
                return false;
            }
            if (name == "--help") args.help = true;
            if (name == "--version") args.version = true;
            if (name == "--slope-mode") args.slopeMode = true;
            if (name == "--strict") args.strict = true;
            continue;
        }
        if (name != "--units" && name != "--title" && name != "--defaults" && name != "--peaking" &&
            name != "-o" && name != "--output") {
            why = "unknown option " + name;
            return false;
        }
        if (name == "--output") name = "-o";
        if (!seen.insert(name).second) {
            why = name + " given twice";
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= argv.size()) {
                why = name + " needs a value";
                return false;
            }
            value = argv[++i];
        }
        if (name == "--units") {
            bool good = value.size() == 5;
            for (char c : value) good = good && (c == '1' || c == '2');
            if (!good) {
                why = "--units takes five digits, each 1 (english) or 2 (metric)";
                return false;
            }
            args.units = value;
        } else if (name == "--title") {
            bool good = value.size() <= 80;
            for (char c : value) good = good && c >= ' ' && c <= '~';
            if (!good) {
                why = "--title takes at most 80 plain printable characters";
                return false;
            }
            args.title = value;
        } else if (name == "--defaults") {
            args.defaults = value;
        } else if (name == "--peaking") {
            if (!peakingMethod(value)) {
                why = "--peaking takes " + peakingMethodNames();
                return false;
            }
            args.peaking = peakingMethod(value)->name;
        } else {
            args.output = value;
        }
    }
    if (args.help || args.version) return true;
    if (rest.size() != 1) {
        why = rest.empty() ? "no pipe table given" : "more than one pipe table given";
        return false;
    }
    args.pipes = rest[0];
    if (args.output.empty()) {
        why = "no data file given (-o DATAFILE)";
        return false;
    }
    if (args.output == args.pipes || args.output == args.defaults) {
        why = "the data file would replace an input";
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
    if (args.help) {
        out << IMUSE << "\n";
        return 0;
    }
    if (args.version) {
        out << IMPNAM << " " << VERSION() << "\n";
        return 0;
    }
    std::string text;
    if (!read(args.pipes, text)) {
        err << IMPNAM << ": cannot read " << args.pipes << "\n";
        return 1;
    }
    std::string lower = args.pipes;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto ends = [&](const std::string& s) {
        return lower.size() >= s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
    };
    const bool geo = ends(".geojson") || ends(".json");
    // A file that is no table at all gets one word on what it is, not a
    // problem on every line its reader would find.
    const std::string foreign = foreignTable(text, geo ? "a GeoJSON layer" : "a CSV table");
    if (!foreign.empty()) {
        err << args.pipes << ": " << foreign << "\n";
        return 1;
    }
    PipeTable table;
    std::vector<TableProblem> tableProblems;
    Problems p{args.pipes, {}};
    const bool read_ok = geo ? readGeoJson(text, table, tableProblems) : readCsv(text, table, tableProblems);
    for (const auto& t : tableProblems) p.add(t.row, t.column, t.reason);
    if (!read_ok) {
        for (const auto& l : p.lines) err << l << "\n";
        return 1;
    }

    // The columns: each known name or alias once. A name that is a column's
    // with a unit after it (diameter_mm, length_ft) is that column, its values
    // converted from the unit to the data set's.
    int at[C_COUNT];
    double scale[C_COUNT];  // data-set units per unit of the column's values
    std::fill(at, at + C_COUNT, -1);
    std::fill(scale, scale + C_COUNT, 1.0);
    std::vector<bool> used(table.header.size(), false);
    for (std::size_t c = 0; c < table.header.size(); ++c) {
        const std::string h = normalName(table.header[c]);
        int k = columnNamed(h);
        const LengthUnit* unit = nullptr;
        for (const LengthUnit& u : UNITS) {
            const std::string tail = std::string("_") + u.suffix;
            if (k >= 0 || h.size() <= tail.size() ||
                h.compare(h.size() - tail.size(), tail.size(), tail) != 0)
                continue;
            k = columnNamed(h.substr(0, h.size() - tail.size()));
            if (k >= 0) unit = &u;
        }
        if (k < 0) continue;
        used[c] = true;
        if (at[k] >= 0) {
            p.add(1, COLUMNS[k].name,
                  "given twice (as " + table.header[static_cast<std::size_t>(at[k])] + " and " +
                      table.header[c] + ")");
            continue;
        }
        at[k] = static_cast<int>(c);
        if (!unit) continue;
        if (COLUMNS[k].quantity == Q_NONE)
            p.add(
                1, table.header[c],
                std::string("ends in the unit ") + unit->suffix +
                    ", which gravo-import converts only for inverts, lengths, dimensions and upstream pipe");
        else
            scale[k] = unit->tenthsOfMm / dataSetUnit(COLUMNS[k].quantity, args.units);
    }
    std::vector<int> required = {C_UP, C_DN, C_UPINV, C_RISE};
    required.push_back(args.slopeMode ? C_SLOPE : C_DNINV);
    if (!args.slopeMode && !table.geometry) required.push_back(C_LENGTH);
    for (int k : required)
        if (at[k] < 0) p.add(1, COLUMNS[k].name, "missing: the table has no such column");
    // Known columns this table's mode passes over are not used either: a slope
    // beside inverts, a downstream invert beside a slope, and the manholes'
    // coordinates of a layer whose lines give them.
    std::vector<int> passedOver = {args.slopeMode ? C_DNINV : C_SLOPE};
    if (table.geometry) passedOver.insert(passedOver.end(), {C_UPX, C_UPY, C_DNX, C_DNY});
    for (int k : passedOver)
        if (at[k] >= 0) used[static_cast<std::size_t>(at[k])] = false;
    std::string unused;
    for (std::size_t c = 0; c < table.header.size(); ++c)
        if (!used[c]) unused += (unused.empty() ? "" : ", ") + table.header[c];
    if (!unused.empty() && !args.strict) err << args.pipes << ": columns not used: " << unused << "\n";
    const std::string refused = args.pipes + ":1: columns not used: " + unused + " (--strict)";
    if (!p.lines.empty()) {
        for (const auto& l : p.lines) err << l << "\n";
        if (!unused.empty() && args.strict) err << refused << "\n";
        return 1;
    }
    if (!unused.empty() && args.strict) p.lines.push_back(refused);

    // Each row checked into a pipe.
    std::vector<Pipe> pipes;
    std::map<std::string, int> subsystemOf;  // a subsystem's label and its number
    std::set<int> numbered;
    std::vector<std::pair<std::string, std::size_t>> labels;
    for (const PipeRow& r : table.rows) {
        Pipe q;
        q.row = r.row;
        auto cell = [&](int k) {
            return at[k] < 0 ? std::string() : trim(r.cells[static_cast<std::size_t>(at[k])]);
        };
        // A number of column K: required, or 0 when blank; false after a problem.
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
            v *= scale[k];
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
        double v = 0;
        if (num(C_UPINV, v, true)) {
            q.upInv = v;
            if (std::fabs(v) >= 1e6) {
                p.add(r.row, "up_invert",
                      cell(C_UPINV) + " cannot be held: an invert must lie within 999999");
                good = false;
            }
        } else {
            good = false;
        }
        if (args.slopeMode) {
            good = num(C_SLOPE, q.slope, true) && good;
        } else if (num(C_DNINV, v, true)) {
            q.dnInv = v;
            if (std::fabs(v) >= 1e6) {
                p.add(r.row, "dn_invert",
                      cell(C_DNINV) + " cannot be held: an invert must lie within 999999");
                good = false;
            }
        } else {
            good = false;
        }
        q.shape = shapeWord(cell(C_SHAPE));
        if (q.shape.empty()) {
            p.add(r.row, "shape",
                  "unknown shape \"" + cell(C_SHAPE) + "\" (CIRC, RECT, OBLO, TRAP, TRIA or HORS)");
            good = false;
        } else {
            const int count = q.shape == "CIRC" ? 1 : q.shape == "TRAP" ? 3 : 2;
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
        if (num(C_N, q.n, false) && !cell(C_N).empty() && !(q.n > 0.0 && q.n <= 0.08)) {
            p.add(r.row, "n",
                  cell(C_N) + " cannot be held: a Manning coefficient must be above 0 and at most 0.08");
            good = false;
        }
        if (cell(C_LENGTH).empty() && table.geometry && !r.parts.empty()) {
            if (!table.projected) {
                p.add(r.row, "length", "missing, and the layer's coordinates are longitude and latitude");
                good = false;
            } else {
                q.length = std::lround(lineLength(r));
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
        if (num(C_FPC, q.fpc, false) && (q.fpc < 0.0 || q.fpc > 1e7)) {
            p.add(r.row, "fpc",
                  cell(C_FPC) + " cannot be held: a flow per capita must be from 0 to 10000000");
            good = false;
        }
        if (num(C_UPP, q.upp, false) && (q.upp < 0.0 || q.upp > 1e6)) {
            p.add(r.row, "upp", cell(C_UPP) + " cannot be held: upstream pipe must be from 0 to 1000000");
            good = false;
        }
        // A pipe that does not fall is a force main only with its pump.
        if (good && q.pump == 0) {
            const bool falls =
                args.slopeMode
                    ? static_cast<float>(q.slope) > 0.0f
                    : static_cast<float>(std::strtod(trim(F(12, 3, q.upInv)).c_str(), nullptr)) >
                          static_cast<float>(std::strtod(trim(F(12, 3, q.dnInv)).c_str(), nullptr));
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
            numbered.insert(1);
        } else if (number(sub, sv) && sv == std::floor(sv) && sv >= 1 && sv <= 20) {
            q.sub = static_cast<int>(sv);
            numbered.insert(q.sub);
        } else {
            q.sub = 0;  // a label, numbered below
            if (!subsystemOf.count(sub)) {
                subsystemOf[sub] = 0;
                labels.push_back({sub, r.row});
            }
        }
        // Coordinates of the ends: the line's first and last points, or the columns.
        if (!r.parts.empty()) {
            q.hasUpXY = q.hasDnXY = true;
            q.upXY = r.parts.front().front();
            q.dnXY = r.parts.back().back();
        } else {
            double x, y;
            if (num(C_UPX, x, false) && num(C_UPY, y, false) && !cell(C_UPX).empty() &&
                !cell(C_UPY).empty()) {
                q.hasUpXY = true;
                q.upXY = {x, y};
            }
            if (num(C_DNX, x, false) && num(C_DNY, y, false) && !cell(C_DNX).empty() &&
                !cell(C_DNY).empty()) {
                q.hasDnXY = true;
                q.dnXY = {x, y};
            }
        }
        pipes.push_back(q);
    }
    // Labels take the numbers the table leaves free, in the order they appear.
    int next = 1;
    for (const auto& [label, row] : labels) {
        while (next <= 20 && numbered.count(next)) ++next;
        if (next > 20) {
            p.add(row, "subsystem", "more than 20 subsystems (\"" + label + "\" has no number left)");
            continue;
        }
        subsystemOf[label] = next;
        numbered.insert(next++);
    }
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        if (pipes[i].sub != 0) continue;
        const std::string label = trim(table.rows[i].cells[static_cast<std::size_t>(at[C_SUB])]);
        pipes[i].sub = subsystemOf[label];
    }

    // The network: one pipe leaving each manhole, and no closed loop.
    std::map<std::string, std::size_t> leaving;  // manhole -> its pipe
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        if (pipes[i].up.empty()) continue;
        const auto [it, fresh] = leaving.emplace(pipes[i].up, i);
        if (!fresh)
            p.add(pipes[i].row, "upnode",
                  "two pipes leave manhole " + pipes[i].up + " (the other on row " +
                      std::to_string(pipes[it->second].row) + ")");
    }
    std::vector<int> mark(pipes.size(), 0);  // 0 unseen, 1 on the path, 2 done
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        std::vector<std::size_t> path;
        std::size_t k = i;
        while (mark[k] == 0) {
            mark[k] = 1;
            path.push_back(k);
            const auto it = leaving.find(pipes[k].dn);
            if (it == leaving.end()) break;
            k = it->second;
            if (mark[k] == 1) {
                // Back on this path: the pipes from k on form a loop.
                std::size_t first = pipes[k].row;
                for (std::size_t j : path)
                    if (std::find(path.begin(), path.end(), k) <= std::find(path.begin(), path.end(), j))
                        first = std::min(first, pipes[j].row);
                p.add(first, "dnnode", "the pipes through manhole " + pipes[k].up + " form a closed loop");
                break;
            }
        }
        for (std::size_t j : path) mark[j] = 2;
    }

    Defaults defaults;
    if (!args.defaults.empty()) {
        std::string dtext;
        if (!read(args.defaults, dtext)) {
            err << IMPNAM << ": cannot read " << args.defaults << "\n";
            return 1;
        }
        readDefaults(args.defaults, dtext, numbered, defaults, p);
    }
    // The command line's method takes the place of the defaults file's peaking.
    if (!args.peaking.empty()) {
        if (!defaults.peakCards.empty() && p.lines.empty())
            err << IMPNAM << ": --peaking " << args.peaking << " takes the place of the peaking of "
                << args.defaults << "\n";
        defaults.peakCards = {peakingCard(*peakingMethod(args.peaking))};
    }
    if (!p.lines.empty()) {
        for (const auto& l : p.lines) err << l << "\n";
        err << IMPNAM << ": " << p.lines.size() << (p.lines.size() == 1 ? " problem" : " problems")
            << ", nothing written\n";
        return 1;
    }

    // Names: the IDs GRAVO can hold, else generated ones that no kept ID takes.
    std::vector<std::string> order;  // manholes in the order they first appear
    std::map<std::string, std::string> nameOf;
    std::map<std::string, Point> xy;
    std::set<std::string> taken;
    for (const Pipe& q : pipes)
        for (int e = 0; e < 2; ++e) {
            const std::string& id = e == 0 ? q.up : q.dn;
            if (!nameOf.count(id)) {
                nameOf[id] = "";
                order.push_back(id);
                if (holdable(id)) {
                    nameOf[id] = id;
                    taken.insert(id);
                }
            }
            if ((e == 0 ? q.hasUpXY : q.hasDnXY) && !xy.count(id)) xy[id] = e == 0 ? q.upXY : q.dnXY;
        }
    long serial = 0;
    for (const std::string& id : order) {
        if (!nameOf[id].empty()) continue;
        std::string name;
        // M and seven digits: the serial number with leading zeros.
        do {
            name = "M" + I(7, ++serial);
            std::replace(name.begin(), name.end(), ' ', '0');
        } while (taken.count(name));
        nameOf[id] = name;
        taken.insert(name);
    }

    // The data file.
    std::vector<std::string> recs = {"GRAVO", args.title.empty() ? args.pipes.substr(0, 80) : args.title,
                                     args.units};
    for (const auto& c : defaults.cards) recs.push_back(c);
    for (const auto& c : defaults.peakCards) recs.push_back(c);
    if (args.slopeMode) recs.push_back("SLOPE");
    std::vector<std::size_t> bySub(pipes.size());
    for (std::size_t i = 0; i < pipes.size(); ++i) bySub[i] = i;
    std::stable_sort(bySub.begin(), bySub.end(),
                     [&](std::size_t a, std::size_t b) { return pipes[a].sub < pipes[b].sub; });
    int current = 0;
    for (std::size_t i : bySub) {
        const Pipe& q = pipes[i];
        if (q.sub != current) {
            current = q.sub;
            recs.push_back("SUBSYSTEM " + trim(I(3, current)));
        }
        std::string card = A(8, nameOf[q.up]) + X(1) + A(8, nameOf[q.dn]);
        if (args.slopeMode)
            card += X(1) + cardNumber(q.slope, 7);
        else
            card += X(1) + cardNumber(q.upInv, 3) + X(1) + cardNumber(q.dnInv, 3);
        if (q.shape == "CIRC") {
            card += X(1) + trim(I(5, q.dims[0]));
        } else {
            card += X(1) + q.shape;
            for (int d = 0; d < (q.shape == "TRAP" ? 3 : 2); ++d) card += X(1) + trim(I(5, q.dims[d]));
        }
        if (q.n > 0.0) card += X(1) + cardNumber(q.n, 5);
        if (q.length > 0) card += X(1) + trim(I(5, q.length));
        recs.push_back(card);
        recs.push_back(I(11, q.inflow) + I(6, q.pop) + X(1) + A(12, cardNumber(q.fpc, 3)) + X(1) +
                       A(12, cardNumber(q.upp, 4)) + I(11, q.infilt) + I(11, q.pump));
    }

    // The names beside it: each manhole, then each pipe with an ID by the
    // name of its upstream manhole, which names the conduit in GRAVO.
    std::vector<std::string> names = {csvRecord({"kind", "id", "name", "x", "y"})};
    // The layer's coordinate system goes with the coordinates, so that the
    // results go back onto the map where the pipes were.
    if (!table.crs.empty()) names.push_back(csvRecord({"crs", table.crs, "", "", ""}));
    for (const std::string& id : order) {
        const bool at = xy.count(id) > 0;
        names.push_back(csvRecord({"manhole", id, nameOf[id], at ? cardNumber(xy[id].x, 3) : "",
                                   at ? cardNumber(xy[id].y, 3) : ""}));
    }
    for (const Pipe& q : pipes)
        if (!q.id.empty()) names.push_back(csvRecord({"pipe", q.id, nameOf[q.up], "", ""}));

    std::unique_ptr<OutFile> data = files.openWrite(args.output);
    std::unique_ptr<OutFile> map = data ? files.openWrite(args.output + ".names.csv") : nullptr;
    bool written = data && map;
    for (const auto& r : recs) written = written && data->writeLine(r);
    for (const auto& r : names) written = written && map->writeLine(r);
    written = written && data->commit() && map->commit();
    if (!written) {
        err << IMPNAM << ": cannot write " << args.output << "\n";
        return 1;
    }

    // What a default build of GRAVO holds: 1000 places for conduits and
    // outfalls together, and 20 outfalls.
    std::size_t outfalls = 0;
    for (const std::string& id : order)
        if (!leaving.count(id)) ++outfalls;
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
    bool populated = false, infiltrated = defaults.infiltration;
    for (const Pipe& q : pipes) {
        populated = populated || q.pop > 0;
        infiltrated = infiltrated || q.infilt > 0;
    }
    const bool unpeaked = populated && defaults.peakCards.empty();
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
    err << IMPNAM << ": " << pipes.size() << " conduits written to " << args.output << ", names to "
        << args.output << ".names.csv\n";
    return 0;
}

}  // namespace gravo
