// The analysis results as a CSV table for spreadsheets and GIS: one row per
// conduit in analysis order, keyed by its manhole names. gravo-export writes
// it; the SVG schematic shares the status words and the number form.
#pragma once

#include <string>

#include "core/state.h"
#include "export/checks.h"

namespace gravo {

// What the last analysis found for conduit K, read off the tables as the
// BATCH report reads them: "redesigned" when the two capacities differ and
// the new one is above 0, "over-500" when they differ and no enlargement up
// to 500 % would do, "force-main" for a pumped conduit whose capacities are
// equal, "no-capacity" for a gravity conduit without capacity (a slope that
// is not positive, or a zero size), and "ok" otherwise.
std::string conduitStatus(const State& s, int K);

// A number with D decimals as a spreadsheet reads it: rounded as the report
// rounds, with a zero before the point, no blanks and never asterisks;
// empty when the value is not a finite number.
std::string csvNumber(int D, double value);

// Writes the header row and a row per conduit, each record ended by CR LF:
// the analysis's figures, then the design figures of DESIGNS (judge's, by
// slot). Stops at the first failed write and returns false; does not commit.
bool writeCsv(State& s, OutFile& out, const std::vector<Design>& designs);

// The same with the design figures under the default criteria.
bool writeCsv(State& s, OutFile& out);

}  // namespace gravo
