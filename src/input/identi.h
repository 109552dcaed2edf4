// The token reader: every typed answer reaches the commands through IDENTI,
// one token per call. A refused token stays pending for the next call.
#pragma once

#include <cstdint>
#include <string>

#include "core/state.h"

namespace gravo {

// Token kinds, asked for (KIND) and found (ITYPE).
enum : int16_t {
    TK_REFUSED = 0,
    TK_KEYWORD = 1,
    TK_INTEGER = 2,
    TK_REAL = 3,
    TK_PAIR = 4,
    TK_NAME = 5,
    TK_ANY = 6,      // request only
    TK_DISCARD = 7,  // request only: throw away the rest of the typed line
    TK_WORD = 8,     // the word given by the caller
};

// The keyword table: 36 four-character words and their codes.
extern const std::array<std::string, NKEY + 1> KEYTAB;
extern const std::array<int16_t, NKEY + 1> KEYCOD;

// Reads, classifies and judges one token (see the token kinds above). On
// acceptance IVAL, VALUE and ITYPE describe the token; on refusal they are 0,
// real 0.0 and 0, and the token is kept. WORD is used only with KIND 8.
// Ends the run through ENDINP when console input is exhausted.
void IDENTI(State& s, int16_t& IVAL, Cell& VALUE, int16_t KIND, int16_t& ITYPE,
            const std::string& WORD = "    ");

}  // namespace gravo
