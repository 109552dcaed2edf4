// How the cost grows with the network: the generated networks of every size
// that this build holds (100 to 200 000 slots, 20 of them outfalls), each
// loaded, analysed, reported with BATCH and stored inside the benchmark
// process, and taken through a whole session and through gravo-export as
// separate processes. (Their peak memory is taken by bench/growth.py: a
// process started from this one would count this one's resident set.)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "control/gravo.h"
#include "hydraulics/analys.h"
#include "network/rdfile.h"
#include "network/store.h"
#include "network/struct.h"
#include "platform/format.h"
#include "report/batch.h"
#include "support.h"

namespace gravo::bench {
namespace {

namespace fs = std::filesystem;

constexpr int OUTFALLS = 20;  // every network: its slots less 20 conduits, 20 outfalls

// The sizes, in slots, whose networks the build generated for this program's
// capacity; the sizes gravo-export is measured on.
std::vector<int> sizes(const char* list) {
    std::vector<int> v;
    std::istringstream in(list);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) v.push_back(std::stoi(item));
    return v;
}

std::string networkOf(int slots) {
    return std::string(GRAVO_BENCH_GROWTH_DIR) + "/NET" + std::to_string(slots) + ".DAT";
}

void consoleSizes(benchmark::internal::Benchmark* b) {
    for (int slots : sizes(GRAVO_BENCH_GROWTH_SLOTS)) b->Arg(slots);
}

void exportSizes(benchmark::internal::Benchmark* b) {
    for (int slots : sizes(GRAVO_BENCH_EXPORT_SLOTS)) b->Arg(slots);
}

// The lines of the growth session: the greeting, the network, a maximum wet
// weather analysis, the report to a file, the store, the end.
const char* const SESSION = "\nNET.DAT\nRUN 3 YES YES\nBATCH\nREPORT.TXT\nYES\nSTORE OUT.DAT YES\nHALT YES\n";

// A scratch directory holding one generated network as NET.DAT and the
// growth session's lines as "input"; removed when destroyed.
class GrowthDir {
public:
    explicit GrowthDir(int slots) {
        std::random_device rd;
        path_ = (fs::temp_directory_path() / ("gravo-growth-" + std::to_string(rd()) + std::to_string(rd())))
                    .string();
        fs::create_directories(path_);
        fs::copy_file(networkOf(slots), file(NETWORK));
        std::ofstream(file("input"), std::ios::binary) << SESSION;
    }
    ~GrowthDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    GrowthDir(const GrowthDir&) = delete;
    GrowthDir& operator=(const GrowthDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Removes what a run left, so that every run starts from the same directory.
    void clean() const {
        for (const char* name : {"OUT.DAT", "REPORT.TXT", "OUT.CSV"}) fs::remove(file(name));
    }

private:
    std::string path_;
};

// A console that gives the same lines over and over, for a command run many
// times on one state.
class RepeatConsole : public Console {
public:
    explicit RepeatConsole(std::vector<std::string> lines) : lines_(std::move(lines)) {}

protected:
    bool getLine(std::string& line) override {
        line = lines_[next_++ % lines_.size()];
        return true;
    }
    void put(const std::string&) override {}
    bool echoes() const override { return true; }

private:
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
};

// Loads NET.DAT of S's directory as start-up does and checks that the whole
// network is in.
void load(State& s, int slots) {
    s.FILENM = A(20, "");
    s.FILENM.replace(0, std::char_traits<char>::length(NETWORK), NETWORK);
    s.data = s.fs.openRead(NETWORK);
    if (!s.data) throw std::runtime_error("the growth network is missing");
    readDataFile(s);
    STRUCT(s, s.NCOND);
    s.IREORD = 1;
    if (s.NCOND != slots - OUTFALLS || s.NROOT != OUTFALLS)
        throw std::runtime_error("the growth network did not load whole");
}

// A loaded network on a console that answers BATCH's questions, analysed
// once as RUN 3 with the data set's criteria and peaking table.
struct Analysed {
    Analysed(const GrowthDir& dir, int slots)
        : console({"REPORT.TXT", "YES"}), files(dir.path()), state(std::make_unique<State>(console, files)) {
        load(*state, slots);
        checkInverts(*state);
        state->FIXPF = 0.0f;
        resetResults(*state);
        analysisPass(*state, 3);
        state->IRUN = 3;
    }
    RepeatConsole console;
    DiskFiles files;
    std::unique_ptr<State> state;
};

void BM_GrowthLoad(benchmark::State& st) {
    const int slots = static_cast<int>(st.range(0));
    GrowthDir dir(slots);
    for (auto _ : st) {
        st.PauseTiming();
        auto session = std::make_unique<Session>(dir.path());
        st.ResumeTiming();
        load(session->state(), slots);
        st.PauseTiming();
        session.reset();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_GrowthLoad)->Apply(consoleSizes)->Unit(benchmark::kMillisecond);

// The reset of the results and the pass of a maximum wet weather analysis.
void BM_GrowthAnalysis(benchmark::State& st) {
    const int slots = static_cast<int>(st.range(0));
    GrowthDir dir(slots);
    Analysed a(dir, slots);
    for (auto _ : st) {
        resetResults(*a.state);
        analysisPass(*a.state, 3);
        benchmark::DoNotOptimize(a.state->QTOT.data());
    }
}
BENCHMARK(BM_GrowthAnalysis)->Apply(consoleSizes)->Unit(benchmark::kMillisecond);

// BATCH after the analysis: the dialogue and the whole report, written to the
// disk and flushed.
void BM_GrowthBatch(benchmark::State& st) {
    const int slots = static_cast<int>(st.range(0));
    GrowthDir dir(slots);
    Analysed a(dir, slots);
    for (auto _ : st) BATCMD(*a.state);
}
BENCHMARK(BM_GrowthBatch)->Apply(consoleSizes)->Unit(benchmark::kMillisecond);

// STORE's file after the analysis: every record, written to the disk and
// flushed as STORE does.
void BM_GrowthStore(benchmark::State& st) {
    const int slots = static_cast<int>(st.range(0));
    GrowthDir dir(slots);
    Analysed a(dir, slots);
    for (auto _ : st) {
        auto out = a.state->fs.openWrite("OUT.DAT");
        if (!out || !writeStore(*a.state, *out) || !out->commit())
            st.SkipWithError("STORE's file was not written");
    }
}
BENCHMARK(BM_GrowthStore)->Apply(consoleSizes)->Unit(benchmark::kMillisecond);

std::string programOr(const char* variable, const char* built) {
    const char* other = std::getenv(variable);
    return other && *other ? other : built;
}

void runProcesses(benchmark::State& st, const GrowthDir& dir, const std::vector<std::string>& argv,
                  const std::string& input) {
    for (auto _ : st) {
        st.PauseTiming();
        dir.clean();
        st.ResumeTiming();
        if (runProcess(argv, dir.path(), input) != 0) st.SkipWithError((argv[0] + " failed").c_str());
    }
}

// The growth session as a process of the program (GRAVO_BENCH_PROGRAM names
// another build): load, RUN 3, BATCH, STORE, HALT.
void BM_GrowthSession(benchmark::State& st) {
    const int slots = static_cast<int>(st.range(0));
    GrowthDir dir(slots);
    runProcesses(st, dir, {programOr("GRAVO_BENCH_PROGRAM", GRAVO_BINARY)}, dir.file("input"));
}
BENCHMARK(BM_GrowthSession)->Apply(consoleSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// gravo-export's CSV of the network, as a process (GRAVO_BENCH_EXPORT_PROGRAM
// names another build).
void BM_GrowthExport(benchmark::State& st) {
    const int slots = static_cast<int>(st.range(0));
    GrowthDir dir(slots);
    runProcesses(st, dir,
                 {programOr("GRAVO_BENCH_EXPORT_PROGRAM", GRAVO_EXPORT_BINARY), "--csv", "OUT.CSV", NETWORK},
                 "");
}
BENCHMARK(BM_GrowthExport)->Apply(exportSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gravo::bench
