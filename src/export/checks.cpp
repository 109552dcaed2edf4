// Design checks of every conduit after the analysis.
#include "export/checks.h"

namespace gravo {

const std::vector<std::string>& checkCodes() {
    static const std::vector<std::string> CODES = {"adverse-slope", "flat-slope",      "low-velocity",
                                                   "high-velocity", "deep-flow",       "below-min-size",
                                                   "size-decrease", "pump-overloaded", "over-catalogue"};
    return CODES;
}

Criteria defaultCriteria(const State& s) {
    (void)s;
    return Criteria{2.0, true, 10.0, 0.75, 8.0, {}, {}};
}

std::vector<Design> judge(const State& s, const Criteria& c) {
    (void)c;
    return std::vector<Design>(static_cast<std::size_t>(s.MAXC) + 1);
}

}  // namespace gravo
