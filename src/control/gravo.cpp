// The main program: greets the user, loads the data file named at the console,
// builds the network and runs the command loop until HALT or end of input.
#include "control/gravo.h"

#include "control/halt_title.h"
#include "core/finish.h"
#include "core/output.h"
#include "edit/add.h"
#include "edit/bulk_change.h"
#include "edit/delete.h"
#include "edit/revise.h"
#include "hydraulics/load.h"
#include "hydraulics/run.h"
#include "input/dialog.h"
#include "input/token_reader.h"
#include "network/store.h"
#include "platform/format.h"
#include "report/batch.h"
#include "report/list.h"

namespace gravo {

namespace {

void greet(State& s) {
    for (int i = 0; i < 11; ++i) say(s, "");
    say(s, " " + BELL2 + BELL2 + BELL2);
    say(s, " WELCOME TO GRAVO  ");
    say(s, "");
    say(s, "");
    say(s, " THIS VERSION HANDLES UP TO " + I(widthFor(4, s.LIMITC), s.LIMITC) + " CONDUITS.");
    say(s, "");
    for (int i = 0; i < 6; ++i) say(s, "");
    say(s, " !!!!!! SET YOUR KEYBOARD TO CAPS LOCK !!!!!!");
    say(s, "");
    say(s, "");
    writeRecord(s, LUCON, " HIT ENTER KEY TO CONTINUE. ", false);
    readTypedLine(s, 0);
}

// Asks for the data file until one of that name can be opened, and loads it.
void loadTypedDataFile(State& s) {
    for (;;) {
        say(s, "");
        say(s, " WHAT IS THE NAME OF YOUR INPUT DATA FILE");
        say(s, "  (BE SURE TO INCLUDE IF NECESSARY THE DRIVE NAME, FOLLOWED BY");
        say(s, "   A COLON, FOLLOWED BY THE FILE NAME.  ");
        writeRecord(s, LUCON, "   TWENTY CHARACTERS MAXIMUM):  ", false);
        const std::string typed = readTypedLine(s, 20);
        if (loadDataFile(s, trimRight(typed))) return;
        say(s, " NO FILE EXISTS NAMED " + typed);
        say(s, " TRY AGAIN.");
        say(s, "");
    }
}

void help(State& s) {
    say(s, "  PERMITTED COMMANDS ARE ");
    say(s, "       ADD     BATCH    DELETE       FPC");
    say(s, "     INFIL      LIST   MANNING    REVISE");
    say(s, "       RUN      HALT     STORE     TITLE");
    say(s, "      VERB    NOVERB");
    say(s, "  TRY AGAIN.");
}

void verb(State& s) {
    s.IVERB = 1;
    say(s, " DONE.");
    say(s, "");
}

void noverb(State& s) {
    s.IVERB = 0;
}

// The main commands by their keyword codes. HELP is one of them: it lists
// them all and asks again.
struct Command {
    int16_t code;
    void (*routine)(State&);
};
const Command COMMANDS[] = {
    {KW_ADD, ADD},
    {KW_DELE, DELETE},
    {KW_REVI, REVISE},
    {KW_LIST, LSTCMD},
    {KW_RUN, [](State& s) { RUN(s, 0); }},
    {KW_HALT, HALT},
    {KW_STOR, STORE},
    {KW_TITL, TITLE},
    {KW_MANN, [](State& s) { VALCHG(s, BulkValue::MANNING); }},
    {KW_INFI, [](State& s) { VALCHG(s, BulkValue::INFIL); }},
    {KW_FPC, [](State& s) { VALCHG(s, BulkValue::FPC); }},
    {KW_BATC, BATCMD},
    {KW_HELP, help},
    {KW_VERB, verb},
    {KW_NOVE, noverb},
};

void commandLoop(State& s) {
    for (;;) {
        say(s, " ENTER A MAIN COMMAND.");
        const Token command = readToken(s);
        const Command* found = nullptr;
        if (command.kind == TK_KEYWORD)
            for (const Command& c : COMMANDS)
                if (c.code == command.ival) found = &c;
        if (!found) {
            say(s, " NEXT INPUT MUST BE A MAIN COMMAND RATHER THAN " + A(8, s.TTOKEN.substr(0, 4) + "    "));
            say(s, " TRY AGAIN.");
            discardLine(s);
            continue;
        }
        found->routine(s);
    }
}

}  // namespace

int runSession(State& s) {
    // The tables were filled when the State was made; a session starts on them.
    try {
        greet(s);
        loadTypedDataFile(s);
        commandLoop(s);
    } catch (const ProgramEnd& end) {
        return end.status;
    }
    return EXIT_NORMAL;
}

}  // namespace gravo
