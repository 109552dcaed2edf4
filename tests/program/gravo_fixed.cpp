// GRAVO as the session tests run it when its report must be byte-stable: the
// program itself, with a fixed clock, and a printer that writes its jobs to
// PRINTER.OUT in the working directory instead of sending them to a spooler.
#include <unistd.h>

#include <iostream>
#include <memory>

#include "control/gravo.h"
#include "support/fakes.h"

int main() {
    std::ios::sync_with_stdio(false);
    gravo::StreamConsole console(std::cin, std::cout, !::isatty(STDIN_FILENO));
    gravo::DiskFiles files;
    gravo::test::FixedClock clock;
    gravo::test::RecordingPrinter printer(gravo::test::PRINTED);
    auto state = std::make_unique<gravo::State>(console, files, clock, printer);
    int status = gravo::runSession(*state);
    std::cout.flush();
    return status;
}
