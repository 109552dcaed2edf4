// GRAVO's command line. GRAVO is interactive and takes no arguments to run;
// --help and --version answer without starting a session. Called by main().
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace gravo {

// The usage line, first of --help and of the refusal of an argument.
const std::string GRVUSE = "usage: gravo [--help | --version]";

// Reads the arguments after the program name. True when there are none: the
// session is to start. Otherwise false with the exit status in STATUS:
// --help prints the usage and --version the version on OUT, status 0 (1 when
// OUT fails); any other argument is refused on ERR with the usage, status 2.
bool parseArguments(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err, int& status);

}  // namespace gravo
