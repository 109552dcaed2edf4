// The results back on the map: a GeoJSON layer with one LineString feature
// per conduit, from its upstream to its downstream manhole in the
// coordinates of the layer or table it was imported from, and the columns
// of the results' records as its properties.
#pragma once

#include <string>
#include <vector>

#include "core/state.h"
#include "export/checks.h"
#include "export/names.h"
#include "export/results.h"

namespace gravo {

// Whether NAMES gives the coordinates of both manholes of every conduit:
// false with a one-line reason in WHY, for the output OPTION, naming the
// first conduit without them.
bool namesPlaceEveryConduit(State& s, const NameMap& names, std::string& why,
                            const std::string& option = "--geojson");

// Writes the layer of TABLE's records (made with NAMES), one record per
// feature. Stops at the first failed write and returns false; does not commit.
bool writeGeoJson(const State& s, OutFile& out, const ResultsTable& table, const NameMap& names);

// The same for the records of the last analysis with the design figures of
// DESIGNS.
bool writeGeoJson(State& s, OutFile& out, const std::vector<Design>& designs, const NameMap& names);

}  // namespace gravo
