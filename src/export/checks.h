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
#include "platform/files.h"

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
    std::vector<std::string> checks;  // failed check codes, in the order of checkCodes()
};

// Every slot's design, indexed by slot (entry 0 unused); linear in the network.
std::vector<Design> judge(const State& s, const Criteria& c);

// What a criteria file or the command line set, before the data set's units
// are known: each key left out takes its default.
struct CriteriaSet {
    std::optional<double> minVelocity, maxVelocity, maxDepthRatio, minSize;
    std::optional<bool> velocityAtFull;
    std::optional<std::vector<std::pair<double, double>>> minSlope;
    std::optional<std::vector<double>> catalogue;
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
// what SET holds.
Criteria criteriaFor(const State& s, const CriteriaSet& set);

// The summary of the checks for the console, problems first: how many
// conduits fail, a count per check that any conduit fails, and the failing
// conduits in analysis order, at most 50 of them and then how many more,
// each by its two manholes' names (the summary of results.h, over the
// records of the data file's names).
std::vector<std::string> checkSummary(State& s, const std::vector<Design>& designs);

// Whether any conduit fails a check.
bool anyFails(const std::vector<Design>& designs);

}  // namespace gravo
