// The network as an SVG schematic: every tree with its outfall on the right
// and its upstream ends to the left, each conduit a line coloured by how full
// the last analysis found it, and a halo under every conduit that fails a
// design check. gravo-export writes it.
#pragma once

#include <string>
#include <vector>

#include "core/state.h"
#include "export/checks.h"
#include "export/names.h"

namespace gravo {

// The colour class of conduit K: "flow-low" (design flow below 0.8 of the
// capacity), "flow-near" (up to 1.0), "flow-over" (above it without a
// redesign: a conduit without capacity), "redesigned", "over-500" and
// "force-main".
std::string flowClass(const State& s, int K);

// A label's box on the picture, in pixels.
struct LabelBox {
    double x0, y0, x1, y1;
};

// Which labels to show so that no two shown overlap: taken in the order
// given (the most important first), a label is shown unless it overlaps one
// already shown. True for each label shown.
std::vector<bool> thinLabels(const std::vector<LabelBox>& boxes);

// Text for XML: the markup characters escaped, control characters as
// blanks, and bytes that are not UTF-8 read as Latin-1, so the file is
// always well-formed.
std::string xmlText(const std::string& text);

// The hover text of conduit K: its names (the table's IDs with NAMES, as
// conduitNames gives them), status, design flow and capacity, then from its
// design D the new section of a redesign, q_ratio and depth_ratio where they
// are known, and the checks it fails. Lines are separated by newlines (plain
// text, not yet escaped for XML).
std::string conduitTip(const State& s, int K, const Design& D, const NameMap* names = nullptr);

// Writes the picture: title, analysis type, legend and every tree of the
// analysis order, each conduit marked by DESIGNS (judge's result, indexed by
// slot) where it fails a check. Stops at the first failed write and returns
// false; does not commit.
bool writeSvg(State& s, OutFile& out, const std::vector<Design>& designs);

// How the review page draws the schematic inside itself. The defaults are the
// picture gravo-export writes on its own.
struct SvgOptions {
    // Above 0: the trees side by side, in rows of trees at most this many
    // pixels wide (a tree wider than that has a row of its own), in place of
    // one column of trees as tall as the network.
    double pageWidth = 0.0;
    // Drawn inside a page: no XML declaration; ids for the page's script
    // (conduit K is "c-K", its upstream manhole has data-k K); a redesigned
    // conduit at least as wide as its new size and in front of the others;
    // the names that thinning leaves out kept, hidden, for hover.
    bool inPage = false;
    // gravo-import's names file: the manholes labelled and the conduits'
    // hover texts named by the table's IDs and, when it places every manhole, the plan drawn to scale in its
    // coordinates (north up, with a scale bar) in place of the schematic.
    const NameMap* names = nullptr;
};

// The picture with OPTIONS.
bool writeSvg(State& s, OutFile& out, const std::vector<Design>& designs, const SvgOptions& options);

// The schematic of OPTIONS as figures, for a page that draws it itself:
// where each manhole of the analysis order stands and how each conduit is
// drawn, as writeSvg places them.
struct SchematicPlan {
    std::vector<Slot> order;           // IORDER up to its end, root entries negated
    std::vector<double> x, y;          // per slot: its upstream manhole, in the picture's pixels
    std::vector<double> stroke;        // per slot: the line width (a redesign's at least its new size's)
    std::vector<bool> labelled;        // per slot: its manhole's name survives the thinning at full size
    std::vector<std::string> shown;    // per slot: the text its manhole is shown by
    double width = 0.0, height = 0.0;  // the picture's size in pixels
    double unitsPerPixel = 0.0;        // a plan to scale: the data set's lengths a pixel; 0 for the schematic
};
SchematicPlan schematicPlan(State& s, const std::vector<Design>& designs, const SvgOptions& options);

}  // namespace gravo
