/*
 * Reads the generated network whole and forms the manhole names used in it.
 */
#include "support/largest.h"

#include "support/session.h"

namespace gravo::test {

std::string largestNetwork() {
    return readFile(GRAVO_LARGEST_NET);
}

std::string largestManhole(int t, int i) {
    // Tree 3 gives 103, then "03".
    const std::string tree = std::to_string(100 + t).substr(1);
    return "T" + tree + "M" + std::to_string(1000 + i).substr(1);
}

}  // namespace gravo::test
