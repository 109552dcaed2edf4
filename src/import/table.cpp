// The CSV reader of gravo-import, the choice between it and a GIS layer, and
// a layer turned into a table, of pipes or of manholes.
#include "import/table.h"

#include <cmath>
#include <map>
#include <sstream>

#include "platform/csv.h"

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
    const std::string layer = ": export the " + what + " layer as CSV or GeoJSON";
    const std::string sheet = ": save the sheet of " + what + " as CSV (UTF-8)";
    const std::string notIt = ", not " + as;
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
    if (text.find('\0') < 4096) return "this holds binary data" + notIt + layer;
    return "";
}

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The header fields of a CSV text's first line, as the codec reads them.
bool holdsWktColumn(const std::string& text) {
    const std::size_t end = text.find('\n');
    CsvText csv;
    std::vector<CsvProblem> problems;
    if (!parseCsv(text.substr(0, end), csv, problems) || csv.records.empty()) return false;
    for (const std::string& f : csv.records[0].fields)
        if (lower(f) == "wkt") return true;
    return false;
}

}  // namespace

bool gisSignature(const std::string& text) {
    const auto starts = [&](const char* magic, std::size_t k) {
        return text.size() >= k && text.compare(0, k, magic, k) == 0;
    };
    // The signatures are arrays, their NUL bytes and all.
    static const char SQLITE[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                    'o', 'r', 'm', 'a', 't', ' ', '3', 0};
    static const char SHAPEFILE[4] = {0x00, 0x00, 0x27, 0x0A};
    if (starts(SQLITE, sizeof SQLITE) || starts(SHAPEFILE, sizeof SHAPEFILE)) return true;
    // A dBASE table: its version byte, then the date of its last change.
    const auto byte = [&](std::size_t i) {
        return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u;
    };
    const unsigned v = byte(0);
    if ((v == 0x03 || v == 0x83 || v == 0x8B || v == 0xF5) && text.size() >= 32 && byte(2) >= 1 &&
        byte(2) <= 12 && byte(3) >= 1 && byte(3) <= 31)
        return true;
    const std::size_t first = text.find_first_not_of(" \t\r\n", starts("\xEF\xBB\xBF", 3) ? 3 : 0);
    return first != std::string::npos && (text[first] == '<' || text[first] == '{');
}

bool gisTable(const std::string& name, const std::string& text, bool layerGiven) {
    if (layerGiven) return true;
    std::string n = lower(name);
    while (n.size() > 1 && n.back() == '/') n.pop_back();
    for (const char* ext :
         {".geojson", ".json", ".gpkg", ".shp", ".dbf", ".fgb", ".gml", ".kml", ".sqlite", ".gdb"}) {
        const std::string e = ext;
        if (n.size() >= e.size() && n.compare(n.size() - e.size(), e.size(), e) == 0) return true;
    }
    return gisSignature(text) || holdsWktColumn(text);
}

bool tableOfLayer(const GisLayer& layer, Features features, PipeTable& table,
                  std::vector<TableProblem>& problems) {
    const std::size_t before = problems.size();
    // Text goes on into the names file and the layers written from it, which
    // hold UTF-8 alone: a name or a value of another encoding is refused here,
    // as the CSV codec refuses it in a table.
    for (const GisField& f : layer.fields) {
        if (!validUtf8(f.name)) problems.push_back({1, "", "a column's name is not UTF-8 text"});
        table.header.push_back(f.name);
    }
    // A layer of features without geometry (a table, such as a .dbf alone)
    // gives its places, if any, in its columns.
    bool any = layer.geometry != GisGeometry::NONE;
    for (const GisFeature& f : layer.features) any = any || f.geometry != GisGeometry::NONE;
    table.geometry = any;
    bool outside = false;  // a coordinate beyond longitude and latitude
    for (const GisFeature& f : layer.features) {
        PipeRow row;
        row.row = f.number;
        row.cells = f.values;
        bool text = true;
        for (std::size_t i = 0; i < f.values.size() && i < table.header.size(); ++i)
            if (!validUtf8(f.values[i])) {
                problems.push_back({f.number, table.header[i], "the field is not UTF-8 text"});
                text = false;
            }
        if (!text) continue;
        if (any) {
            const bool lines = features == Features::LINES;
            const GisGeometry wanted = lines ? GisGeometry::LINE : GisGeometry::POINT;
            if (f.geometry == GisGeometry::NONE) {
                problems.push_back({f.number, "geometry", "the feature has no geometry"});
                continue;
            }
            if (f.geometry != wanted) {
                problems.push_back(
                    {f.number, "geometry", lines ? "not a LineString or MultiLineString" : "not a Point"});
                continue;
            }
            bool good = !f.parts.empty();
            for (const auto& part : f.parts) {
                good = good && (lines ? part.size() >= 2 : part.size() == 1);
                std::vector<Point> points;
                for (const GisPoint& p : part) {
                    points.push_back({p.x, p.y});
                    if (std::fabs(p.x) > 180.0 || std::fabs(p.y) > 90.0) outside = true;
                }
                row.parts.push_back(std::move(points));
            }
            if (!good) {
                problems.push_back({f.number, "geometry",
                                    lines ? "the coordinates are not a line of two points or more"
                                          : "the coordinates are not a point"});
                continue;
            }
        }
        table.rows.push_back(std::move(row));
    }
    table.crs = layer.crsCode.empty() ? layer.crsWkt : layer.crsCode;
    table.projected = layer.projected;
    table.metresPerUnit = layer.projected ? layer.metresPerUnit : 0.0;
    // Longitude and latitude cannot lie beyond 180 and 90 degrees: such a
    // layer (a GeoJSON file without a "crs" member, which the format takes
    // as longitude and latitude) is a plane whose units it does not name.
    if (!layer.projected && outside) {
        table.projected = true;
        table.crs.clear();
    }
    return problems.size() == before;
}

}  // namespace gravo
