// The data-file reader: loads the network tables from the data file opened
// at start-up. Faulty cards are reported and skipped; a wrong header,
// too many errors or too many conduits end the run.
#pragma once

#include "core/state.h"

namespace gravo {

// Reads the whole data file. On return slots 1..NCOND hold the conduits in
// file order. May end the run through finishRun (exit status 1).
void readDataFile(State& s);

// The slope of a conduit from its inverts UP and DN and its LENGTH: the fall
// over the length, both in feet. Inverts so far apart that their fall
// overflows single precision are taken in double precision, where the
// length may bring the slope back into range. False when the slope is still
// beyond single precision; SLOPE is then left alone.
bool computeSlope(const State& s, float up, float dn, int16_t length, float& slope);

}  // namespace gravo
