// The units listing, the flow evaluation criteria listing and the records of
// a peaking curve or equation, shared by start-up, RUN, LIST and BATCH.
#pragma once

#include <array>

#include "core/state.h"

namespace gravo {

// Lists the units of each class of quantity on the console.
void UNITLS(State& s);

// Lists the flow evaluation criteria on unit IU (LUCON or LUREP).
void CRITLS(State& s, int IU);

// Writes the two records of a peaking curve on unit IU: the populations POP
// and the factors FAC of points 1..COUNT, each point in a column of nine. The
// heading above them is the caller's, since RUN and the report word it apart.
void writePeakingCurve(State& s, int IU, const std::array<float, NPEAK + 1>& POP,
                       const std::array<float, NPEAK + 1>& FAC, int COUNT);

// Writes the peaking equation of coefficients FAC 1..6 on unit IU as a
// fraction of two terms, with its heading and the blank records around it.
void writePeakingEquation(State& s, int IU, const std::array<float, NPEAK + 1>& FAC);

}  // namespace gravo
