// The analysis pass of RUN and the manhole invert check RUN makes before its
// dialogue. Flows enter in the data set's volume unit per day; the pass turns
// each conduit's totals into a design flow in cubic feet per second and hands
// it to the capacity step, which leaves the results in the output units.
#include "hydraulics/analys.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <string>

#include "core/output.h"
#include "hydraulics/calvel.h"
#include "network/struct.h"
#include "platform/format.h"

namespace gravo {

namespace {

// The infiltration of one conduit, a real number of volume units per day,
// truncated toward zero. It is held within +-2**52 so that the sum of a
// thousand of them cannot overflow the 64-bit accumulated flow.
int64_t whole(float q) {
    constexpr float LIMIT = 4503599627370496.0f;  // 2**52
    if (std::isnan(q)) return 0;
    if (q > LIMIT) q = LIMIT;
    if (q < -LIMIT) q = -LIMIT;
    return static_cast<int64_t>(q);
}

// X ** C for the peaking equation; 0 ** C with C < 0 counts as 0.
float power(float X, float C) {
    if (X == 0.0f && C < 0.0f) return 0.0f;
    return std::pow(X, C);
}

}  // namespace

void checkInverts(State& s) {
    ORDNET(s);
    if (!s.SLOPMD) {
        const float limit = s.IUNITS[1] == 2 ? 2.0f : 6.0f;
        // ORDNET leaves 0 in every position after the end mark, so the scan
        // ends there.
        for (int m = 1; m <= s.NORDER && s.IORDER[m] != 0; ++m) {
            const int j = s.IORDER[m];
            if (j < 0) continue;
            const int k = s.ITO[j];
            if (k == 0 || s.ITO[k] == 0 || s.IPUMP[j] > 0) continue;
            bool warned = false;
            if (s.DNELEV[j] < s.UPELEV[k]) {
                say(s, " WARNING.  NEGATIVE INVERT CHANGE THROUGH " + A(8, s.DNNODE[j]));
                warned = true;
            }
            if (s.DNELEV[j] - s.UPELEV[k] > limit) {
                say(s, " WARNING.  DROP THRUOGH MANHOLE " + A(8, s.DNNODE[j]) + " EXCEEDS " + F(4, 0, limit));
                warned = true;
            }
            if (warned) {
                say(s, "    CONDUIT FROM " + A(8, s.UPNODE[j]) + " TO " + A(8, s.DNNODE[j]) +
                           " HAS DNSTRM INVERT OF " + F(8, 2, s.DNELEV[j]));
                say(s, "    CONDUIT FROM " + A(8, s.UPNODE[k]) + " TO " + A(8, s.DNNODE[k]) +
                           " HAS UPSTRM INVERT OF " + F(8, 2, s.UPELEV[k]));
            }
        }
    }
    s.IREORD = 0;
}

void resetResults(State& s) {
    std::fill(s.QBASE.begin(), s.QBASE.end(), 0);
    std::fill(s.VEL.begin(), s.VEL.end(), 0.0f);
    std::fill(s.QTOT.begin(), s.QTOT.end(), 0.0f);
    // Only a redesign writes NEWDIM, so a conduit that this analysis does
    // not enlarge must not keep the percentage of an earlier one.
    std::fill(s.NEWDIM.begin(), s.NEWDIM.end(), int16_t{0});
    forSlotsInUse(s, [&s](Slot k) {
        if (!isBlank(s.UPNODE[k]) && !isBlank(s.DNNODE[k])) s.POPT[k] = s.IPOP[k];
    });
}

float peakingFactor(const State& s, float P) {
    float pf;
    if (s.PKEQN) {
        const auto& C = s.PKFAC;
        const float X = P / 1000.0f;
        pf = (C[1] + C[2] * power(X, C[3])) / (C[4] + C[5] * power(X, C[6]));
    } else {
        // The segment from point q - 1 to point q: q is the first point at or
        // above P, or the last point of the curve (a population of 0 after
        // the first point ends it), and at least 2.
        int q = 1;
        for (int p = 1; p <= NPEAK; ++p) {
            q = p;
            if (p >= 2 && p < NPEAK && s.PKPOP[p + 1] == 0.0f) break;
            if (P <= s.PKPOP[p]) break;
        }
        if (q == 1) q = 2;
        const float span = s.PKPOP[q] - s.PKPOP[q - 1];
        pf = span == 0.0f ? s.PKFAC[q] : s.PKFAC[q] + (s.PKFAC[q] - s.PKFAC[q - 1]) * (P - s.PKPOP[q]) / span;
        if (pf < 1.0f) pf = 1.0f;
    }
    return std::isfinite(pf) ? pf : 1.0f;
}

void analysisPass(State& s, int16_t IANTYP) {
    if (s.IREORD != 0) ORDNET(s);
    const float perMile = s.IUNITS[2] == 2 ? 1000.0f : 5280.0f;
    const float volume = s.CONV[s.IUNITS[4]][4];  // to gallons

    // Every slot table has MAXC + 1 entries, sized together; a conduit's slot
    // and the slot it discharges into are checked once against MAXC below,
    // which stands for a check of each entry they index.
    assert(s.QTOT.size() == static_cast<std::size_t>(s.MAXC) + 1);
    for (int m = 1; m <= s.NORDER; ++m) {
        const int j = s.IORDER[m];
        if (j == 0) break;
        if (j < 0) continue;  // a root entry
        assert(j <= s.MAXC);
        const auto entry = [j](auto& table) -> auto& {
            return table.data()[j];
        };

        // The conduit's entries, each looked up once.
        float& qtot = entry(s.QTOT);
        int64_t& qbase = entry(s.QBASE);
        const float popt = entry(s.POPT);
        const float pf = s.FIXPF > 0.0f ? s.FIXPF : peakingFactor(s, popt);
        // The rate was read as a 4-byte real, so it is a float exactly.
        if (IANTYP == 3)
            qbase += whole((entry(s.LENGTH) / perMile + entry(s.UPP)) * static_cast<float>(entry(s.INFILT)));
        qbase += entry(s.INFLOW);
        qtot = fitFloat(qtot + entry(s.IPOP) * entry(s.FPC));

        // The totals go on unpeaked, so that each conduit's factor is applied
        // once, to its own total, with the factor of its own population.
        const int k = entry(s.ITO);
        assert(k >= 0 && k <= s.MAXC);
        if (s.ITO.data()[k] > 0) {
            if (entry(s.IPUMP) == 0) {
                s.QTOT.data()[k] = fitFloat(s.QTOT.data()[k] + qtot);
                s.QBASE.data()[k] += qbase;
                s.POPT.data()[k] += popt;
            } else {
                s.QBASE.data()[k] += entry(s.IPUMP);
            }
        }

        // Every 64-bit sum lies well within a float's range; it is rounded to
        // the float precision in which the flows are worked.
        qtot = fitFloat((qtot * pf + static_cast<float>(qbase)) * volume / 646272.0f);
        capacityStep(s, j);
    }
}

void analyse(State& s, int16_t IANTYP) {
    analysisPass(s, IANTYP);
    s.IRUN = IANTYP;
    say(s, "");
    say(s,
        " ANALYSIS SUCCESSFUL." + std::string{BELL, ' '} + "  TO REVIEW RESULTS, USE BATCH OR LIST COMMAND.");
    say(s, "");
}

}  // namespace gravo
