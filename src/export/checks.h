// Design checks: gravo-export judges every conduit after the analysis as a
// design engineer would (velocities, slopes, depth of flow, sizes along the
// flow, pumps), and redesigns an enlarged conduit into a section that can be
// ordered. The figures and the failed checks go into the CSV, the summary
// and the picture.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/state.h"
#include "hydraulics/grade_line.h"
#include "platform/files.h"

namespace gravo {

// The codes of the checks, in the order they are listed wherever they are
// named together.
const std::vector<std::string>& checkCodes();

// A table of limits by size: (size, limit) rows, ascending sizes. A row
// holds from its size up to the next row's; a size below the first row takes
// the first row's limit.
using SizeTable = std::vector<std::pair<double, double>>;

// The limit of TABLE for SIZE; FALLBACK when the table is empty.
double limitFor(const SizeTable& table, double size, double fallback);

// The design criteria, in the data set's units.
struct Criteria {
    double minVelocity;          // ft/s or m/s
    bool velocityAtFull = true;  // velocity_at = full (else design)
    double maxVelocity;
    SizeTable maxDepthRatio;              // (size, ratio); a single value is one row
    double minSize;                       // inches or centimetres
    SizeTable minSlope;                   // (size, slope)
    std::vector<double> catalogue;        // ascending sizes; empty = none
    double minCover = 3.0;                // elevation unit: rim above the crown
    double maxDepth = 20.0;               // elevation unit: rim above the invert
    double minFreeboard = 1.0;            // elevation unit: rim above the grade line
    double manholeLoss = 0.0;             // velocity heads of the outgoing conduit
    bool hglExisting = false;             // hgl_sections = existing (else the sections the profile draws)
    std::map<Slot, double> outfallLevel;  // root entry -> fixed water level, elevation unit
    SizeTable spacing;          // (size, longest conduit between manholes, length unit); 0 = no limit
    double dropHeight = 2.0;    // elevation unit: an outlet this far above the outgoing invert needs a drop
    double anchorSlope = 0.20;  // a slope this steep or steeper needs anchors
    double crownMatch = 0.8;  // the fraction of the depth whose points a larger outgoing conduit keeps level
    double forceMainMinVelocity = 2.0, forceMainMaxVelocity = 8.0;  // at the pump capacity, full section
};

// The documented defaults in the data set's units.
Criteria defaultCriteria(const State& s);

// The design figures and failed checks of one conduit after the analysis.
// Every figure is that of the section that carries the flow: the existing
// one, or for a redesigned conduit the new section as given (the catalogue
// size, or the enlarged dimensions rounded up), not the section the analysis
// enlarged by NEWDIM percent, whose capacity and velocity CAPNEW and VEL hold.
struct Design {
    bool judged = false;                       // a conduit (not a free slot or root entry)
    bool redesigned = false;                   // carried by a new section
    int newRise = 0, newSpan = 0, newBot = 0;  // the new section, data set's dimension unit
    std::optional<double> capFull, velFull;    // output flow / velocity unit
    std::optional<double> qRatio, depthRatio;  // empty for force mains and overfull sections
    std::optional<double> velDesign;  // at the design flow, output velocity unit; empty with depthRatio
    std::optional<double> capNew;     // a redesign's under the criteria for new conduits, flow unit
    double minSlope = 0.0;
    // The ground and the water at each end, in the elevation unit; empty
    // where not known (no rim, no inverts, no grade line).
    std::optional<double> rimUp, rimDn;      // the manholes' rims
    std::optional<double> coverUp, coverDn;  // rim - crown (invert + full height of the section)
    std::optional<double> hglUp, hglDn;      // the grade line; empty when relative (slope mode)
    std::optional<double> waterUp, waterDn;  // the grade line's depth above the invert
    std::optional<double> surchargeUp;       // grade line above the crown, 0 when below
    std::optional<double> freeboardUp;       // rim - the upstream manhole's grade line
    std::vector<std::string> checks;         // failed check codes, in the order of checkCodes()
};

// Every slot's design, indexed by slot (entry 0 unused); linear in the network.
// SPREAD may judge blocks of conduits side by side: the designs are the same.
// With UNIFORM, each gravity conduit's uniform flow at its design flow on the
// section judged, by slot, for the grade line to take.
std::vector<Design> judge(const State& s, const Criteria& c, const Spread& spread = {},
                          std::vector<UniformFlow>* uniform = nullptr);

// Adds to DESIGNS (judge's) the ground and the water: the rims of RIM
// (manhole name as typed -> rim; none known without it), cover and depth at
// each end, the levels of GRADE, and the checks they fail (min-cover,
// max-depth, surcharged, floods, low-freeboard), each conduit's checks kept
// in the order of checkCodes(). A check that needs a rim is not judged where
// the rim is not known, nor in slope mode, whose levels are relative.
void judgeLevels(const State& s, const Criteria& c, const GradeLine& grade,
                 const std::unordered_map<std::string, double>* rim, std::vector<Design>& designs);

// A fixed outfall level as the criteria file gives it: the outfall's name,
// its level and where it was given ("FILE:LINE"), for the message that
// names an outfall the data file lacks.
struct OutfallLevelLine {
    std::string name, where;
    double level = 0.0;
};

// What a criteria file or the command line set, before the data set's units
// are known: each key left out takes its default.
struct CriteriaSet {
    std::optional<double> minVelocity, maxVelocity, minSize;
    std::optional<SizeTable> maxDepthRatio;  // a single value as one row
    std::optional<bool> velocityAtFull;
    std::optional<SizeTable> minSlope;
    std::optional<std::vector<double>> catalogue;
    std::optional<double> minCover, maxDepth, minFreeboard, manholeLoss;
    std::optional<bool> hglExisting;
    std::vector<OutfallLevelLine> outfallLevels;  // in the order given
    std::optional<SizeTable> spacing;
    std::optional<double> dropHeight, anchorSlope, crownMatch, forceMainMinVelocity, forceMainMaxVelocity;
};

// Reads the lines of the criteria file FILE into SET: "key = value", "#"
// starting a comment, blank lines allowed. False at the first faulty line,
// with "FILE:LINE: reason" in WHY: an unknown or repeated key, a line that is
// not "key = value", a bad value, sizes out of order.
bool readCriteria(const std::vector<std::string>& lines, const std::string& file, CriteriaSet& set,
                  std::string& why);

// The largest criteria file gravo-export reads, in bytes.
constexpr std::size_t CRITERIA_LIMIT = std::size_t{1} << 20;

// Reads the criteria file NAME whole through FS, with no limit on a line (a
// min_slope table of fifteen rows is 180 characters on one line), and its
// lines, ended by LF or CR LF, with readCriteria. False with a one-line
// reason in WHY when it cannot be read or a line is faulty.
bool readCriteriaFile(FileSystem& fs, const std::string& name, CriteriaSet& set, std::string& why);

// A catalogue written as sizes separated by commas: whole numbers above 0,
// ascending. False with the reason in WHY.
bool readCatalogue(const std::string& text, std::vector<double>& sizes, std::string& why);

// The criteria in force: the defaults for the data set's units, overridden by
// what SET holds. The outfall levels are outfallLevels'.
Criteria criteriaFor(const State& s, const CriteriaSet& set);

// Puts the outfall levels of SET into C by their outfalls' root entries.
// False with "FILE:LINE: no outfall NAME in the data file" in WHY for a name
// that is no outfall of the loaded network.
bool outfallLevels(const State& s, const CriteriaSet& set, Criteria& c, std::string& why);

// The summary of the checks for the console, problems first: how many
// conduits fail, a count per check that any conduit fails, and the failing
// conduits in analysis order, at most 50 of them and then how many more,
// each by its two manholes' names (the summary of results.h, over the
// records of the data file's names).
std::vector<std::string> checkSummary(State& s, const std::vector<Design>& designs);

// Whether any conduit fails a check.
bool anyFails(const std::vector<Design>& designs);

}  // namespace gravo
