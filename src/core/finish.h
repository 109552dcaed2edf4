// The one way a run ends. HALT, end of console input and the fatal stops of
// loading all call finishRun, which closes the files and unwinds to main(), where
// the exit status is returned. Nothing in GRAVO calls exit().
#pragma once

#include "core/state.h"

namespace gravo {

// Thrown by finishRun and caught only by runSession.
struct ProgramEnd {
    int status;
};

// Closes the data file being read, the one STORE is writing and LUREP, in
// that order, and ends the run. A data file or report still being written is
// discarded, never committed.
[[noreturn]] void finishRun(State& s, int status);

// End of console input at any read: says so and ends the run normally.
[[noreturn]] void endOfInput(State& s);

}  // namespace gravo
