// A conduit's section as a whole: its geometry at any depth by shape, its
// full height, its Manning capacity and velocity flowing full, and the normal
// depth at which it carries a given flow. The analysis (CALVEL, CAPAC) and
// the design checks of gravo-export take their figures from here, so that
// both judge a section by one geometry.
#pragma once

#include <cstdint>

namespace gravo {

// The section of shape ISHAPE filled to depth Y: area A, perimeter P and
// hydraulic radius R, by GEOCIR, GEOTRP, GEOOBL or GEOHRS. A circle may
// lower Y to just below its crown. An unknown shape is an empty section.
// Lengths in one unit (feet), areas in that unit squared.
void wetSection(int16_t ISHAPE, float& Y, float RISE, float SPAN, float BOT, float& A, float& P, float& R);

// Full height of the section: the walls and the two semicircles of an
// oblong, the walls and the crown of a horseshoe, the rise of the others
// (for the open channels RECT, TRAP and TRIA the depth at which they are
// taken as full).
float fullHeight(int16_t ISHAPE, float RISE, float SPAN);

// Manning's formula in English units, Q = (1.49 / n) A R^P S^(1/2): the
// discharge (cfs) of a section of area A (square feet) and hydraulic radius R
// (feet) with coefficient XN, given the root of the slope ROOTS (a solver
// takes it once for all its trials). P is the analysis's power of the
// hydraulic radius, 0.667 (0.6667 in a circle's capacity at a fraction of its
// depth), not 2/3: it is part of the definition of a capacity. Worked in
// single precision in the order the formula reads, so every figure of the
// analysis and of the checks comes out to the same last bit.
float manning(float A, float R, float ROOTS, float XN, float P = 0.667f);

// Manning discharge (cfs) of the section filled to depth Y, with the
// analysis's constants: 1.49 and the hydraulic radius to the power 0.667.
float manningFlow(int16_t ISHAPE, float Y, float RISE, float SPAN, float BOT, float XN, float S);

// The section flowing full (closed shapes to their crown, open channels to
// depth RISE): discharge Q (cfs), area A (square feet) and velocity V = Q / A
// (ft/s). All 0 when the section carries nothing: a slope that is not
// positive, a Manning coefficient that is not, or an empty section.
struct FullFlow {
    double Q = 0.0, A = 0.0, V = 0.0;
};
FullFlow fullFlow(int16_t ISHAPE, float RISE, float SPAN, float BOT, float XN, float S);

// Uniform flow of Q (cfs) in the section: the normal depth (feet), that
// depth over the full height, and the mean velocity there (ft/s). Found only
// when 0 <= Q <= FULL, the section's full discharge (fullFlow): the depth is
// then the lowest at which the section carries Q, to a millionth of its
// height. A flow of 0 runs at depth 0 with velocity 0.
struct NormalFlow {
    bool found = false;
    double depth = 0.0, ratio = 0.0, V = 0.0;
};
NormalFlow normalFlow(double Q, double FULL, int16_t ISHAPE, float RISE, float SPAN, float BOT, float XN,
                      float S);

}  // namespace gravo
