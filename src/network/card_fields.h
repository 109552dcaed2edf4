// ALLWET, the card field parser: every field of every card after the third line of the
// data file is taken through ALLWET. A field that cannot be converted stays
// pending, so the caller may try it again as another kind.
#pragma once

#include <cstdint>
#include <string>

#include "core/state.h"

namespace gravo {

// Kinds asked of ALLWET.
enum : int16_t {
    CK_KEYWORD = 1,
    CK_INTEGER = 2,
    CK_REAL = 3,
    CK_NAME = 5,
    CK_SKIP = 6,    // any field: consume it
    CK_FINISH = 7,  // finish the current card
};

// Where the field comes from.
enum : int16_t {
    CM_NEXT = 0,     // the next field, reading new cards as needed
    CM_CARD = 1,     // the next field of the current card only
    CM_LOCATE = 2,   // like CM_NEXT, but a field of the current card is left pending
    CM_NEWCARD = 3,  // the first field of a new card
};

// Outcomes left in s.ITYPE besides the kinds: 0 field error, 6 no field
// delivered, 10 end of file.
constexpr int16_t CT_ERROR = 0;
constexpr int16_t CT_NONE = 6;
constexpr int16_t CT_EOF = 10;

// Delivers the next field as KIND. With kind 1, IVAL holds on entry the number
// of 4-character words in KEYS and on return the position of the match. True
// when the requested kind was delivered; s.ITYPE tells what happened.
bool ALLWET(State& s, int16_t& IVAL, float& VALUE, int16_t KIND, const std::string& KEYS, int16_t MODE);

// Whether a line that begins with FIRST is passed over where a card is
// looked for: a control character or one above the printable range.
bool skipsLine(char first);

}  // namespace gravo
