// What the benchmarks share: the benchmark network in a scratch directory, a
// console that reads a script and writes nowhere, the scripted session, and
// starting a program as a separate process.
#pragma once

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/state.h"
#include "platform/console.h"
#include "platform/files.h"

namespace gravo::bench {

// The data file of the benchmark network, as the program is given it.
constexpr const char* NETWORK = "NET.DAT";

// The lines typed in the scripted session, in order, from session.txt in
// this folder (its lines that start with # left out). The whole session is
// measured as a separate process and inside the benchmark process.
std::vector<std::string> sessionScript();

// A scratch directory holding a copy of the benchmark network and the
// session's typed lines (in the file "input"); removed when destroyed.
class Workdir {
public:
    Workdir();
    ~Workdir();
    Workdir(const Workdir&) = delete;
    Workdir& operator=(const Workdir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Removes what a session left (the stored file), so that every run of
    // the session starts from the same directory.
    void clean() const;

private:
    std::string path_;
};

// A console that reads its typed lines from a string and throws away every
// record, so that writing to a terminal is not measured.
class QuietConsole : public Console {
public:
    explicit QuietConsole(const std::string& input = "") : in_(input) {}

protected:
    bool getLine(std::string& line) override;
    void put(const std::string&) override {}
    bool echoes() const override { return true; }

private:
    std::istringstream in_;
};

// A fresh state on a quiet console, with the files of a directory.
class Session {
public:
    explicit Session(const std::string& dir, const std::string& input = "")
        : console_(input), files_(dir), state_(std::make_unique<State>(console_, files_)) {}
    State& state() { return *state_; }

private:
    QuietConsole console_;
    DiskFiles files_;
    std::unique_ptr<State> state_;
};

// Loads the benchmark network into S as start-up does: the reader, then the
// network structure. The directory of S's files must hold it.
void loadNetwork(State& s);

// Runs ARGV (the program first) as a separate process in directory DIR, its
// standard input from the file INPUT (none: /dev/null) and its output thrown
// away. Returns its exit status, or -1 when it could not be run.
int runProcess(const std::vector<std::string>& argv, const std::string& dir, const std::string& input);

// An output file whose records go nowhere: only building them is measured.
class NullFile : public OutFile {
public:
    bool writeLine(const std::string& line) override;
    bool commit() override { return true; }
};

}  // namespace gravo::bench
