// The analysis of the RUN command: the manhole invert check made before the
// dialogue, and the pass that accumulates population and flows down each tree,
// peaks them and checks every conduit's capacity.
//
// RUN calls, in this order:
//   checkInverts(s)            before its first question, when IREORD is set
//                        (RUN clears IREORD in any case);
//   ... the dialogue, which settles the criteria, the peaking table and FIXPF;
//   resetResults(s);           clear the results of the previous analysis,
//   UNITLS(s);           list the units,
//   analyse(s, IANTYP);   the pass, IRUN and the success message.
// A cancelled RUN calls none of the last three, so earlier results stay. The
// units listing is left to RUN so that this module needs nothing beside it.
#pragma once

#include <cstdint>

#include "core/state.h"

namespace gravo {

// Rebuilds the analysis order and, unless the data set gives slopes, warns of
// every gravity conduit whose downstream invert lies below the upstream
// invert of the conduit it discharges into, or above it by more than 6 feet
// (2 meters). Changes no table but the order; clears IREORD.
void checkInverts(State& s);

// Sets every slot up for a new pass: no unpeaked flow, no flow per capita, no
// velocity, no enlargement, and each conduit's total population its own
// population.
void resetResults(State& s);

// The pass over IORDER for analysis type IANTYP (1 average dry, 2 maximum dry,
// 3 maximum wet weather; infiltration counts in type 3 only), after resetResults;
// an order that is out of date (IREORD set) is rebuilt first.
// Each conduit hands its unpeaked flows and population on to the conduit it
// discharges into (a force main hands on only its pump capacity), gets its
// design flow from its own totals with the factor FIXPF when that is above 0,
// else from the peaking curve or equation at its total population, and then
// its capacity step (capacityStep). Writes QTOT, CAPOLD, CAPNEW, VEL, POPT, QBASE
// and NEWDIM; stores no infinite or NaN value. Allocates nothing; only the
// console messages of conduits without capacity or beyond 500 % are written.
void analysisPass(State& s, int16_t IANTYP);

// analysisPass, then IRUN = IANTYP and " ANALYSIS SUCCESSFUL." on the console.
void analyse(State& s, int16_t IANTYP);

// Peaking factor at total population P: from the peaking equation when PKEQN
// is set, else from the curve (PKPOP, PKFAC), interpolated on the segment that
// holds P, extrapolated beyond its ends and never below 1.0. A segment whose
// two populations are equal gives the factor of its upper point; a term
// X ** C of the equation with X = 0 and C < 0 counts as 0; a factor that is
// still not a finite number is taken as 1.0.
float peakingFactor(const State& s, float P);

}  // namespace gravo
