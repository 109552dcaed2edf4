// STORE: writes the current network to a data file that the reader loads again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/state.h"

namespace gravo {

void STORE(State& s);

// Builds the data file's records for the current tables into TEXT, each
// followed by its line end, in the layout the reader loads: header, subsystem defaults, peaking, criteria,
// slope mode and the conduits in analysis order (rebuilt first when IREORD
// is 1). Returns the warning that names the first card the reader could not
// take whole (a value too long for any form of its card); empty when every
// card fits.
std::string storeCards(State& s, std::string& text);

// Writes the records of storeCards to OUT. Returns false, writing nothing, when a
// card does not fit, and stops at the first failed write and returns false;
// does not commit.
bool writeStore(State& s, OutFile& out);

// Squeezes an 80-character record in place: leading blanks removed, every run
// of blanks reduced to one. LEN := the length of the result.
void SQUEEZ(int16_t& LEN, std::string& REC);

}  // namespace gravo
