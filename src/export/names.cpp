// Reading the names file back: one record a line, fields quoted as RFC 4180
// quotes them.
#include "export/names.h"

#include <memory>
#include <vector>

namespace gravo {

namespace {

// The fields of one line; false when a quote is not closed.
bool fieldsOf(const std::string& line, std::vector<std::string>& fields) {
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
        if (!fieldsOf(line, fields) || fields.size() != 5 ||
            (fields[0] != "manhole" && fields[0] != "pipe") || fields[2].empty()) {
            why = name + ":" + std::to_string(number) + ": not a manhole or pipe record";
            return false;
        }
        (fields[0] == "manhole" ? map.manholeId : map.pipeId)[fields[2]] = fields[1];
    }
    return true;
}

}  // namespace gravo
