// The results as GIS layers and their QGIS styles, written through the GIS
// seam: the conduits on their pipes' lines and the manholes as points.
#include "export/gpkg.h"

#include <set>

#include "export/csv.h"

namespace gravo {

namespace {

// The names of the checks of the ground and the water, judged at a manhole.
const std::set<std::string>& levelChecks() {
    // Only these codes reach the checks field of a manhole; manholesLayer drops a conduit's other
    // failures there, and they remain in the conduit's own record.
    static const std::set<std::string> CODES = {"min-cover", "max-depth", "surcharged", "floods",
                                                "low-freeboard"};
    return CODES;
}

bool has(const std::vector<std::string>& checks, const std::string& code) {
    for (const std::string& c : checks)
        if (c == code) return true;
    return false;
}

// TEXT as an XML attribute's value or an element's text.
std::string xml(const std::string& text) {
    std::string out;
    // The replacement runs character by character over the source, so the ampersand of an entity
    // just written is not escaped again.
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A field of a QGIS expression: its name in double quotes.
std::string field(const std::string& name) {
    return "\"" + name + "\"";
}

// An option of a symbol layer.
std::string option(const std::string& name, const std::string& value) {
    // Only the value is escaped. The names passed in are literals of this file that need no
    // escaping, while values may be expressions full of double quotes and comparison signs.
    return "<Option type=\"QString\" name=\"" + name + "\" value=\"" + xml(value) + "\"/>";
}

// The data-defined properties of a symbol layer: PROPERTY from EXPRESSION,
// or none when EXPRESSION is empty.
std::string dataDefined(const std::string& property, const std::string& expression) {
    // The map keeps its name, properties and type entries even without an expression, so a symbol
    // with nothing data-defined still gets a complete, empty collection. The expression is escaped
    // by option, so callers pass it raw.
    std::string out = "<data_defined_properties><Option type=\"Map\">" + option("name", "") +
                      "<Option type=\"Map\" name=\"properties\">";
    if (!expression.empty())
        out += "<Option type=\"Map\" name=\"" + property +
               "\"><Option type=\"bool\" name=\"active\" value=\"true\"/>" +
               option("expression", expression) + "<Option type=\"int\" name=\"type\" value=\"3\"/></Option>";
    return out + "</Option>" + option("type", "collection") + "</Option></data_defined_properties>";
}

// A line symbol of one simple line: COLOR ("r,g,b"), its width in pixels from
// WIDTH (an expression), dashed or not, drawn in the pass PASS.
std::string lineSymbol(int n, const std::string& color, const std::string& width, bool dashed, int pass) {
    // The number N is the name by which a rule picks this symbol. The line_width of 2 is the fixed
    // setting, which the data-defined outlineWidth overrides with WIDTH for each feature. PASS
    // only orders the drawing where the renderer has symbollevels on, as in conduitsQml.
    return "<symbol type=\"line\" name=\"" + std::to_string(n) +
           "\" alpha=\"1\" clip_to_extent=\"1\" force_rhr=\"0\"><layer class=\"SimpleLine\" enabled=\"1\" "
           "locked=\"0\" pass=\"" +
           std::to_string(pass) + "\"><Option type=\"Map\">" + option("line_color", color + ",255") +
           option("line_width", "2") + option("line_width_unit", "Pixel") +
           option("line_style", dashed ? "dash" : "solid") + option("capstyle", "round") +
           option("joinstyle", "round") + "</Option>" + dataDefined("outlineWidth", width) +
           "</layer></symbol>";
}

// A point symbol: a circle of SIZE pixels filled with FILL, edged in dark grey.
std::string pointSymbol(int n, const std::string& fill, int size) {
    // The size is fixed for each symbol, so the data-defined block is written with an empty
    // expression and holds no property.
    return "<symbol type=\"marker\" name=\"" + std::to_string(n) +
           "\" alpha=\"1\" clip_to_extent=\"1\" force_rhr=\"0\"><layer class=\"SimpleMarker\" enabled=\"1\" "
           "locked=\"0\" pass=\"0\"><Option type=\"Map\">" +
           option("name", "circle") + option("color", fill + ",255") +
           option("outline_color", "51,51,51,255") + option("outline_width", "1") +
           option("outline_width_unit", "Pixel") + option("size", std::to_string(size)) +
           option("size_unit", "Pixel") + "</Option>" + dataDefined("size", "") + "</layer></symbol>";
}

// A labelling block that labels each feature with EXPRESSION.
std::string labeling(const std::string& expression, bool onLine) {
    return "<labeling type=\"simple\"><settings calloutType=\"simple\"><text-style fieldName=\"" +
           xml(expression) +
           "\" isExpression=\"1\" fontFamily=\"Sans Serif\" fontSize=\"8\" fontSizeUnit=\"Point\" "
           "textColor=\"34,34,34,255\" textOpacity=\"1\"><text-buffer bufferDraw=\"1\" bufferSize=\"1\" "
           "bufferSizeUnits=\"MM\" bufferColor=\"255,255,255,255\" bufferOpacity=\"1\"/></text-style>"
           "<placement placement=\"" +
           std::string(onLine ? "2" : "0") +
           "\" dist=\"1\" distUnits=\"MM\"/><rendering drawLabels=\"1\" "
           "obstacle=\"1\"/></settings></labeling>";
}

// A rule of a rule-based renderer.
std::string rule(const std::string& key, const std::string& label, const std::string& filter, int symbol) {
    // The filter is passed as plain expression text and escaped here: a condition with < is stored
    // as &lt; and read back as <. SYMBOL must be the number of a symbol written in the same
    // document.
    return "<rule key=\"" + key + "\" label=\"" + xml(label) + "\" filter=\"" + xml(filter) + "\" symbol=\"" +
           std::to_string(symbol) + "\"/>";
}

// This opens the qgis element; conduitsQml and manholesQml each close it at their end.
const char* const QML_HEAD =
    "<!DOCTYPE qgis PUBLIC 'http://mrcc.com/qgis.dtd' 'SYSTEM'>\n"
    "<qgis version=\"3.28\" styleCategories=\"Symbology|Labeling\">\n";

// The header of column C of TABLE, or empty when the table lacks it.
std::string header(const ResultsTable& table, Column c) {
    const std::size_t at = table.at(c);
    return at < table.headers.size() ? table.headers[at] : std::string();
}

// The unit suffix of the elevations in TABLE's headers ("_ft", "_m").
std::string elevationSuffix(const ResultsTable& table) {
    // The first six characters of the upstream rim's header are cut off and the rest is the unit:
    // rim_up_ft would give _ft. A header of six characters or fewer, or a missing one, gives no
    // suffix, and the manhole fields then stand without a unit.
    const std::string rim = header(table, Column::RimUp);
    return rim.size() > 6 ? rim.substr(6) : std::string();
}

// The value of column C of ROW as text for a layer's field.
std::string value(const ResultsTable& table, const ConduitRecord& row, Column c) {
    const std::size_t at = table.at(c);
    return at < row.fields.size() ? row.fields[at].shown() : std::string();
}

// The label of a conduit: its own ID, else its manholes' IDs.
std::string conduitLabel(const ResultsTable& table) {
    const std::string ends = "concat(" + field("up_id") + ", ' - ', " + field("dn_id") + ")";
    // Without the ID columns the label falls back to the two node names. With them it is the
    // conduit's own ID where that column exists and is not NULL, else the two manhole IDs.
    if (table.at(Column::UpId) >= table.columns.size())
        return "concat(" + field("upnode") + ", ' - ', " + field("dnnode") + ")";
    return table.at(Column::Id) < table.columns.size() ? "coalesce(" + field("id") + ", " + ends + ")" : ends;
}

}  // namespace

// The type is settled over all rows, since a layer's field has one type. One Text field makes the
// whole column TEXT, whatever numbers came before it; one Real among whole numbers makes it REAL.
// Fields of kind None do not count: 8, 10.5 and none give REAL, 8 and 10 give INTEGER, and a
// column with no values at all gives TEXT.
GisFieldType columnType(const ResultsTable& table, std::size_t c) {
    bool any = false, real = false;
    for (const ConduitRecord& row : table.rows) {
        if (c >= row.fields.size()) continue;
        switch (row.fields[c].kind) {
            case Field::Kind::Text:
                return GisFieldType::TEXT;
            case Field::Kind::Real:
                real = true;
                any = true;
                break;
            case Field::Kind::Whole:
                any = true;
                break;
            case Field::Kind::None:
                break;
        }
    }
    if (!any) return GisFieldType::TEXT;
    return real ? GisFieldType::REAL : GisFieldType::INTEGER;
}

// The pipe's own line is looked up by the conduit's upstream manhole and may have several parts.
// Failing that, the line runs straight between the manholes. The result is empty when there is no
// usable line and either manhole lacks coordinates, so callers must allow for no parts.
std::vector<std::vector<GisPoint>> conduitLine(const State& s, int K, const NameMap& names) {
    std::vector<std::vector<GisPoint>> parts;
    const auto own = names.line.find(typedName(s.UPNODE[K]));
    if (own != names.line.end()) {
        for (const auto& part : own->second) {
            std::vector<GisPoint> points;
            points.reserve(part.size());
            for (const auto& [x, y] : part) points.push_back({x, y});
            // A part of fewer than two points is no line and is dropped. If that leaves nothing,
            // the straight line below is tried instead.
            if (points.size() >= 2) parts.push_back(std::move(points));
        }
        if (!parts.empty()) return parts;
    }
    std::vector<GisPoint> straight;
    // The upstream end comes first, so the straight line points the way the conduit runs.
    for (const std::string* end : {&s.UPNODE[K], &s.DNNODE[K]}) {
        const auto at = names.xy.find(typedName(*end));
        if (at != names.xy.end()) straight.push_back({at->second.first, at->second.second});
    }
    // With one end missing there is a single point here, which must not pass for a line.
    if (straight.size() == 2) parts.push_back(std::move(straight));
    return parts;
}

GisLayer conduitsLayer(const State& s, const ResultsTable& table, const NameMap& names) {
    GisLayer layer;
    layer.name = "conduits";
    layer.geometry = GisGeometry::LINE;
    for (std::size_t c = 0; c < table.headers.size(); ++c)
        layer.fields.push_back({table.headers[c], columnType(table, c)});
    for (const ConduitRecord& row : table.rows) {
        GisFeature f;
        // Features are numbered from 1 in the order of the records.
        f.number = layer.features.size() + 1;
        // The loop runs over the headers, not over the row's fields, so a short row is filled up
        // with empty values and each value stays under its own field.
        for (std::size_t c = 0; c < table.headers.size(); ++c)
            f.values.push_back(c < row.fields.size() ? row.fields[c].shown() : std::string());
        f.parts = conduitLine(s, row.slot, names);
        // A conduit without a line is kept as a feature without geometry, so its record still
        // appears in the layer's table.
        f.geometry = f.parts.empty() ? GisGeometry::NONE : GisGeometry::LINE;
        layer.features.push_back(std::move(f));
    }
    return layer;
}

// Each manhole becomes one point, built in two passes over the records: first the manholes some
// conduit leaves, with the figures of its upstream end, then those that occur only as a downstream
// end. The order matters, because the second pass takes whatever the first has not seen to be an
// outfall.
GisLayer manholesLayer(const State& s, const ResultsTable& table, const std::vector<Design>& designs,
                       const NameMap& names) {
    const std::string elev = elevationSuffix(table);
    GisLayer layer;
    layer.name = "manholes";
    layer.geometry = GisGeometry::POINT;
    // The values that add puts together follow this order: name and ID, the four figures its
    // caller passes, then state and checks. A field added or moved here must be moved there too.
    layer.fields = {{"name", GisFieldType::TEXT},
                    {"id", GisFieldType::TEXT},
                    {"rim" + elev, GisFieldType::REAL},
                    {"hgl" + elev, GisFieldType::REAL},
                    {"freeboard" + elev, GisFieldType::REAL},
                    {"cover" + elev, GisFieldType::REAL},
                    {"state", GisFieldType::TEXT},
                    {"checks", GisFieldType::TEXT}};
    std::set<std::string> seen;
    const auto add = [&](const std::string& name, std::vector<std::string> values,
                         const std::vector<std::string>& checks) {
        // The first record to name a manhole supplies its figures; where two conduits leave one
        // manhole, the second adds nothing.
        if (!seen.insert(name).second) return;
        GisFeature f;
        f.number = layer.features.size() + 1;
        const auto id = names.manholeId.find(name);
        f.values = {name, id == names.manholeId.end() ? std::string() : id->second};
        for (std::string& v : values) f.values.push_back(std::move(v));
        // A manhole has a single state, so the worse one is tested first: with both floods and
        // surcharged among the checks it is marked floods.
        f.values.push_back(has(checks, "floods")       ? "floods"
                           : has(checks, "surcharged") ? "surcharged"
                                                       : "ok");
        // The codes are joined with semicolons in the order of the checks, as in
        // min-cover;surcharged.
        std::string codes;
        for (const std::string& c : checks)
            if (levelChecks().count(c)) codes += (codes.empty() ? "" : ";") + c;
        f.values.push_back(codes);
        const auto xy = names.xy.find(name);
        if (xy != names.xy.end()) {
            f.geometry = GisGeometry::POINT;
            f.parts = {{{xy->second.first, xy->second.second}}};
        }
        layer.features.push_back(std::move(f));
    };
    // Designs are indexed by slot, not by row number. A slot past their end counts as having no
    // checks.
    const auto checksOf = [&](int k) {
        return static_cast<std::size_t>(k) < designs.size() ? designs[static_cast<std::size_t>(k)].checks
                                                            : std::vector<std::string>();
    };
    for (const ConduitRecord& row : table.rows)
        add(typedName(s.UPNODE[row.slot]),
            {value(table, row, Column::RimUp), value(table, row, Column::HglUp),
             value(table, row, Column::FreeboardUp), value(table, row, Column::CoverUp)},
            checksOf(row.slot));
    // The outfalls, which no conduit leaves: the figures at the end of the
    // first conduit reaching each, the checks of all of them.
    for (const ConduitRecord& row : table.rows) {
        const std::string dn = typedName(s.DNNODE[row.slot]);
        if (seen.count(dn)) continue;
        // The checks are gathered from all conduits that end here, though the figures come from
        // the first alone. The three water-level codes are left out, so an outfall's state is
        // always ok and its checks can only show min-cover and max-depth. Its freeboard is left
        // empty below.
        std::vector<std::string> checks;
        for (const ConduitRecord& other : table.rows)
            if (typedName(s.DNNODE[other.slot]) == dn)
                for (const std::string& c : checksOf(other.slot))
                    if (c != "surcharged" && c != "floods" && c != "low-freeboard") checks.push_back(c);
        add(dn,
            {value(table, row, Column::RimDn), value(table, row, Column::HglDn), std::string(),
             value(table, row, Column::CoverDn)},
            checks);
    }
    return layer;
}

std::string conduitsQml(const State& s, const ResultsTable& table) {
    // The schematic's widths: 1 pixel and one for every 8 inches of the
    // section that carries the flow (a redesign's new one), from 1.5 to 8.
    const std::string perInch = csvNumber(6, s.CONV[s.IUNITS[3]][3] / 8.0);
    // The names come from the table's headers, which conduitsLayer also uses as field names, so
    // the expressions match the layer whatever units the headers carry.
    const std::string size =
        "coalesce(" + field(header(table, Column::NewRise)) + ", " + field(header(table, Column::Rise)) + ")";
    // Were the size in inches with a factor of 0.125, 24 would give 1 + 3 = 4 pixels, 2 would give
    // 1.25 and be raised to 1.5, and 64 would give 9 and be cut to 8.
    const std::string width = "min(max(1 + " + size + " * " + perInch + ", 1.5), 8)";
    const std::string status = field(header(table, Column::Status));
    const std::string flow = field(header(table, Column::Flow)), cap = field(header(table, Column::CapOld));
    // This ends in AND and must be followed by a condition on the flow.
    const std::string ok = status + " = 'ok' AND ";
    const std::string checks = field(header(table, Column::Checks));
    std::string q = QML_HEAD;
    q += "<renderer-v2 type=\"RuleRenderer\" symbollevels=\"1\" enableorderby=\"0\" forceraster=\"0\">\n"
         "<rules key=\"root\">\n";
    // A feature is drawn by every rule it matches, so a conduit that fails a check gets this halo
    // as well as the line of its status. The coalesce makes a NULL field count as no checks.
    q += rule("halo", "fails a design check", "coalesce(" + checks + ", '') <> ''", 0) + "\n";
    // This and the next two rules divide the ok conduits without overlap: for a capacity of 100, a
    // flow of 79 is low, 80 and 100 are both near, and 101 is over.
    q += rule("low", "flow below 0.8 of capacity", ok + flow + " < 0.8 * " + cap, 1) + "\n";
    q += rule("near", "flow 0.8 to 1.0 of capacity",
              ok + flow + " >= 0.8 * " + cap + " AND " + flow + " <= " + cap, 2) +
         "\n";
    q += rule("over", "flow above capacity (no capacity)",
              "(" + ok + flow + " > " + cap + ") OR " + status + " = 'no-capacity'", 3) +
         "\n";
    q += rule("redesigned", "redesigned", status + " = 'redesigned'", 4) + "\n";
    q += rule("over500", "over 500 %", status + " = 'over-500'", 5) + "\n";
    q += rule("forcemain", "force main", status + " = 'force-main'", 6) + "\n";
    q += "</rules>\n<symbols>\n";
    // The symbol numbers must agree with the rules above. The halo is 8 pixels wider than the
    // line, so 4 show on each side, and it is drawn in pass 0 so that all the lines of pass 1 lie
    // over it, even where conduits meet.
    q += lineSymbol(0, "244,163,196", width + " + 8", false, 0) + "\n";
    q += lineSymbol(1, "26,152,80", width, false, 1) + "\n";
    q += lineSymbol(2, "230,161,0", width, false, 1) + "\n";
    q += lineSymbol(3, "215,25,28", width, false, 1) + "\n";
    q += lineSymbol(4, "123,50,148", width, false, 1) + "\n";
    q += lineSymbol(5, "0,0,0", width, false, 1) + "\n";
    q += lineSymbol(6, "44,123,182", width, true, 1) + "\n";
    q += "</symbols>\n</renderer-v2>\n";
    q += labeling(conduitLabel(table), true) + "\n";
    return q + "</qgis>\n";
}

// The expressions can name their fields outright, because state, id and name carry no unit suffix
// in manholesLayer.
std::string manholesQml(const ResultsTable& table) {
    (void)table;
    std::string q = QML_HEAD;
    q += "<renderer-v2 type=\"RuleRenderer\" symbollevels=\"0\" enableorderby=\"0\" forceraster=\"0\">\n"
         "<rules key=\"root\">\n";
    // The three filters cover the three values that manholesLayer gives state, so each manhole
    // gets exactly one symbol.
    q += rule("floods", "floods: the grade line above the rim", "\"state\" = 'floods'", 0) + "\n";
    q += rule("surcharged", "surcharged: the grade line above the crown", "\"state\" = 'surcharged'", 1) +
         "\n";
    q += rule("ok", "manhole", "\"state\" = 'ok'", 2) + "\n";
    q += "</rules>\n<symbols>\n";
    // The worse the state, the larger the circle: 9 pixels for floods, 7 for surcharged and 5 for
    // the rest.
    q += pointSymbol(0, "215,25,28", 9) + "\n";
    q += pointSymbol(1, "230,161,0", 7) + "\n";
    q += pointSymbol(2, "255,255,255", 5) + "\n";
    q += "</symbols>\n</renderer-v2>\n";
    q += labeling("coalesce(\"id\", \"name\")", false) + "\n";
    return q + "</qgis>\n";
}

// The first string of each entry repeats the name of the layer it belongs to, as set in
// conduitsLayer and manholesLayer; rename them together.
std::vector<GisStyle> resultStyles(const State& s, const ResultsTable& table) {
    return {{"conduits", "gravo conduits", conduitsQml(s, table),
             "conduits by status and flow, wide by size, a pink halo where a check fails"},
            {"manholes", "gravo manholes", manholesQml(table), "manholes that flood or surcharge marked"}};
}

namespace {

// The coordinate system NAMES names as WKT; empty when it names none.
bool crsOf(const NameMap& names, std::string& wkt, std::string& why) {
    // No coordinate system is not an error: the result is then true with an empty WKT. A name that
    // cannot be resolved is false, with the reason marked as coming from the names file.
    wkt.clear();
    if (names.crs.empty()) return true;
    if (gisCrsWkt(names.crs, wkt, why)) return true;
    why = "the names file's coordinate system: " + why;
    return false;
}

}  // namespace

bool writeGpkg(const State& s, const std::string& path, const ResultsTable& table,
               const std::vector<Design>& designs, const NameMap& names, std::string& why) {
    std::string wkt;
    // The coordinate system is resolved before gisWrite is called, so a faulty one ends here
    // without a write being started.
    if (!crsOf(names, wkt, why)) return false;
    return gisWrite(path, "GPKG", {conduitsLayer(s, table, names), manholesLayer(s, table, designs, names)},
                    wkt, resultStyles(s, table), why);
}

// The text holds the conduits alone, built by the same conduitsLayer as the GeoPackage, so both
// show the same fields and lines; the manholes and the styles are not part of it.
bool geoJsonText(const State& s, const ResultsTable& table, const NameMap& names, std::string& text,
                 std::string& why) {
    std::string wkt;
    if (!crsOf(names, wkt, why)) return false;
    return gisWriteText("GeoJSON", {conduitsLayer(s, table, names)}, wkt, text, why);
}

}  // namespace gravo
