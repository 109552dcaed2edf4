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
#include "export/checks.h"
#include "export/names.h"
#include "export/results.h"
#include "hydraulics/grade_line.h"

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
    "[--names FILE] [--geojson FILE] [--gpkg FILE] DATAFILE";

// The outputs gravo-export writes, in the order it writes them.
enum class OutputKind { Csv, Svg, Page, Profile, GeoJson, Gpkg };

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
    std::string gpkg;     // the results as a GeoPackage of two layers and their styles; empty = none
    std::optional<std::vector<double>> catalogue;  // --catalogue: the sizes a redesign takes
    bool failOnChecks = false;                     // exit status 4 when a conduit fails a check
    bool help = false;                             // --help: print the usage and stop
    bool version = false;                          // --version: print the version and stop
    int threads = 0;  // threads the checks, the grade line, the records and the CSV take; 0 = one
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

// The text of --help: the usage, a line for each option of the table the
// command line is read by, and the exit statuses.
std::string exportHelp();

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

// The files gravo-export reads beside the data file, before it.
struct ExportInputs {
    NameMap names;         // the names file's; empty without --names
    CriteriaSet criteria;  // the criteria file's, with --catalogue in place of its catalogue
};

// What the analysis gives the outputs.
struct ExportResults {
    std::vector<Design> designs;  // judge's, by slot
    GradeLine grade;              // the hydraulic grade line at the design flows
    ResultsTable table;           // the record of every conduit
    std::vector<int> profile;     // the conduits of --profile-svg's line, from --from down
};

// The steps of exportMain, in order, each after the command line was read
// (parseArgs, outputsClash). Each says its own messages on the console and
// returns EXIT_NORMAL to go on, or the exit status to end with.

// The grade line's sections and settings: the sections the profile draws,
// a redesigned conduit's new one and every other conduit's own.
GradeLineOptions gradeOptions(const State& s, const std::vector<Design>& designs);

// The same under the criteria C: with hgl_sections = existing every
// conduit's own section, and C's outfall levels and manhole loss.
GradeLineOptions gradeOptions(const State& s, const std::vector<Design>& designs, const Criteria& c);

// Reads the names file and the criteria file of ARGS into IN: a file that
// cannot be read or is faulty is EXIT_USAGE, before the data file is loaded.
int readInputs(State& s, const ExportArgs& args, ExportInputs& in);

// Loads the data file and runs the analysis (exportLoad, exportRun), with
// the warning of maximum flows that are the average: EXIT_FATAL when the
// data file did not load.
int loadAndAnalyse(State& s, const ExportArgs& args);

// Judges every conduit under the criteria of IN, computes the grade line,
// judges the ground and the water (the names file's rims), makes the record
// of every conduit and says the summary of the checks, naming conduits by
// their records. EXIT_USAGE, before any of it, when the criteria file fixes
// the level of an outfall the data file does not have.
int judgeConduits(State& s, const ExportArgs& args, const ExportInputs& in, ExportResults& r);

// Finds what the outputs need before anything is written, so that an output
// that cannot be made leaves every output as it was: the profile's line
// (EXIT_FATAL when none can be drawn) and the coordinates of every manhole
// for the layer (EXIT_USAGE when the names file lacks some).
int checkOutputs(State& s, const ExportArgs& args, const ExportInputs& in, ExportResults& r);

// Writes each output asked for, in the order of OutputKind, standard output
// to OUT: EXIT_FATAL when one could not be written (the others are written
// all the same), EXIT_USAGE when one reaches a file written before it.
int writeOutputs(State& s, const ExportArgs& args, const ExportInputs& in, const ExportResults& r,
                 std::ostream& out);

// The status of a run whose outputs were all written: EXIT_PARTIAL when the
// reader disregarded some of the data file, EXIT_CHECKS with --fail-on-checks
// when a conduit fails a check, EXIT_NORMAL otherwise.
int exitStatus(State& s, const ExportArgs& args, const ExportResults& r);

// The threads the checks, the grade line, the records and the CSV of a
// network of SLOTS slots are worked on: GRAVO_THREADS, when it is a count from 1 to 64, else one
// for a network of fewer than 2 000 slots (starting threads would cost more
// than they save) and otherwise as many as the machine runs at once, up to
// 8 (HARDWARE, as std::thread gives it; 0 when unknown).
int exportThreads(const char* GRAVO_THREADS, int slots, unsigned hardware);

// Runs tasks on THREADS threads (the calling one among them), each task once;
// empty (one after the other) for one thread.
Spread spreadOver(int threads);

// The whole program over the state's console (standard error) and files,
// with OUT as standard output: returns the exit status.
int exportMain(State& s, const std::vector<std::string>& argv, std::ostream& out);

}  // namespace gravo
