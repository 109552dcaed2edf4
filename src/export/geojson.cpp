// The GeoJSON layer of the results as the program writes it itself, in a
// build without GDAL: each conduit's record on its pipe's own line, or the
// straight line between its two manholes.
#include "export/geojson.h"

#include "export/csv.h"
#include "export/gpkg.h"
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

bool namesPlaceEveryConduit(State& s, const NameMap& names, std::string& why, const std::string& option) {
    if (s.IREORD != 0) ORDNET(s);
    for (int m = 1; m <= s.NORDER; ++m) {
        const int k = s.IORDER[m];
        if (k == 0) break;
        if (k < 0) continue;
        for (const std::string& end : {typedName(s.UPNODE[k]), typedName(s.DNNODE[k])})
            if (!names.xy.count(end)) {
                why = option + " needs the coordinates of every manhole, and the names file gives none for " +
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
        // The pipe's own line where the names give one, else the straight
        // line between its manholes; finite and within the names file's
        // range (readNames), so every coordinate is a number.
        const std::vector<std::vector<GisPoint>> parts = conduitLine(s, row.slot, names);
        const auto points = [](const std::vector<GisPoint>& part) {
            std::string text = "[";
            for (std::size_t i = 0; i < part.size(); ++i)
                text += (i ? ",[" : "[") + csvNumber(3, part[i].x) + "," + csvNumber(3, part[i].y) + "]";
            return text + "]";
        };
        std::string rec = "{\"type\":\"Feature\",\"geometry\":{\"type\":";
        if (parts.size() == 1) {
            rec += "\"LineString\",\"coordinates\":" + points(parts[0]);
        } else {
            rec += "\"MultiLineString\",\"coordinates\":[";
            for (std::size_t p = 0; p < parts.size(); ++p) rec += (p ? "," : "") + points(parts[p]);
            rec += "]";
        }
        rec += "},\"properties\":{";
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
