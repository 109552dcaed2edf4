// Writing a record to a unit: the console (LUCON) acts on the carriage
// control; the report (LUREP) keeps it as the record's first character.
#pragma once

#include <string>

#include "core/state.h"

namespace gravo {

// Writes REC to UNIT. On LUREP a record that cannot be written (no report
// open, or the write failed) sets REPERR, and no record is written after it.
void writeRecord(State& s, int unit, const std::string& rec, bool endLine = true);

// Shorthand for a console record.
inline void say(State& s, const std::string& rec) {
    writeRecord(s, LUCON, rec);
}

// The record of an alert: the carriage-control blank, the bell in its A2
// field, then TEXT.
inline std::string bell(const std::string& text) {
    return " " + BELL2 + text;
}

}  // namespace gravo
