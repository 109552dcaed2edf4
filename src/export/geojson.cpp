// The GeoJSON layer of the results: each conduit's record drawn as the
// straight line between its two manholes.
#include "export/geojson.h"

#include "export/csv.h"
#include "network/struct.h"

namespace gravo {

namespace {

// A JSON string: its quotes, backslashes and control characters escaped.
// The text is UTF-8 (the names file is checked so on the way in), which
// JSON takes as it is.
std::string jsonString(const std::string& text) {
    static const char* hex = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            out += "\\u00";
            out += hex[u >> 4];
            out += hex[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A field as a JSON value: names and words as strings even when they look
// like numbers (a manhole named 1001 in the table), figures as numbers, and
// null where there is none.
std::string jsonValue(const Field& f) {
    const std::string shown = f.shown();
    if (shown.empty()) return "null";
    return f.kind == Field::Kind::Text ? jsonString(shown) : shown;
}

}  // namespace

bool namesPlaceEveryConduit(State& s, const NameMap& names, std::string& why) {
    if (s.IREORD != 0) ORDNET(s);
    for (int m = 1; m <= s.NORDER; ++m) {
        const int k = s.IORDER[m];
        if (k == 0) break;
        if (k < 0) continue;
        for (const std::string& end : {typedName(s.UPNODE[k]), typedName(s.DNNODE[k])})
            if (!names.xy.count(end)) {
                why = "--geojson needs the coordinates of every manhole, and the names file gives none for " +
                      end + " (a table imported without coordinates cannot go back to the map)";
                return false;
            }
    }
    return true;
}

bool writeGeoJson(State& s, OutFile& out, const std::vector<Design>& designs, const NameMap& names) {
    return writeGeoJson(s, out, resultsTable(s, designs, &names), names);
}

bool writeGeoJson(const State& s, OutFile& out, const ResultsTable& table, const NameMap& names) {
    // The imported layer's coordinate system, so that a GIS places the lines
    // where the pipes were; without one the reader takes longitude and latitude.
    const std::string crs =
        names.crs.empty()
            ? std::string()
            : "\"crs\":{\"type\":\"name\",\"properties\":{\"name\":" + jsonString(names.crs) + "}},";
    if (!out.writeLine("{\"type\":\"FeatureCollection\"," + crs + "\"features\":[")) return false;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const ConduitRecord& row = table.rows[r];
        std::string rec = "{\"type\":\"Feature\",\"geometry\":{\"type\":\"LineString\",\"coordinates\":[";
        for (const std::string* end : {&s.UPNODE[row.slot], &s.DNNODE[row.slot]}) {
            // Finite and within the names file's range (readNames), so
            // every coordinate is a number.
            const auto& [x, y] = names.xy.at(typedName(*end));
            if (end == &s.DNNODE[row.slot]) rec += ',';
            rec += "[" + csvNumber(3, x) + "," + csvNumber(3, y) + "]";
        }
        rec += "]},\"properties\":{";
        for (std::size_t c = 0; c < table.headers.size() && c < row.fields.size(); ++c) {
            if (c > 0) rec += ',';
            rec += jsonString(table.headers[c]) + ":" + jsonValue(row.fields[c]);
        }
        rec += r + 1 < table.rows.size() ? "}}," : "}}";
        if (!out.writeLine(rec)) return false;
    }
    return out.writeLine("]}");
}

}  // namespace gravo
