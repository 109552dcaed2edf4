// REVISE: the dialogue that changes data elements of one conduit on a work
// copy, and the write-back on DONE. Called by the command loop.
//
// The dialogue is a small state machine: each step asks or reads one thing
// and returns the step that comes next. A code is followed by its value (or,
// for XSEC, by a shape and its dimensions); ERROR right after a value takes
// that value back, ERROR instead of a value drops the element. Nothing but
// the work copy changes before DONE, so CANCEL has nothing to undo.
#include "edit/revise.h"

#include <algorithm>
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

enum class Step {
    CONDUIT,        // the upstream manhole of the conduit to revise
    CODE_PROMPT,    // the code prompt, then a code
    CODE,           // a code, read from what is pending
    VALUE_PROMPT,   // the value prompt, then the new value
    VALUE,          // the new value of the element
    AFTER_VALUE,    // ERROR here takes the value just entered back
    SHAPE,          // XSEC: the shape
    DIMENSIONS,     // XSEC: the shape's dimensions
    AFTER_XSEC,     // ERROR here drops the cross-section, CANCEL ends all
    INAPPROPRIATE,  // not a data element code
    CANCEL,         // say that the command is cancelled; nothing changed
};

// The data element codes in search order, by row. In slope mode row 2 is
// SLOP and the search starts there, so the inverts cannot be revised.
constexpr int NROWS = 12;
constexpr int R_UPST = 1, R_DOWN = 2, R_INFL = 3, R_LENG = 4, R_MANN = 5, R_INFI = 6, R_XSEC = 7, R_PUMP = 8,
              R_POPU = 9, R_FPC = 10, R_UPP = 11, R_SUBS = 12;
const std::array<std::string, NROWS + 1> CODES = {"    ", "UPST", "DOWN", "INFL", "LENG", "MANN", "INFI",
                                                  "XSEC", "PUMP", "POPU", "FPC ", "UPP ", "SUBS"};

std::string code(const State& s, int row) {
    return row == R_DOWN && s.SLOPMD ? "SLOP" : CODES[row];
}

// The rows stored as whole numbers, with their widths.
bool isWhole(int row, Width& w) {
    switch (row) {
        case R_LENG:
        case R_POPU:
            w = Width::W16;
            return true;
        case R_INFL:
        case R_INFI:
        case R_PUMP:
            w = Width::W32;
            return true;
        default:
            return false;
    }
}

// The work copy of one REVISE. The rows are held in double precision so
// that a 32-bit inflow, infiltration rate or pump capacity that is not
// revised goes back into the table exactly as it came out.
struct Work {
    Slot K = 0;                           // slot of the conduit; 0 until one is chosen
    Slot D = 0;                           // the slot it discharges into
    std::array<double, NROWS + 1> row{};  // by row of CODES; rows 7 and 12 unused
    int16_t isub = 0;                     // work subsystem
    int16_t ishape = 0;                   // work shape, 1..6
    std::array<double, 4> dim{};          // work dimensions 1..3
    int J = 0;                            // row of the element being entered
    std::string name;                     // its code word as typed, 8 characters
    double before = 0.0;                  // its value before this entry
    int16_t subBefore = 0;                // the work subsystem before this entry
    int16_t newShape = 0;                 // the cross-section being entered
    std::array<double, 4> newDim{};
};

void load(const State& s, Work& w) {
    const int k = w.K;
    w.row[R_UPST] = s.UPELEV[k];
    w.row[R_DOWN] = s.SLOPMD ? s.SLOPE[k] : s.DNELEV[k];
    w.row[R_INFL] = s.INFLOW[k];
    w.row[R_LENG] = s.LENGTH[k];
    w.row[R_MANN] = s.XMANN[k];
    w.row[R_INFI] = s.INFILT[k];
    w.row[R_PUMP] = s.IPUMP[k];
    w.row[R_POPU] = s.IPOP[k];
    w.row[R_FPC] = s.FPC[k];
    w.row[R_UPP] = s.UPP[k];
    w.isub = s.ISUB[k];
    w.ishape = s.ISHAPE[k];
    w.dim = {0.0, static_cast<double>(s.RISE[k]), static_cast<double>(s.SPAN[k]),
             static_cast<double>(s.BOT[k])};
}

void codePrompt(State& s) {
    if (s.IVERB != 1) return;
    say(s, " INDICATE EITHER (1) THE CODE FOR DATA TYPE TO BE  REVISED,");
    say(s, "  (2) DONE, (3) HELP, OR (4) CANCEL.");
}

Next<Step> askCodePrompt(State& s) {
    codePrompt(s);
    return Step::CODE;
}

void helpListing(State& s) {
    static const char* const listing[] = {
        "",
        "",
        " PERMITTED DATA TYPE CODES ARE ",
        "",
        "   *CODE*            *TO CHANGE*",
        "  SUBSYSTEM        SUBSYSTEM NUMBER",
        "  UPSTREAM         UPSTREAM INVERT ELEVATION",
        "  DOWNSTREAM       DOWNSTREAM INVERT ELEVATION",
        "  LENGTH           CONDUIT LENGTH",
        "  MANNING          MANNING COEFFICIENT",
        "  XSEC             CROSS SECTION SHAPE AND DIMENSIONS",
        "  INFLOW           INFLOW CONSTANT",
        "  INFILTRATION     INFILTRATION RATE",
        "  POPULATION       INCIDENT POPULATION",
        "  FPC              FLOW PER CAPITA",
        "  UPP              UPSTREAM PIPES NOT EXPLICITLY MODELLED",
        "  PUMP             PUMP CAPACITY",
        "",
        "  DONE  CAUSES GRAVO TO FINALIZE REVISIONS WHICH HAVE BEEN MADE.",
        "  CANCEL  CAUSES CANCELLATION OF REVISE COMMAND.",
        "",
        "",
    };
    for (const char* rec : listing) say(s, rec);
}

// A number refused for element NAME: RULE says what it must be.
void refused(State& s, const std::string& name, const std::string& rule) {
    say(s, bell("VALUE FOR " + A(8, name) + " MUST BE " + rule + "."));
}

// The flow inputs that a data file holds only when above 0: it reads 0 or
// less as not given, so a negative one would come back as 0.
bool isFlowInput(int row) {
    return row == R_INFL || row == R_POPU || row == R_PUMP || row == R_UPP;
}

// The value question's own refusal.
void notNumeric(State& s, const Work& w) {
    say(s, bell("ENTER NUMERIC VALUE FOR " + A(8, w.name) + " OR INDICATE ERROR.TO DISREGARD THAT"));
    say(s, "  DATA ELEMENT IDENTIFIER. (CANCEL MY ALSO BE ENTERED).");
}

// Which conduit: its upstream manhole, which must start a conduit.
Next<Step> askConduit(State& s, Work& w) {
    const std::string prompt = " INDICATE UPSTREAM MANHOLE OF CONDUIT TO BE REVISED.";
    if (s.IVERB == 1) say(s, prompt);
    while (readToken(s).is("HELP")) say(s, prompt);
    bool found = false;
    Slot k = 0;
    LOOKUP(s, s.TNAME, LookupMode::FIND, k, found);
    if (!found) {
        say(s, bell("INPUT " + A(8, s.TNAME) + " IS NOT AN EXISTING NODE."));
        discardLine(s);
        return Step::CANCEL;
    }
    if (s.DNNODE[k] == BLANK8) {
        // An outfall's root entry carries no conduit data to revise.
        say(s, bell("REVISE COMMAND CANCELLED SINCE " + A(8, s.TNAME) + " IS A ROOT NODE."));
        discardLine(s);
        return End::CANCELLED;
    }
    w.K = k;
    w.D = s.ITO[k];
    load(s, w);
    return Step::CODE_PROMPT;
}

// A code: DONE, CANCEL, ERROR (ignored), HELP, XSEC or a data element code.
Next<Step> askCode(State& s, Work& w) {
    const Token t = readToken(s);
    if (t.kind != TK_KEYWORD) return Step::INAPPROPRIATE;
    if (t.is("DONE")) return End::DONE;
    if (t.is("CANC")) return Step::CANCEL;
    if (t.is("ERRO")) return Step::CODE_PROMPT;
    if (t.is("HELP")) {
        helpListing(s);
        return Step::CODE_PROMPT;
    }
    w.name = s.TNAME;
    if (t.is("XSEC")) return Step::SHAPE;
    for (int j = s.SLOPMD ? R_DOWN : R_UPST; j <= NROWS; ++j) {
        if (j == R_XSEC || !t.is(code(s, j))) continue;
        w.J = j;
        w.before = w.row[j];
        w.subBefore = w.isub;
        return Step::VALUE_PROMPT;
    }
    return Step::INAPPROPRIATE;
}

Next<Step> inappropriate(State& s) {
    say(s, bell("INAPPROPRIATE INPUT ENTERED."));
    say(s, " NEXT INPUT MUST BE A DATA ELEMENT LABEL, DONE, OR CANCEL;");
    say(s, " TYPE HELP FOR A LISTING OF PERMITTED DATA TYPES.");
    discardLine(s);
    if (tryToken(s, "HELP").ok()) {
        helpListing(s);
        return Step::CODE_PROMPT;
    }
    return Step::CODE;
}

Next<Step> askValuePrompt(State& s) {
    if (s.IVERB == 1) say(s, " ENTER THE NEW VALUE.");
    if (tryToken(s, "HELP").ok()) say(s, " ENTER THE NEW VALUE.");
    return Step::VALUE;
}

// The value of row J, with its checks. A refused number leaves the rest of
// the line to be read as the value asked again.
Next<Step> takeValue(State& s, Work& w, float value) {
    if (w.J == R_SUBS) {
        const double whole = std::clamp(std::trunc(static_cast<double>(value)), -1e12, 1e12);
        if (whole < 1.0 || whole > MAXSUB) {
            say(s, bell("SUBSYSTEM NUMBER MAY ONLY BE CHANGED TO A NUMBER FROM 1 TO 20"));
            say(s, "  AND NOT TO " + I(12, static_cast<long>(whole)));
            say(s, " RE-ENTER THE NUMBER OR INDICATE ERROR TO DISREGARD SUBSYSTEM LABEL.");
            return Step::VALUE_PROMPT;
        }
        w.isub = static_cast<int16_t>(whole);
        return Step::AFTER_VALUE;
    }
    // The slope is the fall over the stored whole-number length, so in
    // elevation mode that length must be at least 1.
    if (w.J == R_LENG && !s.SLOPMD && value < 1.0f) {
        say(s, bell("LENGTH MUST BE AT LEAST 1 WHEN SLOPES ARE COMPUTED FROM ELEVATIONS."));
        return Step::VALUE_PROMPT;
    }
    // Only a coefficient that a conduit card reads back as one is kept.
    if (w.J == R_MANN && !manningReadsBack(value)) {
        refused(s, w.name, "ABOVE 0 AND AT MOST .08");
        return Step::VALUE_PROMPT;
    }
    const bool flow = isFlowInput(w.J);
    Width width = Width::W16;
    if (isWhole(w.J, width) && (!fitsWidth(width, value) || (flow && value < 0.0f))) {
        refused(s, w.name, "FROM " + widthRange(width, flow ? 0L : lowestKept(width)));
        return Step::VALUE_PROMPT;
    }
    if (flow && value < 0.0f) {
        refused(s, w.name, "AT LEAST 0");
        return Step::VALUE_PROMPT;
    }
    // Inverts so far apart that no real number holds their slope over the
    // length could be neither analysed nor stored: the value that makes
    // them so is refused like one that is not a number, and asked again.
    if (!s.SLOPMD && (w.J == R_UPST || w.J == R_DOWN || w.J == R_LENG)) {
        std::array<double, NROWS + 1> row = w.row;
        row[w.J] = value;
        float slope = 0.0f;
        if (!computeSlope(s, static_cast<float>(row[R_UPST]), static_cast<float>(row[R_DOWN]),
                          static_cast<int16_t>(row[R_LENG]), slope)) {
            notNumeric(s, w);
            return Step::VALUE_PROMPT;
        }
    }
    w.row[w.J] = value;
    return Step::AFTER_VALUE;
}

Next<Step> askValue(State& s, Work& w) {
    if (tryToken(s, "ERRO").ok()) {
        say(s, bell("DATA ELEMENT IDENTIFIER " + A(8, w.name) + " IS DISREGARDED."));
        w.row[w.J] = w.before;
        w.isub = w.subBefore;
        discardLine(s);
        return Step::CODE_PROMPT;
    }
    if (tryToken(s, "CANC").ok()) return Step::CANCEL;
    const Token v = tryToken(s, "RE=?");
    if (!v.ok()) {
        notNumeric(s, w);
        discardLine(s);
        return Step::VALUE_PROMPT;
    }
    return takeValue(s, w, v.real());
}

Next<Step> askAfterValue(State& s) {
    codePrompt(s);
    if (tryToken(s, "ERRO").ok()) {
        say(s, bell("RE-ENTER THE NUMERIC VALUE JUST ENTERED."));
        return Step::VALUE;
    }
    return Step::CODE;
}

// The cross-section and whatever was typed after it are dropped; the work
// shape and dimensions keep their values.
Next<Step> disregardXsec(State& s) {
    say(s, " XSECTION AND WHATEVER FOLLOWED HAS BEEN DISREGARDED.");
    discardLine(s);
    return Step::CODE_PROMPT;
}

void shapePrompt(State& s) {
    say(s, " ENTER ONE OF THE FOLLOWING PIPE CROSS SECTION SHAPES ");
    std::string names = " ";
    for (int j = 1; j <= NSHAPE; ++j) names += X(3) + A(4, s.SHAPNM[j]);
    // The names stand two blanks in from the margin: the first blank is the
    // carriage control.
    say(s, names.substr(1));
}

Next<Step> askShape(State& s, Work& w) {
    if (s.IVERB == 1) shapePrompt(s);
    if (tryToken(s, "HELP").ok()) shapePrompt(s);
    const std::vector<std::string> shapes(s.SHAPNM.begin() + 1, s.SHAPNM.end());
    int16_t shape = 0;
    WHICH(s, shapes, 1, NSHAPE, shape);
    if (shape == 0) {
        say(s, bell("INPUT AFTER XSECTION WAS NOT A PIPE SHAPE."));
        return disregardXsec(s);
    }
    w.newShape = shape;
    return Step::DIMENSIONS;
}

// The dimensions of the new shape. Zero is accepted; a word that is not a
// number drops the cross-section, unless it is CANCEL.
Next<Step> askDimensions(State& s, Work& w) {
    const int n = s.NDIMS[w.newShape];
    w.newDim = {};
    if (s.IVERB == 1) dimensionPrompt(s, n);
    while (tryToken(s, "HELP").ok()) dimensionPrompt(s, n);
    for (int j = 1; j <= n; ++j) {
        const Token d = tryToken(s, "RE=?");
        if (!d.ok()) {
            if (tryToken(s, "ERRO").ok()) return disregardXsec(s);
            if (tryToken(s, "CANC").ok()) return Step::CANCEL;
            return disregardXsec(s);
        }
        if (!fitsWidth(Width::W16, d.real())) {
            refused(s, w.name, "FROM " + widthRange(Width::W16));
            return disregardXsec(s);
        }
        w.newDim[j] = d.real();
    }
    return Step::AFTER_XSEC;
}

Next<Step> askAfterXsec(State& s, Work& w) {
    codePrompt(s);
    if (tryToken(s, "CANC").ok()) return Step::CANCEL;
    if (tryToken(s, "ERRO").ok()) return disregardXsec(s);
    w.ishape = w.newShape;
    w.dim = w.newDim;
    return Step::CODE;
}

// DONE: the work copy goes into slot K. The integer parts are truncated
// toward zero; every value was checked against its width when typed.
void writeBack(State& s, const Work& w) {
    const int k = w.K;
    s.INFLOW[k] = static_cast<int32_t>(w.row[R_INFL]);
    s.LENGTH[k] = static_cast<int16_t>(w.row[R_LENG]);
    s.ISHAPE[k] = w.ishape;
    s.RISE[k] = static_cast<int16_t>(w.dim[1]);
    s.SPAN[k] = static_cast<int16_t>(w.dim[2]);
    s.BOT[k] = static_cast<int16_t>(w.dim[3]);
    s.IPUMP[k] = static_cast<int32_t>(w.row[R_PUMP]);
    s.XMANN[k] = static_cast<float>(w.row[R_MANN]);
    s.INFILT[k] = static_cast<int32_t>(w.row[R_INFI]);
    s.IPOP[k] = static_cast<int16_t>(w.row[R_POPU]);
    s.FPC[k] = static_cast<float>(w.row[R_FPC]);
    s.UPP[k] = static_cast<float>(w.row[R_UPP]);
    s.ISUB[k] = w.isub;
    // A negative flow per capita or infiltration rate asks for the subsystem's
    // default, as in ADD and as a data file read back gives it; a force main
    // takes no infiltration.
    if (w.isub >= 1 && w.isub <= MAXSUB) {
        if (s.FPC[k] < 0.0f) s.FPC[k] = s.SUBFPC[w.isub];
        if (s.INFILT[k] < 0) s.INFILT[k] = s.SUBINF[w.isub];
    }
    if (s.IPUMP[k] > 0) s.INFILT[k] = 0;
    if (s.SLOPMD) {
        s.SLOPE[k] = static_cast<float>(w.row[R_DOWN]);
        return;
    }
    s.UPELEV[k] = static_cast<float>(w.row[R_UPST]);
    s.DNELEV[k] = static_cast<float>(w.row[R_DOWN]);
    // The fall over the stored length, computed as the data-file reader
    // computes it, so that a stored and reloaded file has this slope; every
    // value that enters it was checked to give one when typed.
    computeSlope(s, s.UPELEV[k], s.DNELEV[k], s.LENGTH[k], s.SLOPE[k]);
}

Next<Step> cancel(State& s, const Work& w) {
    say(s, bell("REVISE COMMAND CANCELLED."));
    if (w.K != 0 && w.D != 0)
        say(s, " NO CHANGES HAVE BEEN MADE TO CONDUIT FROM " + A(8, s.UPNODE[w.K]) + " TO " +
                   A(8, s.DNNODE[w.K]));
    return End::CANCELLED;
}

Next<Step> ask(State& s, Work& w, Step step) {
    switch (step) {
        case Step::CONDUIT:
            return askConduit(s, w);
        case Step::CODE_PROMPT:
            return askCodePrompt(s);
        case Step::CODE:
            return askCode(s, w);
        case Step::VALUE_PROMPT:
            return askValuePrompt(s);
        case Step::VALUE:
            return askValue(s, w);
        case Step::AFTER_VALUE:
            return askAfterValue(s);
        case Step::SHAPE:
            return askShape(s, w);
        case Step::DIMENSIONS:
            return askDimensions(s, w);
        case Step::AFTER_XSEC:
            return askAfterXsec(s, w);
        case Step::INAPPROPRIATE:
            return inappropriate(s);
        case Step::CANCEL:
            return cancel(s, w);
    }
    return End::CANCELLED;  // not reached: every step has its case
}

}  // namespace

void REVISE(State& s) {
    Work w;
    if (runDialogue(Step::CONDUIT, [&](Step step) { return ask(s, w, step); }) == End::DONE) writeBack(s, w);
}

}  // namespace gravo
