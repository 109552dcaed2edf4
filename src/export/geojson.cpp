// The GeoJSON layer of the results: the CSV table's rows, each drawn as the
// straight line between its two manholes.
#include "export/geojson.h"

#include <cstdlib>

#include "export/csv.h"
#include "network/struct.h"

namespace gravo {

namespace {

// The CSV table as written, one record a line.
class CapturedLines : public OutFile {
public:
    std::vector<std::string> lines;
    bool writeLine(const std::string& line) override {
        lines.push_back(line);
        return true;
    }
    bool commit() override { return true; }
};

// A JSON string: its quotes, backslashes and control characters escaped.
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

// The columns that hold names and words, written as strings even when they
// look like numbers (a manhole named 1001 in the table).
bool textColumn(const std::string& name) {
    return name == "upnode" || name == "dnnode" || name == "shape" || name == "status" || name == "checks" ||
           name == "up_id" || name == "dn_id" || name == "id";
}

bool isNumber(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return *end == '\0';
}

std::string trimmedName(const std::string& name) {
    const std::size_t first = name.find_first_not_of(' ');
    return first == std::string::npos ? std::string()
                                      : name.substr(first, name.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool namesPlaceEveryConduit(State& s, const NameMap& names, std::string& why) {
    if (s.IREORD != 0) ORDNET(s);
    for (int m = 1; m <= s.NORDER; ++m) {
        const int k = s.IORDER[m];
        if (k == 0) break;
        if (k < 0) continue;
        for (const std::string& end : {trimmedName(s.UPNODE[k]), trimmedName(s.DNNODE[k])})
            if (!names.xy.count(end)) {
                why = "--geojson needs the coordinates of every manhole, and the names file gives none for " +
                      end + " (a table imported without coordinates cannot go back to the map)";
                return false;
            }
    }
    return true;
}

bool writeGeoJson(State& s, OutFile& out, const std::vector<Design>& designs, const NameMap& names) {
    CapturedLines table;
    writeCsv(s, table, designs, &names);
    std::vector<std::string> header, row;
    const auto fields = [](std::string line, std::vector<std::string>& into) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        csvFields(line, into);
    };
    fields(table.lines.at(0), header);
    // The imported layer's coordinate system, so that a GIS places the lines
    // where the pipes were; without one the reader takes longitude and latitude.
    const std::string crs =
        names.crs.empty()
            ? std::string()
            : "\"crs\":{\"type\":\"name\",\"properties\":{\"name\":" + jsonString(names.crs) + "}},";
    if (!out.writeLine("{\"type\":\"FeatureCollection\"," + crs + "\"features\":[")) return false;
    for (std::size_t r = 1; r < table.lines.size(); ++r) {
        fields(table.lines[r], row);
        std::string rec = "{\"type\":\"Feature\",\"geometry\":{\"type\":\"LineString\",\"coordinates\":[";
        for (const std::string* end : {&row[0], &row[1]}) {
            const auto& [x, y] = names.xy.at(*end);
            if (end == &row[1]) rec += ',';
            rec += "[" + csvNumber(3, std::strtod(x.c_str(), nullptr)) + "," +
                   csvNumber(3, std::strtod(y.c_str(), nullptr)) + "]";
        }
        rec += "]},\"properties\":{";
        for (std::size_t c = 0; c < header.size() && c < row.size(); ++c) {
            if (c > 0) rec += ',';
            rec += jsonString(header[c]) + ":";
            if (row[c].empty())
                rec += "null";
            else if (!textColumn(header[c]) && isNumber(row[c]))
                rec += row[c];
            else
                rec += jsonString(row[c]);
        }
        rec += r + 1 < table.lines.size() ? "}}," : "}}";
        if (!out.writeLine(rec)) return false;
    }
    return out.writeLine("]}");
}

}  // namespace gravo
