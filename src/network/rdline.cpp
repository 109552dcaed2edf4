// Physical lines of the data file, for the fixed header records and the card
// parser; the count of lines read gives the line numbers in messages.
#include "network/rdline.h"

#include "platform/lines.h"

namespace gravo {

bool readDataLine(State& s, std::string& line) {
    line.clear();
    if (!s.data || !s.data->readLine(line)) return false;
    ++s.LINENO;
    // A tab counts as the blanks it stands for before anything is judged, so
    // a tab-indented card is read as a card and not passed over as a control
    // line.
    expandTabs(line);
    return true;
}

}  // namespace gravo
