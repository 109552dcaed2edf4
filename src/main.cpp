// GRAVO: analysis and redesign of gravity sanitary-sewer networks.
// Binds the console to standard input and output and runs one session.
#include <unistd.h>

#include <iostream>
#include <memory>

#include "control/gravo.h"

int main() {
    std::ios::sync_with_stdio(false);
    // A piped session echoes what it reads, so its transcript reads like a
    // terminal session.
    gravo::StreamConsole console(std::cin, std::cout, !::isatty(STDIN_FILENO));
    gravo::DiskFiles files;
    auto state = std::make_unique<gravo::State>(console, files);
    int status = gravo::RUNGRV(*state);
    std::cout.flush();
    return status;
}
