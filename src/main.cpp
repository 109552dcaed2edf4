// GRAVO: analysis and redesign of gravity sanitary-sewer networks.
// Binds the console to standard input and output and runs one session.
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "control/args.h"
#include "control/gravo.h"
#include "platform/process.h"

namespace {

// Writes TEXT to the descriptor FD; false when any of it did not go out.
bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The answer to the arguments, --help, --version or a refusal, written to
// standard output and error; its exit status.
int answerArguments(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    int status = 0;
    gravo::parseArguments(args, out, err, status);
    // The answer printed is the status's: one that did not reach the
    // output fails as a failed stream would have.
    if (!writeAll(STDOUT_FILENO, out.str()) && status == gravo::EXIT_NORMAL) status = gravo::EXIT_FATAL;
    writeAll(STDERR_FILENO, err.str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    gravo::holdStandardDescriptors();
    gravo::removeTemporariesOnSignals();
    // A session talks to the descriptors themselves: the standard streams,
    // and their set-up at every start, serve only the arguments' answers.
    if (argc > 1) return answerArguments(std::vector<std::string>(argv + 1, argv + argc));
    // A piped session echoes what it reads, so its transcript reads like a
    // terminal session.
    gravo::DescriptorConsole console(STDIN_FILENO, STDOUT_FILENO, !::isatty(STDIN_FILENO));
    gravo::DiskFiles files;
    auto state = std::make_unique<gravo::State>(console, files);
    int status = gravo::runSession(*state);
    // A session whose transcript did not reach the user failed, however it
    // ended; a fatal stop keeps its own status.
    if (!console.flush() && status == gravo::EXIT_NORMAL) status = gravo::EXIT_LOST_CONSOLE;
    return status;
}
