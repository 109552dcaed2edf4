// Depth and velocity by Manning's formula, capacity under the flow evaluation
// criteria, and the capacity and redesign step of one conduit. Everything here
// computes in feet and cubic feet per second with the English Manning
// constant 1.49 (the one writing of the formula is manning, in section.cpp);
// the capacity step converts the stored dimensions before and the results after. The exponents are part of
// the definition of a capacity: 0.667 of the hydraulic radius (0.6667 in the circle at a depth fraction)
// and 2.67 of the diameter in the full-pipe formula, not 2/3 and 8/3.
#include "hydraulics/calvel.h"

#include <cfloat>
#include <cmath>

#include "core/output.h"
#include "hydraulics/section.h"
#include "hydraulics/shape_geometry.h"
#include "platform/format.h"

namespace gravo {

namespace {

// Allowed fraction for a conduit of size X under the criteria of class IC.
// Point i covers the sizes from the threshold of point i - 1 (0 for the first
// point) up to, not including, its own threshold, where a threshold of 0 (the
// row's end mark) stands for every larger size up to 5000. Points after the
// end mark are not part of the row: they may hold what an earlier, longer row
// left there. A size no point covers takes the last point's fraction.
float fraction(const State& s, float X, int IC) {
    const int last = [&] {
        for (int i = 1; i <= NCRIT; ++i)
            if (s.CRDIAM[IC][i] == 0.0f) return i;
        return NCRIT;
    }();
    for (int i = 1; i <= last; ++i) {
        const float lower = i == 1 ? 0.0f : s.CRDIAM[IC][i - 1];
        const float upper = s.CRDIAM[IC][i] == 0.0f ? 5000.0f : s.CRDIAM[IC][i];
        if (lower <= X && X < upper) return s.CRFRAC[IC][i];
    }
    return s.CRFRAC[IC][last];
}

void noCapacity(State& s, int J) {
    say(s, " CONDUIT " + A(8, s.UPNODE[J]) + " HAS NO PUMP, BUT UPSTREAM ELEVATION IS LESS THAN");
    say(s, "  DOWNSTREAM ELEVATION.  NO FLOW CALCULATIONS WILL BE MADE FOR THIS PIPE.");
    say(s, "  THIS CONDUIT WILL HAVE ZERO CAPACITY AND VELOCITY ON OUTPUT LISTINGS.");
}

void tooSmall(State& s, int J) {
    say(s, " DIMENSIONS FOR CONDUIT " + A(8, s.UPNODE[J]) + " MUST BE INCREASED MORE THAN 500%");
    say(s, " FOR THIS CONDUIT, VELOCITY AND NEW CAPACITY WILL SET TO ZERO.");
}

}  // namespace

float fitFloat(float v) {
    if (std::isnan(v)) return 0.0f;
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return v;
}

void CALVEL(float Q, float XN, float S, float RISE, float SPAN, float BOT, float& DEPTH, float& V,
            int16_t ISHAPE, float& RATIO, CVTRCE* trace) {
    if (trace) trace->N = 0;
    if (Q < 0.001f) {
        V = 0.0f;
        return;
    }
    float Y;
    switch (ISHAPE) {
        case CIRC:
        case RECT:
            Y = RISE / 2.0f;
            break;
        case OBLO:
            Y = SPAN / 2.0f + RISE;
            break;
        default:
            Y = RISE * 0.667f;
    }
    const float HF = fullHeight(ISHAPE, RISE, SPAN);
    const float rootS = std::sqrt(S);  // the same at every trial

    for (int n = 1;; ++n) {
        float AREA, WP, HR;
        wetSection(ISHAPE, Y, RISE, SPAN, BOT, AREA, WP, HR);
        const float QN = manning(AREA, HR, rootS, XN);
        if (trace) {
            trace->N = static_cast<int16_t>(n);
            trace->Y[n] = Y;
            trace->QN[n] = QN;
        }
        if (std::fabs(QN / Q - 1.0f) <= 0.01f || n == MAXTRY) {
            DEPTH = Y;
            V = AREA > 0.0f ? Q / AREA : 0.0f;
            RATIO = HF > 0.0f ? DEPTH / HF : 0.0f;
            return;
        }
        // Half the relative discharge error applied to the depth: a section
        // that carries too much is lowered, one that carries too little raised.
        const float DY = (QN / Q - 1.0f) * Y;
        float next = Y - DY / 2.0f;
        // A circle's depth above its crown is lowered to just below it by
        // GEOCIR at the next trial, so it stays within (0, diameter].
        if (!(next > 0.0f)) next = Y / 2.0f;
        Y = next;
        DEPTH = Y;
    }
}

float CAPAC(const State& s, float RISE, float SPAN, float BOT, float XN, float S, int16_t ISHAPE,
            int16_t ICLASS) {
    // The size by which the criteria are looked up is the first dimension
    // back in the data set's dimension unit.
    const float X = s.IUNITS[3] == 2 ? RISE * 30.48f : RISE * 12.0f;
    const int KC = s.ICRIT[ICLASS];
    const float F = fraction(s, X, ICLASS);

    float cap;
    float A, P, R;
    if (ISHAPE == CIRC) {
        if (KC == 2) {
            float y = RISE * F;
            GEOCIR(y, RISE, A, P, R);
            cap = manning(A, R, std::sqrt(S), XN, 0.6667f);
        } else {
            // Manning's formula for the circle flowing full with its area and
            // hydraulic radius folded into the diameter, Q = (0.463 / n)
            // D^2.67 S^(1/2), a textbook form with constants of its own.
            cap = std::pow(RISE, 2.67f) * std::sqrt(S) * F * 0.463f / XN;
        }
    } else {
        float y = fullHeight(ISHAPE, RISE, SPAN);
        if (KC == 2) y = y * F;
        wetSection(ISHAPE, y, RISE, SPAN, BOT, A, P, R);
        cap = manning(A, R, std::sqrt(S), XN);
        if (KC != 2) cap = cap * F;
    }
    return std::isfinite(cap) ? cap : 0.0f;
}

void capacityStep(State& s, int J) {
    // The conduit's entries, each looked up once.
    float& capOld = s.CAPOLD[J];
    float& capNew = s.CAPNEW[J];
    float& vel = s.VEL[J];
    float& qtot = s.QTOT[J];
    const float S = s.SLOPE[J];
    const float xmann = s.XMANN[J];
    const int16_t shape = s.ISHAPE[J];
    const int16_t riseJ = s.RISE[J], spanJ = s.SPAN[J], botJ = s.BOT[J];
    const int32_t pump = s.IPUMP[J];
    const float toFeet = s.CONV[s.IUNITS[3]][3] / 12.0f;
    const float rise = riseJ * toFeet;
    const float span = spanJ * toFeet;
    const float bot = botJ * toFeet;
    const float flowOut = s.CONV[s.IUNITS[5]][5];
    float depth = 0.0f, ratio = 0.0f;

    capOld = capNew = vel = 0.0f;
    if (S > 0.0f) capOld = CAPAC(s, rise, span, bot, xmann, S, shape, 1);
    // The pump capacity was read as a 4-byte real, so it is a float exactly.
    if (pump > 0) capOld = static_cast<float>(pump) * s.CONV[s.IUNITS[4]][4] / 646272.0f;

    bool carried = true;  // false when even 500 % is not enough
    if (capOld == 0.0f) {
        noCapacity(s, J);
    } else {
        capNew = capOld;
        if (pump > 0) {
            // A force main: the pump sets the flow, there is no velocity.
        } else if (qtot <= capOld) {
            CALVEL(qtot, xmann, S, rise, span, bot, depth, vel, shape, ratio);
        } else {
            // Every dimension grows by the same percentage, so the shape keeps
            // its proportions; the new conduit is judged by the class-2
            // criteria at its own size.
            carried = false;
            for (int M = 1; M <= 100 && !carried; ++M) {
                // M is at most 100, exact as a float.
                const float scale = s.CONV[s.IUNITS[3]][3] * (1.0f + static_cast<float>(M) * 0.05f) / 12.0f;
                const float r = riseJ * scale;
                const float sp = spanJ * scale;
                const float b = botJ * scale;
                s.NEWDIM[J] = static_cast<int16_t>(5 * M);
                capNew = CAPAC(s, r, sp, b, xmann, S, shape, 2);
                if (qtot <= capNew) {
                    CALVEL(qtot, xmann, S, r, sp, b, depth, vel, shape, ratio);
                    carried = true;
                }
            }
            if (!carried) {
                tooSmall(s, J);
                capNew = 0.0f;
                vel = 0.0f;
            }
        }
    }
    if (carried) {
        capNew = fitFloat(capNew / flowOut);
        vel = fitFloat(vel / s.CONV[s.IUNITS[2]][2]);
    }
    qtot = fitFloat(qtot / flowOut);
    capOld = fitFloat(capOld / flowOut);
}

}  // namespace gravo
