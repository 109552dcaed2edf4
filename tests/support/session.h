// The test bench: a fresh state over a recording console and files held in
// memory, or on disk in a scratch directory for the tests that need the
// real disk (whole sessions, the machine's own file system).
#pragma once

#include <memory>
#include <string>

#include "core/state.h"
#include "support/fakes.h"

namespace gravo::test {

// The capacity of GRAVO's default build, for the tests of its limits: they
// run the same in a build with larger tables.
inline const Capacity CLASSIC{1000, 20};

// A scratch directory, removed with everything in it when destroyed.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    const std::string& path() const { return path_; }
    void write(const std::string& name, const std::string& text) const;
    std::string read(const std::string& name) const;
    bool exists(const std::string& name) const;

private:
    std::string path_;
};

// A fresh state for tests of single routines and of whole runs: the typed
// input is given up front, and out() holds what was written so far. The
// console echoes typed lines, as a piped session does. The files are the
// bench's own MemoryFiles unless a file system is given: a DiskFiles for a
// test that needs the real disk, or a MemoryFiles that two benches share. The
// clock shows FIXED_TIME and the printer keeps its jobs.
class Bench {
public:
    explicit Bench(const std::string& input = "", Capacity capacity = buildCapacity());
    Bench(const std::string& input, FileSystem& files, Capacity capacity = buildCapacity());
    State& state() { return *state_; }
    // The bench's own files, which the state uses unless a file system was given.
    MemoryFiles& files() { return files_; }
    std::string out() const { return console_.transcript(); }
    void clearOut() { console_.clear(); }
    // Types more lines (separated by newlines) after those not yet read, for
    // tests that choose the next answers from what the program did so far.
    void type(const std::string& lines) { console_.type(lines); }
    FixedClock& clock() { return clock_; }
    RecordingPrinter& printer() { return printer_; }

private:
    RecordingConsole console_;
    MemoryFiles files_;
    FixedClock clock_;
    RecordingPrinter printer_;
    std::unique_ptr<State> state_;
};

// The whole content of a file on disk; empty when it cannot be read.
std::string readFile(const std::string& path);

}  // namespace gravo::test
