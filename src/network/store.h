// STORE: writes the current network to a data file that the reader loads again.
#pragma once

#include <cstdint>
#include <string>

#include "core/state.h"

namespace gravo {

void STORE(State& s);

// Writes the data file's records for the current tables to OUT, in the
// layout the reader loads: header, subsystem defaults, peaking, criteria,
// slope mode and the conduits in analysis order (rebuilt first when IREORD
// is 1). Stops at the first failed write and returns false; does not commit.
bool WRSTOR(State& s, OutFile& out);

// Squeezes an 80-character record in place: leading blanks removed, every run
// of blanks reduced to one. LEN := the length of the result.
void SQUEEZ(int16_t& LEN, std::string& REC);

}  // namespace gravo
