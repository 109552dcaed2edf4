/*
 * Refuses every token request: ITYPE 0 with IVAL and VALUE cleared, and no input read.
 */
#include "input/identi.h"
namespace gravo {
const std::array<std::string, NKEY + 1> KEYTAB = {};
const std::array<int16_t, NKEY + 1> KEYCOD = {};
void IDENTI(State&, int16_t& IVAL, Cell& VALUE, int16_t, int16_t& ITYPE, const std::string&) {
    IVAL = 0; VALUE = Cell{}; ITYPE = 0;
}
}  // namespace gravo
