#include "network/store.h"
namespace gravo {
void STORE(State&) {}
void SQUEEZ(int16_t& LEN, std::string&) { LEN = 0; }
}  // namespace gravo
