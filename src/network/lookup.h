// The name index IHASH: from an upstream manhole name to its slot.
#pragma once

#include <cstdint>
#include <string>

#include "core/state.h"

namespace gravo {

// What LOOKUP does with the name it is given.
enum class LookupMode : int16_t {
    FIND = 1,    // find
    INSERT = 2,  // find, or insert with the slot given in INDEX
    DELETE = 3,  // find and delete
};

// NAME is 8 characters, right-justified as in UPNODE.
void LOOKUP(State& s, const std::string& NAME, LookupMode MODE, Slot& INDEX, bool& FOUND);

// The three modes one by one. findName gives NAME's slot, 0 when it is not
// in the index; deleteName the same, marking its entry deleted; insertName
// the slot that holds NAME afterwards: the one it already had, or INDEX once
// it is recorded for it, or 0 when the index has no room for it even rebuilt.
Slot findName(State& s, const std::string& NAME);
Slot deleteName(State& s, const std::string& NAME);
Slot insertName(State& s, const std::string& NAME, Slot INDEX);

// Key of a name in the index of 1097 entries: the sum of its eight character
// codes (blanks past its end) weighted 1, 2, 4, ..., 128. classicKeyPlain is
// that sum term by term; classicKey gives the same value faster.
int32_t classicKeyPlain(const std::string& name);
int32_t classicKey(const std::string& name);

// Rebuilds IHASH from UPNODE of every occupied slot.
void rehash(State& s);

}  // namespace gravo
