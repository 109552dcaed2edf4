// The tables gravo-import reads, of pipes and of manholes: a CSV file or a
// GeoJSON layer (of lines for pipes, of points for manholes), both turned
// into one shape, a header of column names and one row of texts per pipe or
// manhole, so that the checks and the writer of the data file know no format.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace gravo {

// A point of a layer, in the layer's own coordinates.
struct Point {
    double x = 0.0;
    double y = 0.0;
};

// One pipe (or manhole) of a table: its cells in the order of the header,
// the row the user finds it by (the line of a CSV record, counting the
// header as line 1; the number of a GeoJSON feature, from 1), and for a
// GeoJSON feature the points of its line, the parts of a MultiLineString one
// after the other (a manhole's point as one part of one point).
struct PipeRow {
    std::size_t row = 0;
    std::vector<std::string> cells;
    std::vector<std::vector<Point>> parts;
};

struct PipeTable {
    std::vector<std::string> header;
    std::vector<PipeRow> rows;
    bool geometry = false;   // read from a GeoJSON layer
    bool projected = false;  // its coordinates are a plane's, not longitude and latitude
    std::string crs;         // the coordinate system the layer's "crs" member names; empty for none
};

// A problem of the table itself, as "ROW: column: reason" without the file.
struct TableProblem {
    std::size_t row = 0;
    std::string column;
    std::string reason;
};

// Reads TEXT as a CSV table (RFC 4180: fields in double quotes may hold the
// separator, line ends and doubled quotes), with a header row. The separator
// is a semicolon when the header holds more semicolons than commas outside
// quotes, a comma otherwise. A leading UTF-8 byte-order mark is passed over.
// False with the problems when the text is no table.
bool readCsv(const std::string& text, PipeTable& table, std::vector<TableProblem>& problems);

// What the features of a layer are: the lines of pipes or the points of
// manholes.
enum class Features { LINES, POINTS };

// Reads TEXT as a GeoJSON FeatureCollection of LineString or MultiLineString
// features (of Point features, or MultiPoints of one point, for POINTS); the
// properties of all features are the columns, in the order they first
// appear. False with the problems when it is not such a layer.
bool readGeoJson(const std::string& text, PipeTable& table, std::vector<TableProblem>& problems,
                 Features features = Features::LINES);

// What TEXT is when its first bytes show it to be no table of pipes (a
// GeoPackage, a Shapefile, a spreadsheet, ...) and what to do instead, as
// "this is a Shapefile (.shp), not a CSV table: export ...", where AS names
// what it was to be read as ("a CSV table") and WHAT what the table holds
// ("pipes", "manholes"). Empty for a file that may be the table, whose
// reader then judges it.
std::string foreignTable(const std::string& text, const std::string& as, const std::string& what = "pipes");

// Empty when this build reads GeoJSON layers; otherwise the reason it does
// not, which readGeoJson gives as its problem.
extern const char* const GEOJSON_MISSING;

}  // namespace gravo
