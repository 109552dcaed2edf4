// A library that the signal tests preload into the built programs, so that
// they can end one at the moment its temporary file is being written: the
// first flush of a file whose name holds ".gravo-" writes one byte to the
// descriptor that GRAVO_TEST_HOLD_FD names and then waits, for ever, for a
// signal. The test reads the byte, sends the signal and sees what is left.
// With GRAVO_TEST_SIGNAL_AT_TRUNCATE set to a signal's number, the program
// sends itself that signal as it cuts a file to its new length, the moment
// between the new bytes and the end of an overwrite in place.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int fsync(int fd) {
    char link[64];
    char name[4096];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = ::readlink(link, name, sizeof name - 1);
    const char* hold = std::getenv("GRAVO_TEST_HOLD_FD");
    if (hold && n > 0) {
        name[n] = '\0';
        if (std::strstr(name, ".gravo-")) {
            const int told = std::atoi(hold);
            if (::write(told, "H", 1) == 1) ::close(told);
            for (;;) ::pause();
        }
    }
    using Real = int (*)(int);
    const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
    return real ? real(fd) : -1;
}

extern "C" int ftruncate(int fd, off_t length) {
    if (const char* sig = std::getenv("GRAVO_TEST_SIGNAL_AT_TRUNCATE")) ::kill(::getpid(), std::atoi(sig));
    using Real = int (*)(int, off_t);
    const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "ftruncate"));
    return real ? real(fd, length) : -1;
}
