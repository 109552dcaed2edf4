// The digest of a text that ties a names file to its data file.
#include "platform/digest.h"

#include <cstdint>

namespace gravo {

std::string textDigest(const std::string& text) {
    // FNV-1a: the offset basis and prime of the 64-bit variant.
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    static const char hex[] = "0123456789abcdef";
    std::string out = "fnv1a64:";
    for (int shift = 60; shift >= 0; shift -= 4) out += hex[(h >> shift) & 0xF];
    return out;
}

}  // namespace gravo
