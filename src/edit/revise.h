// REVISE: changes data elements of one existing conduit, named by its
// upstream manhole. The command loop calls it when the word REVISE is read;
// the answers may follow on the same line.
#pragma once

#include "core/state.h"

namespace gravo {

// Reads pairs of a data element code and its new value (for XSEC a shape and
// its dimensions) into a work copy of the conduit until DONE or CANCEL. DONE
// writes the copy back, recomputing the slope from the inverts and the stored
// length in elevation mode; CANCEL, an unknown manhole or an outfall's name
// leave the conduit table as it was. Names, structure and analysis results
// are never changed.
void REVISE(State& s);

}  // namespace gravo
