// Writing records to the console or to the report. Every message and listing
// goes through writeRecord; STORE writes its data file through its own OutFile.
#include "core/output.h"

namespace gravo {

void writeRecord(State& s, int unit, const std::string& rec, bool endLine) {
    if (unit == LUREP) {
        // A lost record is remembered, so that the command writing the report
        // can say that it failed; the records after it are not written, so
        // that the file never has a gap in its middle.
        if (s.REPERR) return;
        if (!s.report || !s.report->writeLine(rec)) s.REPERR = true;
        return;
    }
    s.con.record(rec, endLine);
}

}  // namespace gravo
