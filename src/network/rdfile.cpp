// The data-file reader readDataFile, called once at start-up with the data
// file open. It reads the three fixed records, then every card through ALLWET,
// and fills the conduit table, the subsystem defaults, the peaking table, the
// criteria and the units. A faulty card is reported and skipped; a wrong first
// or units line, too many disregarded records or too many conduits end the run.
#include "network/rdfile.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>

#include "core/finish.h"
#include "core/output.h"
#include "core/widths.h"
#include "input/keyword_match.h"
#include "network/card_fields.h"
#include "network/rdline.h"
#include "network/readback.h"
#include "platform/format.h"
#include "platform/lines.h"

namespace gravo {

namespace {

// The words given with every kind but a keyword: none.
const std::string NOKEYS;

// More disregarded conduit records than this end the load.
constexpr int MAXERR = 20;

// A line number in an Iw field. Line numbers are how a user finds the card in
// an editor, so one too wide for its field is written in full rather than as
// asterisks.
std::string lineNo(int w, int n) {
    const std::string digits = std::to_string(n);
    return static_cast<int>(digits.size()) <= w ? I(w, n) : digits;
}

// The value truncated toward zero into a 16-bit or 32-bit table entry; false
// when it does not fit, so that it is never wrapped into another number.
bool fits16(float v, int16_t& out) {
    if (!fitsWidth(Width::W16, v)) return false;
    out = static_cast<int16_t>(static_cast<int32_t>(v));  // the conversion truncates toward zero
    return true;
}
bool fits32(float v, int32_t& out) {
    if (!fitsWidth(Width::W32, v)) return false;
    out = static_cast<int32_t>(static_cast<double>(v));  // the conversion truncates toward zero
    return true;
}

// One conduit record as read from its two cards, before it takes a slot. A
// record that is disregarded thus never touches the table.
struct Conduit {
    std::string up = BLANK8, dn = BLANK8;
    float upelev = 0.0f, dnelev = 0.0f, slope = 0.0f, xmann = 0.0f, fpc = 0.0f, upp = 0.0f;
    int16_t length = 0, isub = 0, ishape = 0, rise = 0, span = 0, bot = 0, ipop = 0;
    int32_t inflow = 0, infilt = 0, ipump = 0;
};

// The outcome of reading a conduit's first card.
enum class First { OK, ERROR, IDENTICAL, SLOPE };

// The reader's working state for one load.
class Reader {
public:
    explicit Reader(State& s) : s(s) {
        for (int j = 1; j <= NSHAPE; ++j) shapes += s.SHAPNM[j];
    }
    void run();

private:
    State& s;
    int16_t isub = 1;               // subsystem of the next conduit record
    bool inConduits = false;        // a COND card or a valid SUBS card has been read
    int errors = 0;                 // conduit records disregarded
    float factors[NPEAK + 1] = {};  // factors of the last accepted PEAK card
    float crFrac[NCRIT + 1] = {};   // fractions of the last accepted criteria card
    float crDiam[NCRIT + 1] = {};   // thresholds of the last accepted criteria card
    std::string shapes;             // the shape names, the words a shape field is read against

    // --- Fields of the current card. ---
    bool real(float& v, int16_t mode = CM_CARD) {
        int16_t ival = 0;
        return ALLWET(s, ival, v, CK_REAL, NOKEYS, mode);
    }
    bool integer(int16_t& v) {
        float value = 0.0f;
        return ALLWET(s, v, value, CK_INTEGER, NOKEYS, CM_CARD);
    }
    bool keyword(const std::string& keys, int16_t& pos, int16_t mode = CM_CARD) {
        float value = 0.0f;
        pos = static_cast<int16_t>(keys.size() / 4);
        return ALLWET(s, pos, value, CK_KEYWORD, keys, mode);
    }
    bool name(int16_t mode = CM_CARD) {
        int16_t ival = 0;
        float value = 0.0f;
        return ALLWET(s, ival, value, CK_NAME, NOKEYS, mode);
    }
    void skip() {
        int16_t ival = 0;
        float value = 0.0f;
        ALLWET(s, ival, value, CK_SKIP, NOKEYS, CM_CARD);
    }
    void finish() {
        int16_t ival = 0;
        float value = 0.0f;
        ALLWET(s, ival, value, CK_FINISH, NOKEYS, CM_NEXT);
    }
    // The card as shown in messages: its first w columns.
    std::string card(int w) const { return A(w, s.CARD); }

    void header();
    void section(int16_t key);
    void defaults(int16_t key);
    void peak();
    void peakTable();
    void criteria(int16_t kind);
    void subsystem();
    void conduit();
    First firstCard(Conduit& c);
    bool secondCard(Conduit& c);
    void conduitError(First fault);
    void countError();
    // Something the data file gives is not taken into the tables.
    void disregard() { ++s.NSKIP; }
    void badPeak() {
        disregard();
        say(s, " FOLLOWING PEAK CARD WITH BAD OR MISSING DATA WILL BE DISREGARDED:");
        say(s, " " + card(78));
        finish();
    }
};

void Reader::run() {
    header();
    for (;;) {
        int16_t key = 0;
        const bool isSection = keyword(SECTION_KEYS, key, CM_NEWCARD);
        if (s.ITYPE == CT_EOF) return;
        if (!isSection) {
            conduit();
        } else if (inConduits && key != S_SUBS) {
            // Only SUBS cards and conduit records belong to the conduit section.
            conduitError(First::ERROR);
        } else {
            section(key);
        }
    }
}

// The three fixed records: "GRAV", the title, and the five unit choices.
void Reader::header() {
    std::string line;
    const bool gotFirst = readDataLine(s, line);
    line.resize(4, ' ');
    if (!gotFirst || line.compare(0, 4, "GRAV") != 0) {
        say(s, " FIRST LINE DOES NOT CONTAIN GRAVO.  PROGRAM TERMINATED.");
        finishRun(s, EXIT_FATAL);
    }

    // A missing title line leaves the title blank; the units line is then
    // missing too, and that stops the load.
    if (!readDataLine(s, line)) line.clear();
    line.resize(80, ' ');
    blankControls(line);
    s.TITLE = line.substr(0, 80);

    bool unitsOk = readDataLine(s, line);
    line.resize(5, ' ');
    for (int c = 1; c <= 5 && unitsOk; ++c) {
        const char d = line[c - 1];
        if (d != '1' && d != '2')
            unitsOk = false;
        else
            s.IUNITS[c] = static_cast<int16_t>(d - '0');
    }
    if (!unitsOk) {
        say(s, bell("THIRD RECORD OF INPUT DOES NOT CONTAIN A 1 OR 2 IN EACH"));
        say(s, "  OF THE FIRST COLUMNS TO DESIGNATE THE UNITS USED.");
        say(s, " EXECUTION OF GRAVO HAS BEEN TERMINATED.");
        finishRun(s, EXIT_FATAL);
    }

    say(s, "");
    say(s, " TITLE CARD FOR THIS DATA SET IS");
    say(s, " " + A(80, s.TITLE));
    say(s, "");
    say(s, "");
}

void Reader::section(int16_t key) {
    switch (key) {
        case S_INFI:
        case S_MANN:
        case S_FLPC:
            defaults(key);
            break;
        case S_PEAK:
            peak();
            break;
        case S_TYPE: {
            int16_t type = 0;
            if (!integer(type) || type < 1 || type > 3)
                say(s,
                    " NUMBER ON TYPE CARD NOT 1, 2, OR 3.  AVERAGE DRY WEATHER ANALYSIS IS BEING ASSUMED.");
            // The analysis type is chosen again at every RUN, so the number has no
            // further use.
            finish();
            break;
        }
        case S_COND:
            inConduits = true;
            finish();
            break;
        case S_REDE:
        case S_FCAP:
            criteria(1);
            break;
        case S_FDEP:
            criteria(2);
            break;
        case S_SUBS:
            subsystem();
            break;
        case S_SLOP:
            s.SLOPMD = true;
            finish();
            break;
        default:
            break;
    }
}

// INFI, MANN and FLPC cards: pairs of a subsystem number and its default
// value. A subsystem number 0 ends the card.
void Reader::defaults(int16_t key) {
    for (int pair = 1; pair <= MAXSUB; ++pair) {
        int16_t sub = 0;
        if (!integer(sub)) {
            skip();
            break;
        }
        float v = 0.0f;
        bool ok = real(v);
        int32_t inf = 0;
        int16_t fpc = 0;
        // A value too large for its table entry counts as no value at all.
        if (ok && sub >= 1 && sub <= MAXSUB) {
            if (key == S_INFI) ok = fits32(v, inf);
            if (key == S_FLPC) ok = fits16(v, fpc);
        }
        if (!ok) {
            disregard();
            say(s, " NO VALUE FOLLOWING SUSBSYSTEM NUMBER " + I(2, sub) + " ON FOLLOWING CARD:");
            say(s, " " + card(78));
            break;
        }
        if (sub < 0 || sub > MAXSUB) {
            disregard();
            say(s, " SUBSYSTEM NUMBER " + I(4, sub) + " APPEARS ON AN INFI OR MANN CARD");
            say(s, " THIS NUMBER AND THE VALUE WHICH IMMEDIATELY FOLLOWS WILL BE DISREGARDED.");
            continue;
        }
        if (sub == 0) break;
        if (key == S_INFI) s.SUBINF[sub] = inf;
        if (key == S_MANN) s.SUBMAN[sub] = v;
        if (key == S_FLPC) s.SUBFPC[sub] = fpc;
    }
    finish();
}

// A PEAK card: the equation's coefficients after the word EQUA, or the
// factors of a peaking table, which a POPULATION card must follow. A faulty
// card changes nothing.
void Reader::peak() {
    int16_t pos = 0;
    if (!keyword("EQUA", pos)) {
        peakTable();
        return;
    }
    // Coefficients left out keep the values of the last accepted PEAK card.
    float list[NPEAK + 1];
    std::copy(factors, factors + NPEAK + 1, list);
    for (int j = 1; j <= 6; ++j) {
        float v = 0.0f;
        if (!real(v)) {
            if (s.ITYPE == CT_NONE) break;
            badPeak();
            return;
        }
        list[j] = v;
    }
    std::copy(list, list + NPEAK + 1, factors);
    s.PKEQN = true;
    for (int j = 1; j <= 6; ++j) s.PKFAC[j] = factors[j];
    finish();
}

void Reader::peakTable() {
    float fac[NPEAK + 1];
    std::copy(factors, factors + NPEAK + 1, fac);
    int n = 0;
    for (int j = 1; j <= NPEAK; ++j) {
        float v = 0.0f;
        if (!real(v)) {
            // A word ends the factors; it may stand before populations given
            // on the same card.
            if (s.ITYPE != CT_NONE) skip();
            break;
        }
        if (j > 1 && v > fac[j - 1]) {
            badPeak();
            return;
        }
        fac[j] = v;
        n = j;
    }

    // The populations follow on this card when it has fields left, else on
    // the next card, which must be a POPULATION card.
    int16_t pos = 1;
    float dummy = 0.0f;
    const bool popuCard = ALLWET(s, pos, dummy, CK_KEYWORD, POPU_KEY, CM_LOCATE);
    if (!popuCard && s.ITYPE != CT_NONE) {
        disregard();
        say(s, " POPULATION RECORD DID NOT FOLLOW PEAK CARD. ");
        finish();
        return;
    }
    float pop[NPEAK + 1] = {};
    for (int j = 1; j <= n; ++j) {
        if (!real(pop[j])) {
            disregard();
            say(s, " FOLLOWING POPULATION CARD WITH BAD OR MISSING DATA WILL BE DISREGARDED:");
            say(s, " " + card(78));
            say(s, " PREVIOUS POULATION CARD ALSO DISREGARXDED.");
            finish();
            return;
        }
        if (j > 1 && pop[j] < pop[j - 1]) {
            badPeak();
            return;
        }
    }

    std::copy(fac, fac + NPEAK + 1, factors);
    if (s.PKEQN) {
        // A table after an equation replaces it; the equation's coefficients
        // are no points of a table, so the table starts from its start-up form.
        initPeaking(s);
    }
    for (int j = 1; j <= n; ++j) {
        s.PKPOP[j] = pop[j];
        s.PKFAC[j] = fac[j];
    }
    finish();
}

// REDE, FCAP and FDEP cards: optionally OLD or NEW, then fraction, threshold,
// fraction, ... The last fraction may stand alone; its threshold is then 0.
void Reader::criteria(int16_t kind) {
    int16_t row = 0;
    const bool oneRow = keyword("OLD NEW ", row);
    float frac[NCRIT + 1], diam[NCRIT + 1];
    std::copy(crFrac, crFrac + NCRIT + 1, frac);
    std::copy(crDiam, crDiam + NCRIT + 1, diam);
    bool ok = true;
    for (int j = 1; j <= NCRIT && ok; ++j) {
        if (!real(frac[j]) || frac[j] < 0.3f || frac[j] > 1.0f) {
            ok = false;
            break;
        }
        diam[j] = 0.0f;
        if (!real(diam[j])) {
            if (s.ITYPE == CT_NONE) break;
            ok = false;
            break;
        }
        // Thresholds rise along the card; the first one is a size, never
        // below 0.
        const float before = j > 1 ? diam[j - 1] : 0.0f;
        if (diam[j] < before) ok = false;
    }
    if (!ok) {
        disregard();
        say(s, " FOLLOWING REDESIGN CRITERIA CARD HAS ERROR AND WILL BE DISREGARDED:");
        say(s, "  " + card(78));
        finish();
        return;
    }
    std::copy(frac, frac + NCRIT + 1, crFrac);
    std::copy(diam, diam + NCRIT + 1, crDiam);
    for (int i = 1; i <= 2; ++i) {
        if (oneRow && i != row) continue;
        s.ICRIT[i] = kind;
        for (int j = 1; j <= NCRIT; ++j) {
            s.CRDIAM[i][j] = crDiam[j];
            s.CRFRAC[i][j] = crFrac[j];
        }
    }
    finish();
}

// A SUBS card sets the subsystem of the conduits that follow and opens the
// conduit section.
void Reader::subsystem() {
    int16_t sub = 0;
    if (integer(sub) && sub >= 1 && sub <= MAXSUB) {
        isub = sub;
        inConduits = true;
    } else {
        disregard();
        say(s, " FOLLOWING IMPROPER SUBSYSTEM CARD WILL BE DISREGARDED:");
        say(s, " " + card(79));
    }
    finish();
}

// A conduit record: its first card, whose first field (the upstream name) is
// pending, and its second card. It takes the next free slot when both are
// sound.
void Reader::conduit() {
    Conduit c;
    c.isub = isub;
    First first = firstCard(c);
    if (first == First::OK && !s.SLOPMD) {
        if (c.length == 0) {
            say(s,
                " LENGTH NECESSARY TO CALCULATE  SLOPE FOR CONDUIT FROM " + A(8, c.up) + " TO " + A(8, c.dn));
            say(s, " LENGTH OF 1 ASSUMED.");
            c.length = 1;
        }
        // A slope no real number holds cannot be analysed or stored.
        if (!computeSlope(s, c.upelev, c.dnelev, c.length, c.slope)) first = First::SLOPE;
    }
    if (first != First::OK) {
        conduitError(first);
        return;
    }
    finish();

    if (!secondCard(c)) {
        say(s, "");
        say(s, bell("ERROR ON SECOND CARD FOR CONDUIT CONNECTING " + A(8, c.up) + " TO " + A(8, c.dn)));
        say(s, " THIS CONDUIT WILL BE DISREGARDED.");
        countError();
        return;
    }
    if (c.fpc == 0.0f) c.fpc = s.SUBFPC[c.isub];
    if (c.infilt == 0) c.infilt = s.SUBINF[c.isub];
    // A force main takes no infiltration.
    if (c.ipump > 0) c.infilt = 0;

    if (s.NCOND >= s.MAXC) {
        if (!canGrow(s)) {
            say(s, " MORE THAN " + I(widthFor(4, s.MAXC), s.MAXC) + " CONDUITS.  GRAVO STOPS.");
            finishRun(s, EXIT_FATAL);
        }
        resizeTables(s, grownSize(s), s.MAXROOT);
    }
    ++s.NCOND;
    const int k = s.NCOND;
    takeSlot(s, k);
    if (c.slope <= 0.0f && c.ipump <= 0) {
        say(s, "");
        say(s, " WARNING. CONDUIT FROM " + A(8, c.up) + " TO " + A(8, c.dn) + " HAS A NEGATIVE SLOPE");
        say(s, "  BUT NO PUMP CAPACITY.  THIS CONDUIT WILL BE CONSIDERED A FORCE MAIN ");
        say(s, "  WITH CAPACITY 1.0" + A(4, s.IUNITS[4] == 1 ? " GAL" : "   L") + "/DAY.");
        c.ipump = 1;
        c.infilt = 0;
    }

    // K is at most MAXC (the tables grew above, or the load stopped), and
    // every slot table has MAXC + 1 entries, sized together: the one check
    // here stands for a check of each entry written.
    assert(k >= 1 && k <= s.MAXC && s.UPELEV.size() == static_cast<std::size_t>(s.MAXC) + 1);
    const auto put = [k](auto& table, auto value) { table.data()[k] = value; };
    copyName(s.UPNODE.data()[k], c.up);
    copyName(s.DNNODE.data()[k], c.dn);
    put(s.UPELEV, c.upelev);
    put(s.DNELEV, c.dnelev);
    put(s.SLOPE, c.slope);
    put(s.LENGTH, c.length);
    put(s.ISUB, c.isub);
    put(s.XMANN, c.xmann);
    put(s.ISHAPE, c.ishape);
    put(s.RISE, c.rise);
    put(s.SPAN, c.span);
    put(s.BOT, c.bot);
    put(s.INFLOW, c.inflow);
    put(s.IPOP, c.ipop);
    put(s.FPC, c.fpc);
    put(s.UPP, c.upp);
    put(s.INFILT, c.infilt);
    put(s.IPUMP, c.ipump);
}

// The physical data: names, inverts or slope, shape and dimensions, then at
// most two numbers, the Manning coefficient and the length in either order.
First Reader::firstCard(Conduit& c) {
    name();
    copyName(c.up, s.CNAME);
    if (!name()) return First::ERROR;
    copyName(c.dn, s.CNAME);
    if (c.up == c.dn) return First::IDENTICAL;

    if (s.SLOPMD) {
        if (!real(c.slope)) return First::ERROR;
    } else if (!real(c.upelev) || !real(c.dnelev)) {
        return First::ERROR;
    }

    int16_t shape = 0;
    // Without a shape word the number that follows is a circle's diameter.
    c.ishape = keyword(shapes, shape) ? shape : int16_t{1};
    int16_t* dims[3] = {&c.rise, &c.span, &c.bot};
    for (int j = 0; j < s.NDIMS[c.ishape]; ++j) {
        float v = 0.0f;
        if (!real(v) || !fits16(v, *dims[j])) return First::ERROR;
    }

    // At most two numbers follow, the Manning coefficient and the length in
    // either order; a third is not understood, and makes the card an error.
    c.length = 0;
    c.xmann = s.SUBMAN[c.isub];
    for (int n = 1;; ++n) {
        float v = 0.0f;
        if (!real(v)) {
            if (s.ITYPE == CT_NONE) break;
            return First::ERROR;
        }
        if (n > 2) return First::ERROR;
        if (manningReadsBack(v)) {
            c.xmann = v;
        } else if (v > 1.0f) {
            if (!fits16(v, c.length)) return First::ERROR;
        } else {
            disregard();
            say(s, " FOLLOWING LINE, NUMBER " + lineNo(3, s.LINENO) + " IN INPUT FILE: ");
            say(s, " " + card(79));
            say(s, " VALUE OF " + s.CARD.substr(s.IBEG - 1, s.ILEN) +
                       " NOT IN ACCEPTED RANGE FOR MANNING VALUE (0.000 - .08) ");
            say(s, " AND TOO SMALL FOR LENGTH.  CHECK VALUES FOR THIS  CONDUIT PRIOR TO ANALYSIS.");
        }
    }
    return First::OK;
}

// The flow inputs, in their fixed order; numbers left out at the end of the
// card, and numbers of 0 or less, are not given. False when the card holds a
// field that is not a number, or a number too large for its table entry.
bool Reader::secondCard(Conduit& c) {
    for (int i = 1; i <= 6; ++i) {
        float v = 0.0f;
        // A field that is not a number is an error; the end of the card is not.
        if (!real(v, i == 1 ? CM_NEWCARD : CM_CARD)) return s.ITYPE == CT_NONE || !name();
        if (v <= 0.0f) continue;
        bool ok = true;
        switch (i) {
            case 1:
                ok = fits32(v, c.inflow);
                break;
            case 2:
                ok = fits16(v, c.ipop);
                break;
            case 3:
                c.fpc = v;
                break;
            case 4:
                c.upp = v;
                break;
            case 5:
                ok = fits32(v, c.infilt);
                break;
            default:
                ok = fits32(v, c.ipump);
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// A conduit record that cannot be read: the card and the one after it, taken
// to be the record's second card, are disregarded.
void Reader::conduitError(First fault) {
    say(s, "");
    say(s,
        " GRAVO FOUND AN ERROR ON THE " + lineNo(4, s.LINENO) + A(2, SUFFIX(s.LINENO)) + " INPUT RECORD, ");
    say(s, "  WHILE SEEKING THE PHYSICAL DATA FOR A CONDUIT.");
    if (fault == First::IDENTICAL) say(s, " UPSTREAM NODE AND DOWNSTREAM NODE CANNOT BE IDENTICAL.");
    if (fault == First::SLOPE) say(s, " SLOPE FROM THE INVERTS AND LENGTH NOT IN ACCEPTED RANGE.");
    say(s, " THIS AND NEXT RECORD WILL BE DISREGARDED.");
    say(s, " " + card(78));
    finish();
    name(CM_NEXT);
    finish();
    countError();
}

void Reader::countError() {
    disregard();
    if (++errors <= MAXERR) return;
    say(s, bell("MORE THAN 10 ERRORS HAVE BEEN ENCOUNTERED WHILE READING INPUT DATA FILE."));
    say(s, " EXECUTION OF GRAVO HAS BEEN TERMINATED.");
    finishRun(s, EXIT_FATAL);
}

}  // namespace

void readDataFile(State& s) {
    Reader reader(s);
    reader.run();
}

bool computeSlope(const State& s, float up, float dn, int16_t length, float& slope) {
    const float toFeet = s.CONV[s.IUNITS[1]][1], lengthToFeet = s.CONV[s.IUNITS[2]][2];
    const float single = (up - dn) * toFeet / (lengthToFeet * length);
    if (std::isfinite(single)) {
        slope = single;
        return true;
    }
    const double fall =
        (static_cast<double>(up) - dn) * toFeet / (static_cast<double>(lengthToFeet) * length);
    if (!(std::fabs(fall) <= FLT_MAX)) return false;
    slope = static_cast<float>(fall);
    return true;
}

}  // namespace gravo
