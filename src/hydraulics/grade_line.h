// The hydraulic grade line of a network at the design flows of the last
// analysis: a steady gradually varied flow computed from each outfall up its
// tree, conduit by conduit and manhole by manhole. gravo-export's checks and
// profiles take their water levels, surcharges and energy levels from here.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/state.h"
#include "hydraulics/section.h"

namespace gravo {

// The section a conduit's grade line is computed on, in the data set's
// dimension unit (inches or centimeters, as RISE, SPAN and BOT), so that a
// caller may pass a size of its own (a catalogue's) as well as either choice
// below. The shape and the Manning coefficient stay the conduit's.
struct GradeSection {
    float rise = 0.0f;  // diameter or rise
    float span = 0.0f;  // span, for the shapes that have one
    float bot = 0.0f;   // bottom width, TRAP only
};

// One section per slot (MAXC + 1 entries, slot 0 unused): the sections in the
// ground, as the data set gives them.
std::vector<GradeSection> existingSections(const State& s);

// One section per slot: the sections as the last analysis redesigned them.
// A gravity conduit that the analysis enlarged (NEWDIM above 0 and a new
// capacity found) has every dimension grown by NEWDIM percent, as the
// analysis grows a section in its 5 % steps; every other slot keeps its own.
std::vector<GradeSection> redesignedSections(const State& s);

// The root entry of the outfall named NAME (typed without its leading
// blanks); 0 when no outfall has that name.
Slot outfallSlot(const State& s, const std::string& NAME);

// A way to run TASK(0), ..., TASK(COUNT - 1), each once, in any order and
// perhaps side by side; the caller's tasks write slots of their own, so
// whatever the way, the figures are the same. Empty: one after the other.
using Spread = std::function<void(std::size_t count, const std::function<void(std::size_t)>& task)>;

// A gravity conduit's uniform flow as a computation before the grade line
// found it (the design checks): its section flowing full and its normal
// depth at the flow Q, on the section of RISE, SPAN and BOT with the
// conduit's own shape, Manning coefficient and slope. The grade line takes
// them in place of solving them again where its own section and flow are
// these, bit for bit: the same routines on the same arguments give the same
// figures.
struct UniformFlow {
    bool solved = false;                         // the figures below are given
    float rise = 0.0f, span = 0.0f, bot = 0.0f;  // feet
    double Q = 0.0;                              // cfs
    FullFlow full;                               // fullFlow of that section
    NormalFlow normal;                           // normalFlow of Q in it
};

// What the computation is given beside the tables.
struct GradeLineOptions {
    std::vector<GradeSection> sections;  // per slot; empty: the existing sections
    std::map<Slot, double>
        outfallLevel;          // root entry -> fixed water level (elevation unit); else a free outfall
    double manholeLoss = 0.0;  // loss through a manhole, in velocity heads of the outgoing conduit
    int reaches = 10;          // reaches of the standard step in each conduit (1 or more)
    Spread spread;             // how the outfalls' trees are worked; empty: one after the other
    std::vector<UniformFlow> uniform;  // per slot, or empty: the uniform flows solved already
};

// How much of a conduit runs full (its water above the crown).
enum class Full {
    NONE,  // a free surface over the whole length
    PART,  // full over [fullFrom, fullTo] only
    ALL,   // full over the whole length
};

// The grade line of one conduit. Levels in the data set's elevation unit,
// depths in that unit above the invert (above the full height where the
// conduit runs full: its pressure head), velocities in the output velocity
// unit, distances in the length unit measured down from the upstream end.
struct ConduitGrade {
    bool computed = false;   // the slot is a conduit with a section to compute on
    bool forceMain = false;  // pumped: its upstream level is the pump's discharge, not a water surface
    bool steep = false;      // a gravity conduit whose normal depth lies below critical depth
    bool drowned = false;    // steep, and its downstream level pushed the backwater curve into it
    double invertUp = 0.0, invertDn = 0.0;        // inverts the levels stand on
    double crownUp = 0.0, crownDn = 0.0;          // invert + the full height of the section
    double hglUp = 0.0, hglDn = 0.0;              // water level (hydraulic grade line) at each end
    double depthUp = 0.0, depthDn = 0.0;          // water level - invert
    double velUp = 0.0, velDn = 0.0;              // mean velocity: the flow over the wet (or full) area
    double eglUp = 0.0, eglDn = 0.0;              // energy grade line: water level + velocity head
    double surchargeUp = 0.0, surchargeDn = 0.0;  // water level above the crown; 0 when below
    Full full = Full::NONE;
    double fullFrom = 0.0, fullTo = 0.0;  // the stretch that runs full; both 0 when none
};

// The grade line of the network, slot by slot (MAXC + 1 entries each).
struct GradeLine {
    bool computed = false;  // false when the analysis order was out of date (IREORD set): nothing computed
    bool relative = false;  // slope mode: every level relative to its outfall's invert, taken as 0
    std::vector<ConduitGrade> conduit;  // per conduit slot; root entries and free slots not computed
    // The water level in the manhole at the upstream end of each slot (an
    // outfall's at its root entry), elevation unit: the upstream level of the
    // conduit leaving it; at a free outfall and at a pump's wet well the
    // highest downstream level of the conduits entering it (a wet well with
    // none: its force main's upstream invert); at a fixed outfall its level.
    std::vector<double> manhole;
};

// The grade line at the design flows QTOT of the last analysis (in the output
// flow unit, as the analysis leaves them; a force main carries its pump
// capacity), on the sections O.sections. Needs the analysis order to be up to
// date (IREORD 0, as after an analysis); changes no table. Every figure is a
// finite number.
GradeLine gradeLine(const State& s, const GradeLineOptions& O);

}  // namespace gravo
