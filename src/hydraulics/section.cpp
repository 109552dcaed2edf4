// Section geometry by shape, full-flow figures and the normal depth.
#include "hydraulics/section.h"

#include <cmath>

#include "hydraulics/calvel.h"
#include "hydraulics/shape_geometry.h"

namespace gravo {

namespace {

// Side slope of a trapezoid or triangle: horizontal per vertical on each side.
float sideSlope(float RISE, float SPAN, float BOT) {
    return (SPAN - BOT) / (RISE * 2.0f);
}

}  // namespace

void wetSection(int16_t ISHAPE, float& Y, float RISE, float SPAN, float BOT, float& A, float& P, float& R) {
    switch (ISHAPE) {
        case CIRC:
            GEOCIR(Y, RISE, A, P, R);
            return;
        case RECT:
            GEOTRP(Y, SPAN, 0.0f, A, P, R);
            return;
        case OBLO:
            GEOOBL(RISE, SPAN, Y, A, P, R);
            return;
        case TRAP:
        case TRIA:
            GEOTRP(Y, BOT, sideSlope(RISE, SPAN, BOT), A, P, R);
            return;
        case HORS:
            GEOHRS(RISE, SPAN, Y, A, P, R);
            return;
        default:
            A = P = R = 0.0f;
    }
}

float fullHeight(int16_t ISHAPE, float RISE, float SPAN) {
    if (ISHAPE == OBLO) return SPAN * 2.0f + RISE;
    if (ISHAPE == HORS) return RISE + SPAN;
    return RISE;
}

float manning(float A, float R, float ROOTS, float XN, float P) {
    return std::pow(R, P) * ROOTS * A * 1.49f / XN;
}

float manningFlow(int16_t ISHAPE, float Y, float RISE, float SPAN, float BOT, float XN, float S) {
    float A, P, R;
    wetSection(ISHAPE, Y, RISE, SPAN, BOT, A, P, R);
    return manning(A, R, std::sqrt(S), XN);
}

FullFlow fullFlow(int16_t ISHAPE, float RISE, float SPAN, float BOT, float XN, float S) {
    FullFlow f;
    if (!(S > 0.0f) || !(XN > 0.0f)) return f;
    float Y = fullHeight(ISHAPE, RISE, SPAN), A, P, R;
    wetSection(ISHAPE, Y, RISE, SPAN, BOT, A, P, R);
    const double Q = manning(A, R, std::sqrt(S), XN);
    if (!(A > 0.0f) || !std::isfinite(Q) || !(Q > 0.0)) return f;
    f.Q = Q;
    f.A = A;
    f.V = Q / A;
    return f;
}

NormalFlow normalFlow(double Q, double FULL, int16_t ISHAPE, float RISE, float SPAN, float BOT, float XN,
                      float S) {
    NormalFlow n;
    if (!(Q >= 0.0) || !(FULL > 0.0) || Q > FULL) return n;
    n.found = true;
    if (Q == 0.0) return n;
    // Below the depth sought the section carries less than Q, and from there
    // up to the full height at least Q (a circle carries more just below its
    // crown than full), so the interval that keeps the one crossing narrows
    // to it: by false position, the end that stays put weighted down
    // (Illinois), which needs a handful of trials where halving needs twenty.
    const float HF = fullHeight(ISHAPE, RISE, SPAN);
    double lo = 0.0, hi = HF, flo = -Q, fhi = FULL - Q;
    int kept = 0;  // which end stayed put at the last trial: -1 low, 1 high
    for (int n = 0; n < 200 && hi - lo > HF * 1.0e-6; ++n) {
        double mid = lo - flo * (hi - lo) / (fhi - flo);
        if (!(mid > lo && mid < hi)) mid = (lo + hi) / 2.0;
        const double f = manningFlow(ISHAPE, static_cast<float>(mid), RISE, SPAN, BOT, XN, S) - Q;
        if (f < 0.0) {
            lo = mid;
            flo = f;
            if (kept == 1) fhi /= 2.0;
            kept = 1;
        } else {
            hi = mid;
            fhi = f;
            if (kept == -1) flo /= 2.0;
            kept = -1;
            if (f == 0.0) break;
        }
    }
    float Y = static_cast<float>(hi), A, P, R;
    wetSection(ISHAPE, Y, RISE, SPAN, BOT, A, P, R);
    n.depth = hi;
    n.ratio = hi / HF;
    n.V = A > 0.0f ? Q / A : 0.0;
    return n;
}

}  // namespace gravo
