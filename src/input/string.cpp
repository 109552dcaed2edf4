// Character routines over 1-based positions: the token reader scans its line
// with them and STORE scans a file name. Positions outside a string hold no
// character, so a range reaching past either end is cut to the string.
#include "input/string.h"

#include <algorithm>

namespace gravo {

namespace {

// The part first..last of a string of n characters that really exists.
void clip(int& first, int& last, std::size_t n) {
    first = std::max(first, 1);
    last = std::min(last, static_cast<int>(n));
}

// Whether c is one of set(sfirst..slast), and at which position of the set.
int inSet(char c, const std::string& set, int sfirst, int slast) {
    for (int j = sfirst; j <= slast; ++j)
        if (set[j - 1] == c) return j;
    return 0;
}

}  // namespace

int16_t FINDC(const std::string& str, int first, int last, const std::string& set, int sfirst, int slast,
              int16_t& where) {
    where = 0;
    clip(first, last, str.size());
    clip(sfirst, slast, set.size());
    for (int i = first; i <= last; ++i) {
        const int j = inSet(str[i - 1], set, sfirst, slast);
        if (j != 0) {
            where = static_cast<int16_t>(j);
            return static_cast<int16_t>(i);
        }
    }
    return 0;
}

int16_t SKIPC(const std::string& str, int first, int last, const std::string& set, int sfirst, int slast) {
    clip(first, last, str.size());
    clip(sfirst, slast, set.size());
    for (int i = first; i <= last; ++i)
        if (inSet(str[i - 1], set, sfirst, slast) == 0) return static_cast<int16_t>(i);
    return 0;
}

void COPYC(const std::string& src, int first, int n, std::string& dst, int dfirst) {
    // Only the characters whose source and destination both lie inside their
    // strings are copied; the destination never grows.
    const long from = first, to = dfirst;
    const long kBegin = std::max({0L, 1 - from, 1 - to});
    const long kEnd = std::min({static_cast<long>(n), static_cast<long>(src.size()) + 1 - from,
                                static_cast<long>(dst.size()) + 1 - to});
    for (long k = kBegin; k < kEnd; ++k) dst[to + k - 1] = src[from + k - 1];
}

}  // namespace gravo
