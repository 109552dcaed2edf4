// Records to the console or the report, the only two units GRAVO writes
// records to; every routine that writes a message goes through PUT.
#include "control/output.h"

namespace gravo {

void PUT(State& s, int unit, const std::string& rec, bool endLine) {
    if (unit == LUREP) {
        if (s.report) s.report->writeLine(rec);
        return;
    }
    s.con.record(rec, endLine);
}

}  // namespace gravo
