// Character routines over 1-based positions, used by the token reader and by
// STORE to scan names.
#pragma once

#include <cstdint>
#include <string>

namespace gravo {

// The first position in str(first..last) holding a character of
// set(sfirst..slast); its position in the set goes to where. 0 and 0 when none.
int16_t FINDC(const std::string& str, int first, int last, const std::string& set, int sfirst, int slast,
              int16_t& where);

// The first position in str(first..last) holding none of the characters of
// set(sfirst..slast); 0 when none.
int16_t SKIPC(const std::string& str, int first, int last, const std::string& set, int sfirst, int slast);

// Copies n characters from src(first...) to dst(dfirst...). Characters whose
// source or destination position lies outside its string are not copied.
void COPYC(const std::string& src, int first, int n, std::string& dst, int dfirst);

}  // namespace gravo
