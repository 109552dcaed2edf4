// The names file gravo-import writes beside a data file (kind,id,name,x,y):
// the IDs of the GIS layer or asset table that the data file's manholes and
// conduits stand for, read back so that the results can be joined to them.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/files.h"

namespace gravo {

struct NameMap {
    std::map<std::string, std::string> manholeId;  // manhole name -> its ID
    std::map<std::string, std::string> pipeId;     // upstream manhole name -> the conduit's ID
    // Manhole name -> its coordinates as the file writes them, x and y.
    std::map<std::string, std::pair<std::string, std::string>> xy;
    // The coordinate system of the imported layer, as its "crs" member named
    // it; empty when it named none.
    std::string crs;
};

// Splits one CSV record of a single line into its fields; false when a
// quote is not closed.
bool csvFields(const std::string& line, std::vector<std::string>& fields);

// Reads the names file NAME. False with a one-line reason in WHY when it
// cannot be read or is not such a file.
bool readNames(FileSystem& fs, const std::string& name, NameMap& map, std::string& why);

}  // namespace gravo
