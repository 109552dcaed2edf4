// The style sheet and the script of the review page, kept apart from the
// code that writes the page so that each reads as what it is.
#pragma once

namespace gravo {

extern const char* const PAGE_CSS;
extern const char* const PAGE_SCRIPT;

}  // namespace gravo
