// The clock and the printer that tests bind in place of the system's: a clock
// that always shows the time it is set to, and a printer that keeps the jobs
// it is given and, when named a file, writes each one there as well.
#pragma once

#include <fstream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/printer.h"

namespace gravo::test {

// The time of every test session's report: 7 March 1994, 13:40.
constexpr DateTime FIXED_TIME{1994, 3, 7, 13, 40};

// The file in a session's directory that receives the printed jobs.
const std::string PRINTED = "PRINTER.OUT";

class FixedClock : public Clock {
public:
    DateTime time = FIXED_TIME;
    DateTime now() override { return time; }
};

class RecordingPrinter : public Printer {
public:
    explicit RecordingPrinter(std::string path = "") : path_(std::move(path)) {}
    bool print(const std::string& text) override {
        if (fail) return false;
        jobs.push_back(text);
        if (!path_.empty()) std::ofstream(path_, std::ios::binary | std::ios::app) << text;
        return true;
    }

    std::vector<std::string> jobs;  // every job printed, in order
    bool fail = false;              // refuse every job, as a spooler that fails

private:
    std::string path_;
};

}  // namespace gravo::test
