// Loading a data file: what GRAVO's start-up does once the name is typed, and
// what gravo-export does with the name on its command line. It stands on this
// floor, above the reader and the structure, for the criteria listing shown
// between the two.
#pragma once

#include <string>

#include "core/state.h"

namespace gravo {

// Opens the data file NAME (FILENM := its first 20 characters),
// reads it, lists the flow evaluation criteria on the console, builds the
// network structure and marks the analysis order out of date (IREORD = 1).
// Tables that grow (gravo-export) are sized to the file's conduits and
// outfalls before the structure is built. The file stays open. False, with nothing written, when NAME cannot
// be opened; a fatal stop of the reader or of the structure ends the run through finishRun.
bool loadDataFile(State& s, const std::string& name);

}  // namespace gravo
