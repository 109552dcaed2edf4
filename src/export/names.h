// The names file gravo-import writes beside a data file (kind,id,name,x,y,rim):
// the IDs of the GIS layer or asset table that the data file's manholes and
// conduits stand for, read back so that the results can be joined to them.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/state.h"
#include "platform/files.h"

namespace gravo {

// Looked up by name only, never walked in order: hash maps, so that a city's
// names cost no more a lookup than a village's.
struct NameMap {
    std::unordered_map<std::string, std::string> manholeId;  // manhole name -> its ID
    std::unordered_map<std::string, std::string> pipeId;     // upstream manhole name -> the conduit's ID
    // Manhole name -> its coordinates, x and y: finite, and each at most
    // MAX_COORDINATE either side of 0.
    std::unordered_map<std::string, std::pair<double, double>> xy;
    // Manhole name -> its rim (ground) elevation, in the data set's
    // elevation unit, where the names file knows it; at most MAX_ELEVATION
    // either side of 0.
    std::unordered_map<std::string, double> rim;
    // Upstream manhole name (the key of pipeId) -> the pipe's own line as
    // its GIS layer drew it: its parts (one for a line, more for a
    // multi-line), each the vertices x, y in order, the first vertex of the
    // first part at the upstream manhole, every bend kept. Each part has two
    // vertices or more, each coordinate finite and at most MAX_COORDINATE
    // either side of 0. A conduit with no entry has no line of its own (its
    // table gave none): it is drawn straight from its upstream manhole's
    // point to its downstream one's (xy).
    std::unordered_map<std::string, std::vector<std::vector<std::pair<double, double>>>> line;
    // The coordinate system of the imported layer, the one of xy and line:
    // its authority code ("EPSG:32633") where it has one, else its WKT (or,
    // in an older names file, the name a GeoJSON "crs" member gave it);
    // empty when the layer named none.
    std::string crs;
    // The data file gravo-import wrote with the names, as it stands beside
    // them, and the digest of its text then; empty in an older names file.
    std::string dataFile, dataDigest;
};

// The largest coordinate a names file may give, either side of 0: wider than
// any projected coordinate system's metres or feet, and small enough that
// the pictures can scale the plan in double precision.
constexpr double MAX_COORDINATE = 1.0e9;

// The largest rim a names file may give, either side of 0: far beyond any
// ground, in feet or metres.
constexpr double MAX_ELEVATION = 1.0e6;

// The largest names file gravo-export reads, in bytes: room for the IDs of a
// network of a million conduits.
constexpr std::size_t NAMES_LIMIT = std::size_t{1} << 28;

// Reads the names file NAME whole, with the CSV codec: a header
// kind,id,name,x,y, then a record a manhole or a pipe, a record of a pipe's
// line (line,ID,NAME,WKT: a LINESTRING or MULTILINESTRING) and records of the
// file itself, such as the layer's crs. False with a one-line reason in WHY
// when it cannot be read or is not such a file; a faulty record is named by
// its line, and a field by its column.
bool readNames(FileSystem& fs, const std::string& name, NameMap& map, std::string& why);

// Reads the names file held in TEXT, named NAME in messages, as readNames.
bool readNamesText(const std::string& text, const std::string& name, NameMap& map, std::string& why);

// A name as it is typed: without the blanks that justify it in its field.
std::string typedName(const std::string& name);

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
