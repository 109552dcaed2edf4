// DELETE: the dialogue that names a conduit and confirms its removal, and the
// unlinking that keeps the trees whole. Called by the command loop.
#include "edit/delete.h"

#include <string>

#include "core/finish.h"
#include "core/output.h"
#include "input/dialog.h"
#include "network/lookup.h"
#include "platform/format.h"

namespace gravo {

namespace {

// Removes NAME from the name index. The index holds every manhole, so a name
// it lacks means the tables no longer agree, and the run cannot go on safely.
void unindex(State& s, const std::string& name) {
    Slot index = 0;
    bool found = false;
    LOOKUP(s, name, LookupMode::DELETE, index, found);
    if (found) return;
    say(s, "");
    say(s, " THE NAME INDEX DOES NOT HOLD " + A(8, name) + ".");
    say(s, " EXECUTION ABORTED.");
    finishRun(s, EXIT_FATAL);
}

// The change in the number of root entries that deleting conduit K makes: one
// more when conduits still drain into K, one fewer when K is the only conduit
// draining into an outfall.
int rootChange(const State& s, int k) {
    const int d = s.ITO[k];
    const bool keepsRoot = s.IUPST[k] != 0;
    const bool emptiesOutfall = s.ITO[d] == 0 && s.IUPST[d] == k && s.ISIB[k] == 0;
    return (keepsRoot ? 1 : 0) - (emptiesOutfall ? 1 : 0);
}

// Deletes conduit K, which discharges into D.
void unlink(State& s, Slot k) {
    const Slot d = s.ITO[k];
    if (s.IUPST[d] == k) {
        s.IUPST[d] = s.ISIB[k];
    } else {
        int p = s.IUPST[d];
        while (s.ISIB[p] != k) p = s.ISIB[p];
        s.ISIB[p] = s.ISIB[k];
    }
    s.ISIB[k] = 0;
    s.ITO[k] = 0;
    s.DNNODE[k] = BLANK8;

    if (s.ITO[d] == 0 && s.IUPST[d] == 0 && s.ISIB[d] == 0) {
        // An outfall with nothing left draining into it is no manhole of the
        // network any more; the other root entries keep their order. It
        // leaves IROOT before K may join it, so IROOT never holds more than
        // its MAXROOT entries.
        unindex(s, s.UPNODE[d]);
        s.UPNODE[d] = BLANK8;
        int r = 1;
        while (r < s.NROOT && s.IROOT[r] != d) ++r;
        for (; r < s.NROOT; ++r) s.IROOT[r] = s.IROOT[r + 1];
        s.IROOT[s.NROOT] = 0;
        --s.NROOT;
    }

    if (s.IUPST[k] == 0) {
        unindex(s, s.UPNODE[k]);
        s.UPNODE[k] = BLANK8;
    } else {
        // The manhole is now the outfall of the conduits that drained into K.
        ++s.NROOT;
        s.IROOT[s.NROOT] = k;
    }
    s.IREORD = 1;
}

}  // namespace

void DELETE(State& s) {
    const std::string prompt = " INDICATE UPSTREAM MANHOLE OF CONDUIT TO BE DELETED.";
    if (s.IVERB == 1) say(s, prompt);
    if (tryToken(s, "HELP").ok()) say(s, prompt);

    const Token name = readToken(s);
    if (name.kind == TK_KEYWORD) {
        say(s, " DELETE COMMAND CANCELLED.");
        return;
    }
    const std::string node = s.TNAME;
    Slot k = 0;
    bool found = false;
    LOOKUP(s, node, LookupMode::FIND, k, found);
    if (!found) {
        say(s, bell("DESIGNATED CONDUIT DOES NOT EXIST."));
        say(s, " DELETE COMMAND CANCELLED.");
        return;
    }
    // An outfall's name designates its root entry, which is no conduit.
    if (s.DNNODE[k] == BLANK8) {
        say(s, bell("DELETE COMMAND CANCELLED SINCE " + A(8, node) + " IS A ROOT NODE."));
        discardLine(s);
        return;
    }

    const bool yes = askYesNo(s, [&] {
        say(s, bell("IS PIPE FROM " + A(8, s.UPNODE[k]) + " TO " + A(8, s.DNNODE[k]) +
                    " TO BE DELETED? (INDICATE YES OR NO.)"));
    });
    if (!yes) {
        say(s, " DELETE COMMAND CANCELLED.");
        return;
    }
    if (s.NROOT + rootChange(s, k) > s.MAXROOT) {
        say(s, bell("MORE THAN " + I(widthFor(2, s.MAXROOT), s.MAXROOT) +
                    " ROOT NODES WOULD RESULT.  DELETE COMMAND CANCELLED."));
        discardLine(s);
        return;
    }
    unlink(s, k);
    say(s, " DONE.");
    say(s, "");
}

}  // namespace gravo
