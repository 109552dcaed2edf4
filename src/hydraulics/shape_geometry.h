// GEOCIR, GEOTRP, GEOOBL and GEOHRS: cross-section geometry of the six
// conduit shapes, their flow area, wetted perimeter and hydraulic radius at a
// given depth. The depth solver CALVEL and the capacity function CAPAC call
// these once per depth they try.
#pragma once

namespace gravo {

// Every length is in one unit (the callers pass feet); areas come back in
// that unit squared. Each routine returns the flow area A, the wetted
// perimeter P and the hydraulic radius R = A / P; a section with no wetted
// perimeter has R = 0. Nothing else is read or written.

// Circle of diameter D filled to depth Y. A depth at or above the crown is
// lowered to D - 1.0E-6 in the caller's variable, so a full pipe has its
// full area without the formula's square root of zero; a depth of 0 or less,
// or a diameter of 0 or less, is an empty section (A = P = R = 0).
void GEOCIR(float& Y, float D, float& A, float& P, float& R);

// Open trapezoid of bottom width B whose sides rise Z horizontal per vertical
// (Z = 0 a rectangle, B = 0 a triangle), at depth Y. It has no top, so the
// perimeter never includes one, however deep the water.
void GEOTRP(float Y, float B, float Z, float& A, float& P, float& R);

// Oblong: semicircular invert and crown of radius Q joined by vertical walls
// of height H, at depth Y; full from 1.0E-4 below the crown up.
void GEOOBL(float H, float Q, float Y, float& A, float& P, float& R);

// Horseshoe as modelled here: flat invert of width 2Q, vertical walls of
// height H, semicircular crown of radius Q, at depth Y; full above 0.999 of
// its height H + Q.
void GEOHRS(float H, float Q, float Y, float& A, float& P, float& R);

}  // namespace gravo
