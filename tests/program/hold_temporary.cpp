// A library that the signal tests preload into the built programs, so that
// they can end one at the moment its temporary file is being written: the
// first flush of a file whose name holds ".gravo-" writes one byte to the
// descriptor that GRAVO_TEST_HOLD_FD names and then waits, for ever, for a
// signal. The test reads the byte, sends the signal and sees what is left.
#include <dlfcn.h>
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
