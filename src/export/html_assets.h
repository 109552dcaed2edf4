// The review page's style sheet and script, src/export/assets/review.css and
// review.js, carried in the program as their bytes (the build writes them
// into a source file of its own), so that the page gravo-export writes holds
// them and stays one self-contained file. Used by the page's writer.
#pragma once

#include <string_view>

namespace gravo {

extern const std::string_view PAGE_CSS;     // review.css, byte for byte
extern const std::string_view PAGE_SCRIPT;  // review.js, byte for byte

}  // namespace gravo
