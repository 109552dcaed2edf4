// The standard descriptors and the ending signals of the process.
#include "platform/process.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gravo {

namespace {

// The temporary files being written, as the signal handler finds them. A
// handler can reach nothing but data at namespace scope, so this is the one
// registry the process keeps outside the run's State. It holds fixed buffers
// only, and the handler does nothing with them but unlink: both are safe
// inside a handler. A run writes one file at a time (STORE, BATCH or one
// output of gravo-export), so a few entries are plenty.
constexpr int kTemporaries = 8;
struct Temporary {
    volatile sig_atomic_t used;
    char name[PATH_MAX];
};
Temporary temporaries[kTemporaries];

const int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void endingSignals(sigset_t& set) {
    sigemptyset(&set);
    for (int sig : kEndingSignals) sigaddset(&set, sig);
}

void onEndingSignal(int sig) {
    const int saved = errno;
    for (Temporary& t : temporaries)
        if (t.used) ::unlink(t.name);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    ::sigaction(sig, &dfl, nullptr);
    // The signal is blocked while its handler runs: it is delivered again,
    // with its default action, as soon as the handler returns.
    ::raise(sig);
    errno = saved;
}

}  // namespace

void holdStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // open() takes the lowest free number, which is FD itself.
        const int got = ::open("/dev/null", O_RDONLY);
        if (got >= 0 && got != fd) ::close(got);
    }
}

void removeTemporariesOnSignals() {
    struct sigaction act {};
    act.sa_handler = onEndingSignal;
    // While one handler removes the files, the other ending signals wait.
    endingSignals(act.sa_mask);
    act.sa_flags = SA_RESTART;
    for (int sig : kEndingSignals) {
        struct sigaction before {};
        if (::sigaction(sig, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) continue;
        ::sigaction(sig, &act, nullptr);
    }
}

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t set;
    endingSignals(set);
    ::sigprocmask(SIG_BLOCK, &set, &before_);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    ::sigprocmask(SIG_SETMASK, &before_, nullptr);
}

int keepTemporary(const std::string& name) {
    if (name.size() >= sizeof temporaries[0].name) return -1;
    for (int i = 0; i < kTemporaries; ++i) {
        Temporary& t = temporaries[i];
        if (t.used) continue;
        std::memcpy(t.name, name.c_str(), name.size() + 1);
        t.used = 1;
        return i;
    }
    return -1;
}

void forgetTemporary(int slot) {
    if (slot >= 0 && slot < kTemporaries) temporaries[slot].used = 0;
}

}  // namespace gravo
