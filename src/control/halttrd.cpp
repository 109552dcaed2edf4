// HALT and TITLE, the two commands of the main program itself. Neither looks
// at IVERB: their records are always written.
#include "control/halttrd.h"

#include "core/finish.h"
#include "core/output.h"
#include "input/dialog.h"
#include "platform/format.h"

namespace gravo {

void HALT(State& s) {
    const bool yes =
        CONFRM(s, [&] { SAY(s, bell("HALT COMMAND ENTERED.  INDICATE YES TO CONFIRM. NO TO CANCEL.")); });
    if (!yes) {
        SAY(s, bell("HALT COMMAND DISREGARDED."));
        return;
    }
    SAY(s, bell("GRAVO SESSION HAS BEEN ENDED."));
    SAY(s, "");
    SAY(s, "");
    FINISH(s, EXIT_NORMAL);
}

void TITLE(State& s) {
    SAY(s, bell("ENTER A NEW TITLE ON NEXT LINE."));
    PUT(s, LUCON, " I>", false);
    const std::string title = RDLINE(s, 80);

    // The title is not asked again when the confirmation is refused: only
    // the question is repeated.
    const bool yes = CONFRM(s, [&] {
        SAY(s, bell("INDICATE YES TO CONFIRM, NO TO CANCEL TITLE COMMAND "));
        SAY(s, " " + A(80, title));
    });
    if (yes)
        s.TITLE = title;
    else
        SAY(s, bell("TITLE COMMAND CANCELLED.  TITLE UNCHANGED."));
}

}  // namespace gravo
