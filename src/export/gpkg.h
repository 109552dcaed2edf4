// The results as GIS layers for GDAL's writers: a layer of conduits, each on
// its pipe's own line with every column of its record as a typed field, a
// layer of manholes with the ground and the water at each, and the QGIS
// styles that colour them as the schematic does. gravo-export's --gpkg and
// --geojson write them.
#pragma once

#include <string>
#include <vector>

#include "core/state.h"
#include "export/checks.h"
#include "export/names.h"
#include "export/results.h"
#include "gis/gis.h"

namespace gravo {

// The kind of the values of column C of TABLE: INTEGER where every value is
// a whole number, REAL where any is a figure, TEXT where any is a name or a
// word (and where the column holds none at all).
GisFieldType columnType(const ResultsTable& table, std::size_t c);

// The line of conduit K: the pipe's own line where NAMES gives one (its
// parts in order), else the straight line between its manholes' points.
std::vector<std::vector<GisPoint>> conduitLine(const State& s, int K, const NameMap& names);

// The layer "conduits": a feature per record of TABLE, in its order, on the
// conduit's line, its fields the table's columns named by its headers.
GisLayer conduitsLayer(const State& s, const ResultsTable& table, const NameMap& names);

// The layer "manholes": a point per manhole of TABLE's conduits, the upstream
// ones in the records' order and then the outfalls, with its name, its ID,
// its rim, the grade line there, the freeboard and the cover, what the
// grade line does there (state: floods, surcharged or ok) and the checks of
// the ground and the water that the conduit leaving it fails (for an
// outfall, those the conduits reaching it fail).
GisLayer manholesLayer(const State& s, const ResultsTable& table, const std::vector<Design>& designs,
                       const NameMap& names);

// The QGIS style documents of the two layers, over TABLE's headers: the
// conduits coloured by status and flow as the schematic colours them, wide
// by size, a pink halo where a check fails; the manholes marked where they
// flood or surcharge; both labelled by ID.
std::string conduitsQml(const State& s, const ResultsTable& table);
std::string manholesQml(const ResultsTable& table);

// The styles as rows of a GeoPackage's layer_styles.
std::vector<GisStyle> resultStyles(const State& s, const ResultsTable& table);

// Writes the GeoPackage PATH: both layers in the coordinate system NAMES
// names (none when it names none) and their styles. False with the reason
// in WHY.
bool writeGpkg(const State& s, const std::string& path, const ResultsTable& table,
               const std::vector<Design>& designs, const NameMap& names, std::string& why);

// The layer of conduits as GeoJSON text, through GDAL: false with the
// reason in WHY (GDAL_MISSING in a build without it).
bool geoJsonText(const State& s, const ResultsTable& table, const NameMap& names, std::string& text,
                 std::string& why);

}  // namespace gravo
