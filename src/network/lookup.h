// The name index IHASH: from an upstream manhole name to its slot.
#pragma once

#include <cstdint>
#include <string>

#include "core/state.h"

namespace gravo {

enum : int16_t {
    LK_FIND = 1,    // find
    LK_INSERT = 2,  // find, or insert with the slot given in INDEX
    LK_DELETE = 3,  // find and delete
};

// NAME is 8 characters, right-justified as in UPNODE.
void LOOKUP(State& s, const std::string& NAME, int16_t MODE, Slot& INDEX, bool& FOUND);

// Key of a name in the index of 1097 entries: the sum of its eight character
// codes (blanks past its end) weighted 1, 2, 4, ..., 128. classicKeyPlain is
// that sum term by term; classicKey gives the same value faster.
int32_t classicKeyPlain(const std::string& name);
int32_t classicKey(const std::string& name);

// Rebuilds IHASH from UPNODE of every occupied slot.
void rehash(State& s);

}  // namespace gravo
