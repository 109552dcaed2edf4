// gravo-import: writes a GRAVO data file from a table of pipes (a CSV file or
// a GeoJSON layer), with the mapping of the table's manhole IDs to the names
// the data file gives them. Every problem of the table is found before
// anything is written. Its main() is import_main.cpp.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/files.h"

namespace gravo {

const std::string IMPNAM = "gravo-import";
const std::string IMUSE =
    "usage: gravo-import [--units CODE] [--title TEXT] [--slope-mode] [--defaults FILE] [--peaking NAME] "
    "[--strict] -o DATAFILE PIPES";

// What the command line asked for.
struct ImportArgs {
    std::string units = "11111";  // the data file's five unit digits
    std::string title;            // empty = the name of the pipe table
    bool slopeMode = false;       // the table gives slopes, not downstream inverts
    std::string defaults;         // the defaults file; empty = none
    std::string peaking;          // a named peaking method (harmon, babbitt, gifft); empty = none
    bool strict = false;          // a column not used is a problem, not a warning
    std::string output;           // the data file
    std::string pipes;            // the pipe table
    bool help = false;
    bool version = false;
};

// Reads the arguments after the program name ("--title TEXT" or
// "--title=TEXT"; "--" ends the options). False with a one-line reason in
// WHY when the command line is not usable.
bool parseImportArgs(const std::vector<std::string>& argv, ImportArgs& args, std::string& why);

// Reads a whole file: false when it cannot be read.
using ReadWhole = std::function<bool(const std::string& name, std::string& text)>;

// The whole program: reads through READ, writes the data file and its names
// file through FILES (each in place only when complete), --help and
// --version on OUT, every other message on ERR.
// Returns the exit status: 0 written, 1 the table (or the defaults) has
// problems and nothing was written, or a file could not be read or written,
// 2 a usage error.
int importMain(const std::vector<std::string>& argv, const ReadWhole& read, FileSystem& files,
               std::ostream& out, std::ostream& err);

}  // namespace gravo
