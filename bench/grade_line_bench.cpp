// The hydraulic grade line on the growth networks of 1 000, 10 000 and
// 100 000 slots, loaded into tables that grow as gravo-export's do and
// analysed once as RUN 3; its cost should grow in proportion to the conduits
// (the big-O figure Google Benchmark fits to the sizes).
#include <benchmark/benchmark.h>

#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "hydraulics/analys.h"
#include "hydraulics/grade_line.h"
#include "hydraulics/load.h"
#include "support.h"

namespace gravo::bench {
namespace {

constexpr int OUTFALLS = 20;  // every growth network: its slots less 20 conduits, 20 outfalls

// The sizes measured, of those the build generated.
void gradeLineSizes(benchmark::internal::Benchmark* b) {
    std::istringstream in(GRAVO_BENCH_EXPORT_SLOTS);
    for (std::string item; std::getline(in, item, ',');)
        if (item == "1000" || item == "10000" || item == "100000") b->Arg(std::stoi(item));
}

// A growth network loaded and analysed as gravo-export does.
struct Analysed {
    explicit Analysed(int slots) : files(GRAVO_BENCH_GROWTH_DIR) {
        Capacity grows{1000, 1000};
        grows.grows = true;
        state = std::make_unique<State>(console, files, grows);
        State& s = *state;
        if (!loadDataFile(s, "NET" + std::to_string(slots) + ".DAT") || s.NCOND != slots - OUTFALLS)
            throw std::runtime_error("the growth network did not load whole");
        checkInverts(s);
        s.FIXPF = 0.0f;
        resetResults(s);
        analysisPass(s, 3);
        s.IRUN = 3;
    }
    QuietConsole console;
    DiskFiles files;
    std::unique_ptr<State> state;
};

// The grade line on the sections as redesigned, outfalls free, no manhole loss.
void BM_GradeLine(benchmark::State& st) {
    const int slots = static_cast<int>(st.range(0));
    Analysed a(slots);
    GradeLineOptions o;
    o.sections = redesignedSections(*a.state);
    for (auto _ : st) benchmark::DoNotOptimize(gradeLine(*a.state, o));
    st.SetComplexityN(slots - OUTFALLS);
}
BENCHMARK(BM_GradeLine)->Apply(gradeLineSizes)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace
}  // namespace gravo::bench
