#include "network/struct.h"
namespace gravo {
void STRUCT(State&, int16_t) {}
void ORDNET(State& s) { s.IREORD = 0; }
}  // namespace gravo
