// The peaking table as RUN settles it before the analysis: the copy shown for
// confirmation, what FIXED makes of it and what YES stores. RUN's questions
// and gravo-export's analysis both call these, so that the two never settle
// the table apart.
#pragma once

#include <array>
#include <cstdint>

#include "core/state.h"

namespace gravo {

// A working copy of the peaking table: populations and factors (the six
// coefficients of an equation in the factors), slots 1..NPEAK.
using PeakPoints = std::array<float, NPEAK + 1>;

// Average dry weather flow is not peaked: for IANTYP 1 the factor of the
// run, FIXPF, becomes 1.0 throughout and false is returned. True for the
// types that are peaked, whose peaking table is still to be settled.
bool needsPeaking(State& s, int16_t IANTYP);

// A fresh copy of the stored table into POP and FAC, and into COUNT the
// points shown of it: the six coefficients of an equation, or a curve up to
// its last point with a factor (six when no point has one).
void copyPeakingTable(const State& s, PeakPoints& POP, PeakPoints& FAC, int& COUNT);

// FIXED and a factor F: F is the factor of this run at once, and stays in
// force for the analysis even when a curve is entered afterwards. The curve
// shown becomes the flat one of F, two points, so that what YES stores is
// what was shown and no point of the older curve is left after population
// 500000 out of order. RUN offers FIXED only beside a curve; with an equation
// in force only the factor is set and the coefficients stay as they are.
void fixPeakingFactor(State& s, PeakPoints& POP, PeakPoints& FAC, int& COUNT, float F);

// YES: the table keeps exactly the points that were confirmed, POP and FAC
// 1..COUNT (the six coefficients of an equation); the points beyond them are
// cleared, so no point of an older curve is left behind the new one.
void storePeakingTable(State& s, const PeakPoints& POP, const PeakPoints& FAC, int COUNT);

}  // namespace gravo
