// The names file gravo-import writes beside a data file (kind,id,name,x,y):
// the IDs of the GIS layer or asset table that the data file's manholes and
// conduits stand for, read back so that the results can be joined to them.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/state.h"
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

// How the manhole NAME (as typed, without the blanks that justify it) is
// shown to the user: by its ID where NAMES gives one, else by its name.
std::string manholeName(const NameMap* names, const std::string& name);

// How conduit K is named to the user, as one or two parts: with NAMES, the
// conduit's own ID from the table where it gives one, else the IDs of its
// upstream and downstream manholes (a manhole without an ID by its name);
// without NAMES, its two manholes' names. Two parts are read "from, to"; the
// caller joins them as its output writes an arrow.
std::vector<std::string> conduitNames(const State& s, int K, const NameMap* names);

// The parts of conduitNames joined by BETWEEN.
std::string conduitName(const State& s, int K, const NameMap* names, const std::string& between);

}  // namespace gravo
