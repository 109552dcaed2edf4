// The main program: greets the user, loads the data file named at the console,
// builds the network and runs the command loop until HALT or end of input.
#include "control/gravo.h"

#include "control/halttrd.h"
#include "core/finish.h"
#include "core/output.h"
#include "edit/add.h"
#include "edit/delete.h"
#include "edit/revise.h"
#include "edit/valchg.h"
#include "hydraulics/load.h"
#include "hydraulics/run.h"
#include "input/dialog.h"
#include "network/store.h"
#include "platform/format.h"
#include "report/batch.h"
#include "report/list.h"

namespace gravo {

namespace {

// Keyword codes of the words that are commands at the main prompt.
bool isCommandCode(int16_t code) {
    return (code >= 1 && code <= 9) || code == 13 || code == 14 || (code >= 34 && code <= 36) || code >= 53;
}

void greet(State& s) {
    for (int i = 0; i < 11; ++i) SAY(s, "");
    SAY(s, " " + BELL2 + BELL2 + BELL2);
    SAY(s, " WELCOME TO GRAVO  ");
    SAY(s, "");
    SAY(s, "");
    SAY(s, " THIS VERSION HANDLES UP TO " + I(4, MAXC) + " CONDUITS.");
    SAY(s, "");
    for (int i = 0; i < 6; ++i) SAY(s, "");
    SAY(s, " !!!!!! SET YOUR KEYBOARD TO CAPS LOCK !!!!!!");
    SAY(s, "");
    SAY(s, "");
    PUT(s, LUCON, " HIT ENTER KEY TO CONTINUE. ", false);
    RDLINE(s, 0);
}

// Asks for the data file until one of that name can be opened, and loads it.
void loadTypedDataFile(State& s) {
    for (;;) {
        SAY(s, "");
        SAY(s, " WHAT IS THE NAME OF YOUR INPUT DATA FILE");
        SAY(s, "  (BE SURE TO INCLUDE IF NECESSARY THE DRIVE NAME, FOLLOWED BY");
        SAY(s, "   A COLON, FOLLOWED BY THE FILE NAME.  ");
        PUT(s, LUCON, "   TWENTY CHARACTERS MAXIMUM):  ", false);
        const std::string typed = RDLINE(s, 20);
        if (loadDataFile(s, trimRight(typed))) return;
        SAY(s, " NO FILE EXISTS NAMED " + typed);
        SAY(s, " TRY AGAIN.");
        SAY(s, "");
    }
}

void help(State& s) {
    SAY(s, "  PERMITTED COMMANDS ARE ");
    SAY(s, "       ADD     BATCH    DELETE       FPC");
    SAY(s, "     INFIL      LIST   MANNING    REVISE");
    SAY(s, "       RUN      HALT     STORE     TITLE");
    SAY(s, "      VERB    NOVERB");
    SAY(s, "  TRY AGAIN.");
}

void commandLoop(State& s) {
    for (;;) {
        SAY(s, " ENTER A MAIN COMMAND.");
        const Token command = GETTOK(s);
        // A number leaves the word blank, so it matches no command word.
        const std::string& w = command.value.w;
        if (w == "HELP") {
            help(s);
            continue;
        }
        if (w == "VERB") s.IVERB = 1;
        if (w == "NOVE") s.IVERB = 0;
        if (w == "VERB") {
            SAY(s, " DONE.");
            SAY(s, "");
        }
        if (w == "INFI") VALCHG(s, 1);
        if (w == "MANN") VALCHG(s, 2);
        if (w == "FPC ") VALCHG(s, 3);
        if (w == "TITL") TITLE(s);
        if (w == "STOR") STORE(s);

        if (command.kind != TK_KEYWORD || !isCommandCode(command.ival)) {
            SAY(s, " NEXT INPUT MUST BE A MAIN COMMAND RATHER THAN " + A(8, s.TTOKEN.substr(0, 4) + "    "));
            SAY(s, " TRY AGAIN.");
            DISCRD(s);
            continue;
        }
        if (w == "ADD ") ADD(s);
        if (w == "DELE") DELETE(s);
        if (w == "REVI") REVISE(s);
        if (w == "LIST") LSTCMD(s);
        if (w == "RUN ") RUN(s, 0);
        if (w == "HALT") HALT(s);
        if (w == "BATC") BATCMD(s);
    }
}

}  // namespace

int RUNGRV(State& s) {
    try {
        INITAB(s);
        greet(s);
        loadTypedDataFile(s);
        commandLoop(s);
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    return EXIT_NORMAL;
}

}  // namespace gravo
