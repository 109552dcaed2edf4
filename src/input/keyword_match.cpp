// Questions about the user's next answer. Every command dialogue asks them:
// because a refused token stays pending, a chain of MATCH calls examines one
// answer without reading further input until one of them accepts it.
#include "input/keyword_match.h"

#include <algorithm>

#include "input/token_reader.h"

namespace gravo {

namespace {

// The kind codes a caller may give in place of a literal word, with the kind
// each one asks of the token reader.
struct KindCode {
    const char* code;
    int16_t kind;
};
const KindCode KINDS[] = {
    {"LA=?", TK_KEYWORD}, {"FI=?", TK_INTEGER}, {"RE=?", TK_REAL}, {"PO=?", TK_PAIR}, {"RN=?", TK_NAME},
};

}  // namespace

bool MATCH(State& s, const std::string& WORD, int16_t& IVAL, Cell& VALUE) {
    std::string word = WORD;
    word.resize(4, ' ');
    int16_t kind = TK_WORD;
    for (const KindCode& k : KINDS) {
        if (word == k.code) {
            kind = k.kind;
            break;
        }
    }
    int16_t itype = 0;
    IDENTI(s, IVAL, VALUE, kind, itype, word);
    return itype != TK_REFUSED;
}

void WHICH(State& s, const std::vector<std::string>& table, int16_t IFIRST, int16_t ILAST, int16_t& INDEX) {
    INDEX = 0;
    int16_t ival = 0;
    Cell value;
    // Entries beyond the table are not there to be tried.
    const int last = std::min<int>(ILAST, static_cast<int>(table.size()));
    for (int k = std::max<int>(IFIRST, 1); k <= last; ++k) {
        if (MATCH(s, table[k - 1], ival, value)) {
            INDEX = static_cast<int16_t>(k);
            return;
        }
    }
}

std::string SUFFIX(int N) {
    // Only the last digit counts, so 11, 12 and 13 read 11ST, 12ND and 13RD.
    switch (N % 10) {
        case 1:
            return "ST  ";
        case 2:
            return "ND  ";
        case 3:
            return "RD  ";
        default:
            return "TH  ";
    }
}

}  // namespace gravo
