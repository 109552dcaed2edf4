// gravo-import: a GRAVO data file from a table of pipes. Reads the files
// named on the command line, writes the data file and its names beside it,
// and reports on standard error (--help and --version on standard output).
#include <iostream>
#include <string>
#include <vector>

#include "import/import.h"
#include "platform/files.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    gravo::holdStandardDescriptors();
    gravo::removeTemporariesOnSignals();
    std::ios::sync_with_stdio(false);
    gravo::DiskFiles files;
    // Inputs are plain files, read whole within the bound gravo-import states.
    const auto read = [](const std::string& name, std::string& text, std::string& why) {
        return gravo::readWholeFile(name, gravo::IMPORT_READ_LIMIT, text, why);
    };
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = gravo::importMain(args, read, files, std::cout, std::cerr);
    std::cerr.flush();
    return status;
}
