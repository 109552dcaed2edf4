// Reading physical lines of the data file being loaded.
#pragma once

#include <string>

#include "core/state.h"

namespace gravo {

// Reads the next line of the data file, without its line end and with its
// tabs turned into blanks, and counts it in s.LINENO. False at end of file, on
// a read failure or when no file is open.
bool readDataLine(State& s, std::string& line);

}  // namespace gravo
