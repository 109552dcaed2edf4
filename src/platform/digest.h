// A digest of a text, for a file that must be known to belong to another:
// gravo-import records the digest of the data file in the names file it
// writes beside it, and gravo-export refuses names whose data file changed.
#pragma once

#include <string>

namespace gravo {

// The 64-bit FNV-1a hash of TEXT as "fnv1a64:" and 16 lower-case hex
// digits. Not a defence against a forger: a check that two files were
// written together, which any change of the text fails but for one in 2**64.
std::string textDigest(const std::string& text);

}  // namespace gravo
