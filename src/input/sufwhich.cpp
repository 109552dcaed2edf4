/*
 * Matches no answer and reads no input; MATCH leaves IVAL and VALUE untouched.
 */
#include "input/sufwhich.h"
namespace gravo {
bool MATCH(State&, const std::string&, int16_t&, Cell&) { return false; }
void WHICH(State&, const std::vector<std::string>&, int16_t, int16_t, int16_t& INDEX) { INDEX = 0; }
std::string SUFFIX(int) { return "TH  "; }
}  // namespace gravo
