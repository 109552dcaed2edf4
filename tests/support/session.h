// Runs whole GRAVO sessions inside the test process: typed lines in, the
// console transcript and the exit status out, in a scratch directory that
// holds the session's data files.
#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "core/state.h"

namespace gravo::test {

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

struct SessionResult {
    std::string transcript;
    int status = -1;
};

// Runs the program on the typed input (lines separated by newlines) with the
// scratch directory as the working directory for file names.
SessionResult runSession(const ScratchDir& dir, const std::string& input);

// A console and a fresh state for tests of single routines: the typed input
// is given up front, and out() holds what was written so far. The console
// echoes typed lines, as a piped session does.
class Bench {
public:
    explicit Bench(const std::string& input = "", const std::string& dir = "");
    State& state() { return *state_; }
    // Types more lines (separated by newlines) after those not yet read, for
    // tests that choose the next answers from what the program did so far.
    void type(const std::string& lines);
    std::string out() const { return out_.str(); }
    void clearOut() { out_.str(""); }

private:
    std::istringstream in_;
    std::ostringstream out_;
    std::unique_ptr<Console> console_;
    std::unique_ptr<FileSystem> files_;
    std::unique_ptr<State> state_;
};

std::string readFile(const std::string& path);

}  // namespace gravo::test
