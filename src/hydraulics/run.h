// The RUN command: the dialogue that settles the analysis type, the flow
// evaluation criteria and the peaking factors, and then the analysis itself.
// The command loop calls RUN when the word RUN is typed.
#pragma once

#include <cstdint>

#include "core/state.h"

namespace gravo {

// Asks for the type of analysis, shows the criteria and the peaking factors
// for confirmation or replacement, and runs the analysis with them. ERROR
// goes back one question; CANCEL, at any question, restores the criteria
// and the fixed peaking factor in force when RUN was entered and leaves the
// results of the previous analysis as they were. Criteria rows closed with
// ALL are stored at once; the peaking table only when it is confirmed, just
// before the analysis. The manhole inverts are checked first when the
// network structure has changed. IARG is 0, the one value the command loop
// passes.
void RUN(State& s, int16_t IARG);

}  // namespace gravo
