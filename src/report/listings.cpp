/*
 * UNITLS and CRITLS have empty bodies, so calling either prints nothing and changes no state.
 */
#include "report/listings.h"
namespace gravo {
void UNITLS(State&) {}
void CRITLS(State&, int) {}
}  // namespace gravo
