// The review page: plain HTML for what reads without the script (the
// counts and the first page of the attention list), the figures of every
// conduit as columns of data, and a script that draws the schematic on a
// canvas, shows the rows of the full table in view, sorts and filters them,
// pages the attention list and draws the profiles.
#include "export/html.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "export/csv.h"
#include "export/export.h"
#include "export/html_assets.h"
#include "export/names.h"
#include "export/profile.h"
#include "export/svg.h"
#include "hydraulics/calvel.h"
#include "network/struct.h"
#include "platform/files.h"
#include "platform/format.h"

namespace gravo {

namespace {

// The design of slot K; none judged for a slot DESIGNS does not reach.
const Design& designOf(const std::vector<Design>& designs, int k) {
    // A static empty Design lets the function return a reference in every case. Otherwise the
    // reference points into DESIGNS, so it must not outlive that vector.
    static const Design none;
    // A negative slot turns into a huge unsigned number in the cast, so it also gets the empty
    // design instead of reading before the vector's start.
    return static_cast<std::size_t>(k) < designs.size() ? designs[k] : none;
}

// The page's records, each ended by a line end, in one buffer handed to the
// file whole.
struct Writer {
    std::string text;
    void line(const std::string& rec) {
        text += rec;
        text += '\n';
    }
};

// The text of a file, TEXT, as it is: each of its lines a record (a last
// line without a line end too).
void fileText(Writer& w, std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        w.line(std::string(text.substr(0, end)));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
}

// Strips blanks at both ends. A name of nothing but blanks gives an empty string, which has to be
// caught first because substr with npos would throw.
std::string trimmed(const std::string& name) {
    const std::size_t first = name.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : trimRight(name.substr(first));
}

// A column of the full table: the results' column it shows, its heading in
// words with the data set's units, whether it sorts as text, and whether it
// names the conduit (those come first and stay in view while the table
// scrolls sideways).
struct PageColumn {
    Column column;
    std::string heading;
    bool text = false, naming = false;
};

// The full table's columns in the order the page shows them: what names the
// conduit, then what a reviewer looks for first (the status, the failed
// checks and the new size), then the loads, then the data. The CSV keeps the
// order of the analysis's report.
std::vector<PageColumn> pageColumns(const State& s) {
    const bool metricLength = s.IUNITS[2] == 2, metricSize = s.IUNITS[3] == 2, metricFlow = s.IUNITS[5] == 2;
    const std::string sizeW = metricSize ? " (cm)" : " (in)";
    const std::string lengthW = metricLength ? " (m)" : " (ft)";
    const std::string flowW = metricFlow ? " (l/s)" : " (cfs)";
    const std::string speedW = metricLength ? " (m/s)" : " (ft/s)";
    const std::string elevW = s.IUNITS[1] == 2 ? " (m)" : " (ft)";
    return {{Column::Id, "Conduit ID", true, true},
            {Column::UpId, "Upstream ID", true, true},
            {Column::DnId, "Downstream ID", true, true},
            {Column::UpNode, "Upstream manhole", true, true},
            {Column::DnNode, "Downstream manhole", true, true},
            {Column::Status, "Status", true},
            {Column::Checks, "Failed checks", true},
            {Column::NewRise, "New rise" + sizeW},
            {Column::NewSpan, "New span" + sizeW},
            {Column::NewBottom, "New bottom width" + sizeW},
            {Column::NewCap, "New capacity" + flowW},
            {Column::Flow, "Design flow" + flowW},
            {Column::CapOld, "Capacity" + flowW},
            {Column::CapNew, "Capacity redesigned" + flowW},
            {Column::NewDimPct, "Enlargement (%)"},
            {Column::QRatio, "Flow / full capacity"},
            {Column::DepthRatio, "Depth / full height"},
            {Column::Velocity, "Velocity" + speedW},
            {Column::DesignVel, "Design velocity" + speedW},
            {Column::CapFull, "Full capacity" + flowW},
            {Column::VelFull, "Full velocity" + speedW},
            {Column::HglUp, "Grade line upstream" + elevW},
            {Column::HglDn, "Grade line downstream" + elevW},
            {Column::WaterUp, "Water depth upstream" + elevW},
            {Column::WaterDn, "Water depth downstream" + elevW},
            {Column::SurchargeUp, "Surcharge upstream" + elevW},
            {Column::FreeboardUp, "Freeboard upstream" + elevW},
            {Column::RimUp, "Rim upstream" + elevW},
            {Column::RimDn, "Rim downstream" + elevW},
            {Column::CoverUp, "Cover upstream" + elevW},
            {Column::CoverDn, "Cover downstream" + elevW},
            {Column::Subsystem, "Subsystem"},
            {Column::Shape, "Shape", true},
            {Column::Rise, "Rise" + sizeW},
            {Column::Span, "Span" + sizeW},
            {Column::Bottom, "Bottom width" + sizeW},
            {Column::Length, "Length" + lengthW},
            {Column::Slope, "Slope"},
            {Column::MinSlope, "Minimum slope"},
            {Column::Manning, "Manning n"},
            {Column::Population, "Population upstream"}};
}

// The page's columns that TABLE holds, each with its field in the records.
std::vector<std::pair<PageColumn, std::size_t>> tableColumns(const State& s, const ResultsTable& table) {
    std::vector<std::pair<PageColumn, std::size_t>> shown;
    for (const PageColumn& c : pageColumns(s)) {
        const std::size_t i = table.at(c.column);
        if (i < table.columns.size()) shown.emplace_back(c, i);
    }
    return shown;
}

std::string analysisText(const State& s) {
    const char* const TYPE[] = {"no analysis", "average dry weather flow", "maximum dry weather flow",
                                "maximum wet weather flow"};
    // An IRUN outside 1 to 3 falls back to entry 0, which keeps the index inside the table before
    // any analysis has run.
    std::string text = TYPE[s.IRUN >= 1 && s.IRUN <= 3 ? s.IRUN : 0];
    // Average dry weather flow (IRUN 1) is never peaked, so a fixed factor is mentioned only for
    // the two maximum analyses, and only when it is above 0.
    if (s.IRUN > 1 && s.FIXPF > 0.0f) text += ", fixed peaking factor of " + trimmed(G(10, 3, s.FIXPF));
    return text;
}

std::string unitsText(const State& s) {
    return std::string("flows in ") + (s.IUNITS[5] == 2 ? "l/s" : "cfs") + ", lengths in " +
           (s.IUNITS[2] == 2 ? "m" : "ft") + ", elevations in " + (s.IUNITS[1] == 2 ? "m" : "ft") +
           ", sizes in " + (s.IUNITS[3] == 2 ? "cm" : "inches");
}

std::string whole(long value) {
    return I(widthFor(1, value), value);
}

std::string joined(const std::vector<std::string>& parts, const std::string& between) {
    std::string out;
    // The separator goes before each part but the first, so an empty list gives an empty string
    // and a single part stands alone.
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? between : "") + parts[i];
    return out;
}

// The length of the UTF-8 sequence that begins at P of TEXT; 0 when the
// bytes there are not one.
std::size_t utf8Length(const std::string& text, std::size_t p) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(p);
    const std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
    if (c >= 0xF5 || n == 0 || p + n > text.size()) return 0;
    for (std::size_t i = 1; i < n; ++i)
        if ((byte(p + i) & 0xC0) != 0x80) return 0;
    const unsigned char c1 = byte(p + 1);
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 > 0x9F) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 > 0x8F))
        return 0;
    return n;
}

// TEXT as a JSON string at the end of OUT, read as the page's markup reads
// a text (xmlText): control characters as blanks and bytes that are not
// UTF-8 as Latin-1, so the table shows a name as the page always has. A
// "<" is escaped, so that nothing in the data can end its script element.
void putString(std::string& out, const std::string& text) {
    out += '"';
    for (std::size_t p = 0; p < text.size(); ++p) {
        const unsigned char c = static_cast<unsigned char>(text[p]);
        if (c >= 0x20 && c < 0x7F) {
            if (c == '"' || c == '\\') out += '\\';
            if (c == '<')
                out += "\\u003c";
            else
                out += static_cast<char>(c);
        } else if (c < 0x80 || (c <= 0x9F && utf8Length(text, p) == 0)) {
            out += ' ';
        } else if (const std::size_t n = utf8Length(text, p)) {
            out.append(text, p, n);
            p += n - 1;
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    out += '"';
}

// A figure for the script: the shortest JSON number that reads back as
// exactly the double V, or null. The script then works every figure of a
// profile from the very values the standalone profile uses, and rounds them
// as the formatter does.
void putNumber(std::string& out, double v) {
    if (!std::isfinite(v)) {
        out += "null";
        return;
    }
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
    out.append(text, r.ptr);
}

void putOptional(std::string& out, const std::optional<double>& v) {
    if (v)
        putNumber(out, *v);
    else
        out += "null";
}

void putWhole(std::string& out, long v) {
    char text[24];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
    out.append(text, r.ptr);
}

// A key of the data object and its colon, after a comma unless it opens it.
void putKey(std::string& out, const char* key) {
    if (out.back() != '{') out += ',';
    out += '"';
    out += key;
    out += "\":";
}

// The texts of the data, each written once: a column of names, words or
// check lists holds indices into this table.
class Strings {
public:
    int of(const std::string& text) {
        const auto [it, fresh] = index_.try_emplace(text, static_cast<int>(list_.size()));
        if (fresh) list_.push_back(&it->first);
        return it->second;
    }
    std::size_t size() const { return list_.size(); }
    void put(std::string& out) const {
        out += '[';
        for (std::size_t i = 0; i < list_.size(); ++i) {
            if (i > 0) out += ',';
            putString(out, *list_[i]);
        }
        out += ']';
    }

private:
    std::unordered_map<std::string, int> index_;
    std::vector<const std::string*> list_;
};

// How many codes a packed column has: one printable character each, from
// '#' up, without '<' and the backslash, so that none needs an escape.
constexpr int PACKED_CODES = PAGE_DICTIONARY;

char packedCode(int code) {
    int c = '#' + code;
    if (c >= '<') ++c;
    if (c >= '\\') ++c;
    return static_cast<char>(c);
}

// A column of small whole numbers from 0, ROWS long, from CODE(i): one
// character a row where every one is below PACKED_CODES (a colour, a flag,
// a count), else a JSON list.
template <typename F>
void putCodes(std::string& out, std::size_t rows, F code) {
    bool packed = true;
    for (std::size_t i = 0; i < rows && packed; ++i) packed = code(i) >= 0 && code(i) < PACKED_CODES;
    if (!packed) {
        out += '[';
        for (std::size_t i = 0; i < rows; ++i) {
            if (i > 0) out += ',';
            putWhole(out, code(i));
        }
        out += ']';
        return;
    }
    out += '"';
    for (std::size_t i = 0; i < rows; ++i) out += packedCode(static_cast<int>(code(i)));
    out += '"';
}

// A column of whole numbers, ROWS long, from VALUE(i).
template <typename F>
void putWholes(std::string& out, std::size_t rows, F value) {
    out += '[';
    for (std::size_t i = 0; i < rows; ++i) {
        if (i > 0) out += ',';
        putWhole(out, value(i));
    }
    out += ']';
}

// The texts of one column, each as every output shows it, and how the page
// writes them: a column of few distinct texts (a status, a shape, a
// roughness, a size) as a dictionary of them and an index a row; else a
// column of names as indices into the string table, and a column of
// figures as one string of them joined by commas. A figure is digits, a
// sign and a point, so it needs no escape and no comma can be in one; the
// script shows each text as it stands and sorts figures by their value.
class ColumnWriter {
public:
    // At most so many distinct texts make a dictionary: its indices take a
    // character each, fewer than nearly any figure.
    static constexpr std::size_t DICTIONARY = PACKED_CODES;

    template <typename F>
    void put(std::string& out, Strings& strings, std::size_t rows, bool names, F field) {
        texts_.clear();
        at_.assign(1, 0);
        distinct_.clear();
        bool few = true;
        for (std::size_t i = 0; i < rows; ++i) {
            const Field& f = field(i);
            if (f.kind == Field::Kind::Text)
                texts_ += f.text;
            else
                f.appendTo(texts_);
            at_.push_back(texts_.size());
        }
        for (std::size_t i = 0; i < rows && few; ++i) {
            distinct_.try_emplace(text(i), static_cast<int>(distinct_.size()));
            few = distinct_.size() <= DICTIONARY;
        }
        if (few && rows > 0) {
            std::vector<std::string_view> words(distinct_.size());
            for (const auto& [word, code] : distinct_) words[static_cast<std::size_t>(code)] = word;
            out += "{\"d\":[";
            for (std::size_t c = 0; c < words.size(); ++c) {
                if (c > 0) out += ',';
                putString(out, std::string(words[c]));
            }
            out += ']';
            // One text: the same in every row, no indices.
            if (words.size() > 1) {
                out += ",\"i\":";
                putCodes(out, rows, [&](std::size_t i) { return distinct_.find(text(i))->second; });
            }
            out += '}';
        } else if (names) {
            // A column whose names are all new to the string table, one a row,
            // takes the run of indices from its first: {"from": index}.
            const std::size_t before = strings.size();
            codes_.clear();
            for (std::size_t i = 0; i < rows; ++i) codes_.push_back(strings.of(std::string(text(i))));
            bool run = true;
            for (std::size_t i = 0; i < rows && run; ++i) run = codes_[i] == static_cast<int>(before + i);
            if (run) {
                out += "{\"from\":";
                putWhole(out, static_cast<long>(before));
                out += '}';
            } else {
                putWholes(out, rows, [&](std::size_t i) { return codes_[i]; });
            }
        } else {
            out += '"';
            for (std::size_t i = 0; i < rows; ++i) {
                if (i > 0) out += ',';
                out += text(i);
            }
            out += '"';
        }
    }

private:
    std::string_view text(std::size_t i) const {
        return std::string_view(texts_).substr(at_[i], at_[i + 1] - at_[i]);
    }
    std::string texts_;            // the column's texts end to end
    std::vector<std::size_t> at_;  // where each row's begins, and the end
    std::unordered_map<std::string_view, int> distinct_;
    std::vector<int> codes_;  // a column of names: each row's index in the string table
};

// The colour classes of the schematic's conduits, in the order the data
// codes them (flowClass's words).
const char* const FLOW_CLASSES[] = {"flow-low",   "flow-near", "flow-over",
                                    "redesigned", "over-500",  "force-main"};

int flowCode(const State& s, int k) {
    const std::string cls = flowClass(s, k);
    for (std::size_t i = 0; i < std::size(FLOW_CLASSES); ++i)
        if (cls == FLOW_CLASSES[i]) return static_cast<int>(i);
    return 0;
}

// A figure of a picture in tenths of a pixel, as the picture writes it, as
// a JSON number: a whole one without its ".0", which reads as the same value.
void putTenths(std::string& out, double v) {
    const std::size_t from = out.size();
    appendCsvNumber(out, 1, v);
    if (out.size() == from) out += '0';
    if (out.size() >= from + 2 && out.compare(out.size() - 2, 2, ".0") == 0) out.resize(out.size() - 2);
    if (out.compare(from, std::string::npos, "-0") == 0) out.erase(from, 1);
}

// Whether every one of VALUES is a float widened to a double: then each is
// written as the shortest text of its float, and the script narrows what
// it reads back to the float (Math.fround), which is the very value again.
bool allFloats(const std::vector<double>& values) {
    return std::all_of(values.begin(), values.end(),
                       [](double v) { return static_cast<double>(static_cast<float>(v)) == v; });
}

void putFloat(std::string& out, double v) {
    char text[32];
    const std::to_chars_result r = std::to_chars(text, text + sizeof text, static_cast<float>(v));
    out.append(text, r.ptr);
}

// Everything the script works from, as one JSON object of columns: a
// column holds one entry a conduit of the full table, in analysis order.
// "v": the table's columns by their CSV names (ColumnWriter's forms), "s":
// the string table of the names; "xq", "xd", "xn", "xs": the hover text's
// parts the table lacks (the ratios to two decimals, a redesign's
// enlargement and new section); "att", "aq": the attention list as rows,
// worst first, and its loads; "mk", "mx", "my", "mo": the schematic's
// manholes in analysis order (slot, place, flags: 1 outfall, 2 named at
// full size), "on": [manhole, name] of those not named by a row's upnode;
// "cb", "cc", "cw": each row's conduit (the manhole it enters, colour
// class, line width in tenths; "ca", the one it leaves, where that is not
// the row's own); "p0", "p1" (as floats where "pF" says so),
// "pf", "pm", "pv", "pg", "pgn", "ps", "psn": each row's profile (inverts,
// flags: 1 force main, 4 fails a check, the rim and the grade line of the
// manhole it leaves, its grade line's and surcharge's points as one flat
// list with their number a row); "tf", "ef": the factors of a rise to the
// elevation unit; "t": [root slot, [trunk slots from the head down]]; "o":
// [outfall slot, rim, grade line].
void pageData(State& s, const std::vector<Design>& designs, const ResultsTable& results,
              const GradeLine& grade, const NameMap* names, const std::vector<int>& attentionRows,
              std::string& out) {
    const std::size_t rows = results.rows.size();
    Strings strings;
    ColumnWriter columns;
    out += '{';
    putKey(out, "slope");
    out += s.SLOPMD ? "true" : "false";
    putKey(out, "legend");
    putString(out, PROFILE_LEGEND);
    putKey(out, "style");
    putString(out, profileStyle());
    putKey(out, "n");
    putWhole(out, static_cast<long>(rows));
    putKey(out, "fu");
    putString(out, s.IUNITS[5] == 2 ? " L/S" : " CFS");
    putKey(out, "su");
    putString(out, s.IUNITS[3] == 2 ? " cm" : " in");

    // The full table, column by column.
    putKey(out, "v");
    out += '{';
    for (const auto& [c, field] : tableColumns(s, results)) {
        if (out.back() != '{') out += ',';
        putString(out, results.headers[field]);
        out += ':';
        columns.put(out, strings, rows, c.text,
                    [&, f = field](std::size_t i) -> const Field& { return results.rows[i].fields[f]; });
    }
    out += '}';

    // The hover text's figures that the table gives otherwise or not at all.
    const auto design = [&](std::size_t i) -> const Design& {
        return designOf(designs, results.rows[i].slot);
    };
    putKey(out, "xq");
    columns.put(out, strings, rows, false, [&](std::size_t i) { return figureField(2, design(i).qRatio); });
    putKey(out, "xd");
    columns.put(out, strings, rows, false,
                [&](std::size_t i) { return figureField(2, design(i).depthRatio); });
    putKey(out, "xn");
    columns.put(out, strings, rows, false, [&](std::size_t i) {
        return design(i).redesigned ? wholeField(s.NEWDIM[results.rows[i].slot]) : Field();
    });
    putKey(out, "xs");
    columns.put(out, strings, rows, true, [&](std::size_t i) {
        const Design& d = design(i);
        if (!d.redesigned) return Field();
        const int k = results.rows[i].slot;
        // The new section as the data set gives dimensions: rise, then span
        // and bottom width where the shape has them.
        std::string size = std::to_string(d.newRise);
        if (s.ISHAPE[k] != CIRC) size += " x " + std::to_string(d.newSpan);
        if (s.ISHAPE[k] == TRAP) size += " x " + std::to_string(d.newBot);
        return textField(size);
    });

    // The attention list.
    putKey(out, "att");
    putWholes(out, attentionRows.size(), [&](std::size_t i) { return attentionRows[i]; });
    putKey(out, "aq");
    columns.put(out, strings, attentionRows.size(), false, [&](std::size_t i) {
        const double load = pipeLoad(s, results.rows[static_cast<std::size_t>(attentionRows[i])].slot);
        return std::isfinite(load) ? figureField(2, load) : Field();
    });

    // The schematic: its manholes in analysis order, then each row's conduit.
    SvgOptions options;
    options.pageWidth = PAGE_WIDTH;
    options.inPage = true;
    options.names = names;
    SchematicPlan plan = schematicPlan(s, designs, options);
    // Where the trees are each wider than the page, they stand one a row, a
    // strip far taller than a window: then the rows are made as wide as
    // makes the whole about twice as wide as it is tall, as a screen is, so
    // that the page opens on a network that can be seen.
    if (plan.unitsPerPixel == 0.0 && plan.height > 2.0 * plan.width) {
        options.pageWidth = std::sqrt(plan.width * plan.height * 2.0);
        plan = schematicPlan(s, designs, options);
    }
    std::vector<int> manhole(static_cast<std::size_t>(s.MAXC) + 1, -1);
    for (std::size_t i = 0; i < plan.order.size(); ++i)
        manhole[static_cast<std::size_t>(std::abs(plan.order[i]))] = static_cast<int>(i);
    const auto slotOf = [&](std::size_t i) { return static_cast<std::size_t>(std::abs(plan.order[i])); };
    const std::size_t manholes = plan.order.size();
    putKey(out, "w");
    putNumber(out, plan.width);
    putKey(out, "h");
    putNumber(out, plan.height);
    putKey(out, "upp");
    putNumber(out, plan.unitsPerPixel);
    const auto putPixels = [&](const char* key, const std::vector<double>& at) {
        putKey(out, key);
        out += '[';
        for (std::size_t i = 0; i < manholes; ++i) {
            if (i > 0) out += ',';
            putTenths(out, at[slotOf(i)]);
        }
        out += ']';
    };
    putKey(out, "mk");
    putWholes(out, manholes, [&](std::size_t i) { return static_cast<long>(slotOf(i)); });
    putPixels("mx", plan.x);
    putPixels("my", plan.y);
    putKey(out, "mo");
    putCodes(out, manholes,
             [&](std::size_t i) { return (plan.order[i] < 0 ? 1 : 0) | (plan.labelled[slotOf(i)] ? 2 : 0); });
    // A manhole a conduit leaves is shown by its row's names; an outfall by its own.
    putKey(out, "on");
    out += '[';
    bool first = true;
    for (std::size_t i = 0; i < manholes; ++i) {
        if (plan.order[i] > 0) continue;
        if (!first) out += ',';
        first = false;
        putWhole(out, static_cast<long>(i));
        out += ',';
        putString(out, plan.shown[slotOf(i)]);
    }
    out += ']';
    // The rows are the conduits of the analysis order, so row R's conduit
    // leaves the Rth manhole that is not an outfall; only a table in another
    // order needs "ca", each row's manhole.
    bool inOrder = true;
    for (std::size_t i = 0, m = 0; i < rows && inOrder; ++i, ++m) {
        while (m < manholes && plan.order[m] < 0) ++m;
        inOrder = m < manholes && plan.order[m] == results.rows[i].slot;
    }
    if (!inOrder) {
        putKey(out, "ca");
        putWholes(out, rows,
                  [&](std::size_t i) { return manhole[static_cast<std::size_t>(results.rows[i].slot)]; });
    }
    putKey(out, "cb");
    putWholes(out, rows,
              [&](std::size_t i) { return manhole[static_cast<std::size_t>(s.ITO[results.rows[i].slot])]; });
    putKey(out, "cc");
    putCodes(out, rows, [&](std::size_t i) { return flowCode(s, results.rows[i].slot); });
    putKey(out, "cw");
    putCodes(out, rows, [&](std::size_t i) {
        return std::lround(plan.stroke[static_cast<std::size_t>(results.rows[i].slot)] * 10.0);
    });

    // The profiles' figures, by row; none in slope mode, which has no profiles.
    if (!s.SLOPMD) {
        std::vector<Profile> spans;
        spans.reserve(rows);
        for (const ConduitRecord& r : results.rows)
            spans.push_back(profileOf(s, designs, grade, names, {r.slot}));
        // Dimensions to feet, then feet to the elevation unit, as the profile works a rise.
        putKey(out, "tf");
        putNumber(out, static_cast<double>(s.CONV[s.IUNITS[3]][3]) / 12.0);
        putKey(out, "ef");
        putNumber(out, s.CONV[s.IUNITS[1]][1]);
        std::vector<double> inverts;
        inverts.reserve(2 * rows);
        for (const Profile& p : spans) {
            inverts.push_back(p.spans.front().invert0);
            inverts.push_back(p.spans.front().invert1);
        }
        const bool floats = allFloats(inverts);
        putKey(out, "pF");
        out += floats ? "true" : "false";
        const auto codes = [&](const char* key, auto code) {
            putKey(out, key);
            putCodes(out, rows, [&](std::size_t i) { return code(spans[i].spans.front()); });
        };
        const auto column = [&](const char* key, auto value) {
            putKey(out, key);
            out += '[';
            for (std::size_t i = 0; i < rows; ++i) {
                if (i > 0) out += ',';
                value(spans[i].spans.front(), spans[i]);
            }
            out += ']';
        };
        const auto putInvert = [&](double v) {
            if (floats)
                putFloat(out, v);
            else
                putNumber(out, v);
        };
        column("p0", [&](const ProfileSpan& sp, const Profile&) { putInvert(sp.invert0); });
        column("p1", [&](const ProfileSpan& sp, const Profile&) { putInvert(sp.invert1); });
        codes("pf", [](const ProfileSpan& sp) { return (sp.forceMain ? 1 : 0) | (sp.fails ? 4 : 0); });
        // Without a names file no manhole has a rim: the column is one null.
        if (std::any_of(spans.begin(), spans.end(),
                        [](const Profile& p) { return p.manholes.front().rim.has_value(); })) {
            column("pm",
                   [&](const ProfileSpan&, const Profile& p) { putOptional(out, p.manholes.front().rim); });
        } else {
            putKey(out, "pm");
            out += "null";
        }
        column("pv",
               [&](const ProfileSpan&, const Profile& p) { putOptional(out, p.manholes.front().level); });
        // Points along each conduit as one flat list, and how many each row has.
        const auto points = [&](const char* key, const char* count,
                                const std::vector<std::pair<double, double>> ProfileSpan::*along) {
            putKey(out, key);
            out += '[';
            bool none = true;
            for (const Profile& p : spans)
                for (const auto& [d, level] : p.spans.front().*along) {
                    if (!none) out += ',';
                    none = false;
                    putNumber(out, d);
                    out += ',';
                    putNumber(out, level);
                }
            out += ']';
            codes(count, [&](const ProfileSpan& sp) { return static_cast<long>((sp.*along).size()); });
        };
        points("pg", "pgn", &ProfileSpan::grade);
        points("ps", "psn", &ProfileSpan::surcharge);
        // The trunks, and the rim and grade line of each outfall something enters.
        putKey(out, "t");
        out += '[';
        first = true;
        for (const Slot e : plan.order) {
            if (e > 0) continue;
            const std::vector<int> trunk = trunkOf(s, -e);
            if (trunk.empty()) continue;
            if (!first) out += ',';
            first = false;
            out += '[';
            putWhole(out, -e);
            out += ',';
            putWholes(out, trunk.size(), [&](std::size_t i) { return trunk[i]; });
            out += ']';
        }
        out += ']';
        putKey(out, "o");
        out += '[';
        std::vector<bool> told(static_cast<std::size_t>(s.MAXC) + 1, false);
        first = true;
        for (std::size_t i = 0; i < rows; ++i) {
            const int to = s.ITO[results.rows[i].slot];
            if (to <= 0 || to > s.MAXC || s.ITO[to] != 0 || s.ISUB[to] != 0 ||
                told[static_cast<std::size_t>(to)])
                continue;
            told[static_cast<std::size_t>(to)] = true;
            const ProfileManhole& dn = spans[i].manholes.back();
            if (!first) out += ',';
            first = false;
            out += '[';
            putWhole(out, to);
            out += ',';
            putOptional(out, dn.rim);
            out += ',';
            putOptional(out, dn.level);
            out += ']';
        }
        out += ']';
    }
    putKey(out, "s");
    strings.put(out);
    out += '}';
}

void summary(const State& s, const std::vector<Design>& designs, Writer& w) {
    int conduits = 0, failing = 0;
    std::vector<int> byStatus(std::size(ALL_STATUSES), 0);
    const std::vector<std::string>& codes = checkCodes();
    std::vector<int> byCheck(codes.size(), 0);
    for (int m = 1; m <= s.NORDER && s.IORDER[m] != 0; ++m) {
        const int k = s.IORDER[m];
        if (k < 0) continue;
        ++conduits;
        ++byStatus[static_cast<std::size_t>(conduitStatus(s, k))];
        const Design& d = designOf(designs, k);
        if (!d.checks.empty()) ++failing;
        for (const std::string& code : d.checks)
            for (std::size_t i = 0; i < codes.size(); ++i)
                if (code == codes[i]) ++byCheck[i];
    }
    w.line("<section id=\"summary\">");
    w.line("<p>" + whole(conduits) + " conduits, " + whole(failing) + " failing a design check.</p>");
    w.line("<dl class=\"counts\"><dt>By status</dt>");
    for (ConduitStatus st : ALL_STATUSES)
        w.line("<dd class=\"st-" + statusWord(st) + "\">" + statusWord(st) + " <b>" +
               whole(byStatus[static_cast<std::size_t>(st)]) + "</b></dd>");
    w.line("</dl>");
    w.line("<dl class=\"counts\"><dt>By check</dt>");
    for (std::size_t i = 0; i < codes.size(); ++i)
        w.line("<dd" + std::string(byCheck[i] > 0 ? " class=\"failing\"" : "") + ">" + codes[i] + " <b>" +
               whole(byCheck[i]) + "</b></dd>");
    w.line("</dl>");
    w.line("</section>");
}

// How many conduits a page of the attention list shows.
constexpr std::size_t ATTENTION_PAGE = 50;

// The attention list's first page as the page's own markup, so that it reads
// without the script; the script pages through the rest from the data.
void attention(const State& s, const std::vector<Design>& designs, const NameMap* names,
               const std::vector<int>& list, Writer& w) {
    w.line("<section id=\"attention\">");
    w.line("<h2>Conduits that need attention: " + whole(static_cast<long>(list.size())) + "</h2>");
    if (list.empty()) {
        w.line("<p>No conduit is redesigned, over 500 %, without capacity or failing a check.</p>");
        w.line("</section>");
        return;
    }
    w.line(
        "<p class=\"hint\">Worst first: by the load on the pipe in the ground, its design flow over the "
        "capacity of its existing section (the figure beside its name; none where it has no capacity, "
        "worst of all), then by the number of checks it fails; equals keep the analysis order. Hover or "
        "click a row to find its conduit in the schematic; the names lead to the full table.</p>");
    const std::size_t shown = std::min(list.size(), ATTENTION_PAGE);
    w.line(
        "<p class=\"pager\" id=\"attention-pager\"><button type=\"button\" id=\"attention-prev\" disabled>"
        "previous</button> <span id=\"attention-shown\">1 to " +
        whole(static_cast<long>(shown)) + " of " + whole(static_cast<long>(list.size())) +
        "</span> <button type=\"button\" id=\"attention-next\"" + (shown < list.size() ? "" : " disabled") +
        ">next</button></p>");
    w.line("<ol id=\"attention-list\">");
    for (std::size_t i = 0; i < shown; ++i) {
        const int k = list[i];
        const Design& d = designOf(designs, k);
        const ConduitStatus st = conduitStatus(s, k);
        const std::string status = statusWord(st);
        const std::string figure = csvNumber(2, pipeLoad(s, k));
        std::string checks = joined(d.checks, " ");
        std::string text = st == ConduitStatus::Ok ? checks : status;
        if (st != ConduitStatus::Ok && !checks.empty()) text.append(" ").append(checks);
        std::vector<std::string> parts = conduitNames(s, k, names);
        for (std::string& part : parts) part = xmlText(part);
        w.line("<li data-k=\"" + std::to_string(k) + "\" class=\"st-" + status +
               "\"><a class=\"locate\" href=\"#schematic\" title=\"show in the schematic\">&#9678;</a> "
               "<a class=\"name\" href=\"#row-" +
               std::to_string(k) + "\">" + joined(parts, " &#8594; ") +
               "</a> <span class=\"q\" title=\"design flow / capacity\">" +
               (figure.empty() ? "&#8212;" : figure) + "</span> <span class=\"why\" title=\"" +
               xmlText(text) + "\">" + xmlText(text) + "</span></li>");
    }
    w.line("</ol>");
    w.line("</section>");
}

// The line of a page that needs the script: what it is, and where its
// figures are without it.
const char* const NEEDS_SCRIPT =
    "<noscript><p class=\"no-script\">The schematic and the full table are drawn by the page's script, "
    "which this browser does not run; the figures of every conduit are in the CSV table that "
    "gravo-export --csv writes.</p></noscript>";

void schematic(Writer& w) {
    w.line("<section id=\"schematic\">");
    w.line("<h2>Schematic</h2>");
    w.line(
        "<div class=\"toolbar\"><button type=\"button\" id=\"zoom-in\">+</button>"
        "<button type=\"button\" id=\"zoom-out\">&#8722;</button>"
        "<button type=\"button\" id=\"zoom-fit\">fit</button> <span class=\"hint\">wheel or buttons to "
        "zoom, drag to pan; hover a conduit or a manhole for its name and figures, click a manhole for its "
        "profile; a redesigned conduit is drawn in front, as wide as its new size; where a conduit is "
        "shorter than a pixel only those that fail a check or lie on a trunk are drawn</span></div>");
    // The legend of the colours, as the picture's own.
    std::string legend = "<div class=\"legend\" id=\"schematic-legend\">design flow / capacity:";
    const std::pair<const char*, const char*> bands[] = {
        {"flow-low", "below 0.8"},    {"flow-near", "0.8 to 1.0"}, {"flow-over", "above 1.0 (no capacity)"},
        {"redesigned", "redesigned"}, {"over-500", "over 500 %"},  {"force-main", "force main"}};
    for (const auto& [cls, text] : bands)
        legend += std::string(" <span class=\"swatch ") + cls + "\"></span>" + text;
    legend +=
        " <span class=\"swatch fails-check\"></span>fails a design check; line width: conduit size</div>";
    w.line(legend);
    w.line("<div id=\"schematic-view\"><canvas></canvas><div id=\"schematic-tip\" hidden></div></div>");
    w.line(NEEDS_SCRIPT);
    w.line("</section>");
}

void profiles(const State& s, Writer& w) {
    w.line("<section id=\"profiles\">");
    w.line("<h2>Longitudinal profiles</h2>");
    if (s.SLOPMD) {
        w.line(
            "<p class=\"no-profiles\">This data set gives slopes, not invert elevations: there are no "
            "profiles to draw.</p>");
    } else {
        w.line(
            "<p class=\"hint\">The trunk of each outfall, and the line from any manhole clicked in the "
            "schematic down to its outfall. Invert black (thick pink where the conduit fails a design "
            "check, whatever its load), crown grey, the hydraulic grade line at the design flows blue "
            "(worked from the outfall up, so it carries the backwater of the conduits below; red where it "
            "stands above the crown, dashed in a force main), the ground brown where the rims are known, "
            "a red ring where the grade line stands above a rim; hover for the figures, the cover and the "
            "depth among them.</p>");
        w.line("<div id=\"profile-picked\"></div>");
        w.line("<div id=\"trunks\"></div>");
    }
    w.line("</section>");
}

// The full table's frame: its headings and filters; the script fills in the
// rows in view from the data.
void table(const State& s, const ResultsTable& results, Writer& w) {
    const std::vector<std::pair<PageColumn, std::size_t>> shown = tableColumns(s, results);
    w.line("<section id=\"conduits\">");
    w.line("<h2>All conduits</h2>");
    std::string statuses = "<option value=\"\">any</option>";
    for (ConduitStatus st : ALL_STATUSES) statuses += "<option>" + statusWord(st) + "</option>";
    std::string checks = "<option value=\"\">any</option><option value=\"*\">any failed check</option>";
    for (const std::string& code : checkCodes()) checks += "<option>" + code + "</option>";
    w.line("<div class=\"toolbar\"><label>status <select id=\"filter-status\">" + statuses +
           "</select></label> <label>check <select id=\"filter-check\">" + checks +
           "</select></label> <button type=\"button\" id=\"order-reset\">analysis order</button> "
           "<span class=\"hint\">click a heading to sort by it; the conduit's names stay in view while "
           "the table scrolls sideways</span> <span id=\"shown\"></span></div>");
    w.line(NEEDS_SCRIPT);
    w.line("<div class=\"table-wrap\">");
    w.line("<table id=\"conduit-table\">");
    std::string row = "<thead><tr>";
    for (const auto& [c, field] : shown)
        row += "<th" + std::string(c.naming ? " class=\"key\"" : "") + " data-col=\"" +
               xmlText(results.headers[field]) + "\" data-type=\"" + (c.text ? "text" : "num") + "\">" +
               xmlText(c.heading) + "</th>";
    w.line(row + "</tr></thead>");
    w.line("<tbody></tbody>");
    w.line("</table>");
    w.line("</div>");
    w.line("</section>");
}

}  // namespace

std::string pageString(const std::string& text) {
    std::string out;
    putString(out, text);
    return out;
}

std::string pageColumn(const std::vector<Field>& fields, bool names) {
    std::string out;
    Strings strings;
    ColumnWriter().put(out, strings, fields.size(), names,
                       [&](std::size_t i) -> const Field& { return fields[i]; });
    if (strings.size() > 0) {
        out += ' ';
        strings.put(out);
    }
    return out;
}

std::string pageCodes(const std::vector<long>& codes) {
    std::string out;
    putCodes(out, codes.size(), [&](std::size_t i) { return codes[i]; });
    return out;
}

std::string pageTenths(double v) {
    std::string out;
    putTenths(out, v);
    return out;
}

bool needsAttention(const State& s, int K, const Design& D) {
    const ConduitStatus st = conduitStatus(s, K);
    return st == ConduitStatus::Redesigned || st == ConduitStatus::Over500 ||
           st == ConduitStatus::NoCapacity || !D.checks.empty();
}

double pipeLoad(const State& s, int K) {
    if (s.CAPOLD[K] > 0.0f) return static_cast<double>(s.QTOT[K]) / s.CAPOLD[K];
    return std::numeric_limits<double>::infinity();
}

std::vector<int> attentionList(const State& s, const std::vector<Design>& designs) {
    std::vector<int> list;
    const auto design = [&](int k) -> const Design& { return designOf(designs, k); };
    for (int m = 1; m <= s.NORDER && s.IORDER[m] != 0; ++m) {
        const int k = s.IORDER[m];
        if (k > 0 && needsAttention(s, k, design(k))) list.push_back(k);
    }
    std::stable_sort(list.begin(), list.end(), [&](int a, int b) {
        const double la = pipeLoad(s, a), lb = pipeLoad(s, b);
        if (la != lb) return la > lb;
        return design(a).checks.size() > design(b).checks.size();
    });
    return list;
}

bool writeHtml(State& s, OutFile& out, const std::vector<Design>& designs, const NameMap* names) {
    if (s.IREORD != 0) ORDNET(s);
    return writeHtml(s, out, designs, resultsTable(s, designs, names), gradeLine(s, gradeOptions(s, designs)),
                     names);
}

bool writeHtml(State& s, OutFile& out, const std::vector<Design>& designs, const ResultsTable& results,
               const GradeLine& grade, const NameMap* names) {
    if (s.IREORD != 0) ORDNET(s);
    Writer w;
    w.text.reserve(4096 + PAGE_CSS.size() + PAGE_SCRIPT.size() + 256 * results.rows.size());
    const std::string title = xmlText(trimRight(s.TITLE));
    w.line("<!DOCTYPE html>");
    w.line("<html lang=\"en\">");
    w.line("<head>");
    w.line("<meta charset=\"utf-8\">");
    w.line("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">");
    w.line("<title>" + (title.empty() ? std::string("GRAVO network review") : title) + "</title>");
    w.line("<style>");
    fileText(w, PAGE_CSS);
    w.line("</style>");
    w.line("</head>");
    w.line(std::string("<body data-length-unit=\"") + (s.IUNITS[2] == 2 ? "m" : "ft") +
           "\" data-elevation-unit=\"" + (s.IUNITS[1] == 2 ? "m" : "ft") + "\">");
    w.line("<header>");
    w.line("<h1>" + title + "</h1>");
    w.line("<p class=\"analysis\">" + xmlText(analysisText(s)) + "; " + xmlText(unitsText(s)) + "</p>");
    w.line("</header>");
    w.line("<main>");
    summary(s, designs, w);
    const std::vector<int> list = attentionList(s, designs);
    attention(s, designs, names, list, w);
    schematic(w);
    profiles(s, w);
    table(s, results, w);
    w.line("</main>");
    w.line("<footer>Written by " + xmlText(exportVersion()) + ".</footer>");
    // The attention list by the rows of the table.
    std::vector<int> rowOf(static_cast<std::size_t>(s.MAXC) + 1, 0);
    for (std::size_t i = 0; i < results.rows.size(); ++i)
        rowOf[static_cast<std::size_t>(results.rows[i].slot)] = static_cast<int>(i);
    std::vector<int> attentionRows;
    attentionRows.reserve(list.size());
    for (int k : list) attentionRows.push_back(rowOf[static_cast<std::size_t>(k)]);
    w.text += "<script type=\"application/json\" id=\"gravo-data\">";
    pageData(s, designs, results, grade, names, attentionRows, w.text);
    w.text += "</script>\n";
    w.line("<script>");
    fileText(w, PAGE_SCRIPT);
    w.line("</script>");
    w.line("</body>");
    w.line("</html>");
    return out.writeLines(std::move(w.text));
}

}  // namespace gravo
