// HALT and TITLE: HALT ends the run after confirmation; TITLE replaces the
// data set's title.
#pragma once

#include "core/state.h"

namespace gravo {

void HALT(State& s);
void TITLE(State& s);

}  // namespace gravo
