// The data-file reader: loads the network tables from the data file open on
// LUDATA, at start-up. Faulty cards are reported and skipped; a wrong header,
// too many errors or too many conduits end the run.
#pragma once

#include "core/state.h"

namespace gravo {

// Reads the whole data file. On return slots 1..NCOND hold the conduits in
// file order. May end the run through FINISH (exit status 1).
void RDFILE(State& s);

}  // namespace gravo
