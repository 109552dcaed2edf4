// The GeoJSON layer of the results as the program writes it itself, in a
// build without GDAL: each conduit's record on its pipe's own line, or the
// straight line between its two manholes.
#include "export/geojson.h"

#include "export/csv.h"
#include "export/gpkg.h"
#include "network/struct.h"

namespace gravo {

namespace {

// TEXT as a JSON string added to the end of OUT: its quotes, backslashes
// and control characters escaped. The text is UTF-8 (the names file is
// checked so on the way in), which JSON takes as it is.
void appendJsonString(std::string& out, const std::string& text) {
    static const char* hex = "0123456789abcdef";
    out += '"';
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
    out += '"';
}

std::string jsonString(const std::string& text) {
    std::string out;
    appendJsonString(out, text);
    return out;
}

// A field as a JSON value added to the end of OUT: names and words as
// strings even when they look like numbers (a manhole named 1001 in the
// table), figures as numbers, and null where there is none.
void appendJsonValue(std::string& out, const Field& f) {
    if (f.kind == Field::Kind::Text && !f.text.empty()) {
        appendJsonString(out, f.text);
        return;
    }
    const std::size_t from = out.size();
    if (f.kind != Field::Kind::Text) f.appendTo(out);
    if (out.size() == from) out += "null";
}

// The points of one part of a line added to the end of OUT, [[x,y],...].
void appendPoints(std::string& out, const std::vector<GisPoint>& part) {
    out += '[';
    for (std::size_t i = 0; i < part.size(); ++i) {
        out += i ? ",[" : "[";
        appendCsvNumber(out, 3, part[i].x);
        out += ',';
        appendCsvNumber(out, 3, part[i].y);
        out += ']';
    }
    out += ']';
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
    // Every record goes into one buffer, a line each, handed over whole.
    std::string text = "{\"type\":\"FeatureCollection\"," + crs + "\"features\":[\n";
    text.reserve(text.size() + 1100 * table.rows.size() + 8);
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        const ConduitRecord& row = table.rows[r];
        // The pipe's own line where the names give one, else the straight
        // line between its manholes; finite and within the names file's
        // range (readNames), so every coordinate is a number.
        const std::vector<std::vector<GisPoint>> parts = conduitLine(s, row.slot, names);
        text += "{\"type\":\"Feature\",\"geometry\":{\"type\":";
        if (parts.size() == 1) {
            text += "\"LineString\",\"coordinates\":";
            appendPoints(text, parts[0]);
        } else {
            text += "\"MultiLineString\",\"coordinates\":[";
            for (std::size_t p = 0; p < parts.size(); ++p) {
                if (p) text += ',';
                appendPoints(text, parts[p]);
            }
            text += ']';
        }
        text += "},\"properties\":{";
        for (std::size_t c = 0; c < table.headers.size() && c < row.fields.size(); ++c) {
            if (c > 0) text += ',';
            appendJsonString(text, table.headers[c]);
            text += ':';
            appendJsonValue(text, row.fields[c]);
        }
        text += r + 1 < table.rows.size() ? "}},\n" : "}}\n";
    }
    text += "]}\n";
    return out.writeLines(std::move(text));
}

}  // namespace gravo
