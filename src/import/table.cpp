// The CSV reader of gravo-import and its reading of GeoJSON layers, of pipes
// and of manholes.
#include "import/table.h"

#include <cmath>
#include <map>
#include <sstream>

#include "platform/csv.h"
#ifdef GRAVO_HAVE_JSON
#include <nlohmann/json.hpp>
#endif

namespace gravo {

bool readCsv(const std::string& text, PipeTable& table, std::vector<TableProblem>& problems) {
    CsvText csv;
    std::vector<CsvProblem> read;
    const bool ok = parseCsv(text, csv, read);
    // A problem of a field is named by its column where the header names it.
    for (const CsvProblem& p : read) {
        const bool named = !csv.records.empty() && p.line > csv.records[0].line && p.field >= 1 &&
                           p.field <= csv.records[0].fields.size();
        const std::string column = p.field == 0 ? ""
                                   : named      ? csv.records[0].fields[p.field - 1]
                                                : "field " + std::to_string(p.field);
        problems.push_back({p.line, column, p.reason});
    }
    if (!ok) return false;
    if (csv.records.empty()) {
        problems.push_back({1, "", "the file holds no header row"});
        return false;
    }
    const std::size_t before = problems.size();
    table.header = csv.records[0].fields;
    for (std::size_t r = 1; r < csv.records.size(); ++r) {
        CsvRecord& rec = csv.records[r];
        if (rec.fields.size() != table.header.size()) {
            problems.push_back({rec.line, "",
                                std::to_string(rec.fields.size()) + " fields where the header has " +
                                    std::to_string(table.header.size())});
            continue;
        }
        table.rows.push_back({rec.line, std::move(rec.fields), {}});
    }
    return problems.size() == before;
}

std::string foreignTable(const std::string& text, const std::string& as, const std::string& what) {
    const auto starts = [&](const char* magic, std::size_t n) {
        return text.size() >= n && text.compare(0, n, magic, n) == 0;
    };
    const auto holds = [&](const char* s) { return text.find(s) != std::string::npos; };
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const std::string layer = ": export the " + what + " layer as CSV or GeoJSON";
    const std::string sheet = ": save the sheet of " + what + " as CSV (UTF-8)";
    const std::string notIt = ", not " + as;
    // The signatures are arrays, their NUL bytes and all.
    static const char SQLITE[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                    'o', 'r', 'm', 'a', 't', ' ', '3', 0};
    static const char SHAPEFILE[4] = {0x00, 0x00, 0x27, 0x0A};
    if (starts(SQLITE, sizeof SQLITE)) {
        // A GeoPackage says so in the application ID of its header.
        const std::string id = text.size() >= 72 ? text.substr(68, 4) : "";
        if (id == "GPKG" || id == "GP10" || id == "GP11")
            return "this is a GeoPackage (an SQLite database)" + notIt + layer;
        return "this is an SQLite database (such as a SpatiaLite layer)" + notIt + layer;
    }
    if (starts(SHAPEFILE, sizeof SHAPEFILE))
        return "this is a Shapefile (.shp, the lines without their fields)" + notIt + layer;
    // A dBASE table: its version byte, then the date of its last change.
    const unsigned v = byte(0);
    if ((v == 0x03 || v == 0x83 || v == 0x8B || v == 0xF5) && text.size() >= 32 && byte(2) >= 1 &&
        byte(2) <= 12 && byte(3) >= 1 && byte(3) <= 31)
        return "this is a dBASE table (the .dbf of a Shapefile, the fields without their lines)" + notIt +
               layer;
    if (starts("PK\x03\x04", 4)) {
        if (holds("xl/workbook")) return "this is an Excel workbook (.xlsx)" + notIt + sheet;
        if (holds("application/vnd.oasis.opendocument.spreadsheet"))
            return "this is an OpenDocument spreadsheet (.ods)" + notIt + sheet;
        if (holds(".shp")) return "this is a zip archive holding a Shapefile" + notIt + layer;
        return "this is a zip archive" + notIt + ": unpack it, and give its table of " + what +
               " as CSV or GeoJSON";
    }
    if (starts("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
        return "this is an Excel 97-2003 workbook (.xls) or another Office file" + notIt + sheet;
    if (starts("\xFF\xFE", 2) || starts("\xFE\xFF", 2))
        return "this is UTF-16 text (a spreadsheet's \"Unicode text\")" + notIt + sheet;
    const std::size_t first = text.find_first_not_of(" \t\r\n", starts("\xEF\xBB\xBF", 3) ? 3 : 0);
    if (first != std::string::npos && text[first] == '<')
        return "this is an XML document (such as a KML or GML layer)" + notIt + layer;
    // A JSON document read as CSV would give an error on every line.
    if (as == "a CSV table" && first != std::string::npos && text[first] == '{')
        return "this is a JSON document" + notIt + ": name it .geojson to read it as a GeoJSON layer";
    if (text.find('\0') < 4096) return "this holds binary data" + notIt + layer;
    return "";
}

#ifdef GRAVO_HAVE_JSON

const char* const GEOJSON_MISSING = "";

namespace {

using nlohmann::json;

// The text of a property as a table cell: a string as it is, a number as
// JSON writes it, null as an empty cell.
std::string cellOf(const json& v) {
    if (v.is_null()) return "";
    if (v.is_string()) return v.get<std::string>();
    if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
    return v.dump();
}

// A position of a geometry: two numbers or more, the first two x and y.
bool readPoint(const json& p, std::vector<Point>& points) {
    if (!p.is_array() || p.size() < 2 || !p[0].is_number() || !p[1].is_number()) return false;
    points.push_back({p[0].get<double>(), p[1].get<double>()});
    return true;
}

bool readLine(const json& coords, std::vector<Point>& line) {
    if (!coords.is_array() || coords.size() < 2) return false;
    for (const json& p : coords)
        if (!readPoint(p, line)) return false;
    return true;
}

// Whether a layer's "crs" member names longitude and latitude (the GeoJSON
// default, EPSG:4326 or CRS84) rather than a projection.
bool geographicCrs(const json& crs) {
    const json* name = nullptr;
    if (crs.is_object() && crs.contains("properties") && crs["properties"].is_object() &&
        crs["properties"].contains("name"))
        name = &crs["properties"]["name"];
    if (!name || !name->is_string()) return true;
    const std::string n = name->get<std::string>();
    return n.find("CRS84") != std::string::npos || n.find("4326") != std::string::npos;
}

}  // namespace

bool readGeoJson(const std::string& text, PipeTable& table, std::vector<TableProblem>& problems,
                 Features features) {
    const std::size_t problemsBefore = problems.size();
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        problems.push_back({1, "", "not a JSON document"});
        return false;
    }
    if (!doc.is_object() || doc.value("type", json()) != "FeatureCollection" || !doc.contains("features") ||
        !doc["features"].is_array()) {
        problems.push_back({1, "", "not a GeoJSON FeatureCollection"});
        return false;
    }
    table.geometry = true;
    const bool declared = doc.contains("crs");
    bool outside = false;  // a coordinate beyond longitude and latitude
    std::map<std::string, std::size_t> columnOf;
    std::vector<std::map<std::size_t, std::string>> cells;
    std::size_t number = 0;
    for (const json& f : doc["features"]) {
        ++number;
        PipeRow row;
        row.row = number;
        if (!f.is_object() || !f.contains("geometry") || !f["geometry"].is_object()) {
            problems.push_back({number, "geometry", "the feature has no geometry"});
            continue;
        }
        const json& g = f["geometry"];
        // A "type" that is not a string is no geometry's type: asked for as
        // a string it would end the program.
        const std::string type =
            g.contains("type") && g["type"].is_string() ? g["type"].get<std::string>() : "";
        bool good = g.contains("coordinates");
        if (features == Features::POINTS) {
            // A point layer that a GIS keeps as multi-part gives each manhole
            // as a MultiPoint of its one point.
            const bool single =
                good && type == "MultiPoint" && g["coordinates"].is_array() && g["coordinates"].size() == 1;
            if (!good || (type != "Point" && !single)) {
                problems.push_back({number, "geometry", "not a Point"});
                continue;
            }
            row.parts.emplace_back();
            if (!readPoint(single ? g["coordinates"][0] : g["coordinates"], row.parts.back())) {
                problems.push_back({number, "geometry", "the coordinates are not a point"});
                continue;
            }
        } else if (good && type == "LineString") {
            row.parts.emplace_back();
            good = readLine(g["coordinates"], row.parts.back());
        } else if (good && type == "MultiLineString" && g["coordinates"].is_array() &&
                   !g["coordinates"].empty()) {
            for (const json& part : g["coordinates"]) {
                row.parts.emplace_back();
                good = good && readLine(part, row.parts.back());
            }
        } else {
            problems.push_back({number, "geometry", "not a LineString or MultiLineString"});
            continue;
        }
        if (!good) {
            problems.push_back({number, "geometry", "the coordinates are not a line of two points or more"});
            continue;
        }
        for (const auto& part : row.parts)
            for (const Point& p : part)
                if (std::fabs(p.x) > 180.0 || std::fabs(p.y) > 90.0) outside = true;
        std::map<std::size_t, std::string> own;
        if (f.contains("properties") && f["properties"].is_object()) {
            for (const auto& item : f["properties"].items()) {
                auto it = columnOf.find(item.key());
                if (it == columnOf.end()) {
                    it = columnOf.emplace(item.key(), table.header.size()).first;
                    table.header.push_back(item.key());
                }
                own[it->second] = cellOf(item.value());
            }
        }
        cells.push_back(std::move(own));
        table.rows.push_back(std::move(row));
    }
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        table.rows[r].cells.assign(table.header.size(), "");
        for (const auto& [column, value] : cells[r]) table.rows[r].cells[column] = value;
    }
    table.projected = declared ? !geographicCrs(doc["crs"]) : outside;
    if (declared && doc["crs"].is_object() && doc["crs"].contains("properties") &&
        doc["crs"]["properties"].is_object() && doc["crs"]["properties"].contains("name") &&
        doc["crs"]["properties"]["name"].is_string())
        table.crs = doc["crs"]["properties"]["name"].get<std::string>();
    return problems.size() == problemsBefore;
}

#else

const char* const GEOJSON_MISSING =
    "GeoJSON layers need a gravo-import built with nlohmann-json (apt-get install nlohmann-json3-dev); "
    "export the layer as CSV";

bool readGeoJson(const std::string&, PipeTable&, std::vector<TableProblem>& problems, Features) {
    problems.push_back({1, "", GEOJSON_MISSING});
    return false;
}

#endif

}  // namespace gravo
