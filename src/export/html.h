// The network review as one web page: the problems first (counts, the
// conduits that need attention, worst first), the schematic with zoom and
// pan, the longitudinal profiles of the trunks and of any manhole clicked,
// and the full table, sortable and filterable. Everything the page needs is
// inside it, so it opens from the disk and can be mailed.
#pragma once

#include <string>
#include <vector>

#include "core/state.h"
#include "export/checks.h"
#include "export/names.h"
#include "export/results.h"
#include "hydraulics/grade_line.h"

namespace gravo {

// Whether conduit K needs the engineer's attention: redesigned, over 500 %,
// without capacity, or failing a design check.
bool needsAttention(const State& s, int K, const Design& D);

// The load on conduit K as it lies in the ground: its design flow over the
// capacity the analysis found for its existing section (a force main's: its
// pump's), whatever a redesign would lay in its place; above everything
// where it has no capacity at all.
double pipeLoad(const State& s, int K);

// The conduits that need attention, worst first: by load, then by the number
// of checks failed; equals keep analysis order.
std::vector<int> attentionList(const State& s, const std::vector<Design>& designs);

// The width of a page the schematic's trees are set side by side in.
constexpr double PAGE_WIDTH = 1800.0;

// Writes the page, one record a line. Stops at the first failed write and
// returns false; does not commit. NAMES (gravo-import's names file) name the
// manholes and the conduits by the table's IDs wherever the page names them
// (the attention list, the schematic, the profiles and the full table, which
// gains the IDs' columns) and, when it places every manhole, draw the plan to
// scale in place of the schematic.
bool writeHtml(State& s, OutFile& out, const std::vector<Design>& designs, const NameMap* names = nullptr);

// The same with the full table written from RESULTS, the records made from
// DESIGNS and NAMES, and the profiles' water levels from GRADE.
bool writeHtml(State& s, OutFile& out, const std::vector<Design>& designs, const ResultsTable& results,
               const GradeLine& grade, const NameMap* names);

// The pieces the page's data are written with, each as the script reads it
// back (its tests pin their boundaries).
//
// TEXT as a JSON string: control characters as blanks, bytes that are not
// UTF-8 read as Latin-1, as the page's markup reads a text; "<" escaped, so
// that nothing can end the data's element.
std::string pageString(const std::string& text);
// A column of the full table: a dictionary of its texts and a character a
// row where it has at most PAGE_DICTIONARY distinct ones, else (NAMES) the
// indices of a string table of its own or its run from the first, or the
// fields as the CSV writes them joined by commas. The string table follows
// the column after a blank when it is used.
constexpr int PAGE_DICTIONARY = 90;
std::string pageColumn(const std::vector<Field>& fields, bool names);
// A column of small whole numbers: a character a row from '#' up, without
// '<' and the backslash, where all are below PAGE_DICTIONARY; else a list.
std::string pageCodes(const std::vector<long>& codes);
// A picture's coordinate to a tenth, as the picture writes it, without a
// ".0" and without the sign of a zero.
std::string pageTenths(double v);

}  // namespace gravo
