#include "network/rdfile.h"
namespace gravo {
void RDFILE(State&) {}
}  // namespace gravo
