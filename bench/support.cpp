// The benchmarks' shared pieces: the scripted session, the scratch directory,
// the quiet console, loading as start-up does, and starting a process.
#include "support.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "network/rdfile.h"
#include "network/struct.h"
#include "platform/format.h"

namespace gravo::bench {

namespace fs = std::filesystem;

// The session script reaches the program by two routes: Workdir writes its lines to "input", which
// runProcess can give a child as standard input, while an in-process session takes them as one
// string that QuietConsole splits again. loadNetwork bypasses both and fills a state directly.
// Missing or incomplete data throws, whereas runProcess reports failure through its return value.
std::vector<std::string> sessionScript() {
    std::ifstream in(GRAVO_BENCH_SESSION, std::ios::binary);
    if (!in) throw std::runtime_error("the session script is missing");
    std::vector<std::string> lines;
    // A blank line is kept, since it is a typed answer too; testing empty() first also keeps
    // line[0] off an empty string.
    for (std::string line; std::getline(in, line);)
        if (line.empty() || line[0] != '#') lines.push_back(line);
    return lines;
}

Workdir::Workdir() {
    std::random_device rd;
    fs::path p = fs::temp_directory_path() / ("gravo-bench-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(p);
    path_ = p.string();
    fs::copy_file(GRAVO_BENCH_NET, p / NETWORK);
    std::ofstream in(file("input"), std::ios::binary);
    for (const std::string& line : sessionScript()) in << line << '\n';
}

void Workdir::clean() const {
    for (const auto& e : fs::directory_iterator(path_)) {
        const std::string name = e.path().filename().string();
        if (name != NETWORK && name != "input") fs::remove_all(e.path());
    }
}

Workdir::~Workdir() {
    // With an error code remove_all reports failure without throwing, which a destructor must not
    // do.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

bool QuietConsole::getLine(std::string& line) {
    return static_cast<bool>(std::getline(in_, line));
}

void loadNetwork(State& s) {
    s.FILENM = A(20, "");
    // Overwrites the leading 7 characters in place, so the name field keeps its width and its
    // trailing padding.
    s.FILENM.replace(0, std::char_traits<char>::length(NETWORK), NETWORK);
    s.data = s.fs.openRead(NETWORK);
    if (!s.data) throw std::runtime_error("the benchmark network is missing");
    readDataFile(s);
    STRUCT(s, s.NCOND);
    s.IREORD = 1;
    // 980 conduits and 20 outfalls make up the 1000 slots; a partial load would give timings of a
    // smaller network.
    if (s.NCOND != 980 || s.NROOT != 20) throw std::runtime_error("the benchmark network did not load whole");
}

int runProcess(const std::vector<std::string>& argv, const std::string& dir, const std::string& input) {
    std::vector<char*> args;
    // The pointers borrow the strings of argv, which outlive the exec; execv needs the closing
    // null pointer to find the end.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        // In the child: only calls that are safe after fork, then exec.
        const int in = ::open(input.empty() ? "/dev/null" : input.c_str(), O_RDONLY);
        const int out = ::open("/dev/null", O_WRONLY);
        // INPUT is opened before chdir, so a relative path is taken from the caller's directory,
        // but a relative program path from DIR.
        if (in < 0 || out < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(out, STDERR_FILENO);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    // A child ended by a signal has no exit status and gives -1 as well.
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

bool NullFile::writeLine(const std::string& line) {
    // Makes the finished text count as used, so the compiler cannot drop the work of building it.
    benchmark::DoNotOptimize(line.data());
    return true;
}

}  // namespace gravo::bench
