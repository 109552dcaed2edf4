// What both fuzz targets do with one input: run a whole session in memory,
// then check the tables it leaves. A check that fails aborts, which is what
// the fuzzer reports as a finding.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/state.h"
#include "support/fakes.h"

namespace gravo::fuzz {

// One session over in-memory files: the typed lines, the files it sees, and
// what it left behind.
struct Run {
    test::RecordingConsole console;
    test::MemoryFiles files;
    test::FixedClock clock;
    test::RecordingPrinter printer;  // a report to a printer name goes here, never to a spooler
    std::unique_ptr<State> state;
    int status = -1;

    explicit Run(const std::string& typed) : console(typed) {}
};

// Runs the session to its end (HALT, end of input or a fatal stop).
void play(Run& run);

// The structure invariants, and no NaN or infinity in any result.
void checkTables(const State& s);

// The network stored, loaded in a fresh run and stored again gives the same
// file: nothing a stored file holds is read back as something else.
void checkRoundTrip(State& s);

// A run of gravo-export over in-memory files: NET.DAT, a small network of
// three manholes A, B and C in one line, beside the files given.
struct ExportRun {
    test::MemoryFiles files;
    int status = -1;
};

// Runs gravo-export with ARGV over NET.DAT and FILES (name -> text).
void exportRun(ExportRun& run, const std::map<std::string, std::string>& files,
               const std::vector<std::string>& argv);

// Stops with a finding named WHAT.
[[noreturn]] void finding(const std::string& what);

}  // namespace gravo::fuzz
