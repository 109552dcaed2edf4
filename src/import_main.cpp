// gravo-import: a GRAVO data file from a table of pipes. Reads the files
// named on the command line, writes the data file and its names beside it,
// and reports on standard error (--help and --version on standard output).
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "import/import.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    gravo::holdStandardDescriptors();
    gravo::removeTemporariesOnSignals();
    std::ios::sync_with_stdio(false);
    gravo::DiskFiles files;
    const auto read = [](const std::string& name, std::string& text) {
        std::ifstream in(name, std::ios::binary);
        if (!in) return false;
        std::ostringstream all;
        all << in.rdbuf();
        text = all.str();
        return !in.bad();
    };
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = gravo::importMain(args, read, files, std::cout, std::cerr);
    std::cerr.flush();
    return status;
}
