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

}  // namespace gravo
