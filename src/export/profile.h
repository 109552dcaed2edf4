// Longitudinal profiles: a line of conduits from a manhole down to its
// outfall drawn as distance along the line against elevation, with the
// invert, the crown, the hydraulic grade line at the design flows, the
// ground where the rims are known, and the manholes with the drop between
// their incoming and outgoing inverts. The review page draws them from
// these figures and gravo-export writes one as an SVG.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/state.h"
#include "export/checks.h"
#include "export/names.h"
#include "hydraulics/grade_line.h"

namespace gravo {

// The colour of a conduit that fails a design check, in the profiles.
constexpr const char* FAILS_COLOUR = "#e7298a";

// What the lines and marks of a profile are, as its second line says. The
// blue line is the hydraulic grade line, computed from the outfall up, so
// it carries the backwater of the conduits below.
constexpr const char* PROFILE_LEGEND =
    "invert black (thick pink: fails a check), crown grey, grade line blue (red: above the crown, "
    "dashed: pumped), ground brown, red ring: floods";

// The style sheet of a profile's picture: its lines, pipe, marks and texts.
// The review page hands it to the profiles its script draws.
std::string profileStyle();

// The trunk of the tree whose root entry is ROOT: from the outfall upstream,
// at each manhole the incoming gravity conduit with the largest design flow
// (a force main only where nothing else comes in; on a tie the first in the
// manhole's list of incoming conduits), to the head of the line. The
// conduits from the head down to the outfall; empty when nothing discharges
// into the outfall.
std::vector<int> trunkOf(const State& s, int ROOT);

// The conduits from slot K, a conduit whose upstream manhole is the start,
// down to its outfall, in that order.
std::vector<int> lineFrom(const State& s, int K);

// The slot whose upstream end is the manhole NAME (typed without the blanks
// that right-justify it): the conduit leaving it, or the root entry of an
// outfall; 0 when there is no such manhole.
int manholeSlot(const State& s, const std::string& NAME);

// The line a profile from the manhole of slot K shows: the trunk when K is
// the root entry of an outfall, else the line from K down to the outfall.
std::vector<int> profileLine(const State& s, int K);

// One conduit of a profile. Distances in the length unit from the head of
// the line, elevations in the elevation unit.
struct ProfileSpan {
    int slot = 0;
    double x0 = 0.0, x1 = 0.0;            // upstream and downstream ends
    double invert0 = 0.0, invert1 = 0.0;  // inverts at either end
    double rise = 0.0;                    // crown = invert + rise, of the section that carries the flow
    // The hydraulic grade line along the conduit: (distance from its
    // upstream end, level) at either end and, where it runs partly full,
    // where the full stretch begins and ends (at the crown), from upstream
    // down; empty where no grade line was computed.
    std::vector<std::pair<double, double>> grade;
    // The stretch of a gravity conduit whose grade line is above its crown,
    // as its two ends on the grade line; empty when it runs free.
    std::vector<std::pair<double, double>> surcharge;
    bool forceMain = false;
    bool fails = false;  // fails a design check: drawn in the failures' colour
};

// A manhole of a profile: its name, where it stands, the inverts of the
// conduit coming in and of the one going out (absent at the head and the
// outfall) and the drop between them.
struct ProfileManhole {
    std::string name;
    double x = 0.0;
    std::optional<double> invertIn, invertOut;
    std::optional<double> rim;    // ground level, where the names file gives it
    std::optional<double> level;  // the grade line in the manhole, where it was computed
    // Whether the grade line stands above the ground: the manhole floods.
    bool floods() const { return rim && level && *level > *rim; }
    double drop() const { return invertIn && invertOut ? *invertIn - *invertOut : 0.0; }
    // Whether the drop is labelled: one that shows as 0.01 or more either way.
    bool dropLabelled() const { return invertIn && invertOut && std::fabs(drop()) >= 0.005; }
};

struct Profile {
    std::vector<ProfileSpan> spans;
    std::vector<ProfileManhole> manholes;  // the head first, the outfall last
};

// The profile of LINE (from the head down, as lineFrom or trunkOf give it)
// with the checks and sections of DESIGNS (judge's result by slot: a
// redesigned conduit is drawn with its new section), the water levels of
// GRADE (computed on those sections) and the rims of NAMES (none without).
Profile profileOf(const State& s, const std::vector<Design>& designs, const GradeLine& grade,
                  const NameMap* names, const std::vector<int>& LINE);

// The profile as a standalone SVG picture, one record a line: title, axes
// with their units and scale, the invert, crown, grade and ground lines, the
// surcharged stretches and flooding manholes, manholes with names and drops,
// hover figures from conduitTip with the levels and covers. NAMES (gravo-import's
// names file) name the manholes and the conduits by the table's IDs. The
// review page's script draws its profiles as this does, element by element,
// from the figures the page is given; a change here is made there too, and
// the browser test holds the two to one drawing.
std::vector<std::string> profileSvg(const State& s, const std::vector<Design>& designs, const Profile& p,
                                    const NameMap* names = nullptr);

}  // namespace gravo
