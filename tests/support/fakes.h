// The platform as tests see it: files held in memory that can be made to
// fail, an output file that keeps its lines, a console that reads typed lines
// given up front and records what is written, a clock that shows a fixed time
// and a printer that keeps its jobs. Bench puts them together.
#pragma once

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/printer.h"

namespace gravo::test {

// Files held in memory under their names, as DiskFiles promises them: a file
// being written reaches `files` only when committed, and one destroyed
// uncommitted leaves the old content. Each fault counter makes the Nth call
// of its kind (counting from 1 over the whole file system) and every later
// one fail; 0 = never.
class MemoryFiles : public FileSystem {
public:
    std::map<std::string, std::string> files;  // name -> text, every line ended by "\n"
    int failOpenAt = 0;                        // opens, for reading and for writing
    int failWriteAt = 0;                       // lines written
    int failCommitAt = 0;                      // commits
    // What was done, in order: "read NAME" and "close NAME" for a reader,
    // "write NAME" and then "commit NAME" or "discard NAME" for a writer.
    std::vector<std::string> log;

    bool exists(const std::string& name) override { return files.count(name) > 0; }
    std::unique_ptr<InFile> openRead(const std::string& name) override;
    // Logged and failed as openRead is.
    bool readWhole(const std::string& name, std::size_t limit, std::string& text, std::string& why) override;
    std::unique_ptr<OutFile> openWrite(const std::string& name) override;
    // Files in memory have one name each.
    bool sameFile(const std::string& a, const std::string& b) override { return a == b && exists(a); }

private:
    class In;
    class Out;
    bool fails(int& count, int at) { return at > 0 && ++count >= at; }
    int opens_ = 0, writes_ = 0, commits_ = 0;
};

// An output file that keeps every line written, for a report or a store file
// that a test reads back. With failAt N, the Nth write (counting from 1) and
// every later one fail.
class LinesOut : public OutFile {
public:
    explicit LinesOut(int failAt = 0) : failAt_(failAt) {}
    bool writeLine(const std::string& line) override;
    bool commit() override { return true; }
    std::vector<std::string> lines;
    // The lines as file text, each ended by "\n".
    std::string text() const;

private:
    int failAt_;
    int writes_ = 0;
};

namespace detail {
// The streams of a RecordingConsole, a base of their own so that they are
// made before the console that reads and writes them.
struct ConsoleStreams {
    explicit ConsoleStreams(const std::string& input) : in(input) {}
    std::istringstream in;
    std::ostringstream out;
};
}  // namespace detail

// A console whose typed lines are given up front and that keeps everything
// written to it. It echoes the lines it reads, as a piped session does, so
// its transcript reads like the built program's output.
class RecordingConsole : private detail::ConsoleStreams, public StreamConsole {
public:
    explicit RecordingConsole(const std::string& input = "")
        : detail::ConsoleStreams(input), StreamConsole(in, out, true) {}
    std::string transcript() const { return out.str(); }
    void clear() { out.str(""); }
    // Types more lines (separated by newlines) after those not yet read.
    void type(const std::string& lines);
};

// The time of every test's report unless a test sets another: 7 March 1994,
// 13:40.
constexpr DateTime FIXED_TIME{1994, 3, 7, 13, 40};

class FixedClock : public Clock {
public:
    DateTime time = FIXED_TIME;
    DateTime now() override { return time; }
};

// The file in a session's working directory that receives the printed jobs.
const std::string PRINTED = "PRINTER.OUT";

// A printer that keeps every job it is given and, when `file` is set, also
// appends each one to that file on disk.
class RecordingPrinter : public Printer {
public:
    explicit RecordingPrinter(std::string file = "") : file(std::move(file)) {}
    bool print(const std::string& text) override;

    std::vector<std::string> jobs;  // every job printed, in order
    std::string file;               // a file that receives the jobs too; empty = none
    bool fail = false;              // refuse every job, as a spooler that fails
};

}  // namespace gravo::test
