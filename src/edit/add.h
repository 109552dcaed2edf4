// ADD: puts one new conduit into the network. The command loop calls it when
// the word ADD is read; the answers may follow on the same line.
#pragma once

#include "core/state.h"

namespace gravo {

// Asks for the new conduit in four steps (manholes, elevations or slope and
// subsystem; Manning coefficient, length and cross-section; flow inputs;
// per-capita flow and infiltration) and links it into the trees: the lowest
// free slots, an outfall's root entry taken over when the conduit starts
// there, a new outfall when its downstream manhole is new. Sets IREORD. A
// cancel or a refusal leaves every table as it was.
void ADD(State& s);

}  // namespace gravo
