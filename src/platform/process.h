// The process around a session: its standard descriptors, and the signals
// that end it (SIGTERM, SIGINT, SIGHUP), which must not leave behind the
// temporary file of a data file or report being written. main() of each
// program sets both up; the file writer keeps its temporaries known here.
#pragma once

#include <signal.h>

#include <string>

namespace gravo {

// Makes sure standard input, output and error are open, so that no file the
// program opens later takes one of their numbers and receives console
// output. One that was closed is opened read-only onto /dev/null: reading it
// gives end of input, and writing to it fails as writing to the closed one did.
void holdStandardDescriptors();

// Installs the handlers of the ending signals: each removes the temporary
// files being written, then ends the process by the same signal with its
// default action, so that the parent sees the usual status. A signal that the
// program was started with ignored (nohup) stays ignored.
void removeTemporariesOnSignals();

// Holds back the ending signals for as long as it lives, so that a temporary
// file is made and kept, or renamed and forgotten, as one step as far as a
// handler can see. A signal that arrives meanwhile is handled at the end.
class EndingSignalsHeld {
public:
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

private:
    sigset_t before_;
};

// Keeps NAME among the temporaries that an ending signal removes; call it with
// the signals held. Returns the entry to forget, or -1 when the name is too
// long to keep or every entry is taken (the file is then only removed by its
// writer).
int keepTemporary(const std::string& name);

// Forgets entry SLOT (from keepTemporary; -1 is ignored); call it with the
// signals held.
void forgetTemporary(int slot);

}  // namespace gravo
