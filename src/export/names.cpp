// Reading the names file back, whole, with the CSV codec; and the names a
// conduit is given wherever gravo-export names one to the user.
#include "export/names.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "export/csv.h"
#include "platform/csv.h"
#include "platform/digest.h"

namespace gravo {

namespace {

const char* const COLUMNS[] = {"kind", "id", "name", "x", "y", "rim"};

// "NAME:LINE: " of a message about one record.
std::string at(const std::string& name, std::size_t line) {
    return name + ":" + std::to_string(line) + ": ";
}

// A coordinate as a names file gives it: a plain decimal number, finite and
// at most MAX_COORDINATE either side of 0.
bool coordinate(const std::string& text, double& v) {
    return readDecimal(text, v) && std::fabs(v) <= MAX_COORDINATE;
}

// A record of the file itself rather than of a manhole or a pipe: the data
// file the names belong to (data,FILE,DIGEST,,) and the coordinate system
// of the layer (crs,NAME,,,). False for a record of no kind the names file
// holds.
bool fileRecord(const std::vector<std::string>& fields, NameMap& map) {
    if (fields.size() < 5 || fields[1].empty()) return false;
    if (fields[0] == "crs") {
        map.crs = fields[1];
        return true;
    }
    if (fields[0] == "data" && !fields[2].empty()) {
        map.dataFile = fields[1];
        map.dataDigest = fields[2];
        return true;
    }
    return false;
}

// Whether the data file the names record, as it stands beside the names
// file NAMES, still has the digest gravo-import recorded when it wrote the
// two: names left from another version of it would join the results to the
// wrong IDs.
bool dataMatches(FileSystem& fs, const std::string& names, const NameMap& map) {
    const std::size_t slash = names.find_last_of('/');
    const std::string path =
        slash == std::string::npos ? map.dataFile : names.substr(0, slash + 1) + map.dataFile;
    std::string text, reason;
    return fs.readWhole(path, NAMES_LIMIT, text, reason) && textDigest(text) == map.dataDigest;
}

// The parts of a line given as well-known text, LINESTRING (x y, ...) or
// MULTILINESTRING ((x y, ...), ...), in any case and spacing: false for any
// other text, a part of fewer than two vertices or a coordinate a names
// file may not give.
bool readLine(const std::string& text, std::vector<std::vector<std::pair<double, double>>>& parts) {
    std::size_t i = 0;
    const auto blanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    const auto take = [&](char c) {
        blanks();
        if (i >= text.size() || text[i] != c) return false;
        ++i;
        return true;
    };
    const auto word = [&](const char* w) {
        blanks();
        const std::size_t n = std::char_traits<char>::length(w);
        if (text.size() - i < n) return false;
        for (std::size_t k = 0; k < n; ++k)
            if (std::toupper(static_cast<unsigned char>(text[i + k])) != w[k]) return false;
        i += n;
        return true;
    };
    // One number, up to the blank, comma or parenthesis after it.
    const auto value = [&](double& v) {
        blanks();
        const std::size_t start = i;
        while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != ',' && text[i] != ')') ++i;
        return coordinate(text.substr(start, i - start), v);
    };
    const auto part = [&] {
        std::vector<std::pair<double, double>> points;
        if (!take('(')) return false;
        do {
            double x = 0.0, y = 0.0;
            if (!value(x) || !value(y)) return false;
            points.emplace_back(x, y);
        } while (take(','));
        if (!take(')') || points.size() < 2) return false;
        parts.push_back(std::move(points));
        return true;
    };
    parts.clear();
    bool good = false;
    if (word("MULTILINESTRING")) {
        good = take('(');
        do good = good && part();
        while (good && take(','));
        good = good && take(')');
    } else if (word("LINESTRING")) {
        good = part();
    }
    blanks();
    return good && i == text.size();
}

}  // namespace

bool readNames(FileSystem& fs, const std::string& name, NameMap& map, std::string& why) {
    std::string text, reason;
    if (!fs.readWhole(name, NAMES_LIMIT, text, reason)) {
        why = "cannot read the names file " + name + (fs.exists(name) ? " (" + reason + ")" : "");
        return false;
    }
    if (!readNamesText(text, name, map, why)) return false;
    if (!map.dataFile.empty() && !dataMatches(fs, name, map)) {
        why = name + ": not the names of " + map.dataFile +
              " as it is now (written with another version of it)";
        return false;
    }
    return true;
}

bool readNamesText(const std::string& text, const std::string& name, NameMap& map, std::string& why) {
    CsvText csv;
    std::vector<CsvProblem> problems;
    CsvOptions options;
    options.separator = ',';
    if (!parseCsv(text, csv, problems, options)) {
        const CsvProblem& p = problems.front();
        why = at(name, p.line) +
              (p.field >= 1 && p.field <= std::size(COLUMNS)
                   ? std::string(COLUMNS[p.field - 1]) + " (column " + std::to_string(p.field) + "): "
                   : std::string()) +
              p.reason;
        return false;
    }
    const std::vector<CsvRecord>& records = csv.records;
    // The header: the five columns every names file has, and the manholes'
    // rims in a sixth in a names file that knows them.
    const std::vector<std::string>& header = records.empty() ? std::vector<std::string>() : records[0].fields;
    const bool withRim = header.size() == 6;
    if (records.empty() || records[0].line != 1 || (header.size() != 5 && !withRim) ||
        !std::equal(header.begin(), header.end(), std::begin(COLUMNS))) {
        why = name + ": not a names file of gravo-import (no header kind,id,name,x,y)";
        return false;
    }
    for (std::size_t r = 1; r < records.size(); ++r) {
        const std::vector<std::string>& f = records[r].fields;
        if (f.size() == header.size() && f[0] == "line" && !f[2].empty()) {
            if (!readLine(f[3], map.line[f[2]])) {
                why = at(name, records[r].line) +
                      "x (column 4) must be a line as LINESTRING (X Y, X Y, ...) or MULTILINESTRING ((X Y, "
                      "...), ...), two vertices a part or more, each coordinate at most 1e9 either side of 0";
                return false;
            }
            continue;
        }
        const bool named =
            f.size() == header.size() && (f[0] == "manhole" || f[0] == "pipe") && !f[2].empty();
        if (!named) {
            if (fileRecord(f, map)) continue;
            why = at(name, records[r].line) + "not a manhole or pipe record";
            return false;
        }
        (f[0] == "manhole" ? map.manholeId : map.pipeId)[f[2]] = f[1];
        if (withRim && f[0] == "manhole" && !f[5].empty()) {
            double rim = 0.0;
            if (!readDecimal(f[5], rim) || std::fabs(rim) > MAX_ELEVATION) {
                why = at(name, records[r].line) +
                      "rim (column 6) must be a number at most 1e6 either side of 0, not " + f[5];
                return false;
            }
            map.rim[f[2]] = rim;
        }
        if (f[0] != "manhole" || f[3].empty() || f[4].empty()) continue;
        double x = 0.0, y = 0.0;
        for (int c : {3, 4})
            if (!coordinate(f[c], c == 3 ? x : y)) {
                why = at(name, records[r].line) + COLUMNS[c] + " (column " + std::to_string(c + 1) +
                      ") must be a number at most 1e9 either side of 0, not " + f[c];
                return false;
            }
        map.xy[f[2]] = {x, y};
    }
    return true;
}

std::string typedName(const std::string& name) {
    const std::size_t first = name.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : trimRight(name.substr(first));
}

std::string manholeName(const NameMap* names, const std::string& name) {
    if (!names) return name;
    const auto it = names->manholeId.find(name);
    return it == names->manholeId.end() || it->second.empty() ? name : it->second;
}

std::vector<std::string> conduitNames(const State& s, int K, const NameMap* names) {
    const std::string up = typedName(s.UPNODE[K]), down = typedName(s.DNNODE[K]);
    if (names) {
        const auto pipe = names->pipeId.find(up);
        if (pipe != names->pipeId.end() && !pipe->second.empty()) return {pipe->second};
    }
    return {manholeName(names, up), manholeName(names, down)};
}

std::string conduitName(const State& s, int K, const NameMap* names, const std::string& between) {
    const std::vector<std::string> parts = conduitNames(s, K, names);
    return parts.size() == 1 ? parts[0] : parts[0] + between + parts[1];
}

}  // namespace gravo
