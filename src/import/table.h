// The tables gravo-import reads, of pipes and of manholes: a CSV file or a
// GIS layer (of lines for pipes, of points for manholes), both turned into
// one shape, a header of column names and one row of texts per pipe or
// manhole, so that the checks and the writer of the data file know no format.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "gis/gis.h"

namespace gravo {

// A point of a layer, in the layer's own coordinates.
struct Point {
    double x = 0.0;
    double y = 0.0;
};

// One pipe (or manhole) of a table: its cells in the order of the header,
// the row the user finds it by (the line of a CSV record, counting the
// header as line 1; the number of a layer's feature, from 1), and for a
// feature the points of its line, every vertex, the parts of a multi-line
// one after the other (a manhole's point as one part of one point).
struct PipeRow {
    std::size_t row = 0;
    std::vector<std::string> cells;
    std::vector<std::vector<Point>> parts;
};

struct PipeTable {
    std::vector<std::string> header;
    std::vector<PipeRow> rows;
    // The name its problems are given under: FILE for a CSV table,
    // FILE:LAYER for a GIS layer, so that each reads FILE:ROW or
    // FILE:LAYER:FEATURE.
    std::string source;
    bool geometry = false;   // read from a layer whose features have geometry
    bool projected = false;  // its coordinates are a plane's, not longitude and latitude
    // Metres per unit of the plane's coordinates; 0 when the layer does not
    // say (a plane known only by its coordinates), when they are taken to
    // be in the data set's unit of length.
    double metresPerUnit = 0.0;
    // The layer's coordinate system: its authority code ("EPSG:32633") where
    // it has one, else its WKT; empty for none.
    std::string crs;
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

// Whether the file NAME, of which TEXT is the content (its first bytes
// suffice), is read as a GIS layer through GDAL rather than by the CSV
// codec: when a layer of it is named (LAYER_GIVEN), when its name ends as a
// GIS format's does (.geojson, .json, .gpkg, .shp, .dbf, .fgb, .gml, .kml,
// .sqlite, .gdb), when its first bytes are a GeoPackage's, an SQLite
// database's, a Shapefile's, a dBASE table's, XML or JSON, or when it is CSV
// with a geometry column (a header field WKT, in any case). Any other file
// is a CSV table.
bool gisTable(const std::string& name, const std::string& text, bool layerGiven);

// Whether TEXT opens as a GIS format's file does (a GeoPackage, an SQLite
// database, a Shapefile, a dBASE table, XML or JSON), whatever its name.
bool gisSignature(const std::string& text);

// Turns LAYER into TABLE: its fields are the header, each feature a row by
// its number, with the parts of its geometry. A feature whose geometry is
// not of FEATURES (or, in a layer with geometry, has none) is a problem at
// its row. The coordinate system is kept, and a layer that says it is
// longitude and latitude but lies beyond them is taken as a plane of
// unnamed units. False with the problems when a feature is unfit.
bool tableOfLayer(const GisLayer& layer, Features features, PipeTable& table,
                  std::vector<TableProblem>& problems);

// What TEXT is when its first bytes show it to be no table of pipes (a
// GeoPackage, a Shapefile, a spreadsheet, ...) and what to do instead, as
// "this is a Shapefile (.shp), not a CSV table: export ...", where AS names
// what it was to be read as ("a CSV table") and WHAT what the table holds
// ("pipes", "manholes"). Empty for a file that may be the table, whose
// reader then judges it.
std::string foreignTable(const std::string& text, const std::string& as, const std::string& what = "pipes");

}  // namespace gravo
