// The units listing and the flow evaluation criteria listing, shared by
// start-up, RUN, LIST and BATCH.
#pragma once

#include "core/state.h"

namespace gravo {

// Lists the units of each class of quantity on the console.
void UNITLS(State& s);

// Lists the flow evaluation criteria on unit IU (LUCON or LUREP).
void CRITLS(State& s, int IU);

}  // namespace gravo
