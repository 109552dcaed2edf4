// A stand-in for the system's print spooler, for the tests of the printer
// path: a script named lp, first on PATH while the object lives, that records
// its standard input and its arguments beside itself and ends with a chosen
// exit status. Made absent, PATH leads to no spooler at all.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "support/session.h"

namespace gravo::test {

class StandInSpooler {
public:
    // BODY runs after the job has been recorded; by default the spooler says
    // nothing and succeeds. A spooler that does not READ ends without taking
    // its input.
    explicit StandInSpooler(bool present = true, const std::string& body = "exit 0", bool read = true) {
        if (present) {
            const std::string record = read ? "cat > \"$0.job\"\necho \"$@\" > \"$0.args\"\n" : "";
            dir_.write("lp", "#!/bin/sh\n" + record + body + "\n");
            EXPECT_EQ(0, ::chmod((dir_.path() + "/lp").c_str(), 0755));
        }
        const char* path = std::getenv("PATH");
        oldPath_ = path ? path : "";
        ::setenv("PATH", (present ? dir_.path() + ":" + oldPath_ : dir_.path()).c_str(), 1);
    }
    ~StandInSpooler() { ::setenv("PATH", oldPath_.c_str(), 1); }
    StandInSpooler(const StandInSpooler&) = delete;
    StandInSpooler& operator=(const StandInSpooler&) = delete;

    bool ran() const { return dir_.exists("lp.job"); }
    std::string job() const { return dir_.read("lp.job"); }
    std::string args() const { return dir_.read("lp.args"); }

private:
    ScratchDir dir_;
    std::string oldPath_;
};

}  // namespace gravo::test
