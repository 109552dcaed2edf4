// The print spooler behind Printer, and the report file that feeds a printer.
#include "platform/printer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/console.h"

extern char** environ;

namespace gravo {

namespace {

class PrinterOut : public OutFile {
public:
    explicit PrinterOut(Printer& printer) : printer_(printer) {}
    bool writeLine(const std::string& line) override {
        job_ += carriage(line);
        return true;
    }
    bool commit() override {
        // A job starts at the top of a page, so a new page as its very first
        // action would only feed out an empty sheet.
        if (!job_.empty() && job_[0] == '\f') job_.erase(0, 1);
        return printer_.print(job_);
    }

private:
    Printer& printer_;
    std::string job_;
};

// Waits for the spooler and tells whether it ended with success.
bool succeeded(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool SpoolPrinter::print(const std::string& text) {
    // The job reaches the spooler through an unnamed temporary file rather
    // than a pipe: the spooler may read as little or as late as it likes, and
    // one that stops reading early cannot stop GRAVO with a broken pipe.
    std::FILE* job = std::tmpfile();
    if (!job) return false;
    const int fd = ::fileno(job);
    bool ok = std::fwrite(text.data(), 1, text.size(), job) == text.size() && std::fflush(job) == 0 &&
              ::lseek(fd, 0, SEEK_SET) == 0;

    posix_spawn_file_actions_t actions;
    if (ok && posix_spawn_file_actions_init(&actions) == 0) {
        // Standard input is the job; the spooler's own notices (the job
        // number) would break into the dialogue, so its output is dropped.
        // Its error messages still reach the user.
        ok = posix_spawn_file_actions_adddup2(&actions, fd, STDIN_FILENO) == 0 &&
             posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0) == 0;
        std::string program = program_;
        char silent[] = "-s";
        char* argv[] = {program.data(), silent, nullptr};
        pid_t pid = 0;
        ok = ok && ::posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0 &&
             succeeded(pid);
        posix_spawn_file_actions_destroy(&actions);
    } else {
        ok = false;
    }
    std::fclose(job);
    return ok;
}

std::unique_ptr<OutFile> openPrinter(Printer& printer) {
    return std::make_unique<PrinterOut>(printer);
}

}  // namespace gravo
