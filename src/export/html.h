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

namespace gravo {

// Whether conduit K needs the engineer's attention: redesigned, over 500 %,
// without capacity, or failing a design check.
bool needsAttention(const State& s, int K, const Design& D);

// How bad conduit K is, for the order of the attention table: its q_ratio
// where it is known, else design flow over capacity where there is a
// capacity (a force main against its pump), else above everything (a
// section that cannot carry the flow at all).
double severity(const State& s, int K, const Design& D);

// The conduits that need attention, worst first; equals keep analysis order.
std::vector<int> attentionList(const State& s, const std::vector<Design>& designs);

// The width of a page the schematic's trees are set side by side in.
constexpr double PAGE_WIDTH = 1800.0;

// Writes the page, one record a line. Stops at the first failed write and
// returns false; does not commit. NAMES (gravo-import's names file) label
// the schematic's manholes by the table's IDs and, when it places every
// manhole, draw the plan to scale in its place.
bool writeHtml(State& s, OutFile& out, const std::vector<Design>& designs, const NameMap* names = nullptr);

}  // namespace gravo
