// gravo-import: writes a GRAVO data file from a table of pipes (a CSV file or
// a GIS layer that GDAL reads), with the mapping of the table's manhole IDs to the names
// the data file gives them. It fills the tables of a run as the loader
// would, lets STRUCT judge the network and writes the cards STORE writes, so
// that what it writes is what GRAVO itself stores. Every problem of the
// table is found before anything is written. Its main() is import_main.cpp,
// a list of the steps below.
#pragma once

#include <cstddef>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/state.h"
#include "import/table.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/options.h"

namespace gravo {

const std::string IMPNAM = "gravo-import";
const std::string IMUSE =
    "usage: gravo-import [--units CODE] [--title TEXT] [--slope-mode] [--defaults FILE] [--peaking NAME] "
    "[--layer NAME] [--manholes FILE] [--manholes-layer NAME] [--strict] -o DATAFILE PIPES";

// The most a pipe table or a defaults file may hold: 256 MiB, some million
// pipes as CSV; anything larger is refused before it fills the memory.
constexpr std::size_t IMPORT_READ_LIMIT = 256u << 20;

// The options gravo-import takes, from which its --help is written.
const std::vector<Option>& importOptions();

// What the command line asked for.
struct ImportArgs {
    std::string units = "11111";  // the data file's five unit digits
    std::string title;            // empty = the name of the pipe table
    bool slopeMode = false;       // the table gives slopes, not downstream inverts
    std::string defaults;         // the defaults file; empty = none
    std::string peaking;          // a named peaking method (harmon, babbitt, gifft); empty = none
    std::string layer;            // the pipes' layer of a GIS data source; empty = its only line layer
    std::string manholes;         // the manholes table (rims, coordinates); empty = none
    std::string manholesLayer;    // the manholes' layer (of MANHOLES, else of PIPES); empty = none given
    bool strict = false;          // a column not used is a problem, not a warning
    std::string output;           // the data file
    std::string pipes;            // the pipe table
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program name against importOptions(). False
// with a one-line reason in WHY when the command line is not usable.
bool parseImportArgs(const std::vector<std::string>& argv, ImportArgs& args, std::string& why);

// The name of the names file written beside the data file DATA.
std::string namesFileOf(const std::string& data);

// Whether an output would replace an input, by whatever name or link either
// is given: false with the reason in WHY.
bool outputsApart(FileSystem& fs, const ImportArgs& args, std::string& why);

// Reads a whole file: false with the reason in WHY when it cannot be read.
using ReadWhole = std::function<bool(const std::string& name, std::string& text, std::string& why)>;

// Where a figure of a table stands: the file, the row (as Problems names
// it) and the column.
struct Given {
    std::string file;
    std::size_t row = 0;
    std::string column;
    std::string where() const;  // FILE:ROW
};

// The problems found, each as "FILE:ROW: column: reason".
struct Problems {
    std::string file;
    std::vector<std::string> lines;
    void add(std::size_t row, const std::string& column, const std::string& reason);
    // A problem of a figure of any file, at the row and column it stands in.
    void add(const Given& at, const std::string& reason);
};

// The columns gravo-import knows; a header is matched without regard to
// case, with blanks and hyphens read as underscores.
enum Col {
    C_ID,
    C_UP,
    C_DN,
    C_UPINV,
    C_DNINV,
    C_SLOPE,
    C_SHAPE,
    C_RISE,
    C_SPAN,
    C_BOT,
    C_N,
    C_LENGTH,
    C_INFLOW,
    C_POP,
    C_FPC,
    C_UPP,
    C_INFILT,
    C_PUMP,
    C_SUB,
    C_UPX,
    C_UPY,
    C_DNX,
    C_DNY,
    C_UPRIM,
    C_DNRIM,
    C_COUNT
};

// Where each known column stands in the table, and the factor its values
// take to the data set's unit.
struct Columns {
    int at[C_COUNT];        // the column's index in the header; -1 = not there
    double scale[C_COUNT];  // data-set units per unit of the column's values
    std::string unused;     // the header's columns not used, ", " between them
};

// One pipe as checked, in the units of the data file.
struct Pipe {
    std::size_t row = 0;
    std::string id, up, dn;
    double upInv = 0, dnInv = 0, slope = 0;
    // The small fields side by side, so that the record holds no padding
    // between them: a network has a record a pipe.
    int shape = 1;  // index into SHAPNM
    int sub = 1;    // 0 until a label is numbered
    bool hasUpXY = false, hasDnXY = false;
    bool hasUpRim = false, hasDnRim = false;  // false = the row gives no rim for that manhole
    long dims[3] = {0, 0, 0};
    double n = 0;  // 0 = the subsystem's default
    long length = 0;
    long inflow = 0, pop = 0, infilt = 0, pump = 0;
    double fpc = 0, upp = 0;
    std::string label;  // the subsystem's label when it is not a number
    Point upXY, dnXY;
    // The pipe's own line as its layer draws it, every vertex of every part
    // in order, from the upstream end; empty for a row of a table without
    // geometry.
    std::vector<std::vector<Point>> line;
    double upRim = 0, dnRim = 0;  // rim (ground) elevations, in the data file's elevation unit
};

// A manhole's rim (ground) elevation, in the data file's elevation unit,
// and the row that gave it first.
struct Rim {
    double value = 0;
    Given at;
};

// The manholes of the pipes in the order they first appear, the name the
// data file gives each ID, the coordinates of those that have them and the
// rims of those whose rim is known. What is written in order walks ORDER;
// the maps are only looked up, so they are hashed by ID.
// A manhole's coordinates and where they were taken from: the row of the
// pipes table (FROM_PIPES) or of the manholes table. Only the row and its
// file are ever named, so one place costs a node of one map, not a node of a
// second map with a file name and a column of its own.
struct Place {
    Point xy;
    std::size_t row = 0;
    bool fromManholes = false;
};

struct Manholes {
    std::vector<std::string> order;
    std::unordered_map<std::string, std::string> nameOf;
    std::unordered_map<std::string, Place> xy;
    std::string pipesFile;                     // the file of the pipes' places
    std::string manholesFile;                  // the file of the manholes table's places
    std::unordered_map<std::string, Rim> rim;  // a manhole without one: its rim is not known
    std::string crs;                           // the coordinate system of the coordinates; empty = not named
    bool projected = false;  // the pipes' layer names a projection: the coordinates are a plane's
    // FILE:ROW of the place of manhole ID, which has one.
    std::string placeFrom(const std::string& id) const;
};

// The columns of a manholes table.
enum ManholeCol { M_ID, M_RIM, M_X, M_Y, M_COUNT };

// Where each column of a manholes table stands, as Columns for the pipes.
struct ManholeColumns {
    int at[M_COUNT];
    double scale[M_COUNT];
    std::string unused;
};

// What the defaults file and the command line gave beyond the tables'
// start-up values, for the warnings of a file that does not peak.
struct DefaultsGiven {
    bool infiltration = false;  // some subsystem's infiltration rate is above 0
    bool peaking = false;       // a peaking table, equation or method
};

// The steps of gravo-import, in the order importMain takes them.

// Reads the table NAME through READ: a CSV table by the project's codec, or
// a GIS layer (of FEATURES) through GDAL where gisTable says so, the layer
// LAYER or, when LAYER is empty, the source's only layer or its only layer
// of FEATURES. A file geodatabase (a folder named .gdb) is opened by its
// path, a Shapefile with its siblings. False, having said why on ERR, when it
// is no table.
bool readTable(const std::string& name, const std::string& layer, Features features, const ReadWhole& read,
               PipeTable& table, std::ostream& err);

// Finds the known columns by their names and aliases, with a unit at the
// end of a name converted to the data set's. False with the problems of the
// header; the unused columns are in COLUMNS either way.
bool mapColumns(const PipeTable& table, const ImportArgs& args, Columns& columns, Problems& p);

// Checks every row into a pipe; the problems of the rows go to P.
std::vector<Pipe> checkRows(const PipeTable& table, const Columns& columns, const ImportArgs& args,
                            Problems& p);

// Gives each subsystem label the numbers 1 to 20 that the numbered rows
// leave free, in the order the labels first appear. The subsystems in use
// are returned.
std::set<int> numberSubsystems(std::vector<Pipe>& pipes, Problems& p);

// Names the manholes: an ID GRAVO can hold is its own name, any other is
// given "M" and seven digits that no kept ID takes. The coordinates are the
// first the pipes of FILE give.
Manholes nameManholes(const std::vector<Pipe>& pipes, const std::string& file);

// Takes the rims the pipes of FILE give at their ends into MANHOLES; a
// manhole given two rims that differ is a problem naming both rows.
void gatherRims(const std::vector<Pipe>& pipes, const std::string& file, Manholes& manholes, Problems& p);

// Finds the columns of a manholes table (id, rim, x, y) by their names and
// aliases, as mapColumns does for the pipes.
bool mapManholeColumns(const PipeTable& table, const ImportArgs& args, ManholeColumns& columns, Problems& p);

// Takes the rims and coordinates of a manholes table into MANHOLES: a rim
// that differs from one given before is a problem naming both rows;
// coordinates fill those the pipes do not give. An ID of no manhole of the
// pipes, and coordinates far from the pipes', are warnings, one line each
// in WARNINGS.
void takeManholes(const PipeTable& table, const ManholeColumns& columns, const ImportArgs& args,
                  Manholes& manholes, Problems& p, std::vector<std::string>& warnings);

// The distance beyond which a manholes table's point and the pipes' end at
// that manhole are two places: a unit of a plane's coordinates (a metre or a
// foot), or a hundred-thousandth of a degree (about a metre) of longitude
// and latitude.
constexpr double PLACE_TOLERANCE = 1.0;
constexpr double PLACE_TOLERANCE_DEGREES = 0.00001;

// A rim below an invert of a pipe at its manhole is a problem: the ground
// cannot lie below a pipe.
void checkRims(const std::vector<Pipe>& pipes, const ImportArgs& args, const Manholes& manholes, Problems& p);

// Reads the defaults file into the tables of S: subsystem defaults as
// "infiltration = S RATE ...", "manning = S N ...", "fpc = S FLOW ..." (or
// one value for every subsystem in SUBSYSTEMS), "peak = F1 F2 ...",
// "population = P1 P2 ...", "peak_equation = C1 ... C6" or "peaking = NAME"
// (one of them), and criteria rows "fcapac = [OLD|NEW] ..." and "fdepth =
// [OLD|NEW] ...". Blank lines and lines starting with # are passed over.
DefaultsGiven readDefaults(const std::string& file, const std::string& text, const std::set<int>& subsystems,
                           State& s, Problems& p);

// Makes the tables of a run sized to PIPES, over CONSOLE and FILES.
std::unique_ptr<State> networkState(Console& console, FileSystem& files, const std::vector<Pipe>& pipes,
                                    const Manholes& manholes);

// Fills the conduit table of S with PIPES, as the loader would from their
// cards, and links them with STRUCT. Its findings (two pipes leaving one
// manhole, a closed loop) go to P at the rows of the table.
void buildNetwork(State& s, const std::vector<Pipe>& pipes, const Manholes& manholes, const ImportArgs& args,
                  Problems& p);

// The names file's records: the data file it belongs to with the digest of
// DATATEXT, the coordinate system of the manholes' coordinates, each manhole
// with its coordinates and rim where known, then each pipe with an ID by the
// name of its upstream manhole, which names the conduit, and each pipe's own
// line (a line record of the same name, the line as WKT in the fourth
// column), so that the results are drawn where the pipes lie.
std::string namesText(const ImportArgs& args, const std::vector<Pipe>& pipes, const Manholes& manholes,
                      const std::string& dataText);

// Writes TEXT to the file NAME, in place only when complete. False, having
// said so on ERR under NAME, when it could not be written.
bool writeWhole(FileSystem& files, const std::string& name, std::string text, std::ostream& err);

// The whole program: reads through READ, writes the names file and then the
// data file through FILES (each in place only when complete, so that a names
// file never stands beside a data file it was not written for), --help and
// --version on OUT, every other message on ERR.
// Returns the exit status: 0 written, 1 the table (or the defaults) has
// problems and nothing was written, or a file could not be read or written,
// 2 a usage error.
int importMain(const std::vector<std::string>& argv, const ReadWhole& read, FileSystem& files,
               std::ostream& out, std::ostream& err);

}  // namespace gravo
