// ADD: the four-step dialogue that asks for a new conduit, and the linking that
// puts it into the trees. Called by the command loop.
//
// The dialogue is a small state machine: each step writes its prompt, reads
// its answers and returns the step that comes next. ERROR typed as the first
// answer of a step goes back one step; a bad answer writes the error message
// and starts again the step being answered. No table changes before the last
// step is answered, so a cancel has nothing to undo.
#include "edit/add.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/output.h"
#include "core/widths.h"
#include "input/dialog.h"
#include "input/keyword_match.h"
#include "network/lookup.h"
#include "network/rdfile.h"
#include "network/readback.h"
#include "platform/format.h"

namespace gravo {

namespace {

// The error retry starts again the step whose answers were being read. On
// the way into step 3 that is still step 2, so ERROR as its first answer
// goes back to step 2 with the message; once step 3 has been answered wrongly
// or taken back from step 4, it is step 3 itself (FLOWS_AGAIN). Step 4 is
// alike.
enum class Step {
    NAMES,        // 1: manholes, elevations or slope, subsystem
    PIPE,         // 2: Manning coefficient, length, shape
    DIMENSIONS,   // 2 continued: the shape's dimensions
    FLOWS,        // 3: inflow, population, unmodelled pipe, pump capacity
    FLOWS_AGAIN,  // 3 after its own error retry, or from 4: ERROR asks 3 again
    RATES,        // 4: per-capita flow, infiltration
    RATES_AGAIN,  // 4 after its own error retry: ERROR asks 4 again
    CANCEL,       // say that the command is cancelled; nothing changed
};

// The answers of one ADD.
struct Work {
    std::array<std::string, 3> NODE;  // 1 upstream, 2 downstream manhole (8 characters)
    std::array<float, 3> ELEV{};      // 1 upstream invert, 2 downstream invert; in slope mode 2 is the slope
    int16_t isub = 0;                 // subsystem; 0 or below = take the neighbours'
    float xmann = 0.0f;               // Manning coefficient
    float length = 0.0f;              // length as typed
    int16_t ishape = 0;               // shape 1..6
    int16_t ndim = 0;                 // dimensions of the shape
    std::array<float, 4> dim{};       // dimensions 1..3 as typed
    float inflow = 0.0f, pop = 0.0f, upp = 0.0f, pump = 0.0f;  // flow inputs as typed
    float fpc = 0.0f, infilt = 0.0f;  // per-capita flow and infiltration; negative = default
    Slot IDX1 = 0, IDX2 = 0;          // slots of the two manholes when they exist
    bool F1 = false, F2 = false;      // the upstream / downstream manhole exists
};

// Whether the integer part of V can be held in 16 or 32 bits.
bool fits16(float v) {
    return fitsWidth(Width::W16, v);
}
bool fits32(float v) {
    return fitsWidth(Width::W32, v);
}
bool anyReal(float) {
    return true;
}

// Whether the current token is written as a whole number, however large. The
// token reader offers a whole number beyond 16 bits as a real, but written
// that way it is still a manhole name such as 10001234, not a measurement.
bool wholeNumberText(const State& s) {
    const std::string tok = s.LINE.substr(s.IB - 1, s.IE - s.IB + 1);
    const std::size_t first = (tok[0] == '+' || tok[0] == '-') ? 1 : 0;
    return first < tok.size() && tok.find_first_not_of("0123456789", first) == std::string::npos;
}

// Whether the token can name a manhole. An upstream name that begins like a
// card keyword (CONDO1, PEAKS) is refused like a command word: it starts its
// conduit's first card, which would be read back as that section card. A
// downstream name stands later on the card and may be such a name, as it may
// in a data file.
bool isManholeName(const State& s, const Token& t, bool upstream) {
    if (t.kind == TK_NAME) return !upstream || !beginsLikeCard(t.value.w);
    return t.kind == TK_INTEGER || (t.kind == TK_REAL && wholeNumberText(s));
}

bool isNumber(const Token& t) {
    return t.kind == TK_INTEGER || t.kind == TK_REAL;
}

// The error retry: the message, the rest of the line thrown away, and AGAIN,
// the step whose answers were being read, from its prompt.
Next<Step> errorRetry(State& s, Step again) {
    say(s, "");
    say(s, bell("ERROR       TRY AGAIN "));
    discardLine(s);
    return again;
}

// A bad answer to step AGAIN: CANCEL as the next answer cancels, anything
// else is the error retry. The next answer is the refused token itself when
// it is still pending, else the token after the answer that was taken and
// then refused.
Next<Step> badAnswer(State& s, Step again) {
    if (tryToken(s, "CANC").ok()) return Step::CANCEL;
    return errorRetry(s, again);
}

// Whether conduits lead down from slot FROM to slot TO.
bool drainsInto(const State& s, int from, int to) {
    for (int k = from, n = 0; k != 0 && n <= s.MAXC; k = s.ITO[k], ++n)
        if (k == to) return true;
    return false;
}

// Step 1: the two manholes with their inverts (in slope mode the slope after
// the downstream manhole) and the subsystem number.
Next<Step> askNames(State& s, Work& w) {
    if (!s.SLOPMD) {
        say(s, " INDICATE THE UPSTREAM MANHOLE, THE UPSTREAM INVERT ELEVATION,");
        say(s, "  THE DOWNSTREAM MANHOLE, THE DOWNSTREAM INVERT ELEVATION");
        say(s, "  AND THE SUBSYSTEM NUMBER.");
    } else {
        say(s, " INDICATE THE UPSTREAM MANHOLE, THE DOWNSTREAM MANHOLE");
        say(s, "  THE CONDUIT SLOPE AND THE SUBSYSTEM NUMBER.");
    }
    for (int i = 1; i <= 2; ++i) {
        const Token name = readToken(s);
        if (name.is("ERRO") || name.is("CANC")) return Step::CANCEL;
        if (!isManholeName(s, name, i == 1)) return badAnswer(s, Step::NAMES);
        w.NODE[i] = s.TNAME;
        // A conduit that starts and ends at one manhole drains nowhere.
        if (i == 2 && w.NODE[2] == w.NODE[1]) return badAnswer(s, Step::NAMES);
        if (i == 1 && s.SLOPMD) continue;
        const Token elev = readToken(s);
        if (elev.is("ERRO")) return errorRetry(s, Step::NAMES);
        if (elev.is("CANC")) return Step::CANCEL;
        if (!isNumber(elev)) return badAnswer(s, Step::NAMES);
        w.ELEV[i] = elev.real();
    }

    LOOKUP(s, w.NODE[1], LookupMode::FIND, w.IDX1, w.F1);
    if (w.F1 && s.DNNODE[w.IDX1] != BLANK8) {
        say(s, "");
        say(s, bell("PIPE HAVING " + A(8, w.NODE[1]) + " AS UPSTREAM MANHOLE ALREADY EXISTS."));
        return Step::CANCEL;
    }
    LOOKUP(s, w.NODE[2], LookupMode::FIND, w.IDX2, w.F2);
    if (!w.F1 && !w.F2) {
        say(s, " NEITHER THE UPSTREAM NOR DOWNSTREAM MANHOLE CURRENTLY EXISTS.");
        say(s, " YOU PROBABLY WILL WANT TO CONNECT THIS CONDUIT TO OTHERS BEFORE");
        say(s, "  ENTERING THE NEXT RUN COMMAND.");
    }
    // From an outfall to a manhole of its own tree the water would go round
    // in a loop and reach no outfall.
    if (w.F1 && w.F2 && drainsInto(s, w.IDX2, w.IDX1)) {
        say(s, bell(A(8, w.NODE[2]) + " ALREADY DRAINS INTO " + A(8, w.NODE[1]) + ".  A LOOP WOULD RESULT."));
        return badAnswer(s, Step::NAMES);
    }

    const Token sub = tryToken(s, "FI=?");
    if (!sub.ok()) return badAnswer(s, Step::NAMES);
    if (sub.ival > MAXSUB) {
        // The rest of the line stays: it is read as step 1 again.
        say(s, bell("POSITIVE SUBSYSTEM NUMBER ENTERED NOT BETWEEN 1 AND 20."));
        say(s, " REPEAT PREVIOUS STEP ");
        return Step::NAMES;
    }
    w.isub = sub.ival;
    return Step::PIPE;
}

// Step 2: the Manning coefficient, the length and the shape.
Next<Step> askPipe(State& s, Work& w) {
    say(s, " INDICATE THE MANNING COEFFICIENT, PIPE LENGTH");
    say(s, " AND THE CROSS-SECTION SHAPE (CIRC, RECT, OBLO, TRAP, TRIA OR HORS).");
    if (tryToken(s, "ERRO").ok()) return Step::NAMES;
    const Token mann = tryToken(s, "RE=?");
    if (!mann.ok()) return badAnswer(s, Step::PIPE);
    const Token len = tryToken(s, "RE=?");
    if (!len.ok()) return badAnswer(s, Step::PIPE);
    // The slope is the fall over the stored whole-number length, which must
    // therefore be at least 1 when the slope comes from the elevations.
    if (!fits16(len.real()) || (!s.SLOPMD && len.real() < 1.0f)) return badAnswer(s, Step::PIPE);
    // Inverts so far apart that no real number holds their slope over this
    // length could be neither analysed nor stored.
    float slope = 0.0f;
    if (!s.SLOPMD && !computeSlope(s, w.ELEV[1], w.ELEV[2], static_cast<int16_t>(len.real()), slope))
        return badAnswer(s, Step::PIPE);
    // Only a coefficient that a conduit card reads back as one is kept.
    if (!manningReadsBack(mann.real())) {
        say(s, "");
        say(s, bell(" MANNING FACTOR ENTERED IS UNREASONABLE.  REPEAT PREVIOUS STEP "));
        discardLine(s);
        return Step::PIPE;
    }
    w.xmann = mann.real();
    w.length = len.real();

    const std::vector<std::string> shapes(s.SHAPNM.begin() + 1, s.SHAPNM.end());
    int16_t shape = 0;
    WHICH(s, shapes, 1, NSHAPE, shape);
    if (shape == 0) return badAnswer(s, Step::PIPE);
    w.ishape = shape;
    w.ndim = s.NDIMS[shape];
    return Step::DIMENSIONS;
}

// The dimension retry: the same shape's dimensions asked again.
Next<Step> dimensionRetry(State& s) {
    say(s, bell("CROSS SECTION-DIMENSIONS IMPROPERLY ENTERED.   ANOTHER CHANCE COMING."));
    discardLine(s);
    return Step::DIMENSIONS;
}

// Step 2 continued: the dimensions of the shape chosen. A zero dimension is
// no size: the answer after it may cancel or take back step 2.
Next<Step> askDimensions(State& s, Work& w) {
    dimensionPrompt(s, w.ndim);
    w.dim = {};
    for (int j = 1; j <= w.ndim; ++j) {
        const Token d = tryToken(s, "RE=?");
        if (!d.ok()) return dimensionRetry(s);
        if (d.real() == 0.0f) {
            if (tryToken(s, "CANC").ok()) return Step::CANCEL;
            if (tryToken(s, "ERRO").ok()) return Step::PIPE;
            return dimensionRetry(s);
        }
        if (!fits16(d.real())) return dimensionRetry(s);
        w.dim[j] = d.real();
    }
    discardLine(s);
    return Step::FLOWS;
}

// Step 3: the inflow constant, the population, the miles of unmodelled
// upstream pipe and the pump capacity, none below 0: a data file holds no
// negative flow input (it reads one as not given). A conduit that falls the
// wrong way needs a pump. ERROR as the first answer gives the error retry of
// BACK.
Next<Step> askFlows(State& s, Work& w, Step back) {
    say(s, bell("ENTER (1) THE INFLOW CONSTANT,   (2) THE POPULATION INCIDENT ON THIS PIPE"));
    say(s, "  (3)THE MILES OF UPSTREAM OF UNMODELLED UPSTREAM PIPE AND");
    say(s, "  (4) THE PUMP CAPACITY (GPD).");
    if (tryToken(s, "ERRO").ok()) return errorRetry(s, back);
    // Each value with the width it is stored in; miles are kept as a real.
    struct Value {
        float* to;
        bool (*fits)(float);
    };
    const Value values[] = {{&w.inflow, fits32}, {&w.pop, fits16}, {&w.upp, anyReal}, {&w.pump, fits32}};
    for (const Value& v : values) {
        const Token t = tryToken(s, "RE=?");
        if (!t.ok() || t.real() < 0.0f || !v.fits(t.real())) return badAnswer(s, Step::FLOWS_AGAIN);
        *v.to = t.real();
    }

    const bool negative = s.SLOPMD ? w.ELEV[2] < 0.0f : w.ELEV[1] < w.ELEV[2];
    // The pump is judged by the whole number stored: a capacity below 1 is
    // no pump.
    if (negative && std::trunc(w.pump) <= 0.0f) {
        say(s, "");
        say(s, " CONDUIT HAS NONPOSITIVE SLOPE, BUT NO PUMP.");
        say(s, " NO FLOW CAN OCCUR.   ADD COMMAND CANCELLED.");
        return End::CANCELLED;
    }
    return Step::RATES;
}

// The subsystem of a conduit typed with a subsystem of 0 or below: that of
// the conduit it discharges into, or of the first conduit draining into the
// outfall it ends or starts at; 1 when there is none.
int16_t neighbourSubsystem(const State& s, const Work& w) {
    if (w.F2) {
        if (s.ISUB[w.IDX2] > 0) return s.ISUB[w.IDX2];
        if (s.ISUB[w.IDX2] == 0 && s.IUPST[w.IDX2] != 0) return s.ISUB[s.IUPST[w.IDX2]];
    } else if (w.F1 && s.IUPST[w.IDX1] != 0) {
        return s.ISUB[s.IUPST[w.IDX1]];
    }
    return 1;
}

// Step 4: the per-capita flow and the infiltration rate; negative numbers
// ask for the subsystem's defaults. ERROR as the first answer gives the
// error retry of BACK.
Next<Step> askRates(State& s, Work& w, Step back) {
    say(s, bell("ENTER THE PER CAPITA INFLOW AND THE INFILTRATION RATE FOR THIS PIPE."));
    say(s, "  ENTER NEGATIVE NUMBERS FOR SUBSYSTEM DEFAULT VALUES.");
    if (tryToken(s, "ERRO").ok()) return errorRetry(s, back);
    const Token fpc = tryToken(s, "RE=?");
    if (!fpc.ok()) return badAnswer(s, Step::RATES_AGAIN);
    const Token infilt = tryToken(s, "RE=?");
    if (!infilt.ok()) return badAnswer(s, Step::RATES_AGAIN);
    if (infilt.real() >= 0.0f && !fits32(infilt.real())) return badAnswer(s, Step::RATES_AGAIN);
    w.fpc = fpc.real();
    w.infilt = infilt.real();

    if (w.isub <= 0) w.isub = neighbourSubsystem(s, w);
    if (w.infilt < 0.0f) w.infilt = static_cast<float>(s.SUBINF[w.isub]);
    if (w.fpc < 0.0f) w.fpc = static_cast<float>(s.SUBFPC[w.isub]);
    return End::DONE;
}

// The lowest free slot other than BUT; 0 when every slot is taken. Conduits
// are taken from the bottom, so the search ends within the slots in use.
Slot lowestFree(const State& s, Slot but) {
    for (Slot k = 1; k <= s.MAXC; ++k)
        if (k != but && s.UPNODE[k] == BLANK8) return k;
    return 0;
}

// Whether the NEEDED slots the new conduit takes lie below the root entries'
// end (KHIGH). Tables of the build's full size have more free slots there, so
// a slot beyond it is one they would not take.
bool roomBelowRoots(const State& s, int needed) {
    Slot but = 0;
    for (int i = 0; i < needed; ++i) {
        const Slot k = lowestFree(s, but);
        if (k == 0 || k >= s.KHIGH) return false;
        but = k;
    }
    return true;
}

// Tables that have not reached the build's limit grow until the conduit's
// slots lie below the root entries. Growing keeps the slots in order and
// opens the free slots where tables of the full size have them, so the
// conduit takes the slot it would take there, and every list that follows
// the slots' order comes out the same.
void makeRoom(State& s, Work& w) {
    const int needed = (w.F1 ? 0 : 1) + (w.F2 ? 0 : 1);
    while (canGrow(s) && !roomBelowRoots(s, needed)) {
        const SlotMove move = growTables(s);
        rehash(s);
        w.IDX1 = move(w.IDX1);
        w.IDX2 = move(w.IDX2);
    }
}

// Puts the conduit into the tables, or refuses when the slots or the root
// entries would run out; a refusal changes nothing but, perhaps, the size of
// tables that may still grow.
void link(State& s, Work& w) {
    makeRoom(s, w);
    const Slot idx1 = w.F1 ? w.IDX1 : lowestFree(s, 0);
    const Slot idx2 = w.F2 ? w.IDX2 : lowestFree(s, idx1);
    if (idx1 == 0 || idx2 == 0) {
        say(s,
            bell("MAXIMUM NUMBER OF NODES (" + I(widthFor(4, s.LIMITC), s.LIMITC) + "), ALREADY IN SYSTEM."));
        say(s, bell("ADD COMMAND HAS BEEN CANCELLED."));
        return;
    }
    // Starting at an outfall removes its root entry; ending at a new manhole
    // makes one.
    if (s.NROOT - (w.F1 ? 1 : 0) + (w.F2 ? 0 : 1) > s.MAXROOT) {
        say(s, bell("MORE THAN " + I(widthFor(2, s.MAXROOT), s.MAXROOT) +
                    " ROOT NODES WOULD RESULT.  ADD COMMAND CANCELLED."));
        discardLine(s);
        return;
    }

    // The conduit's slot: the outfall's root entry, whose upstream list now
    // drains into the new conduit, or a free slot.
    bool found = false;
    if (!w.F1) {
        s.UPNODE[idx1] = w.NODE[1];
        takeSlot(s, idx1);
        Slot index = idx1;
        LOOKUP(s, w.NODE[1], LookupMode::INSERT, index, found);
        s.IUPST[idx1] = 0;
        s.ISIB[idx1] = 0;
    }
    // A new downstream manhole becomes an outfall. Its root entry carries no
    // subsystem, like those made at loading, so no subsystem of a conduit
    // that once held the slot is taken for its neighbours.
    if (!w.F2) {
        s.UPNODE[idx2] = w.NODE[2];
        takeSlot(s, idx2);
        s.DNNODE[idx2] = BLANK8;
        Slot index = idx2;
        LOOKUP(s, w.NODE[2], LookupMode::INSERT, index, found);
        s.IUPST[idx2] = 0;
        s.ISIB[idx2] = 0;
        s.ITO[idx2] = 0;
        s.ISUB[idx2] = 0;
    }

    if (w.F1) {
        for (int r = 1; r <= s.NROOT; ++r) {
            if (s.IROOT[r] != idx1) continue;
            s.IROOT[r] = s.IROOT[s.NROOT];
            s.IROOT[s.NROOT] = 0;
            --s.NROOT;
            break;
        }
    }
    if (!w.F2) {
        ++s.NROOT;
        s.IROOT[s.NROOT] = idx2;
    }

    if (s.IUPST[idx2] == 0) {
        s.IUPST[idx2] = idx1;
    } else {
        int p = s.IUPST[idx2];
        while (s.ISIB[p] != 0) p = s.ISIB[p];
        s.ISIB[p] = idx1;
    }
    s.ITO[idx1] = idx2;

    const int k = idx1;
    s.UPNODE[k] = w.NODE[1];
    s.DNNODE[k] = w.NODE[2];
    s.XMANN[k] = w.xmann;
    s.IPUMP[k] = static_cast<int32_t>(w.pump);
    // A force main takes no infiltration.
    s.INFILT[k] = s.IPUMP[k] > 0 ? 0 : static_cast<int32_t>(w.infilt);
    s.ISUB[k] = w.isub;
    s.LENGTH[k] = static_cast<int16_t>(w.length);
    s.ISHAPE[k] = w.ishape;
    s.RISE[k] = static_cast<int16_t>(w.dim[1]);
    s.SPAN[k] = static_cast<int16_t>(w.dim[2]);
    s.BOT[k] = static_cast<int16_t>(w.dim[3]);
    s.INFLOW[k] = static_cast<int32_t>(w.inflow);
    s.IPOP[k] = static_cast<int16_t>(w.pop);
    s.UPP[k] = w.upp;
    s.FPC[k] = w.fpc;
    if (s.SLOPMD) {
        s.SLOPE[k] = w.ELEV[2];
    } else {
        // The fall over the stored length, both in feet, as the data-file
        // reader computes it.
        s.UPELEV[k] = w.ELEV[1];
        s.DNELEV[k] = w.ELEV[2];
        computeSlope(s, s.UPELEV[k], s.DNELEV[k], s.LENGTH[k], s.SLOPE[k]);
    }

    say(s, bell("THANK YOU."));
    say(s, "");
    s.IREORD = 1;
}

Next<Step> cancel(State& s) {
    say(s, bell("ADD COMMAND HAS BEEN CANCELLED."));
    return End::CANCELLED;
}

Next<Step> ask(State& s, Work& w, Step step) {
    switch (step) {
        case Step::NAMES:
            return askNames(s, w);
        case Step::PIPE:
            return askPipe(s, w);
        case Step::DIMENSIONS:
            return askDimensions(s, w);
        case Step::FLOWS:
            return askFlows(s, w, Step::PIPE);
        case Step::FLOWS_AGAIN:
            return askFlows(s, w, Step::FLOWS_AGAIN);
        case Step::RATES:
            return askRates(s, w, Step::FLOWS_AGAIN);
        case Step::RATES_AGAIN:
            return askRates(s, w, Step::RATES_AGAIN);
        case Step::CANCEL:
            return cancel(s);
    }
    return End::CANCELLED;  // not reached: every step has its case
}

}  // namespace

void ADD(State& s) {
    Work w;
    if (runDialogue(Step::NAMES, [&](Step step) { return ask(s, w, step); }) == End::DONE) link(s, w);
}

}  // namespace gravo
