// Reading the names file back: one record a line, fields quoted as RFC 4180
// quotes them; and the names a conduit is given wherever gravo-export names
// one to the user.
#include "export/names.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/digest.h"

namespace gravo {

namespace {

// A name as it is typed: without the blanks that justify it.
std::string trimmed(const std::string& name) {
    const std::size_t first = name.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : trimRight(name.substr(first));
}

}  // namespace

bool csvFields(const std::string& line, std::vector<std::string>& fields) {
    fields.assign(1, std::string());
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                fields.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c != '\r') {
            fields.back() += c;
        }
    }
    return !quoted;
}

namespace {

// Whether the data file DATA, named as it stands beside the names file
// NAMES, has the digest gravo-import recorded when it wrote the two: names
// left from another version of it would join the results to the wrong IDs.
bool dataMatches(FileSystem& fs, const std::string& names, const std::string& data,
                 const std::string& digest) {
    const std::size_t slash = names.find_last_of('/');
    const std::string path = slash == std::string::npos ? data : names.substr(0, slash + 1) + data;
    std::unique_ptr<InFile> file = fs.openRead(path);
    if (!file) return false;
    std::string text, line;
    while (file->readLine(line)) text += line + "\n";
    return textDigest(text) == digest;
}

}  // namespace

bool readNames(FileSystem& fs, const std::string& name, NameMap& map, std::string& why) {
    std::unique_ptr<InFile> file = fs.openRead(name);
    if (!file) {
        why = "cannot read the names file " + name;
        return false;
    }
    std::string line;
    std::vector<std::string> fields;
    std::size_t number = 0;
    while (file->readLine(line)) {
        ++number;
        // A line as long as the reader keeps may have lost its end.
        if (line.size() >= kLineKeep) {
            why = name + ":" + std::to_string(number) + ": the line is too long for a names file";
            return false;
        }
        if (number == 1) {
            if (line.compare(0, 16, "kind,id,name,x,y") != 0) {
                why = name + ": not a names file of gravo-import (no header kind,id,name,x,y)";
                return false;
            }
            continue;
        }
        if (line.empty()) continue;
        // A sixth field, a manhole's rim, is passed over here.
        if (csvFields(line, fields) && (fields.size() == 5 || fields.size() == 6) && fields[0] == "data") {
            if (!dataMatches(fs, name, fields[1], fields[2])) {
                why = name + ": not the names of " + fields[1] +
                      " as it is now (written with another version of it)";
                return false;
            }
            continue;
        }
        if (csvFields(line, fields) && (fields.size() == 5 || fields.size() == 6) && fields[0] == "crs" &&
            !fields[1].empty()) {
            map.crs = fields[1];
            continue;
        }
        if (!csvFields(line, fields) || (fields.size() != 5 && fields.size() != 6) ||
            (fields[0] != "manhole" && fields[0] != "pipe") || fields[2].empty()) {
            why = name + ":" + std::to_string(number) + ": not a manhole or pipe record";
            return false;
        }
        (fields[0] == "manhole" ? map.manholeId : map.pipeId)[fields[2]] = fields[1];
        if (fields[0] == "manhole" && !fields[3].empty() && !fields[4].empty()) {
            char* end = nullptr;
            std::strtod(fields[3].c_str(), &end);
            const bool x = *end == '\0';
            std::strtod(fields[4].c_str(), &end);
            if (!x || *end != '\0') {
                why = name + ":" + std::to_string(number) + ": the coordinates are not numbers";
                return false;
            }
            map.xy[fields[2]] = {fields[3], fields[4]};
        }
    }
    return true;
}

std::string manholeName(const NameMap* names, const std::string& name) {
    if (!names) return name;
    const auto it = names->manholeId.find(name);
    return it == names->manholeId.end() || it->second.empty() ? name : it->second;
}

std::vector<std::string> conduitNames(const State& s, int K, const NameMap* names) {
    const std::string up = trimmed(s.UPNODE[K]), down = trimmed(s.DNNODE[K]);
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
