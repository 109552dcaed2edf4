// Longitudinal profiles: a line of conduits from a manhole down to its
// outfall drawn as distance along the line against elevation, with the
// invert, the crown, the normal depth in each conduit at the design flow and
// the manholes
// with the drop between their incoming and outgoing inverts. The review page
// draws them from these figures and gravo-export writes one as an SVG.
#pragma once

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "core/state.h"
#include "export/checks.h"
#include "export/names.h"

namespace gravo {

// The colour of a conduit that fails a design check, in the profiles.
constexpr const char* FAILS_COLOUR = "#e7298a";

// What the lines of a profile are, as its second line says. The blue line
// is the normal depth of each conduit on its own, not a hydraulic grade
// line: it knows nothing of the conduits below.
constexpr const char* PROFILE_LEGEND =
    "invert black (thick pink: fails a design check), crown grey, "
    "normal depth in each conduit at the design flow blue";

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
    std::optional<double> depth;          // normal depth at the design flow; empty for a force main
    bool surcharged = false;              // more than the section carries full: depth is the rise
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
    double drop() const { return invertIn && invertOut ? *invertIn - *invertOut : 0.0; }
    // Whether the drop is labelled: one that shows as 0.01 or more either way.
    bool dropLabelled() const { return invertIn && invertOut && std::fabs(drop()) >= 0.005; }
};

struct Profile {
    std::vector<ProfileSpan> spans;
    std::vector<ProfileManhole> manholes;  // the head first, the outfall last
};

// The profile of LINE (from the head down, as lineFrom or trunkOf give it)
// with the water depths of DESIGNS (judge's result by slot): the normal
// depth is depth_ratio times the full height of the carrying section, the
// new section of a redesign.
Profile profileOf(const State& s, const std::vector<Design>& designs, const std::vector<int>& LINE);

// The profile as a standalone SVG picture, one record a line: title, axes
// with their units and scale, the invert, crown and normal-depth lines, manholes
// with names and drops, hover figures from conduitTip. NAMES (gravo-import's
// names file) name the manholes and the conduits by the table's IDs. The
// review page's script draws its profiles as this does, element by element,
// from the figures the page is given; a change here is made there too, and
// the browser test holds the two to one drawing.
std::vector<std::string> profileSvg(const State& s, const std::vector<Design>& designs, const Profile& p,
                                    const NameMap* names = nullptr);

}  // namespace gravo
