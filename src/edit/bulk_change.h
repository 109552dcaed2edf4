// VALCHG, the bulk value changes INFIL, MANNING and FPC: one new value for many
// conduits at once. The command loop calls VALCHG with the value to change after
// reading the command word; the rest may follow on the same line.
#pragma once

#include <cstdint>

#include "core/state.h"

namespace gravo {

// Which value a bulk change sets, by the command word typed.
enum class BulkValue : int16_t { INFIL = 1, MANNING = 2, FPC = 3 };

// ICMD INFIL changes INFILT, MANNING XMANN, FPC FPC, of the conduits designated by a
// subsystem or by a manhole (ALL, DEFAULT or NOT DEFAULT: the conduits of
// the subsystem or those draining into the manhole, all or only those that
// do or do not hold their subsystem's default), of the one conduit leaving a
// manhole (ONLY, or the name of its downstream manhole), or of the whole
// network (not for MANNING). The subsystem defaults are never changed. A
// force main keeps its infiltration rate of 0. A cancel or refusal changes
// nothing.
void VALCHG(State& s, BulkValue ICMD);

}  // namespace gravo
