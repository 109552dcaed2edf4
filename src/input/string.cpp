#include "input/string.h"
namespace gravo {
int16_t FINDC(const std::string&, int, int, const std::string&, int, int, int16_t& where) { where = 0; return 0; }
int16_t SKIPC(const std::string&, int, int, const std::string&, int, int) { return 0; }
void COPYC(const std::string&, int, int, std::string&, int) {}
}  // namespace gravo
