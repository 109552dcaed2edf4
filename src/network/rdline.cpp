#include "network/rdline.h"

namespace gravo {

bool RDLINE(State& s, std::string& line) {
    line.clear();
    if (!s.data || !s.data->readLine(line)) return false;
    ++s.LINENO;
    return true;
}

}  // namespace gravo
