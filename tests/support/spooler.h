// A stand-in for the system's print spooler, for the tests of the printer
// path: a script that records its standard input and its arguments beside
// itself and ends with a chosen exit status. The printer under test is given
// its path; made absent, the path leads to no program at all.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "support/session.h"

namespace gravo::test {

class StandInSpooler {
public:
    // BODY runs after the job has been recorded; by default the spooler says
    // nothing and succeeds. A spooler that does not READ ends without taking
    // its input.
    explicit StandInSpooler(bool present = true, const std::string& body = "exit 0", bool read = true) {
        if (!present) return;
        const std::string record = read ? "cat > \"$0.job\"\necho \"$@\" > \"$0.args\"\n" : "";
        dir_.write("lp", "#!/bin/sh\n" + record + body + "\n");
        EXPECT_EQ(0, ::chmod(program().c_str(), 0755));
    }

    // The path to give the printer.
    std::string program() const { return dir_.path() + "/lp"; }
    bool ran() const { return dir_.exists("lp.job"); }
    std::string job() const { return dir_.read("lp.job"); }
    std::string args() const { return dir_.read("lp.args"); }

private:
    ScratchDir dir_;
};

}  // namespace gravo::test
