#include "network/allwet.h"
namespace gravo {
bool ALLWET(State& s, int16_t&, float&, int16_t, const std::string&, int16_t) { s.ITYPE = CT_EOF; return false; }
}  // namespace gravo
