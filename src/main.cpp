// GRAVO: analysis and redesign of gravity sanitary-sewer networks.
// Binds the console to standard input and output and runs one session.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "control/args.h"
#include "control/gravo.h"
#include "platform/process.h"

int main(int argc, char** argv) {
    gravo::holdStandardDescriptors();
    gravo::removeTemporariesOnSignals();
    std::ios::sync_with_stdio(false);
    int asked = 0;
    if (!gravo::parseArguments(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr, asked))
        return asked;
    // A piped session echoes what it reads, so its transcript reads like a
    // terminal session.
    gravo::StreamConsole console(std::cin, std::cout, !::isatty(STDIN_FILENO));
    gravo::DiskFiles files;
    auto state = std::make_unique<gravo::State>(console, files);
    int status = gravo::runSession(*state);
    // A session whose transcript did not reach the user failed, however it
    // ended; a fatal stop keeps its own status.
    if (!console.flush() && status == gravo::EXIT_NORMAL) status = gravo::EXIT_LOST_CONSOLE;
    return status;
}
