// IDENTI, the token reader: every typed answer reaches the commands through IDENTI,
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

// The codes of the keyword table, named by their words. Commands, answers
// and LIST's words; YES and NO are not keywords.
enum : int16_t {
    KW_ADD = 1,
    KW_DELE = 2,
    KW_REVI = 3,
    KW_LIST = 4,
    KW_RUN = 8,
    KW_HALT = 9,
    KW_CANC = 10,
    KW_ERRO = 11,
    KW_DONE = 12,
    KW_STOR = 13,
    KW_TITL = 14,
    KW_POPU = 20,
    KW_UPP = 21,
    KW_FLOW = 22,
    KW_DOWN = 23,
    KW_INFL = 24,
    KW_LENG = 25,
    KW_XSEC = 26,
    KW_PUMP = 27,
    KW_SUBS = 28,
    KW_ROOT = 29,
    KW_NEW = 30,
    KW_VELO = 31,
    KW_OUTP = 32,
    KW_INPU = 33,
    KW_MANN = 34,
    KW_INFI = 35,
    KW_FPC = 36,
    KW_SLOP = 37,
    KW_ALL = 50,
    KW_UPST = 51,
    KW_ONLY = 52,
    KW_BATC = 53,
    KW_HELP = 54,
    KW_VERB = 55,
    KW_NOVE = 56,
};

// The keyword table: 36 four-character words and their codes.
extern const std::array<std::string, NKEY + 1> KEYTAB;
extern const std::array<int16_t, NKEY + 1> KEYCOD;

// Reads, classifies and judges one token (see the token kinds above). On
// acceptance IVAL, VALUE and ITYPE describe the token; on refusal they are 0,
// real 0.0 and 0, and the token is kept. WORD is used only with KIND 8.
// Ends the run through endOfInput when console input is exhausted.
void IDENTI(State& s, int16_t& IVAL, Cell& VALUE, int16_t KIND, int16_t& ITYPE,
            const std::string& WORD = "    ");

}  // namespace gravo
