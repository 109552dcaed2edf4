// The whole-number widths of the conduit table, for the data-file reader and
// the editing commands that store a number into one: a value whose integer
// part does not fit is refused, never wrapped into another number.
#pragma once

#include <cmath>
#include <string>

namespace gravo {

enum class Width {
    W16,  // LENGTH, RISE, SPAN, BOT, IPOP
    W32,  // INFLOW, INFILT, IPUMP
};

// Whether the integer part of V (truncated toward zero) can be stored.
inline bool FITS(Width w, float v) {
    const double whole = std::trunc(static_cast<double>(v));
    if (w == Width::W16) return whole >= -32768.0 && whole <= 32767.0;
    return whole >= -2147483648.0 && whole <= 2147483647.0;
}

// The range of a width as a message shows it.
inline std::string RANGE(Width w) {
    return w == Width::W16 ? "-32768 TO 32767" : "-2147483648 TO 2147483647";
}

}  // namespace gravo
