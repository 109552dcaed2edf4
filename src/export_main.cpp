// gravo-export: GRAVO's analysis from the command line, its results as CSV
// and its network as an SVG picture. Binds the console to standard input and
// standard error, and standard output to the outputs asked for.
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "export/export.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    gravo::holdStandardDescriptors();
    gravo::removeTemporariesOnSignals();
    std::ios::sync_with_stdio(false);
    gravo::StreamConsole console(std::cin, std::cerr, false);
    gravo::DiskFiles files;
    auto state = std::make_unique<gravo::State>(console, files, gravo::exportCapacity());
    const std::vector<std::string> args(argv + 1, argv + argc);
    const int status = gravo::exportMain(*state, args, std::cout);
    std::cerr.flush();
    return status;
}
