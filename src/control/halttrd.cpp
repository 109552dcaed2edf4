// HALT and TITLE, the two commands of the main program itself. Neither looks
// at IVERB: their records are always written.
#include "control/halttrd.h"

#include "core/finish.h"
#include "core/output.h"
#include "input/identi.h"
#include "input/sufwhich.h"
#include "platform/format.h"

namespace gravo {

namespace {
void discardLine(State& s) {
    int16_t ival = 0, itype = 0;
    Cell value;
    IDENTI(s, ival, value, TK_DISCARD, itype);
}
}  // namespace

void HALT(State& s) {
    int16_t ival = 0;
    Cell value;
    for (;;) {
        SAY(s, " " + BELL2 + "HALT COMMAND ENTERED.  INDICATE YES TO CONFIRM. NO TO CANCEL.");
        if (MATCH(s, "YES ", ival, value)) {
            SAY(s, " " + BELL2 + "GRAVO SESSION HAS BEEN ENDED.");
            SAY(s, "");
            SAY(s, "");
            FINISH(s, EXIT_NORMAL);
        }
        if (MATCH(s, "NO  ", ival, value)) {
            SAY(s, " " + BELL2 + "HALT COMMAND DISREGARDED.");
            return;
        }
        discardLine(s);
    }
}

void TITLE(State& s) {
    SAY(s, " " + BELL2 + "ENTER A NEW TITLE ON NEXT LINE.");
    PUT(s, LUCON, " I>", false);
    std::string line;
    if (!s.con.readLine(line)) ENDINP(s);
    line.resize(80, ' ');
    const std::string title = line;

    int16_t ival = 0;
    Cell value;
    for (;;) {
        SAY(s, " " + BELL2 + "INDICATE YES TO CONFIRM, NO TO CANCEL TITLE COMMAND ");
        SAY(s, " " + A(80, title));
        if (MATCH(s, "YES ", ival, value)) {
            s.TITLE = title;
            return;
        }
        if (MATCH(s, "NO  ", ival, value)) {
            SAY(s, " " + BELL2 + "TITLE COMMAND CANCELLED.  TITLE UNCHANGED.");
            return;
        }
        discardLine(s);
    }
}

}  // namespace gravo
