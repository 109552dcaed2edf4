// The bulk value changes INFIL, MANNING and FPC (VALCHG): the new value, the
// designation of the conduits, the confirmation and the change itself.
// Called by the command loop with 1, 2 or 3.
//
// The dialogue is a small state machine like REVISE's: each step reads its
// answers and returns the step that comes next; ERROR after SUBS goes back
// to the value. Nothing changes before the last step, so a cancel has
// nothing to undo.
#include "edit/bulk_change.h"

#include <array>
#include <string>

#include "core/output.h"
#include "core/widths.h"
#include "input/dialog.h"
#include "network/lookup.h"
#include "network/readback.h"
#include "network/struct.h"
#include "platform/format.h"

namespace gravo {

namespace {

enum class Step {
    VALUE,        // the new value
    DESIGNATION,  // SUBS n, ALL or a manhole
    SELECTION,    // ALL, DEFAULT, NOT DEFAULT; after a manhole also ONLY or its downstream manhole
    CONFIRM,      // the change of a subsystem or of the conduits upstream of a manhole
    WHOLE,        // the change of the whole network
    ONE,          // the one conduit leaving a manhole
    APPLY,        // the confirmed subsystem or upstream change
    CANCEL,       // say that the command is cancelled, discard the rest of the line
};

enum Selection { S_ALL = 1, S_DEFAULT = 2, S_NOT_DEFAULT = 3 };

// The label of each command's value in messages, 16 characters.
const std::array<std::string, 4> VALLAB = {"", " INFILTRATION   ", "MANNING FACTORS ", "FLOW PER CAPITA "};

struct Work {
    BulkValue ICMD = BulkValue::INFIL;
    std::string label;         // VALLAB of ICMD
    float VAL = 0.0f;          // the new value as typed
    bool bySubsystem = false;  // designated by SUBS n, else by the manhole of slot K1
    int16_t n = 0;             // the subsystem
    Slot K1 = 0;               // the manhole's slot: the conduit leaving it, or its root entry
    int sel = S_ALL;
};

// Whether conduit C holds its own subsystem's default of the value changed.
// The comparison is exact, as the values are stored.
bool holdsDefault(const State& s, const Work& w, int c) {
    const int sub = s.ISUB[c];
    if (sub < 1 || sub > MAXSUB) return false;
    switch (w.ICMD) {
        case BulkValue::INFIL:
            return s.INFILT[c] == s.SUBINF[sub];
        case BulkValue::MANNING:
            return s.XMANN[c] == s.SUBMAN[sub];
        default:
            return s.FPC[c] == static_cast<float>(s.SUBFPC[sub]);
    }
}

// Gives slot C the new value. A force main takes no infiltration, as when it
// is read from a data file, so its rate stays 0.
void setValue(State& s, const Work& w, int c) {
    switch (w.ICMD) {
        case BulkValue::INFIL:
            if (s.IPUMP[c] <= 0) s.INFILT[c] = static_cast<int32_t>(w.VAL);
            break;
        case BulkValue::MANNING:
            s.XMANN[c] = w.VAL;
            break;
        default:
            s.FPC[c] = w.VAL;
            break;
    }
}

Next<Step> askValue(State& s, Work& w) {
    const std::string prompt = " INDICATE THE NEW VALUE OF " + w.label;
    if (s.IVERB == 1) say(s, prompt);
    if (tryToken(s, "HELP").ok()) say(s, prompt);
    const Token v = tryToken(s, "RE=?");
    if (!v.ok()) {
        if (!tryToken(s, "CANC").ok()) say(s, " VALUE OF " + w.label + " DID NOT FOLLOW COMMAND.");
        return Step::CANCEL;
    }
    if (w.ICMD == BulkValue::INFIL && !fitsWidth(Width::W32, v.real())) {
        say(s, bell("VALUE OF " + w.label + "MUST BE FROM " + widthRange(Width::W32) + "."));
        return Step::CANCEL;
    }
    // Only a coefficient that a conduit card reads back as one is kept.
    if (w.ICMD == BulkValue::MANNING && !manningReadsBack(v.real())) {
        say(s, bell("VALUE OF " + w.label + "MUST BE ABOVE 0 AND AT MOST .08."));
        return Step::CANCEL;
    }
    w.VAL = v.real();
    return Step::DESIGNATION;
}

void designationPrompt(State& s, const Work& w) {
    say(s, " DESIGNATE CONDUITS TO RECEIVE THIS NEW VALUE BY ENTERING ONE OF ");
    say(s, "   (1) SUBS AND A SUBSYSTEM NUMBER, FOLLOWED BY EITHER ALL,");
    say(s, "     DEFAULT OR NOT");
    say(s, "   (2) A MANHOLE NAME FOLLOWED BY EITHER ALL, DEFAULT, NOT OR ONLY");
    if (w.ICMD != BulkValue::MANNING) say(s, "   (3) ALL");
    say(s, " TYPE HELP FOR FURTHER EXPLANATION OF (1) AND (2).");
}

void designationHelp(State& s, const Work& w) {
    say(s, "");
    say(s, " ALL INDICATES  THAT ALL CONDUITS IN THE DESIGNATED SUBSYSTEM OR UPSTREAM");
    say(s, "  FROM THE DESIGNATED MANHOLE WILL RECEIVE THE NEW " + w.label + "VALUE.");
    say(s, " DEFAULT (OR NOT) INDICATES THAT ONLY SUCH CONDUITS  CURRENTLY HAVING");
    say(s, "  (OR NOT HAVING) THEIR SUBSYSTEM DEFAULT " + w.label);
    say(s, "  VALUE WILL RECEIVE THE NEW VALUE.");
    say(s, " ONLY DESIGNATES THAT ONLY THE CONDUIT HAVING THE DESIGNATED MANHOLE AS");
    say(s, "  ITS UPSTREAM MANHOLE WILL RECEIVE THE NEW  VALUE.");
}

Next<Step> askDesignation(State& s, Work& w) {
    if (s.IVERB == 1 || tryToken(s, "HELP").ok()) designationPrompt(s, w);
    if (tryToken(s, "HELP").ok()) designationHelp(s, w);

    if (tryToken(s, "SUBS").ok()) {
        if (tryToken(s, "ERRO").ok()) return Step::VALUE;
        const Token n = tryToken(s, "FI=?");
        if (!n.ok()) {
            if (!tryToken(s, "CANC").ok()) say(s, " SUBSYSTEM NUMBER DID NOT FOLLOW SUBS.");
            return Step::CANCEL;
        }
        // Only subsystems 1..20 have defaults, and only they hold conduits.
        if (n.ival < 1 || n.ival > MAXSUB) {
            say(s, bell("SUBSYSTEM NUMBER MUST BE FROM 1 TO 20."));
            return Step::CANCEL;
        }
        w.bySubsystem = true;
        w.n = n.ival;
        return Step::SELECTION;
    }
    if (tryToken(s, "ALL ").ok()) {
        if (w.ICMD != BulkValue::MANNING) return Step::WHOLE;
        say(s, " ALL MANNING FACTOR VALUES MAY NOT BE CHANGED.");
        return Step::CANCEL;
    }
    if (tryToken(s, "CANC").ok()) return Step::CANCEL;

    const Token t = readToken(s);
    bool found = false;
    Slot k = 0;
    if (t.kind != TK_KEYWORD && t.kind != TK_PAIR) LOOKUP(s, s.TNAME, LookupMode::FIND, k, found);
    if (!found) {
        say(s, " SUBS, ALL, OR A VALID MANHOLE NAME DID NOT FOLLOW THE NUMERICAL VALUE.");
        return Step::CANCEL;
    }
    w.bySubsystem = false;
    w.K1 = k;
    return Step::SELECTION;
}

// Nothing valid followed the subsystem or the manhole.
Next<Step> noSelection(State& s, const Work& w) {
    if (w.bySubsystem) {
        say(s, bell("DEFAULT, NOT DEFAULT OR ALL DID NOT FOLLOW SUBSYSTEM NUMBER."));
    } else {
        say(s, bell("ALL, DEFAULT, NOT DEFAULT OR THE DOWNSTREAM MANHOLE DID NOT FOLLOW "));
        say(s, "  THE MANHOLE NAMED " + A(8, s.UPNODE[w.K1]));
    }
    return Step::CANCEL;
}

Next<Step> askSelection(State& s, Work& w) {
    if (tryToken(s, "CANC").ok()) return Step::CANCEL;
    if (tryToken(s, "ALL ").ok()) {
        w.sel = S_ALL;
        return Step::CONFIRM;
    }
    if (tryToken(s, "DEFA").ok()) {
        w.sel = S_DEFAULT;
        return Step::CONFIRM;
    }
    if (tryToken(s, "NOT ").ok()) {
        // NOT must be followed by DEFAULT: it is no manhole designation.
        if (!tryToken(s, "DEFA").ok()) return noSelection(s, w);
        w.sel = S_NOT_DEFAULT;
        return Step::CONFIRM;
    }
    if (w.bySubsystem) return noSelection(s, w);
    if (tryToken(s, "ONLY").ok()) return Step::ONE;

    // The downstream manhole of the conduit leaving the first one.
    readToken(s);
    bool found = false;
    Slot k = 0;
    LOOKUP(s, s.TNAME, LookupMode::FIND, k, found);
    if (!found) return noSelection(s, w);
    if (s.DNNODE[w.K1] == s.TNAME) return Step::ONE;
    say(s, bell(" NO PIPE CONNECTS " + A(8, s.UPNODE[w.K1]) + " AND " + A(8, s.TNAME)));
    return Step::CANCEL;
}

Next<Step> confirm(State& s, Work& w) {
    const std::string notWord = w.sel == S_NOT_DEFAULT ? "NOT" : "   ";
    const bool yes = askYesNo(
        s,
        [&] {
            if (w.bySubsystem) {
                say(s, bell("ALL " + w.label + " IN SUBSYSTEM " + I(2, w.n)));
                if (w.sel != S_ALL) {
                    std::string dflt;
                    if (w.ICMD == BulkValue::INFIL)
                        dflt = I(10, s.SUBINF[w.n]);
                    else if (w.ICMD == BulkValue::MANNING)
                        dflt = F(8, 4, s.SUBMAN[w.n]);
                    else
                        dflt = F(8, 4, s.SUBFPC[w.n]);
                    say(s, "  WHICH ARE " + notWord + " EQUAL " + dflt);
                }
            } else {
                say(s, bell("ALL " + w.label + "FOR CONDUITS UPSTREAM FROM NODE " + A(8, s.UPNODE[w.K1])));
                if (w.sel != S_ALL)
                    say(s, "  WHICH ARE " + notWord + " EQUAL TO THEIR SUBSYSTEM DEFAULT VALUES");
            }
            say(s,
                "  WILL BE CHANGED TO " + (w.ICMD == BulkValue::MANNING ? F(8, 4, w.VAL) : F(12, 0, w.VAL)));
            say(s, " INDICATE YES TO CONFIRM, NO TO CANCEL.");
        },
        {"NO  ", "CANC"});
    if (!yes) return Step::CANCEL;
    return Step::APPLY;
}

Next<Step> changeWhole(State& s, Work& w) {
    const bool yes =
        askYesNo(s,
                 [&] {
                     say(s, bell(w.label + "FOR WHOLE SYSTEM TO BE CHANGED TO " + G(15, 4, w.VAL)));
                     say(s, " INDICATE YES TO CONFIRM, NO TO CHANGE.");
                 },
                 {"NO  ", "CANC"});
    if (!yes) return Step::CANCEL;
    // Every slot, free slots and root entries too: a slot taken later gets
    // its own values.
    for (int k = 1; k <= s.MAXC; ++k) setValue(s, w, k);
    say(s, " DONE.");
    say(s, "");
    return End::DONE;
}

Next<Step> changeOne(State& s, Work& w) {
    const int k = w.K1;
    if (s.DNNODE[k] == BLANK8) {
        say(s, bell(w.label + "COMMAND CANCELLED SINCE " + A(8, s.UPNODE[k]) + "IS A ROOT NODE."));
        return End::CANCELLED;
    }
    if (w.ICMD == BulkValue::INFIL && s.IPUMP[k] > 0) {
        say(s, bell(w.label + "COMMAND CANCELLED SINCE " + A(8, s.UPNODE[k]) + "IS A FORCE MAIN."));
        return End::CANCELLED;
    }
    say(s, bell(w.label + "FOR PIPE WHOSE UPSTREAM MANHOLE IS " + A(8, s.UPNODE[k]) + " HAS BEEN"));
    say(s, "  CHANGED TO " + (w.ICMD == BulkValue::INFIL ? F(12, 0, w.VAL) : F(8, 4, w.VAL)));
    setValue(s, w, k);
    return End::DONE;
}

// The conduits of the subsystem, or those draining into the manhole, in the
// analysis order. A manhole's conduits are the positions from the first leaf
// of its tree part up to the position before its own slot.
Next<Step> apply(State& s, Work& w) {
    if (s.IREORD == 1) ORDNET(s);
    int first = 1, last = s.MAXC;
    if (!w.bySubsystem) {
        int m = w.K1;
        while (s.IUPST[m] != 0) m = s.IUPST[m];
        first = s.IPOS[m];
        last = s.IPOS[w.K1] - 1;
    }
    for (int p = first; p <= last; ++p) {
        if (s.IORDER[p] == 0) break;
        // A root entry (negated) carries no conduit data.
        if (s.IORDER[p] < 0) continue;
        const int c = s.IORDER[p];
        if (w.bySubsystem && s.ISUB[c] != w.n) continue;
        if (w.sel == S_DEFAULT && !holdsDefault(s, w, c)) continue;
        if (w.sel == S_NOT_DEFAULT && holdsDefault(s, w, c)) continue;
        setValue(s, w, c);
    }
    say(s, " DONE.");
    say(s, "");
    return End::DONE;
}

Next<Step> cancel(State& s, const Work& w) {
    say(s, bell(w.label + " COMMAND CANCELLED."));
    discardLine(s);
    return End::CANCELLED;
}

Next<Step> ask(State& s, Work& w, Step step) {
    switch (step) {
        case Step::VALUE:
            return askValue(s, w);
        case Step::DESIGNATION:
            return askDesignation(s, w);
        case Step::SELECTION:
            return askSelection(s, w);
        case Step::CONFIRM:
            return confirm(s, w);
        case Step::WHOLE:
            return changeWhole(s, w);
        case Step::ONE:
            return changeOne(s, w);
        case Step::APPLY:
            return apply(s, w);
        case Step::CANCEL:
            return cancel(s, w);
    }
    return End::CANCELLED;  // not reached: every step has its case
}

}  // namespace

void VALCHG(State& s, BulkValue ICMD) {
    Work w;
    w.ICMD = ICMD;
    w.label = VALLAB[static_cast<std::size_t>(ICMD)];
    runDialogue(Step::VALUE, [&](Step step) { return ask(s, w, step); });
}

}  // namespace gravo
