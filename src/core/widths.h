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

// Whether the integer part of V (truncated toward zero) can be stored: V lies
// strictly between the numbers one beyond the width's ends (NaN nowhere).
inline bool fitsWidth(Width w, float v) {
    const double x = static_cast<double>(v);
    if (w == Width::W16) return x > -32769.0 && x < 32768.0;
    return x > -2147483649.0 && x < 2147483648.0;
}

// The largest whole number of a width that a typed number reaches, and the
// smallest. Numbers are read as 4-byte reals, which near 2**31 lie 128
// apart: 2147483647 becomes 2147483648, one too many, and 2147483520 is the
// largest kept.
inline long highestKept(Width w) {
    return w == Width::W16 ? 32767L : 2147483520L;
}
inline long lowestKept(Width w) {
    return w == Width::W16 ? -32768L : -2147483648L;
}

// The range of a width as a message shows it, from FROM (the width's lowest
// number when not given) to the largest number kept.
inline std::string widthRange(Width w, long from) {
    return std::to_string(from) + " TO " + std::to_string(highestKept(w));
}
inline std::string widthRange(Width w) {
    return widthRange(w, lowestKept(w));
}

}  // namespace gravo
