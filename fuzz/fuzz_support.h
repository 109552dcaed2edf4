// What both fuzz targets do with one input: run a whole session in memory,
// then check the tables it leaves. A check that fails aborts, which is what
// the fuzzer reports as a finding.
#pragma once

#include <memory>
#include <string>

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

}  // namespace gravo::fuzz
