// The network structure: STRUCT links the loaded conduits into trees with a
// root entry per outfall; ORDNET lists them in analysis order.
#pragma once

#include <cstdint>

#include "core/state.h"

namespace gravo {

// Builds ITO, the root entries, IUPST, ISIB and IHASH from slots 1..N and
// lists the root nodes on the console. Drops a conduit whose upstream manhole
// is already used. May end the run through finishRun (exit status 1).
void STRUCT(State& s, Slot N);

// The number of outfalls of the conduits in slots 1..N: the downstream
// manholes, counted once each, that start no conduit.
int countOutfalls(const State& s, Slot N);

// Builds IORDER, IPOS and IRBEG and clears IREORD. Every position of IORDER
// after the terminating 0 holds 0 too.
void ORDNET(State& s);

}  // namespace gravo
