// MATCH, WHICH and SUFFIX: questions about the user's next answer, asked
// through the token reader: MATCH (is it this word, or a number), WHICH
// (which of these words), and the ordinal suffix of numbered messages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/state.h"

namespace gravo {

// True when the pending or next token is WORD (its first four characters) or,
// for the codes "LA=?", "FI=?", "RE=?", "PO=?", "RN=?", a keyword, an integer,
// a number, a digit pair or a name. A false answer costs no input.
bool MATCH(State& s, const std::string& WORD, int16_t& IVAL, Cell& VALUE);

// INDEX := the first K in IFIRST..ILAST for which MATCH(table[K-1]) is true;
// 0 when none is (the token then stays pending).
void WHICH(State& s, const std::vector<std::string>& table, int16_t IFIRST, int16_t ILAST, int16_t& INDEX);

// "ST  ", "ND  ", "RD  " or "TH  " by the last digit of N.
std::string SUFFIX(int N);

}  // namespace gravo
