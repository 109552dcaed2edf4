// The analysis results as a CSV table for spreadsheets and GIS: one row per
// conduit in analysis order, keyed by its manhole names, written from the
// results' records with the one CSV codec.
#pragma once

#include <string>

#include "core/state.h"
#include "export/checks.h"
#include "export/names.h"
#include "export/results.h"

namespace gravo {

// A number with D decimals as a spreadsheet reads it: rounded as the report
// rounds, with a zero before the point, no blanks and never asterisks;
// empty when the value is not a finite number.
std::string csvNumber(int D, double value);

// The same number added to the end of OUT, without a string of its own.
void appendCsvNumber(std::string& out, int D, double value);

// Whether TEXT is a plain decimal number as a table or a command line writes
// one, and its value in V: a sign or none, digits with or without a point
// (at least one digit), then perhaps an exponent, E or e, a sign and
// digits. None of the other forms a C library reads as a number
// (hexadecimal, INF, NAN, blanks before it), and never a value beyond a
// double (1e999).
bool readDecimal(const std::string& text, double& v);

// Writes the header row and a row per record of TABLE, each record ended by
// CR LF. Stops at the first failed write and returns false; does not commit.
// SPREAD may write blocks of rows side by side: the file is the same.
bool writeCsv(OutFile& out, const ResultsTable& table, const Spread& spread = {});

// The same for the records of the last analysis with the design figures of
// DESIGNS (judge's, by slot) and NAMES (resultsTable).
bool writeCsv(State& s, OutFile& out, const std::vector<Design>& designs, const NameMap* names = nullptr);

// The same with the design figures under the default criteria.
bool writeCsv(State& s, OutFile& out);

}  // namespace gravo
