// Ending a run: closing the files and unwinding to main().
#include "core/finish.h"

#include "core/output.h"

namespace gravo {

void FINISH(State& s, int status) {
    s.data.reset();
    s.store.reset();
    if (s.report) s.report->commit();
    s.report.reset();
    throw ProgramEnd{status};
}

void ENDINP(State& s) {
    PUT(s, LUCON, " END OF INPUT.  GRAVO SESSION HAS BEEN ENDED.");
    FINISH(s, EXIT_NORMAL);
}

}  // namespace gravo
