// The built program where STORE and BATCH cannot write: into a directory that
// takes no new file, as a user without the superuser's rights, and onto a file
// system that is full. Each command says so, the command loop goes on, and
// the loaded data file, an older stored file and an older report are left as
// they were, byte for byte, with no file left beside them. (The cases that a
// session folder can hold, /dev/full, a directory and dangling links, are
// sessions under tests/sessions.) Also where it must not write, through
// another user's link; where the console takes nothing; and where a signal
// ends it while it writes a file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <vector>

#include "core/state.h"
#include "platform/format.h"
#include "support/largest.h"
#include "support/session.h"
#include "support/unprivileged.h"

namespace gravo::test {
namespace {

namespace fs = std::filesystem;

const std::string B(1, BELL);

std::string padded(const std::string& name) {
    return (name + std::string(20, ' ')).substr(0, 20);
}

// The console lines of a STORE typed with its name and YES on one line, up to
// the confirmation.
std::string storeAsked(const std::string& name, bool exists) {
    return "I>STORE " + name + " YES\n" + " " + B +
           "INDICATE THE FILE IN WHICH TO STORE THE UPDATED DATA.\n" +
           " SPECIFY DRIVE AND PATH IF NECESSARY.\n\n" + "WILL WRITE UPDATED VERSION OF DATA ON FILE " +
           padded(name) + "\n" +
           (exists ? "THE FILE BY THIS NAME EXISTS AND WILL BE OVERWRITTEN.\n" : "THIS A NEW FILE.\n") +
           "INDICATE YES TO CONFIRM, NO TO CANCEL STORE COMMAND.\n";
}

// The same STORE failing with ERROR IN OPENING or ERROR IN WRITING (FAILURE).
std::string storeFails(const std::string& name, bool exists, const std::string& failure) {
    return storeAsked(name, exists) + "ERROR IN " + failure + " FILE " + padded(name) +
           "\nSTORE COMMAND CANCELLED.\nENTER A MAIN COMMAND.\n";
}

// The console lines of a BATCH before any analysis, its name and YES on lines
// of their own, whose report cannot be written.
std::string batchFails(const std::string& name, bool exists) {
    return "I>BATCH\n " + B + "WARNING  NO ANALYSIS HAS BEEN PERFORMED.\n\n" +
           "WHAT IS THE NAME OF YOUR BATCH OUTPUT DATA FILE\n" +
           " (BE SURE TO INCLUDE THE DRIVE NAME, FOLLOWED BY\n" + "  A COLON, FOLLOWED BY THE FILE NAME. \n" +
           "  TWENTY CHARACTERS MAXIMUM)   :  " + name + "\n" + "OUTPUT TO BE DIRECTED TO FILE " +
           padded(name) + "\n" + (exists ? "THIS ALREADY EXISTS AND WILL BE OVERWRITTEN.\n" : "") +
           "TYPE YES TO CONFIRM, NO TO CANCEL.\n" + "I>YES\n " + B + "REPORT COULD NOT BE WRITTEN TO " +
           padded(name) + "\nENTER A MAIN COMMAND.\n";
}

// LIST ROOT under VERB, and HALT YES: the loop went on to the end.
std::string listRootsAndHalt(const std::string& roots) {
    return "I>LIST ROOT\nINDICATE WHAT INFORMATION IS TO BE PRINTED.\nTYPE HELP FOR LIST OF PERMISSIBLE "
           "INPUTS.\n"
           "ROOT NODES ARE \n" +
           roots + "\nENTER A MAIN COMMAND.\nI>HALT YES\n " + B +
           "HALT COMMAND ENTERED.  INDICATE YES TO CONFIRM. NO TO CANCEL.\n " + B +
           "GRAVO SESSION HAS BEEN ENDED.\n\n\n";
}

// The transcript from the first command prompt on, after the load.
std::string afterLoad(const std::string& transcript) {
    const std::size_t at = transcript.find("ENTER A MAIN COMMAND.\n");
    return at == std::string::npos ? transcript : transcript.substr(at + 22);
}

// Every name in DIR with its content.
std::map<std::string, std::string> contentsOf(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir))
        files[e.path().filename().string()] = readFile(e.path().string());
    return files;
}

std::set<std::string> namesOf(const std::map<std::string, std::string>& files) {
    std::set<std::string> names;
    for (const auto& f : files) names.insert(f.first);
    return names;
}

// What went wrong, or "" when WANT and GOT agree; for checks made in a child
// process, which can only say what failed.
std::string differs(const std::string& what, const std::string& want, const std::string& got) {
    return want == got ? "" : what + " differs:\n--- expected\n" + want + "\n--- got\n" + got + "\n";
}
std::string differs(const std::string& what, const std::map<std::string, std::string>& want,
                    const std::map<std::string, std::string>& got) {
    std::string said;
    for (const auto& [name, text] : want)
        if (!got.count(name))
            said += what + ": " + name + " is missing\n";
        else if (got.at(name) != text)
            said += what + ": " + name + " was changed\n";
    for (const auto& [name, text] : got)
        if (!want.count(name)) said += what + ": " + name + " should not be there\n";
    return said;
}

void writeFileAt(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Puts into IO a copy of the built program, which any user can run, and the
// lines to type.
void prepareRun(const std::string& io, const std::string& input) {
    fs::copy_file(GRAVO_BINARY, io + "/gravo", fs::copy_options::overwrite_existing);
    ::chmod((io + "/gravo").c_str(), 0755);
    writeFileAt(io + "/input", input);
}
// Runs the copy in IO in the working directory WORK; the transcript and the
// exit status are left in IO as "transcript" and "status".
std::string runProgram(const std::string& io, const std::string& work) {
    const std::string cmd = "cd '" + work + "' && '" + io + "/gravo' < '" + io + "/input' > '" + io +
                            "/transcript' 2>&1; echo $? > '" + io + "/status'";
    if (std::system(cmd.c_str()) != 0) return "the program could not be run";
    return "";
}
// The exit status of the last run; -1 when it left none.
int statusIn(const std::string& io) {
    const std::string status = readFile(io + "/status");
    return status.empty() ? -1 : std::atoi(status.c_str());
}

const std::string kNetwork = readFile(std::string(GRAVO_SESSIONS_DIR) + "/_fixtures/two-conduits/NET.DAT");
// The two-conduit network as STORE writes it.
const std::string kStored =
    readFile(std::string(GRAVO_SESSIONS_DIR) + "/store-copy-and-overwrite/after/COPY.DAT");
const std::string kOlderStore = "GRAVO\nAN OLDER STORED NETWORK\n11111\nA B 10 9 12 100\n0 10\n";
const std::string kOlderReport = "\f\n AN OLDER REPORT\n";

// A user who may not write into the directory: a new stored file or report
// cannot be made there, and read-only files are not replaced, the loaded data
// file among them. The superuser is never refused a directory, so the session
// runs as an unprivileged user.
TEST(FaultsOfTheBuiltProgram, AsAnUnprivilegedUserInAReadOnlyDirectory) {
    UserDir work, io;
    if (!work.ok()) GTEST_SKIP() << work.why();
    if (!io.ok()) GTEST_SKIP() << io.why();
    const std::map<std::string, std::string> before = {
        {"NET.DAT", kNetwork}, {"OLD.DAT", kOlderStore}, {"REPORT.TXT", kOlderReport}};
    const User user = unprivilegedUser();
    for (const auto& [name, text] : before) {
        const std::string path = work.path() + "/" + name;
        writeFileAt(path, text);
        if (::geteuid() == 0) {
            ASSERT_EQ(0, ::chown(path.c_str(), user.uid, user.gid));
        }
        ASSERT_EQ(0, ::chmod(path.c_str(), 0444));
    }
    prepareRun(io.path(),
               "\nNET.DAT\nSTORE NEW.DAT YES\nSTORE OLD.DAT YES\nSTORE NET.DAT YES\n"
               "BATCH\nNEWREP.TXT\nYES\nBATCH\nREPORT.TXT\nYES\nLIST ROOT\nHALT YES\n");
    ASSERT_EQ(0, ::chmod(work.path().c_str(), 0555));

    const Outcome o = asUnprivileged([&] { return runProgram(io.path(), work.path()); });
    if (!o.ran) GTEST_SKIP() << "no unprivileged user to run as: " << o.failure;
    ASSERT_EQ("", o.failure);

    EXPECT_EQ(0, statusIn(io.path()));
    EXPECT_EQ(storeFails("NEW.DAT", false, "OPENING") + storeFails("OLD.DAT", true, "OPENING") +
                  storeFails("NET.DAT", true, "OPENING") + batchFails("NEWREP.TXT", false) +
                  batchFails("REPORT.TXT", true) + listRootsAndHalt("      OUT"),
              afterLoad(readFile(io.path() + "/transcript")));
    EXPECT_EQ("", differs("the read-only directory", before, contentsOf(work.path())));
}

// Prefix of a child's answer when the case cannot be set up on this machine.
const std::string kCannot = "cannot: ";

// Gives the calling process a mount namespace of its own, as the superuser
// or, for another user, inside a user namespace of its own, so that a small
// file system can be mounted that no other process sees. "" when done.
std::string ownMounts() {
    if (::geteuid() == 0) {
        if (::unshare(CLONE_NEWNS) != 0) return "no mount namespace: " + std::string(std::strerror(errno));
    } else {
        const uid_t uid = ::geteuid();
        const gid_t gid = ::getegid();
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
            return "no user namespace: " + std::string(std::strerror(errno));
        std::ofstream("/proc/self/setgroups") << "deny";
        std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
        std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return "mounts cannot be made private: " + std::string(std::strerror(errno));
    return "";
}

// Writes to PATH until the file system takes no more.
void fill(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    const std::string page(4096, 'F');
    while (::write(fd, page.data(), page.size()) > 0) {
    }
    while (::write(fd, "F", 1) > 0) {
    }
    ::close(fd);
}

// A file system with no room left: every stored file and report fails at its
// first write, whether it was to become a new file, to replace an older one
// through a new file, or to overwrite in place an older one that has a second
// link. The old ones keep every byte, and no new file is left.
TEST(FaultsOfTheBuiltProgram, OnAFullFileSystem) {
    // The largest network: the new file and the report need more room than
    // the older files they would replace hold.
    const std::string network = largestNetwork();
    if (network.empty()) GTEST_SKIP() << NO_LARGEST_NETWORK;
    ScratchDir io, work;
    prepareRun(io.path(),
               "\nNET.DAT\nSTORE NEW.DAT YES\nSTORE OLD.DAT YES\nSTORE LINKED.DAT YES\nSTORE NET.DAT YES\n"
               "BATCH\nNEWREP.TXT\nYES\nBATCH\nREPORT.TXT\nYES\nLIST ROOT\nHALT YES\n");
    std::string roots;  // five to a record, the first blank its carriage control
    for (int t = 1; t <= 20; ++t) {
        const std::string name = "  " + A(8, "OUT" + std::to_string(100 + t).substr(1));
        roots += t % 5 == 1 ? (t > 1 ? "\n" : "") + name.substr(1) : name;
    }
    const std::string want =
        storeFails("NEW.DAT", false, "WRITING") + storeFails("OLD.DAT", true, "WRITING") +
        storeFails("LINKED.DAT", true, "WRITING") + storeFails("NET.DAT", true, "WRITING") +
        batchFails("NEWREP.TXT", false) + batchFails("REPORT.TXT", true) + listRootsAndHalt(roots);

    const Outcome o = inChild([&]() -> std::string {
        if (const std::string why = ownMounts(); !why.empty()) return kCannot + why;
        if (::mount("gravo-full", work.path().c_str(), "tmpfs", 0, "size=256k,mode=0755") != 0)
            return kCannot + "no small file system can be mounted: " + std::strerror(errno);
        const std::string dir = work.path();
        writeFileAt(dir + "/NET.DAT", network);
        writeFileAt(dir + "/OLD.DAT", kOlderStore);
        writeFileAt(dir + "/LINKED.DAT", kOlderStore);
        writeFileAt(dir + "/REPORT.TXT", kOlderReport);
        if (::link((dir + "/LINKED.DAT").c_str(), (dir + "/ALSO.DAT").c_str()) != 0) return "no second link";
        fill(dir + "/FILLER");
        const std::map<std::string, std::string> before = contentsOf(dir);

        std::string failure = runProgram(io.path(), dir);
        if (statusIn(io.path()) != 0) failure += "exit status " + readFile(io.path() + "/status");
        failure += differs("the transcript", want, afterLoad(readFile(io.path() + "/transcript")));
        failure += differs("the full file system", before, contentsOf(dir));
        return failure;
    });
    ASSERT_TRUE(o.ran) << o.failure;
    if (o.failure.rfind(kCannot, 0) == 0) GTEST_SKIP() << o.failure.substr(kCannot.size());
    EXPECT_EQ("", o.failure);
}

// Whether the system, asked as this user, finds a plain file under PATH: what
// STORE and BATCH say of a name before they write it. The system's own rule
// for links (which may be switched on or off) decides it for a link.
bool systemFinds(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// In a sticky directory that every user may write, another user's link to a
// file in a directory only the superuser enters, and another user's dangling
// link into it: STORE and BATCH, run by the superuser, refuse both, and the
// file is left as it was and no file is made. A link of the superuser's own
// there is written through.
TEST(FaultsOfTheBuiltProgram, AnotherUsersLinkInAStickyDirectoryIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "only the superuser can make links that other users own";
    ScratchDir io, work, priv;
    const uid_t other = unprivilegedUser().uid;
    writeFileAt(work.path() + "/NET.DAT", kNetwork);
    writeFileAt(priv.path() + "/OUT.DAT", "PRIVATE\n");
    ASSERT_EQ(0, ::chmod(priv.path().c_str(), 0700));
    const struct {
        const char* name;
        const char* to;
        uid_t owner;
    } links[] = {{"OUT.DAT", "OUT.DAT", other}, {"LOST.LNK", "NEW.TXT", other}, {"MINE.DAT", "MINE.DAT", 0}};
    for (const auto& l : links) {
        const std::string link = work.path() + "/" + l.name;
        ASSERT_EQ(0, ::symlink((priv.path() + "/" + l.to).c_str(), link.c_str()));
        ASSERT_EQ(0, ::lchown(link.c_str(), l.owner, static_cast<gid_t>(-1)));
    }
    ASSERT_EQ(0, ::chmod(work.path().c_str(), 01777));
    const std::set<std::string> names = {"NET.DAT", "OUT.DAT", "LOST.LNK", "MINE.DAT"};
    prepareRun(
        io.path(),
        "\nNET.DAT\nSTORE OUT.DAT YES\nBATCH\nLOST.LNK\nYES\nSTORE MINE.DAT YES\nLIST ROOT\nHALT YES\n");

    ASSERT_EQ("", runProgram(io.path(), work.path()));
    EXPECT_EQ(0, statusIn(io.path()));
    EXPECT_EQ(storeFails("OUT.DAT", systemFinds(work.path() + "/OUT.DAT"), "OPENING") +
                  batchFails("LOST.LNK", false) + storeAsked("MINE.DAT", false) +
                  "STORE SUCCESSFULLY COMPLETED.\nENTER A MAIN COMMAND.\n" + listRootsAndHalt("      OUT"),
              afterLoad(readFile(io.path() + "/transcript")));
    const std::map<std::string, std::string> privateFiles = contentsOf(priv.path());
    EXPECT_EQ((std::set<std::string>{"OUT.DAT", "MINE.DAT"}), namesOf(privateFiles));
    EXPECT_EQ("PRIVATE\n", privateFiles.count("OUT.DAT") ? privateFiles.at("OUT.DAT") : "");
    EXPECT_EQ(kStored, privateFiles.count("MINE.DAT") ? privateFiles.at("MINE.DAT") : "");
    EXPECT_EQ(names, namesOf(contentsOf(work.path())));
}

// A console that takes nothing: standard output onto a full device, or
// closed. The session goes on to its end as usual and stores its file whole,
// but ends with status 1, since the user saw none of it.
TEST(FaultsOfTheBuiltProgram, ALostConsoleEndsTheRunWithStatusOne) {
    const struct {
        const char* label;
        const char* output;  // the shell's redirection of standard output
        const char* end;     // the last lines typed
        int status;
    } cases[] = {
        {"a full device, ended by HALT", "> /dev/full", "HALT YES\n", 1},
        {"a full device, ended by the end of input", "> /dev/full", "", 1},
        {"a closed standard output, ended by HALT", ">&-", "HALT YES\n", 1},
        {"a closed standard output, ended by the end of input", ">&-", "", 1},
        {"a file that takes it all", "> '../SEEN'", "HALT YES\n", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir io;
        ASSERT_EQ(0, ::mkdir((io.path() + "/work").c_str(), 0755));
        writeFileAt(io.path() + "/work/NET.DAT", kNetwork);
        prepareRun(io.path(), std::string("\nNET.DAT\nSTORE NEW.DAT YES\n") + c.end);
        const std::string cmd = "cd '" + io.path() + "/work' && ../gravo < ../input " + c.output +
                                " 2> ../errors; echo $? > ../status";
        ASSERT_EQ(0, std::system(cmd.c_str()));
        EXPECT_EQ(c.status, statusIn(io.path()));
        EXPECT_EQ("", readFile(io.path() + "/errors"));
        EXPECT_EQ(kStored, readFile(io.path() + "/work/NEW.DAT"));
        EXPECT_EQ((std::set<std::string>{"NET.DAT", "NEW.DAT"}), namesOf(contentsOf(io.path() + "/work")));
    }
}

// In a child about to start a program: the ending signals as the system
// gives them, whatever the test's own process inherited.
void signalsAsTheSystemGivesThem() {
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) std::signal(sig, SIG_DFL);
}

// A program ended by SIGNAL while it writes TARGET (an older file of that
// name is there), started with ARGS and fed INPUT.
struct SignalCase {
    const char* label;
    std::string program;
    std::vector<std::string> args;
    std::string input;
    std::string target;
    int signal;
};

// Starts PROGRAM with ARGS in WORK, its input from INPUT, with the library
// that holds it when it flushes a temporary file, and waits until it does.
// Returns the process, or -1 when it ended without writing one.
pid_t startHeld(const std::string& program, const std::vector<std::string>& args, const std::string& work,
                const std::string& input) {
    int held[2];
    if (::pipe(held) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(held[0]);
        signalsAsTheSystemGivesThem();
        const int in = ::open(input.c_str(), O_RDONLY);
        const int out = ::open((work + "/../transcript").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || ::chdir(work.c_str()) != 0) ::_exit(126);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::setenv("LD_PRELOAD", GRAVO_HOLD_LIBRARY, 1);
        ::setenv("GRAVO_TEST_HOLD_FD", std::to_string(held[1]).c_str(), 1);
        // A build with AddressSanitizer wants its library first; the preloaded
        // one comes before it here, which changes nothing that it checks.
        const char* asan = std::getenv("ASAN_OPTIONS");
        ::setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":verify_asan_link_order=0").c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(held[1]);
    char byte = 0;
    ssize_t n;
    while ((n = ::read(held[0], &byte, 1)) < 0 && errno == EINTR) {
    }
    ::close(held[0]);
    if (pid > 0 && n != 1) {
        int status;
        ::waitpid(pid, &status, 0);
        return -1;
    }
    return pid;
}

// SIGTERM, SIGINT or SIGHUP while a stored file, a report or an output of
// gravo-export is written through its temporary file: the temporary is
// removed, the older file is left as it was, and the program ends by the
// signal. Each program is held while it flushes its temporary file (by a
// preloaded library), so the signal comes at that moment on every run.
TEST(FaultsOfTheBuiltProgram, AnEndingSignalWhileAFileIsWrittenLeavesNoTemporary) {
    using Case = SignalCase;
    const Case cases[] = {
        {"STORE, by SIGTERM",
         GRAVO_BINARY,
         {},
         "\nNET.DAT\nSTORE OLD.DAT YES\nHALT YES\n",
         "OLD.DAT",
         SIGTERM},
        {"STORE onto the loaded data file, by SIGHUP",
         GRAVO_BINARY,
         {},
         "\nNET.DAT\nSTORE NET.DAT YES\nHALT YES\n",
         "NET.DAT",
         SIGHUP},
        {"BATCH, by SIGINT",
         GRAVO_BINARY,
         {},
         "\nNET.DAT\nBATCH\nREPORT.TXT\nYES\nHALT YES\n",
         "REPORT.TXT",
         SIGINT},
        {"gravo-export, by SIGTERM",
         GRAVO_EXPORT_BINARY,
         {"--csv", "OUT.CSV", "NET.DAT"},
         "",
         "OUT.CSV",
         SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ScratchDir io;
        const std::string work = io.path() + "/work";
        ASSERT_EQ(0, ::mkdir(work.c_str(), 0755));
        writeFileAt(work + "/NET.DAT", kNetwork);
        if (c.target != "NET.DAT") writeFileAt(work + "/" + c.target, kOlderStore);
        writeFileAt(io.path() + "/input", c.input);
        const std::map<std::string, std::string> before = contentsOf(work);

        const pid_t pid = startHeld(c.program, c.args, work, io.path() + "/input");
        ASSERT_GT(pid, 0) << "the program wrote no temporary file:\n" << readFile(io.path() + "/transcript");
        ASSERT_EQ(0, ::kill(pid, c.signal));
        int status = 0;
        ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
        EXPECT_EQ("", differs("the working directory", before, contentsOf(work)));
    }
}

// The same signals in the middle of an overwrite in place (the target has a
// second name, so it is written where it is): the signal comes as the file is
// cut to its new length, after the new bytes. It waits until the file is
// whole, and the program ends by it then; the file holds the new content and
// nothing of the longer old one after it.
TEST(FaultsOfTheBuiltProgram, AnEndingSignalInTheMiddleOfAnOverwriteInPlaceWaitsForTheWholeFile) {
    using Case = SignalCase;
    const Case cases[] = {
        {"STORE, by SIGTERM",
         GRAVO_BINARY,
         {},
         "\nNET.DAT\nSTORE OLD.DAT YES\nHALT YES\n",
         "OLD.DAT",
         SIGTERM},
        {"BATCH, by SIGINT",
         GRAVO_BINARY,
         {},
         "\nNET.DAT\nBATCH\nOLD.DAT\nYES\nHALT YES\n",
         "OLD.DAT",
         SIGINT},
        {"gravo-export, by SIGHUP",
         GRAVO_EXPORT_BINARY,
         {"--csv", "OLD.DAT", "NET.DAT"},
         "",
         "OLD.DAT",
         SIGHUP},
    };
    // Longer than anything written, so that a tail of it would show.
    const std::string older = kOlderStore + std::string(20000, 'X') + "\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // What the file holds when nothing interrupts the program.
        std::string expected;
        for (bool signalled : {false, true}) {
            ScratchDir io;
            const std::string work = io.path() + "/work";
            ASSERT_EQ(0, ::mkdir(work.c_str(), 0755));
            writeFileAt(work + "/NET.DAT", kNetwork);
            writeFileAt(work + "/" + c.target, older);
            ASSERT_EQ(0, ::link((work + "/" + c.target).c_str(), (work + "/SECOND.NAME").c_str()));
            writeFileAt(io.path() + "/input", c.input);
            std::string cmd = "cd '" + work + "' && ";
            if (signalled)
                cmd += "LD_PRELOAD='" + std::string(GRAVO_HOLD_LIBRARY) +
                       "' ASAN_OPTIONS=\"$ASAN_OPTIONS:verify_asan_link_order=0\" "
                       "GRAVO_TEST_SIGNAL_AT_TRUNCATE=" +
                       std::to_string(c.signal) + " ";
            cmd += "exec '" + c.program + "'";
            for (const std::string& a : c.args) cmd += " " + a;
            cmd += " < ../input > ../transcript 2>&1";
            const pid_t pid = ::fork();
            if (pid == 0) {
                signalsAsTheSystemGivesThem();
                ::execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char*>(nullptr));
                ::_exit(127);
            }
            int status = 0;
            ASSERT_EQ(pid, ::waitpid(pid, &status, 0));
            const std::string got = readFile(work + "/" + c.target);
            if (!signalled) {
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                    << readFile(io.path() + "/transcript");
                ASSERT_LT(std::string::size_type{0}, got.size());
                ASSERT_NE(older, got);
                expected = got;
                continue;
            }
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "status " << status;
            // Compared as a whole, shown by size: the old tail is long.
            EXPECT_TRUE(expected == got)
                << got.size() << " bytes where " << expected.size() << " were written";
            EXPECT_TRUE(got == readFile(work + "/SECOND.NAME"));
        }
    }
}

}  // namespace
}  // namespace gravo::test
