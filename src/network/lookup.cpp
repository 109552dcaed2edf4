#include "network/lookup.h"
namespace gravo {
void LOOKUP(State&, const std::string&, int16_t, int16_t& INDEX, bool& FOUND) { INDEX = 0; FOUND = false; }
void REHASH(State&) {}
}  // namespace gravo
