// DELETE: removes one conduit, named by its upstream manhole, after a YES/NO
// confirmation. The command loop calls it when the word DELETE is read.
#pragma once

#include "core/state.h"

namespace gravo {

// Unlinks the conduit from the conduit it discharges into. Its upstream
// manhole stays as an outfall when conduits still drain into it, else its
// slot is freed; an outfall left with nothing draining into it disappears.
// Sets IREORD. A refusal or NO leaves every table as it was.
void DELETE(State& s);

}  // namespace gravo
