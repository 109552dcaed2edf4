// gravo-export: loads a data file as GRAVO's start-up does, runs one analysis
// as RUN does when its criteria and peaking factors are confirmed, and writes
// the results as CSV and the network as an SVG schematic. Its main() is
// export_main.cpp; nothing in GRAVO itself uses this module.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "core/state.h"

namespace gravo {

// Exit status of gravo-export beside EXIT_NORMAL, EXIT_FATAL (a data file
// that did not load, or an output that could not be written) and EXIT_USAGE:
// everything was written, but the reader disregarded some of the data file,
// so the results are those of a network that lacks what was left out.
constexpr int EXIT_PARTIAL = 3;

// Exit status with --fail-on-checks when everything was written from the
// whole data file and some conduit fails a design check.
constexpr int EXIT_CHECKS = 4;

const std::string EXPNAM = "gravo-export";
const std::string EXUSE =
    "usage: gravo-export [--analysis avg-dry|max-dry|max-wet] [--peaking-factor F] [--csv FILE] [--svg FILE] "
    "[--html FILE] [--profile-svg FILE --from NAME] [--checks FILE] [--catalogue LIST] [--fail-on-checks] "
    "[--names FILE] [--geojson FILE] DATAFILE";

// The outputs gravo-export writes, in the order it writes them.
enum class OutputKind { Csv, Svg, Page, Profile, GeoJson };

// What the command line asked for.
struct ExportArgs {
    int16_t IANTYP = 3;   // 1 average dry, 2 maximum dry, 3 maximum wet weather
    float FIXED = 0.0f;   // fixed peaking factor; 0 = the peaking table or equation
    std::string csv;      // CSV file; "-" = standard output; empty = none
    std::string svg;      // SVG file; "-" = standard output; empty = none
    std::string html;     // the review page; "-" = standard output; empty = none
    std::string profile;  // one profile as SVG; "-" = standard output; empty = none
    std::string from;     // the manhole the profile starts from
    std::string data;     // the data file
    std::string checks;   // the criteria file of the design checks; empty = the defaults
    std::string names;    // gravo-import's names file; empty = none
    std::string geojson;  // the results as a GeoJSON layer; "-" = standard output; empty = none
    std::optional<std::vector<double>> catalogue;  // --catalogue: the sizes a redesign takes
    bool failOnChecks = false;                     // exit status 4 when a conduit fails a check
    bool help = false;                             // --help: print the usage and stop
    bool version = false;                          // --version: print the version and stop
};

// Reads the arguments after the program name. Options may be written
// "--csv FILE" or "--csv=FILE"; "--" ends the options. With none of --csv,
// --svg, --html and --profile-svg the CSV goes to standard output;
// --profile-svg and --from go together. False with a one-line reason in
// WHY when the command line is not usable: an unknown or repeated option, a
// missing or faulty value (a catalogue that is not whole sizes ascending),
// no data file or more than one, a peaking factor
// with average dry weather (which is never peaked), two outputs on standard
// output or on one file, or an output named like the data file. Names that
// reach one file by other spellings are outputsClash's to find.
bool parseArgs(const std::vector<std::string>& argv, ExportArgs& args, std::string& why);

// Whether two of the outputs ARGS names lead to one file, or one of them to the data
// file, by whatever spelling or link: false with a one-line reason in WHY.
// Names of files not there yet are the same when their directories are one
// and their last parts alike.
bool outputsClash(FileSystem& fs, const ExportArgs& args, std::string& why);

// The version line of --version.
std::string exportVersion();

// Loads the data file NAME with start-up's own load (loadDataFile): the
// reader, the criteria listing and the structure, their messages on the
// console; the file is closed after. False, with a message, when there is no
// such file or it cannot be read; a fatal stop of the reader or of the
// structure ends the run through finishRun.
bool exportLoad(State& s, const std::string& name);

// The capacity gravo-export makes its state with: tables that grow to the data
// file, so that any network that fits in memory loads.
Capacity exportCapacity();

// The analysis of RUN when the criteria in force are confirmed with YES and
// so are the peaking factors, or FIXED with factor FIXED (above 0) is typed
// and then YES: the peaking table is settled by RUN's own steps (the
// routines of hydraulics/peaking.h), and the pass run for IANTYP;
// IRUN := IANTYP. The invert warnings and the
// pass's own messages go to the console, RUN's prompts and listings do not.
// A fixed factor with a peaking equation in force (which RUN offers no FIXED
// for) applies to every conduit and leaves the equation as it is.
void exportRun(State& s, int16_t IANTYP, float FIXED);

// The whole program over the state's console (standard error) and files,
// with OUT as standard output: returns the exit status.
int exportMain(State& s, const std::vector<std::string>& argv, std::ostream& out);

}  // namespace gravo
