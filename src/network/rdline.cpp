// Physical lines of the data file, for the fixed header records and the card
// parser; the count of lines read gives the line numbers in messages.
#include "network/rdline.h"

namespace gravo {

bool RDLINE(State& s, std::string& line) {
    line.clear();
    if (!s.data || !s.data->readLine(line)) return false;
    ++s.LINENO;
    return true;
}

}  // namespace gravo
