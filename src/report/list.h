// LIST, the console listings of the network: one data element for a set of
// conduits, the physical data, flow input and results tables, the root nodes
// and the units. The command loop calls LSTCMD; the set builders are the
// ways a user names the conduits to list.
#pragma once

#include <cstdint>
#include <vector>

#include "core/state.h"

namespace gravo {

// The conduit set of one listing: slot numbers in listing order.
using CondSet = std::vector<Slot>;

// Reads what to list and for which conduits, and lists it on the console.
// Changes no table besides rebuilding an out-of-date analysis order.
void LSTCMD(State& s);

// The set builders read IORDER and IPOS, so the analysis order must be up to
// date (IREORD 0). None of them ever holds a root entry.

// Every conduit, in analysis order.
void setAll(const State& s, CondSet& ISET);

// The conduits of subsystem N, in slot order; none when N is outside 1..20.
void setSubsystem(const State& s, long N, CondSet& ISET);

// The conduit starting at manhole slot K1 alone; none when K1 is an outfall,
// which starts no conduit.
void setOne(const State& s, Slot K1, CondSet& ISET);

// Every conduit that drains into the upstream manhole of slot K1, in
// analysis order; the whole tree when K1 is an outfall.
void setUpstream(const State& s, Slot K1, CondSet& ISET);

// The conduit starting at K1 and those below it, down to but not including
// the conduit starting at K2, or to the outfall when K2 is not below K1.
// None when K1 is an outfall.
void setPath(const State& s, Slot K1, Slot K2, CondSet& ISET);

}  // namespace gravo
