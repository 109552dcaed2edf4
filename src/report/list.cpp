// LIST: what to list (a data element, a table, the root nodes or the units),
// for which conduits, and the paged console listing. The command loop calls
// LSTCMD after the word LIST; everything else is read here, so a whole LIST
// command may be typed on one line.
#include "report/list.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "core/output.h"
#include "hydraulics/unitcrit.h"
#include "input/dialog.h"
#include "input/token_reader.h"
#include "network/lookup.h"
#include "network/struct.h"
#include "platform/format.h"

namespace gravo {

namespace {

constexpr int ONEPAG = 179;  // entries on a page of a one-element listing
constexpr int TABPAG = 60;   // rows on a page of a table
constexpr int MAXPAG = 10;   // pages of one listing at most
constexpr int NCOLS = 3;     // entries per record of a one-element listing

// The keyword codes of the data elements. UPSTREAM (KW_UPST) is taken as
// KW_INPU, the code it shares with INPUT in the listings; the word tells them
// apart.
enum : int16_t {
    EL_FIRST = KW_POPU,  // lowest code of a data element
    EL_LAST = KW_SLOP,   // highest code of a data element; no keyword has 38..49
};

// Column labels of the data elements by code (20..37), 12 characters each.
// The tables and the root list have none; code 33 carries UPSTREAM's label.
const std::array<std::string, 18> COLLAB = {
    " POPULATION ", "     UPP    ", "     FLOW   ", " DOWN ELEV  ", "  INFL (GPD)", "  LENGTH    ",
    "            ", " PUMP CAPAC ", "  SUBSYSTEM ", "            ", "  NEW DIMEN ", " VELOCITY   ",
    "            ", " UPST ELEV  ", "MANN FACTOR ", "INFILTRATION", " FLOW/CAPITA", "   SLOPE    ",
};

// Heading of the manhole column of a one-element listing.
const std::string MHHEAD = " UPST MH";

// What the element word asks for.
enum class What { ELEMENT, XSEC, INPUT, OUTPUT };

void cancelled(State& s) {
    say(s, bell("LIST COMMAND CANCELLED."));
    say(s, "");
}

bool isCancel(const Token& t) {
    return t.is("ERRO") || t.is("CANC");
}

// A root entry heads a tree and carries no conduit data.
bool isRoot(const State& s, Slot k) {
    return s.ITO[k] == 0;
}

std::string shapeOf(const State& s, int k) {
    const int shape = s.ISHAPE[k];
    return A(4, shape >= 1 && shape <= NSHAPE ? s.SHAPNM[shape] : "");
}

// Flow per capita is held as a real but listed as a whole number: the
// nearest one, as STORE writes it. A value beyond ten digits (or not a
// number) becomes one just beyond, so its field shows as asterisks.
long wholeFPC(float fpc) {
    const double v = fpc;
    if (!(std::fabs(v) < 1e10)) return v < 0 ? -10000000000L : 10000000000L;
    return std::lround(v);
}

// The value field of data element CODE for slot K, with its trailing blanks,
// so that every column is 23 characters wide. Empty for SUBSYSTEM.
std::string valueField(const State& s, int16_t code, int k) {
    switch (code) {
        case KW_POPU:
            return I(10, s.IPOP[k]) + X(3);
        case KW_UPP:
            return F(8, 4, s.UPP[k]) + X(5);
        case KW_FLOW:
            return F(10, 2, s.QTOT[k]) + X(3);
        case KW_DOWN:
            return F(8, 2, s.DNELEV[k]) + X(5);
        case KW_INFL:
            return I(10, s.INFLOW[k]) + X(3);
        case KW_LENG:
            return I(8, s.LENGTH[k]) + X(5);
        case KW_PUMP:
            return I(10, s.IPUMP[k]) + X(3);
        case KW_NEW:
            return I(8, s.NEWDIM[k]) + X(5);
        case KW_VELO:
            return F(8, 2, s.VEL[k]) + X(5);
        case KW_INPU:
            return F(8, 2, s.UPELEV[k]) + X(5);
        case KW_MANN:
            return F(8, 4, s.XMANN[k]) + X(5);
        case KW_INFI:
            return I(10, s.INFILT[k]) + X(3);
        case KW_FPC:
            return I(10, wholeFPC(s.FPC[k])) + X(3);
        case KW_SLOP:
            return F(8, 4, s.SLOPE[k]) + X(5);
        default:
            return "";
    }
}

// ---- What to list ----

void listHelp(State& s) {
    say(s, "");
    say(s, " LIST OF PERMISSIBLE INPUTS ");
    say(s, "  (1) UNITS (TO LIST WHAT INPUT AND OUTPUT UNITS GRAVO IS USING) ");
    say(s, "  (2) ROOT (TO LIST ROOT NODES OF SYSTEM)");
    say(s, "  (3) XSEC (TO LIST CONDUIT PHYSICAL DATA)");
    say(s, "  (4) INFLOW (TO LIST CONDUIT INFLOW AND INFILTRATION DATA)");
    say(s, "  (5) INPUT (TO LIST THE INPUT DATA)");
    say(s, "  (6) OUTPUT (TO LIST THE RESULTS OF THE MOST RECENT ANALYSIS)");
    say(s, "  (7) ANY ONE OF THESE DATA ELEMENT CODES");
    say(s, "      *CODE*            *INTERPRETATION*");
    // A data set in slope mode has no invert elevations to list.
    if (!s.SLOPMD) {
        say(s, "     UPSTREAM           UPSTREAM INVERT ELEVATION");
        say(s, "     DOWNSTREAM         DOWNSTREAM INVERT ELEVATION");
    }
    say(s, "     SLOPE              SLOPE");
    say(s, "     MANNING            MANNING COEFFICIENT");
    say(s, "     LENGTH             CONDUIT LENGTH");
    say(s, "     INFLOW             INFLOW CONSTANT");
    say(s, "     INFILTRATION       INFILTRATION RATE");
    say(s, "     POPULATION         POPULATION");
    say(s, "     FPC                FLOW PER CAPITA");
    say(s, "     UPP                UPSTREAM PIPES NOT MODELLED");
    say(s, "");
}

void listRoots(State& s) {
    say(s, " ROOT NODES ARE ");
    std::string rec;
    for (int i = 1; i <= s.NROOT; ++i) {
        rec += "  " + A(8, s.UPNODE[s.IROOT[i]]);
        if (i % 5 == 0 || i == s.NROOT) {
            say(s, rec);
            rec.clear();
        }
    }
}

// ---- Which conduits: a small dialogue ----

// CANCEL or ERROR typed for any of them ends the dialogue cancelled.
enum class Step {
    SET,            // ALL, SUBSYSTEM, or a manhole name
    AFTER_MANHOLE,  // ONLY, ALL or a second manhole
    SUBSYSTEM,      // the subsystem number
};

struct SetWork {
    CondSet ISET;
    Slot K1 = 0;  // slot of the manhole named first
};

void setPrompt(State& s) {
    say(s, " IDENTIFY THE CONDUITS FOR WHICH INFORMATION IS TO BE LISTED");
    say(s, "  BY ENTERING EITHER ");
    say(s, "  (1) ALL");
    say(s, "  (2) SUBSYSTEM FOLLOWED BY A SUBSYSTEM NUMBER");
    say(s, "  (3) A MANHOLE NAME FOLLOWED BY EITHER ANOTHER NAME, ONLY OR ALL");
}

// The slot of the manhole the last token names; 0 when no manhole has it.
Slot manhole(State& s) {
    Slot k = 0;
    bool found = false;
    LOOKUP(s, s.TNAME, LookupMode::FIND, k, found);
    return found ? k : 0;
}

// ALL, SUBSYSTEM, or a manhole name.
Next<Step> askSet(State& s, SetWork& w) {
    if (s.IVERB == 1) setPrompt(s);
    if (tryToken(s, "HELP").ok()) setPrompt(s);
    const Token t = readToken(s);
    if (isCancel(t)) return End::CANCELLED;
    if (t.is("ALL ")) {
        setAll(s, w.ISET);
        return End::DONE;
    }
    if (t.is("SUBS")) return Step::SUBSYSTEM;
    w.K1 = manhole(s);
    if (w.K1 != 0) return Step::AFTER_MANHOLE;
    say(s, bell("THE INPUT " + A(8, s.TNAME) +
                " IS INAPPROPRIATE. CANCEL LIST COMMAND OR FOLLOW THIS INSTRUCTION "));
    discardLine(s);
    return Step::SET;
}

// ONLY, ALL or a second manhole; the first manhole stays when it is refused.
Next<Step> askAfterManhole(State& s, SetWork& w) {
    const Token t = readToken(s);
    if (isCancel(t)) return End::CANCELLED;
    if (t.is("ONLY")) {
        setOne(s, w.K1, w.ISET);
        return End::DONE;
    }
    if (t.is("ALL ")) {
        setUpstream(s, w.K1, w.ISET);
        return End::DONE;
    }
    const Slot k2 = manhole(s);
    if (k2 != 0) {
        setPath(s, w.K1, k2, w.ISET);
        return End::DONE;
    }
    say(s, bell("INPUT MUST BE ALL, ONLY, OR AN EXISTING MANHOLE, RATHER THAN " + A(8, s.TNAME)));
    say(s, " REST OF INPUT LINE HAS BEEN DISREGARDED.");
    discardLine(s);
    return Step::AFTER_MANHOLE;
}

Next<Step> askSubsystem(State& s, SetWork& w) {
    const Token n = tryToken(s, "FI=?");
    if (n.ok()) {
        setSubsystem(s, n.ival, w.ISET);
        return End::DONE;
    }
    if (tryToken(s, "CANC").ok() || tryToken(s, "ERRO").ok()) return End::CANCELLED;
    say(s, bell("INDICATE A SUBSYSTEM NUMBER OR CANCEL LIST COMMAND."));
    discardLine(s);
    return Step::SUBSYSTEM;
}

Next<Step> askForSet(State& s, SetWork& w, Step step) {
    switch (step) {
        case Step::SET:
            return askSet(s, w);
        case Step::AFTER_MANHOLE:
            return askAfterManhole(s, w);
        case Step::SUBSYSTEM:
            return askSubsystem(s, w);
    }
    return End::CANCELLED;  // not reached: every step has its case
}

// Runs the set dialogue from FIRST; false when it was cancelled.
bool chooseSet(State& s, Step first, CondSet& ISET) {
    SetWork w;
    const End end = runDialogue(first, [&](Step step) { return askForSet(s, w, step); });
    ISET = std::move(w.ISET);
    return end == End::DONE;
}

// ---- Pages ----

// The page question; true for YES. Any other answer than YES or NO asks again.
bool continuePages(State& s) {
    return askYesNo(s, [&] {
        say(s, "");
        say(s, "");
        say(s, bell("LISTING IS NOT COMPLETE, DO YOU WISH IT TO CONTINUE? (YES OR NO)"));
    });
}

// One value per conduit, three to a record, ONEPAG to a page. SUBSYSTEM has
// no value: its listing is the headings of one page.
void listElement(State& s, int16_t code, const CondSet& ISET) {
    const int n = static_cast<int>(ISET.size());
    std::string heading = " ";
    for (int c = 1; c <= std::min(n, NCOLS); ++c) {
        if (c > 1) heading += X(2);
        heading += MHHEAD + X(1) + COLLAB[code - EL_FIRST];
    }
    // A set of one or two conduits fills one page, so its one- or two-column
    // heading stands where the three-column heading of every page would.
    for (int page = 1; page <= MAXPAG; ++page) {
        if (n > 30) {
            say(s, " ");
            say(s, "");
            say(s, "");
        }
        say(s, "");
        say(s, heading);
        const int last = std::min(page * ONEPAG, n);
        if (code != KW_SUBS) {
            for (int j = (page - 1) * ONEPAG; j < last; j += NCOLS) {
                std::string rec;
                for (int c = j; c < std::min(j + NCOLS, last); ++c)
                    rec += X(1) + A(8, s.UPNODE[ISET[c]]) + X(1) + valueField(s, code, ISET[c]);
                say(s, rec);
            }
        }
        for (int i = 0; i < 4; ++i) say(s, "");
        if (code == KW_SUBS || last == n) return;
        // The tenth page still asks, and the listing ends whatever the answer.
        if (!continuePages(s) || page == MAXPAG) return;
    }
}

void tableHeading(State& s, What what) {
    switch (what) {
        case What::OUTPUT:
            say(s, "                                 NEW    TOTAL    OLD     NEW");
            say(s, "     FROM SS  SLOPE SHAPE  RISE  DIM     FLOW   CAPAC   CAPAC   VELOC");
            break;
        case What::XSEC:
            for (int i = 0; i < 3; ++i) say(s, "");
            if (s.SLOPMD) {
                say(s, "   UPSTRM   DNSTRM");
                say(s, "  MANHOLE  MANHOLE  SS   SLOPE  LENGTH  MANN TYPE RISE SPAN  BOT");
            } else {
                say(s, "   UPSTRM   DNSTRM     INVERT ELEVATIONS");
                say(s, "  MANHOLE  MANHOLE SS  UPSTREAM DNSTREAM LENGTH MANN TYPE RISE SPAN  BOT");
            }
            break;
        case What::INPUT:
            say(s, "   UPSTRM   DNSTRM  CONSTANT        PER CAP  INFILT  UPST     PUMP");
            say(s, "  MANHOLE  MANHOLE   INFLOW  POPUL   FLOW     RATE   PIPES  CAPACITY");
            break;
        case What::ELEMENT:
            break;
    }
}

std::string tableRow(const State& s, What what, int k) {
    const std::string up = X(1) + A(8, s.UPNODE[k]);
    const std::string both = up + X(1) + A(8, s.DNNODE[k]);
    switch (what) {
        case What::OUTPUT: {
            const std::string lead =
                up + I(3, s.ISUB[k]) + F(7, 4, s.SLOPE[k]) + X(2) + shapeOf(s, k) + I(6, s.RISE[k]);
            // A force main shows FORCE MAIN even when it was enlarged.
            if (s.IPUMP[k] > 0)
                return lead + X(5) + F(9, 2, s.QTOT[k]) + F(8, 2, s.CAPOLD[k]) + "    FORCE MAIN";
            if (s.CAPNEW[k] == s.CAPOLD[k])
                return lead + X(5) + F(9, 2, s.QTOT[k]) + F(8, 1, s.CAPOLD[k]) + X(8) + F(8, 2, s.VEL[k]);
            return lead + I(5, s.NEWDIM[k]) + F(9, 2, s.QTOT[k]) + F(8, 1, s.CAPOLD[k]) +
                   F(8, 1, s.CAPNEW[k]) + F(8, 2, s.VEL[k]);
        }
        case What::XSEC: {
            const std::string xsec = X(1) + F(5, 4, s.XMANN[k]) + X(1) + shapeOf(s, k) + I(5, s.RISE[k]) +
                                     I(5, s.SPAN[k]) + I(5, s.BOT[k]);
            if (s.SLOPMD) return both + I(4, s.ISUB[k]) + F(8, 4, s.SLOPE[k]) + I(8, s.LENGTH[k]) + xsec;
            return both + I(3, s.ISUB[k]) + F(9, 2, s.UPELEV[k]) + F(9, 2, s.DNELEV[k]) + I(7, s.LENGTH[k]) +
                   xsec;
        }
        case What::INPUT: {
            const std::string rec = both + I(9, s.INFLOW[k]) + I(7, s.IPOP[k]) + F(9, 2, s.FPC[k]) +
                                    I(8, s.INFILT[k]) + F(6, 2, s.UPP[k]);
            return s.IPUMP[k] != 0 ? rec + I(10, s.IPUMP[k]) : rec;
        }
        case What::ELEMENT:
            break;
    }
    return "";
}

// One row per conduit, TABPAG to a page, each page under its headings.
void listTable(State& s, What what, const CondSet& ISET) {
    const int n = static_cast<int>(ISET.size());
    for (int page = 1; page <= MAXPAG; ++page) {
        tableHeading(s, what);
        const int last = std::min(page * TABPAG, n);
        for (int j = (page - 1) * TABPAG; j < last; ++j) say(s, tableRow(s, what, ISET[j]));
        if (last == n) {
            for (int i = 0; i < 4; ++i) say(s, "");
            return;
        }
        // The tenth page still asks, and the listing ends whatever the answer.
        if (!continuePages(s) || page == MAXPAG) return;
    }
}

}  // namespace

// ---- The sets ----

void setAll(const State& s, CondSet& ISET) {
    ISET.clear();
    for (int i = 1; i <= s.MAXC && s.IORDER[i] != 0; ++i)
        if (s.IORDER[i] > 0) ISET.push_back(s.IORDER[i]);
}

void setSubsystem(const State& s, long N, CondSet& ISET) {
    ISET.clear();
    if (N < 1 || N > MAXSUB) return;
    forSlotsInUse(s, [&](Slot k) {
        if (s.UPNODE[k] != BLANK8 && !isRoot(s, k) && s.ISUB[k] == N) ISET.push_back(k);
    });
}

void setOne(const State& s, Slot K1, CondSet& ISET) {
    ISET.clear();
    if (!isRoot(s, K1)) ISET.push_back(K1);
}

void setUpstream(const State& s, Slot K1, CondSet& ISET) {
    ISET.clear();
    // The first leaf of K1's subtree starts its run in the analysis order,
    // which ends just before K1 itself.
    Slot m = K1;
    while (s.IUPST[m] != 0) m = s.IUPST[m];
    if (m == K1) return;
    for (int i = s.IPOS[m]; i <= s.MAXC; ++i) {
        const Slot e = s.IORDER[i];
        if (e == 0 || std::abs(e) == K1) break;
        if (e > 0) ISET.push_back(e);
    }
}

void setPath(const State& s, Slot K1, Slot K2, CondSet& ISET) {
    ISET.clear();
    if (isRoot(s, K1)) return;
    ISET.push_back(K1);
    Slot k = K1;
    for (int step = 0; step < s.MAXC; ++step) {
        const Slot next = s.ITO[k];
        if (next == 0 || isRoot(s, next) || next == K2) break;
        ISET.push_back(next);
        k = next;
    }
}

// ---- The command ----

void LSTCMD(State& s) {
    if (s.IREORD == 1) ORDNET(s);
    s.IREORD = 0;

    if (s.IVERB == 1) {
        say(s, " INDICATE WHAT INFORMATION IS TO BE PRINTED.");
        say(s, " TYPE HELP FOR LIST OF PERMISSIBLE INPUTS.");
    }
    if (tryToken(s, "HELP").ok()) listHelp(s);
    if (tryToken(s, "UNIT").ok()) {
        UNITLS(s);
        return;
    }

    const Token t = readToken(s);
    const int16_t code = t.is("UPST") ? int16_t{KW_INPU} : t.ival;
    if (t.kind != TK_KEYWORD || code < EL_FIRST || code > EL_LAST) {
        say(s, bell("A PERMITTED DATA TYPE, XSECTION, INPUT OR   OUTPUT DID NOT FOLLOW LIST."));
        discardLine(s);
        cancelled(s);
        return;
    }
    if (code == KW_ROOT) {
        listRoots(s);
        return;
    }

    What what = What::ELEMENT;
    if (code == KW_XSEC) what = What::XSEC;
    if (code == KW_OUTP) what = What::OUTPUT;
    if (code == KW_INPU && t.is("INPU")) what = What::INPUT;

    CondSet ISET;
    if (!chooseSet(s, code == KW_SUBS ? Step::SUBSYSTEM : Step::SET, ISET)) {
        cancelled(s);
        return;
    }
    if (ISET.empty()) {
        say(s, " NO CONDUITS IN THE SET SPECIFIED.");
        cancelled(s);
        return;
    }
    if (what == What::OUTPUT && s.IRUN <= 0) {
        say(s, bell("LIST OUTPUT IS INAPPROPRIATE, SINCE NO ANALYSIS HAS BEEN PERFORMED."));
        cancelled(s);
        return;
    }
    if (what == What::ELEMENT)
        listElement(s, code, ISET);
    else
        listTable(s, what, ISET);
}

}  // namespace gravo
