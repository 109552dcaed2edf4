// The RUN command: the dialogue that settles the analysis type, the flow
// evaluation criteria and the peaking factors, and then the analysis. The
// command loop calls RUN; the questions are the steps below, one routine
// each, and every routine says which question comes next.
#include "hydraulics/run.h"

#include <array>
#include <string>
#include <vector>

#include "core/output.h"
#include "hydraulics/analys.h"
#include "hydraulics/peaking.h"
#include "hydraulics/unitcrit.h"
#include "input/dialog.h"
#include "input/keyword_match.h"
#include "platform/format.h"

namespace gravo {

namespace {

// The questions of RUN in the order they are asked. ERROR goes back one:
// from the criteria to the analysis type, from VOLUME/DEPTH to the criteria,
// from a fraction to the previous row's dimension, from a dimension to its
// fraction, from the peaking factors to the criteria, and from a value of a
// new curve to a fresh copy of the stored one.
enum class Step {
    TYPE_MENU,         // the list of analysis types
    TYPE_ANSWER,       // 1, 2 or 3
    TYPE_REFUSED,      // anything else is refused
    CRIT_CLEAR,        // a fresh, empty working list of criteria rows
    CRIT_SHOW,         // the criteria in force, and what may be typed
    CRIT_ANSWER,       // YES, OLD, NEW or BOTH
    KIND,              // VOLUME or DEPTH
    FRACTION,          // the prompt for the fraction of the current row
    FRACTION_ANSWER,   // the fraction, 0.3 to 1.0
    DIMENSION,         // the prompt for the row's dimension
    DIMENSION_ANSWER,  // the dimension, or ALL
    CRIT_STORE,        // the rows entered go into the criteria
    PEAK_START,        // average dry weather needs no peaking factor
    PEAK_COPY,         // a fresh working copy of the stored peaking table
    PEAK_SHOW,         // the curve, and what may be typed
    PEAK_ANSWER,       // YES, FIXED and a factor, or a number of points
    POPULATIONS,       // the populations of a new curve
    FACTORS,           // its factors
    PEAK_CHECK,        // populations ascending, factors descending
    PEAK_STORE,        // the confirmed points go into the peaking table
    EQN_SHOW,          // the peaking equation
    EQN_ANSWER,        // YES, or six new coefficients
    PEAK_REFUSED,      // an answer the peaking question cannot take: CANCEL?
    PEAK_ERROR,        // the error message, then the stored table again
};

// The answers of one RUN dialogue; nothing of it outlives the command.
struct Work {
    int16_t IANTYP = 0;                   // 1 average dry, 2 maximum dry, 3 maximum wet weather
    std::array<float, NCRIT + 1> dim{};   // working criteria rows: dimension, 0 = all larger
    std::array<float, NCRIT + 1> frac{};  // and the fraction of each row
    int row = 1;                          // the row being entered, from 1
    int closed = 0;                       // the row that closed the list
    int first = 1, last = 2;              // classes replaced: 1..1 OLD, 2..2 NEW, 1..2 BOTH
    int16_t kind = 1;                     // 1 VOLUME, 2 DEPTH
    std::array<float, NPEAK + 1> pop{};   // working peaking points: population
    std::array<float, NPEAK + 1> fac{};   // and factor (the coefficients of an equation)
    int count = 2;                        // points shown and entered
};

// What CANCEL puts back: the settings the dialogue changes before the
// analysis. The peaking table is not among them; it is stored only on the
// way to the analysis.
struct Saved {
    std::array<int16_t, 3> ICRIT;
    std::array<std::array<float, NCRIT + 1>, 3> CRDIAM;
    std::array<std::array<float, NCRIT + 1>, 3> CRFRAC;
    float FIXPF;
};

// The answers of the criteria questions, in the order they are tried; each
// question takes the words up to one of them.
const std::vector<std::string> ANSWER = {"ERRO", "CANC", "YES ", "OLD ", "NEW ",
                                         "BOTH", "VOLU", "DEPT", "ALL "};
// Each answer by its place in ANSWER, from 1; NONE when none of them was typed.
enum class Answer : int16_t { NONE, ERROR, CANCEL, YES, OLD, NEW, BOTH, VOLUME, DEPTH };

// Which of the answers from ERROR up to LAST the user typed.
Answer answer(State& s, Answer last) {
    int16_t index = 0;
    WHICH(s, ANSWER, static_cast<int16_t>(Answer::ERROR), static_cast<int16_t>(last), index);
    return static_cast<Answer>(index);
}

// A prompt: the answer is typed on the same line.
void ask(State& s, const std::string& rec) {
    writeRecord(s, LUCON, rec, false);
}

// An alert of the criteria entry, after two bells.
void alert(State& s, const std::string& text) {
    say(s, " " + std::string(2, BELL) + text);
}

Next<Step> typeMenu(State& s) {
    say(s, bell("INDICATE A NUMBER TO DESIGNATE THE TYPE OF ANALYSIS "));
    say(s, "  1 FOR AVERAGE DRY WEATHER");
    say(s, "  2 FOR MAXIMUM DRY WEATHER");
    say(s, "  3 FOR MAXIMUM WET WEATHER");
    return Step::TYPE_ANSWER;
}

// Only a whole number will do: 2.0 is refused like a word.
Next<Step> typeAnswer(State& s, Work& w) {
    const Token n = tryToken(s, "FI=?");
    if (!n.ok()) {
        if (tryToken(s, "CANC").ok()) return End::CANCELLED;
        return Step::TYPE_REFUSED;
    }
    if (n.ival < 1 || n.ival > 3) return Step::TYPE_REFUSED;
    w.IANTYP = n.ival;
    return Step::CRIT_CLEAR;
}

// The menu is not repeated.
Next<Step> typeRefused(State& s) {
    say(s, bell("INDICATE 1, 2, OR 3 (WITHOUT A DECIMAL POINT) OR CANCEL RUN COMMAND."));
    discardLine(s);
    return Step::TYPE_ANSWER;
}

Next<Step> critClear(Work& w) {
    w.dim.fill(0.0f);
    w.frac.fill(0.0f);
    return Step::CRIT_SHOW;
}

Next<Step> critShow(State& s) {
    say(s, "");
    say(s, "");
    say(s, "");
    CRITLS(s, LUCON);
    say(s, bell("TYPE EITHER    YES TO CONFIRM THESE VALUES"));
    say(s, "   OLD TO ENTER CRITERIA FOR EXISTING PIPE");
    say(s, "   NEW TO ENTER CRITERIA FOR NEW OR REDESIGNED PIPES.");
    say(s, "   BOTH TO ENTER CRITERIA TO APPLY TO BOTH.");
    return Step::CRIT_ANSWER;
}

Next<Step> critAnswer(State& s, Work& w) {
    switch (answer(s, Answer::BOTH)) {
        case Answer::ERROR:
            return Step::TYPE_MENU;
        case Answer::CANCEL:
            return End::CANCELLED;
        case Answer::YES:
            return Step::PEAK_START;
        case Answer::OLD:
            w.first = w.last = 1;
            return Step::KIND;
        case Answer::NEW:
            w.first = w.last = 2;
            return Step::KIND;
        case Answer::BOTH:
            w.first = 1;
            w.last = 2;
            return Step::KIND;
        default:
            discardLine(s);
            return Step::CRIT_SHOW;
    }
}

// A word of the criteria question typed again here is passed over.
Next<Step> kind(State& s, Work& w) {
    say(s, " INDICATE VOLUME FOR % OF FULL FLOW VOLUME");
    say(s, "       OR DEPTH FOR % OF FULL FLOW DEPTH");
    const Answer a = answer(s, Answer::DEPTH);
    switch (a) {
        case Answer::NONE:
            discardLine(s);
            return Step::KIND;
        case Answer::ERROR:
            return Step::CRIT_CLEAR;
        case Answer::CANCEL:
            return End::CANCELLED;
        case Answer::VOLUME:
        case Answer::DEPTH:
            w.kind = a == Answer::VOLUME ? 1 : 2;
            w.row = 1;
            return Step::FRACTION;
        default:
            return Step::KIND;
    }
}

Next<Step> fraction(State& s, Work& w) {
    ask(s, " ENTER FRACTION (0.3-1.0): ");
    w.frac[w.row] = 0.0f;
    return Step::FRACTION_ANSWER;
}

// The list holds NCRIT rows: the fraction of the last one applies to all
// larger conduits without a dimension being asked for.
Next<Step> fractionAnswer(State& s, Work& w) {
    switch (answer(s, Answer::CANCEL)) {
        case Answer::ERROR:
            if (w.row == 1) return Step::KIND;
            --w.row;
            ask(s, " RE-ENTER LAST DIAMETER: ");
            return Step::DIMENSION_ANSWER;
        case Answer::CANCEL:
            return End::CANCELLED;
        default:
            break;
    }
    const Token f = tryToken(s, "RE=?");
    if (!f.ok() || f.real() < 0.3f || f.real() > 1.0f) {
        discardLine(s);
        alert(s, "NON-NUMERIC VALUE OR NOT IN 0.3 - 1.0");
        say(s, " TRY AGAIN--");
        return Step::FRACTION;
    }
    w.frac[w.row] = f.real();
    if (w.row < NCRIT) return Step::DIMENSION;
    w.dim[w.row] = 0.0f;
    w.closed = w.row;
    return Step::CRIT_STORE;
}

Next<Step> dimension(State& s) {
    say(s, " INDICATE CONDUIT DIMENSION BELOW WHICH THIS FRACTION WILL APPLY.");
    ask(s, "  (ENTER ALL IF ALL REMAINING LARGER CONDUITS): ");
    return Step::DIMENSION_ANSWER;
}

// Dimensions may repeat but not fall; a 0 is taken anywhere. A size below 0
// is refused: a criteria card holds no such threshold.
Next<Step> dimensionAnswer(State& s, Work& w) {
    switch (answer(s, Answer::CANCEL)) {
        case Answer::ERROR:
            ask(s, " RE-ENTER LAST FRACTION: ");
            return Step::FRACTION_ANSWER;
        case Answer::CANCEL:
            return End::CANCELLED;
        default:
            break;
    }
    if (tryToken(s, "ALL ").ok()) {
        w.dim[w.row] = 0.0f;
        w.closed = w.row;
        return Step::CRIT_STORE;
    }
    const Token d = tryToken(s, "RE=?");
    if (!d.ok() || d.real() < 0.0f || (w.row > 1 && d.real() != 0.0f && w.dim[w.row - 1] > d.real())) {
        discardLine(s);
        alert(s, "NON-NUMERIC VALUE OR NOT > PREVIOUS DIMENSION");
        ask(s, " RE-ENTER THE VALUE: ");
        return Step::DIMENSION_ANSWER;
    }
    w.dim[w.row] = d.real();
    ++w.row;
    return Step::FRACTION;
}

// Every row of the list up to the one that closed it goes into the
// criteria of each class replaced, with the kind. Rows past the closing row
// that still hold a dimension, left from rows taken back with ERROR, go in
// too; they lie beyond the row's end mark, where nothing reads them. The
// other rows of the stored table keep their values.
Next<Step> critStore(State& s, Work& w) {
    for (int t = w.first; t <= w.last; ++t) {
        for (int r = 1; r <= NCRIT; ++r) {
            if (r > w.closed && w.dim[r] == 0.0f) continue;
            s.CRDIAM[t][r] = w.dim[r];
            s.CRFRAC[t][r] = w.frac[r];
        }
        s.ICRIT[t] = w.kind;
    }
    return Step::CRIT_CLEAR;
}

// Average dry weather flow is not peaked: its factor is 1.0 throughout.
Next<Step> peakStart(State& s, const Work& w) {
    if (needsPeaking(s, w.IANTYP)) return Step::PEAK_COPY;
    return End::DONE;
}

// A curve shows its points up to the last with a factor; an equation has
// six coefficients.
Next<Step> peakCopy(State& s, Work& w) {
    copyPeakingTable(s, w.pop, w.fac, w.count);
    return s.PKEQN ? Step::EQN_SHOW : Step::PEAK_SHOW;
}

Next<Step> peakShow(State& s, const Work& w) {
    say(s, bell("PEAKING FACTORS VS. TOTAL INCIDENT POPULATION ARE "));
    writePeakingCurve(s, LUCON, w.pop, w.fac, w.count);
    say(s, " CONFIRM THESE BY TYPING YES");
    say(s, "   OR INDICATE NUMBER OF POINTS ON POPULATION - PEAKING FACTOR CURVE.");
    say(s, "   OR TYPE FIXED AND A NUMBER TO INDICATE A FIXED,");
    say(s, "      POPULATION-INDEPENDENT PEAKING FACTOR.");
    return Step::PEAK_ANSWER;
}

// FIXED sets the factor of this run at once and shows its flat curve.
Next<Step> peakAnswer(State& s, Work& w) {
    if (tryToken(s, "FIXE").ok()) {
        const Token f = tryToken(s, "RE=?");
        if (!f.ok()) return Step::PEAK_REFUSED;
        fixPeakingFactor(s, w.pop, w.fac, w.count, f.real());
        return Step::PEAK_SHOW;
    }
    if (tryToken(s, "ERRO").ok()) return Step::CRIT_CLEAR;
    if (tryToken(s, "YES ").ok()) return Step::PEAK_STORE;
    const Token n = tryToken(s, "FI=?");
    if (!n.ok()) return Step::PEAK_REFUSED;
    // A count out of range was taken like any number; the token after it
    // may still be CANCEL.
    if (n.ival < 2 || n.ival > NPEAK) return Step::PEAK_REFUSED;
    w.count = n.ival;
    return Step::POPULATIONS;
}

// The values of a new curve may be typed on one line or several; ERROR
// before any of them starts again from the stored table.
Next<Step> populations(State& s, Work& w) {
    say(s, " ENTER " + I(2, w.count) + " POPULATION VALUES FOR POINTS ON THE CURVE (IN ASCENDING ORDER):");
    for (int i = 1; i <= w.count; ++i) {
        if (tryToken(s, "ERRO").ok()) return Step::PEAK_COPY;
        const Token p = tryToken(s, "RE=?");
        if (!p.ok()) return Step::PEAK_REFUSED;
        w.pop[i] = p.real();
    }
    return Step::FACTORS;
}

Next<Step> factors(State& s, Work& w) {
    say(s, " ENTER " + I(2, w.count) + " PEAK FACTOR VALUES FOR POINTS ON THE CURVE (IN DESCENDING ORDER):");
    for (int i = 1; i <= w.count; ++i) {
        if (tryToken(s, "ERRO").ok()) return Step::PEAK_COPY;
        const Token f = tryToken(s, "RE=?");
        if (!f.ok()) return Step::PEAK_REFUSED;
        w.fac[i] = f.real();
    }
    return Step::PEAK_CHECK;
}

// Equal neighbours are accepted; a new curve is shown for confirmation.
Next<Step> peakCheck(State& s, const Work& w) {
    for (int i = 2; i <= w.count; ++i) {
        if (w.fac[i - 1] < w.fac[i] || w.pop[i - 1] > w.pop[i]) {
            say(s, " POPULATION VALUES NOT ASCENDING OR PEAKING FACTORS NOT DESCENDING.");
            say(s, " START AGAIN.");
            return Step::PEAK_COPY;
        }
    }
    return Step::PEAK_SHOW;
}

// The table keeps exactly the points that were confirmed.
Next<Step> peakStore(State& s, const Work& w) {
    storePeakingTable(s, w.pop, w.fac, w.count);
    return End::DONE;
}

Next<Step> eqnShow(State& s, const Work& w) {
    writePeakingEquation(s, LUCON, w.fac);
    say(s, " CONFIRM WITH YES OR ENTER 6 COEFFICIENTS.");
    return Step::EQN_ANSWER;
}

// ERROR among the coefficients shows the equation again with those read
// so far.
Next<Step> eqnAnswer(State& s, Work& w) {
    if (tryToken(s, "ERRO").ok()) return Step::CRIT_CLEAR;
    if (tryToken(s, "YES ").ok()) return Step::PEAK_STORE;
    for (int i = 1; i <= 6; ++i) {
        if (tryToken(s, "ERRO").ok()) return Step::EQN_SHOW;
        const Token c = tryToken(s, "RE=?");
        if (!c.ok()) return Step::PEAK_REFUSED;
        w.fac[i] = c.real();
    }
    return Step::EQN_SHOW;
}

// The refused answer is still pending, or a point count out of range was
// read: the token now in turn may be CANCEL.
Next<Step> peakRefused(State& s) {
    if (tryToken(s, "CANC").ok()) return End::CANCELLED;
    return Step::PEAK_ERROR;
}

Next<Step> peakError(State& s) {
    say(s, "");
    say(s, bell("ERROR   TRY AGAIN, STARTING WITH FOLLOWING INSTRUCTION "));
    discardLine(s);
    return Step::PEAK_COPY;
}

Next<Step> ask(State& s, Work& w, Step step) {
    switch (step) {
        case Step::TYPE_MENU:
            return typeMenu(s);
        case Step::TYPE_ANSWER:
            return typeAnswer(s, w);
        case Step::TYPE_REFUSED:
            return typeRefused(s);
        case Step::CRIT_CLEAR:
            return critClear(w);
        case Step::CRIT_SHOW:
            return critShow(s);
        case Step::CRIT_ANSWER:
            return critAnswer(s, w);
        case Step::KIND:
            return kind(s, w);
        case Step::FRACTION:
            return fraction(s, w);
        case Step::FRACTION_ANSWER:
            return fractionAnswer(s, w);
        case Step::DIMENSION:
            return dimension(s);
        case Step::DIMENSION_ANSWER:
            return dimensionAnswer(s, w);
        case Step::CRIT_STORE:
            return critStore(s, w);
        case Step::PEAK_START:
            return peakStart(s, w);
        case Step::PEAK_COPY:
            return peakCopy(s, w);
        case Step::PEAK_SHOW:
            return peakShow(s, w);
        case Step::PEAK_ANSWER:
            return peakAnswer(s, w);
        case Step::POPULATIONS:
            return populations(s, w);
        case Step::FACTORS:
            return factors(s, w);
        case Step::PEAK_CHECK:
            return peakCheck(s, w);
        case Step::PEAK_STORE:
            return peakStore(s, w);
        case Step::EQN_SHOW:
            return eqnShow(s, w);
        case Step::EQN_ANSWER:
            return eqnAnswer(s, w);
        case Step::PEAK_REFUSED:
            return peakRefused(s);
        case Step::PEAK_ERROR:
            return peakError(s);
    }
    return End::CANCELLED;  // not reached: every step has its case
}

}  // namespace

void RUN(State& s, int16_t /*IARG*/) {
    if (s.IREORD != 0) checkInverts(s);
    s.IREORD = 0;

    const Saved saved{s.ICRIT, s.CRDIAM, s.CRFRAC, s.FIXPF};
    s.FIXPF = 0.0f;

    std::string title = s.TITLE;
    title.resize(80, ' ');
    say(s, "");
    say(s, "");
    say(s, " " + title);
    say(s, "");

    Work w;
    if (runDialogue(Step::TYPE_MENU, [&](Step step) { return ask(s, w, step); }) == End::CANCELLED) {
        s.ICRIT = saved.ICRIT;
        s.CRDIAM = saved.CRDIAM;
        s.CRFRAC = saved.CRFRAC;
        s.FIXPF = saved.FIXPF;
        say(s, bell("RUN COMMAND CANCELLED."));
        say(s, " ANY CHANGE TO CAPACITY OR PEAKING FACTORS SINCE RUN ENTERED ");
        say(s, "  WILL BE DISREGARDED.");
        return;
    }

    resetResults(s);
    UNITLS(s);
    analyse(s, w.IANTYP);
}

}  // namespace gravo
