// The version of GRAVO and gravo-export, which both programs print for
// --version. It is set once, in the build's project line.
#pragma once

#include <string>

namespace gravo {

// The version number, such as "1.0.0".
const std::string& VERSION();

}  // namespace gravo
