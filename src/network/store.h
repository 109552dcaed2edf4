// STORE: writes the current network to a data file that the reader loads again.
#pragma once

#include <cstdint>
#include <string>

#include "control/state.h"

namespace gravo {

void STORE(State& s);

// Squeezes an 80-character record in place: leading blanks removed, every run
// of blanks reduced to one. LEN := the length of the result.
void SQUEEZ(int16_t& LEN, std::string& REC);

}  // namespace gravo
