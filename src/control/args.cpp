// GRAVO's command line: nothing to start a session, or one of --help and
// --version.
#include "control/args.h"

#include <ostream>
#include <string>

#include "core/state.h"
#include "core/version.h"

namespace gravo {

namespace {

// Decides whether a session starts: parseArguments returns true for an empty command line, and
// otherwise writes its answer, sets the exit status and returns false. The same usage text serves
// both outcomes, going to the output stream when asked for and to the error stream after a refused
// argument.
void usage(std::ostream& out) {
    out << GRVUSE << "\n"
        << "GRAVO analyses and redesigns gravity sanitary-sewer networks. It is interactive:\n"
        << "started without arguments, it asks for the data file to load and then reads\n"
        << "commands typed at the console (HELP lists them, HALT and then YES ends). When its\n"
        << "input is not a terminal it writes each line it reads back to its output.\n"
        << "  --help      this text\n"
        << "  --version   the version\n"
        << "The guides are README.md and the docs folder of the sources; installed under a\n"
        << "prefix P, gravo is P/bin/gravo and the guides are in P/share/doc/gravo.\n"
        << "gravo-export --help tells of its companion, which writes an analysis's results\n"
        << "as CSV and the network as an SVG picture.\n"
        << "Exit status: 0 after HALT or at the end of the input, 1 when the data file cannot\n"
        << "be loaded or the console output could not be written, 2 for an argument GRAVO\n"
        << "does not take.\n";
}

}  // namespace

// ARGV excludes the program's name. STATUS is set only when the result is false; on true it keeps
// the caller's value.
bool parseArguments(const std::vector<std::string>& argv, std::ostream& out, std::ostream& err, int& status) {
    if (argv.empty()) return true;
    if (argv.size() == 1 && (argv[0] == "--help" || argv[0] == "--version")) {
        if (argv[0] == "--help")
            usage(out);
        else
            out << "gravo " << VERSION() << "\n";
        out.flush();
        // The flush comes first because a failed write may show only when the buffer is emptied;
        // the stream's state then decides the status.
        status = out ? EXIT_NORMAL : EXIT_FATAL;
        return false;
    }
    // This reason stands only when every argument is known but there are several, as in "--help
    // --version"; "--help x" names x instead, and of several unknown arguments the first is named.
    std::string why = "--help and --version are given alone";
    for (const std::string& arg : argv)
        if (arg != "--help" && arg != "--version") {
            why = "unknown argument " + arg;
            break;
        }
    err << "gravo: " << why << "\n";
    usage(err);
    err.flush();
    status = EXIT_USAGE;
    return false;
}

}  // namespace gravo
