// The units listing (console only), the flow evaluation criteria listing and
// the peaking curve and equation records (console or report). Start-up, RUN,
// LIST and BATCH call them; none changes a table.
#include "hydraulics/unitcrit.h"

#include <array>
#include <string>

#include "core/output.h"
#include "platform/format.h"

namespace gravo {

namespace {

// Unit words, numbered 1..16; a listing field narrower than eight columns
// shows the leading characters of its word.
const std::array<std::string, 17> UNITWD = {
    "",         "FEET    ", "METERS  ", "INCHES  ", "CMS     ", "GALLONS ",
    "LITERS  ", "GAL     ", "LIT     ", "MI      ", "KM      ", "MILES   ",
    "KILOMTRS", "CFS     ", "L/SEC   ", "FT/SEC  ", "M/SEC   ",
};

const std::array<std::string, 3> ROWLAB = {"", "EXISTING RUNS:          ", "NEW OR REDESIGNED RUNS: "};

const std::array<std::string, 3> CRITXT = {"", "FRACTION OF FULL FLOW VOLUME ",
                                           "FRACTION OF FULL FLOW DEPTH  "};

}  // namespace

void UNITLS(State& s) {
    const int elev = unitChoice(s.IUNITS[1]);
    const int len = unitChoice(s.IUNITS[2]);
    const int xsec = unitChoice(s.IUNITS[3]);
    const int vol = unitChoice(s.IUNITS[4]);
    const int flow = unitChoice(s.IUNITS[5]);

    say(s, "");
    say(s, "");
    say(s, " UNITS BEING USED BY GRAVO");
    say(s, "  LENGTH              " + A(8, UNITWD[len]) + "       INFILTRATION RATE          " +
               A(3, UNITWD[6 + vol]) + "/DAY/" + A(2, UNITWD[8 + len]));
    say(s, "  ELEVATIONS          " + A(8, UNITWD[elev]) + "       UPSTREAM PIPES             " +
               A(8, UNITWD[10 + len]));
    say(s, "  XSEC DIMENSIONS     " + A(8, UNITWD[2 + xsec]) + "       CALCULATED FLOWS AND CAP   " +
               A(8, UNITWD[12 + flow]));
    say(s, "  ENTERING FLOWS      " + A(3, UNITWD[4 + vol]) + "/DAY        VELOCITY                   " +
               A(8, UNITWD[14 + len]));
}

void CRITLS(State& s, int IU) {
    // M(J): the first point of row J whose threshold is 0, the end mark of the
    // row; 0 when all NCRIT thresholds are set.
    int M[3] = {0, 0, 0};
    for (int j = 1; j <= 2; ++j)
        for (int i = 1; i <= NCRIT; ++i)
            if (s.CRDIAM[j][i] == 0.0f) {
                M[j] = i;
                break;
            }

    writeRecord(s, IU, " FLOW EVALUATION CRITERIA");
    for (int j = 1; j <= 2; ++j) {
        const std::string head = "   " + A(24, ROWLAB[j]) + A(29, CRITXT[s.ICRIT[j] == 2 ? 2 : 1]);
        if (M[j] == 1) {
            writeRecord(s, IU, head + "OF " + F(5, 2, s.CRFRAC[j][1]));
            continue;
        }
        // A row with no end mark shows all its points: every fraction with
        // the threshold below which it applies, and no fraction for sizes
        // above the last threshold, since the row names none.
        const int nfrac = M[j] == 0 ? NCRIT : M[j];
        const int ndiam = M[j] == 0 ? NCRIT : M[j] - 1;
        std::string frac = "      FRACTION    ";
        for (int i = 1; i <= nfrac; ++i) frac += F(5, 2, s.CRFRAC[j][i]);
        std::string diam = "      FOR DIAM <   ";
        for (int i = 1; i <= ndiam; ++i) diam += F(5, 0, s.CRDIAM[j][i]);
        writeRecord(s, IU, head);
        writeRecord(s, IU, frac);
        writeRecord(s, IU, diam);
    }
    writeRecord(s, IU, " ");
}

void writePeakingCurve(State& s, int IU, const std::array<float, NPEAK + 1>& POP,
                       const std::array<float, NPEAK + 1>& FAC, int COUNT) {
    std::string pops = "    POPULATION ";
    std::string facs = "        FACTOR";
    for (int i = 1; i <= COUNT; ++i) {
        pops += F(9, 0, POP[i]);
        facs += F(9, 2, FAC[i]);
    }
    writeRecord(s, IU, pops);
    writeRecord(s, IU, facs);
}

void writePeakingEquation(State& s, int IU, const std::array<float, NPEAK + 1>& FAC) {
    // One term: C1 + C2 * (POP IN 000'S) ** C3, from coefficient C1 = FAC[c].
    const auto term = [&](int c) {
        return "    " + F(6, 2, FAC[c]) + " + " + F(6, 2, FAC[c + 1]) + " * (POP IN 000'S) **" +
               F(6, 2, FAC[c + 2]);
    };
    writeRecord(s, IU, "");
    writeRecord(s, IU, "");
    writeRecord(s, IU, " PEAKING FACTOR EQUATION IS ");
    writeRecord(s, IU, "");
    writeRecord(s, IU, term(1));
    writeRecord(s, IU, "    " + std::string(43, '-'));
    writeRecord(s, IU, term(4));
    writeRecord(s, IU, "");
}

}  // namespace gravo
