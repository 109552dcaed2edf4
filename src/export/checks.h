// Design checks: gravo-export judges every conduit after the analysis as a
// design engineer would (velocities, slopes, depth of flow, sizes along the
// flow, pumps), and redesigns an enlarged conduit into a section that can be
// ordered. The figures and the failed checks go into the CSV, the summary
// and the picture.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/state.h"

namespace gravo {

// The codes of the checks, in the order they are listed wherever they are
// named together.
const std::vector<std::string>& checkCodes();

// The design criteria, in the data set's units.
struct Criteria {
    double minVelocity;          // ft/s or m/s
    bool velocityAtFull = true;  // velocity_at = full (else design)
    double maxVelocity;
    double maxDepthRatio = 0.75;
    double minSize;                                   // inches or centimetres
    std::vector<std::pair<double, double>> minSlope;  // (size, slope), ascending sizes
    std::vector<double> catalogue;                    // ascending sizes; empty = none
};

// The documented defaults in the data set's units.
Criteria defaultCriteria(const State& s);

// The design figures and failed checks of one conduit after the analysis.
struct Design {
    bool judged = false;                       // a conduit (not a free slot or root entry)
    bool redesigned = false;                   // carried by a new section
    int newRise = 0, newSpan = 0, newBot = 0;  // the new section, data set's dimension unit
    std::optional<double> capFull, velFull;    // output flow / velocity unit
    std::optional<double> qRatio, depthRatio;  // empty for force mains and overfull sections
    double minSlope = 0.0;
    std::vector<std::string> checks;  // failed check codes, in the order of checkCodes()
};

// Every slot's design, indexed by slot (entry 0 unused); linear in the network.
std::vector<Design> judge(const State& s, const Criteria& c);

}  // namespace gravo
