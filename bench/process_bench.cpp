// Whole runs of the program as separate processes, beside bare process
// starts: the same scripted session as BM_SessionInProcess, with everything a
// user waits for (starting, loading the libraries, the tables, the run, the
// end). Wall-clock time, since the work is done in the child.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "support.h"

namespace gravo::bench {
namespace {

// The program measured: the one built with the benchmarks, or the one that
// GRAVO_BENCH_PROGRAM names, to compare two builds on the same machine.
std::string program() {
    const char* other = std::getenv("GRAVO_BENCH_PROGRAM");
    return other && *other ? other : GRAVO_BINARY;
}

void run(benchmark::State& st, const std::string& program, const std::string& input) {
    Workdir dir;
    const std::string in = input.empty() ? "" : dir.file(input);
    for (auto _ : st) {
        st.PauseTiming();
        dir.clean();
        st.ResumeTiming();
        if (runProcess({program}, dir.path(), in) != 0) st.SkipWithError((program + " failed").c_str());
    }
}

// The least a process start costs here.
void BM_Process_True(benchmark::State& st) {
    run(st, "/bin/true", "");
}
BENCHMARK(BM_Process_True)->Unit(benchmark::kMillisecond)->UseRealTime();

// GRAVO started and ended at once: its input ends at the greeting.
void BM_Process_GravoBare(benchmark::State& st) {
    run(st, program(), "");
}
BENCHMARK(BM_Process_GravoBare)->Unit(benchmark::kMillisecond)->UseRealTime();

// The scripted session of sessionScript(): load the 1000-slot network, then
// each command of the script.
void BM_Process_Session(benchmark::State& st) {
    run(st, program(), "input");
}
BENCHMARK(BM_Process_Session)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace gravo::bench
