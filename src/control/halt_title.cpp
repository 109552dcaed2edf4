// HALT and TITLE, the two commands of the main program itself. Neither looks
// at IVERB: their records are always written.
#include "control/halt_title.h"

#include "core/finish.h"
#include "core/output.h"
#include "input/dialog.h"
#include "platform/format.h"
#include "platform/lines.h"

namespace gravo {

void HALT(State& s) {
    const bool yes =
        askYesNo(s, [&] { say(s, bell("HALT COMMAND ENTERED.  INDICATE YES TO CONFIRM. NO TO CANCEL.")); });
    if (!yes) {
        say(s, bell("HALT COMMAND DISREGARDED."));
        return;
    }
    say(s, bell("GRAVO SESSION HAS BEEN ENDED."));
    say(s, "");
    say(s, "");
    finishRun(s, EXIT_NORMAL);
}

void TITLE(State& s) {
    say(s, bell("ENTER A NEW TITLE ON NEXT LINE."));
    writeRecord(s, LUCON, " I>", false);
    std::string title = readTypedLine(s, 80);
    blankControls(title);

    // The title is not asked again when the confirmation is refused: only
    // the question is repeated.
    const bool yes = askYesNo(s, [&] {
        say(s, bell("INDICATE YES TO CONFIRM, NO TO CANCEL TITLE COMMAND "));
        say(s, " " + A(80, title));
    });
    if (yes)
        s.TITLE = title;
    else
        say(s, bell("TITLE COMMAND CANCELLED.  TITLE UNCHANGED."));
}

}  // namespace gravo
