// The main program: start-up, loading, and the command loop.
#pragma once

#include "core/state.h"

namespace gravo {

// Runs one whole session on a fresh state and returns its exit status.
int runSession(State& s);

}  // namespace gravo
