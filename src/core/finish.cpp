// Ending a run: closing the files and unwinding to main().
#include "core/finish.h"

#include "core/output.h"

namespace gravo {

void finishRun(State& s, int status) {
    s.data.reset();
    s.store.reset();
    // A report still open when the run ends is incomplete: it is dropped, so
    // that an older report stays as it was and a printer gets no part of one.
    s.report.reset();
    throw ProgramEnd{status};
}

void endOfInput(State& s) {
    writeRecord(s, LUCON, " END OF INPUT.  GRAVO SESSION HAS BEEN ENDED.");
    finishRun(s, EXIT_NORMAL);
}

}  // namespace gravo
