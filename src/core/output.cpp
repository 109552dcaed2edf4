// Writing records to the console or to the report. Every message and listing
// goes through PUT; STORE writes its data file through its own OutFile.
#include "core/output.h"

namespace gravo {

void PUT(State& s, int unit, const std::string& rec, bool endLine) {
    if (unit == LUREP) {
        if (s.report) s.report->writeLine(rec);
        return;
    }
    s.con.record(rec, endLine);
}

}  // namespace gravo
