// The printer: a report to a printer device is collected whole, its carriage
// control acted upon as on the console, and handed to the print spooler as one
// job when it is complete. The program binds the system's spooler; tests bind
// a printer that keeps the jobs.
#pragma once

#include <memory>
#include <string>

#include "platform/files.h"

namespace gravo {

class Printer {
public:
    virtual ~Printer() = default;
    // Prints one whole job of plain text. False when it was not accepted.
    virtual bool print(const std::string& text) = 0;
};

// The system's print spooler: the program `lp`, found on PATH and started
// directly, without a shell, with fixed arguments; the job is its standard
// input. A spooler that cannot be started or ends with a failure status has
// not printed the job. Another program may be named in its place; a name with
// a slash in it is started from that path, without a search of PATH.
class SpoolPrinter : public Printer {
public:
    explicit SpoolPrinter(std::string program = "lp") : program_(std::move(program)) {}
    bool print(const std::string& text) override;

private:
    std::string program_;
};

// A report on its way to PRINTER. Each record is written as the console would
// show it; commit() hands the job to the printer. Destroying the file without
// a commit prints nothing.
std::unique_ptr<OutFile> openPrinter(Printer& printer);

}  // namespace gravo
