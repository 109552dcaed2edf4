// BATCH: the printable report of the network and of the last analysis, to a
// disk file or a printer device. The command loop calls BATCMD.
#pragma once

#include "core/state.h"

namespace gravo {

// Asks for the destination, confirms it, and writes the report to it: the
// header page, the physical data and analysis results, and the flow input
// information of every conduit. Changes no table but the analysis order.
void BATCMD(State& s);

}  // namespace gravo
