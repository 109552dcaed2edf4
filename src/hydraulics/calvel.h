// The depth and velocity solver CALVEL, the capacity function CAPAC and the
// capacity step of one conduit (capacity under the flow evaluation criteria,
// velocity, and enlargement in 5 % steps). The analysis pass calls capacityStep for
// each conduit once its design flow is known.
#pragma once

#include <array>
#include <cstdint>

#include "core/state.h"

namespace gravo {

// Shape codes, the positions of the names in SHAPNM.
constexpr int16_t CIRC = 1, RECT = 2, OBLO = 3, TRAP = 4, TRIA = 5, HORS = 6;

// CALVEL gives up after this many trial depths and keeps the last one.
constexpr int MAXTRY = 100;

// The trial depths CALVEL tried and the discharge at each, for looking into a
// solution; N = 0 when it returned without trying any.
struct CVTRCE {
    int16_t N = 0;
    std::array<float, MAXTRY + 1> Y{};   // trial depth n, feet (entry 0 unused)
    std::array<float, MAXTRY + 1> QN{};  // Manning discharge at trial depth n, cfs
};

// Depth at which the flow Q (cfs) runs in the section under uniform flow by
// Manning's formula (n = XN, slope S; RISE, SPAN, BOT in feet, shape ISHAPE),
// and the mean velocity V (ft/s) there. DEPTH is the depth found (feet) and
// RATIO that depth over the full height of the section. A flow below 0.001
// cfs gives V = 0 and leaves DEPTH and RATIO as they were. A trial depth is
// accepted when its discharge is within 1 % of Q; after MAXTRY trials the
// last one is kept. A circle's trial depth stays within (0, diameter]; the
// open sections (RECT, TRAP, TRIA) may be filled to any depth. When TRACE is
// given it receives the trial depths.
void CALVEL(float Q, float XN, float S, float RISE, float SPAN, float BOT, float& DEPTH, float& V,
            int16_t ISHAPE, float& RATIO, CVTRCE* trace = nullptr);

// The flow (cfs) that the section (RISE, SPAN, BOT in feet, shape ISHAPE,
// Manning n XN, slope S) may carry under the flow evaluation criteria of
// class ICLASS (1 existing conduits, 2 new ones): a fraction of its full-flow
// capacity or the capacity at a fraction of its full depth, the fraction
// looked up by the size RISE in the data set's dimension unit. A size that no
// point of the row covers takes the fraction of the row's last point. A
// section whose capacity is not a finite number (a Manning coefficient of 0,
// dimensions of 0 or less) carries nothing: the result is 0.
float CAPAC(const State& s, float RISE, float SPAN, float BOT, float XN, float S, int16_t ISHAPE,
            int16_t ICLASS);

// The capacity step of conduit J, whose design flow QTOT(J) is in cfs: sets
// CAPOLD, CAPNEW and VEL, and NEWDIM when the conduit is enlarged, and leaves
// QTOT, CAPOLD, CAPNEW in the output flow unit and VEL in the output velocity
// unit. A force main keeps its pump capacity as both capacities and no
// velocity. A gravity conduit without positive capacity, and one that even
// 500 % enlargement cannot make carry its flow, are reported on the console.
void capacityStep(State& s, int J);

// A computed value as the tables hold it: NaN as 0, an overflow as the
// largest single-precision value of its sign, so that no result is infinite.
float fitFloat(float v);

}  // namespace gravo
