// gravo-export over the benchmark network: the whole export (load, analysis,
// CSV and SVG) with the design checks and without them, and the checks alone
// on networks of growing size, to show that they cost the same per conduit.
#include <benchmark/benchmark.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/output.h"
#include "export/checks.h"
#include "export/csv.h"
#include "export/export.h"
#include "export/svg.h"
#include "platform/files.h"
#include "support.h"

namespace gravo::bench {
namespace {

// What exportMain does for "--csv FILE --svg FILE NET.DAT", the files going
// nowhere. Without the checks the CSV's design columns stay empty and there
// is no summary: the export as it was before them.
void exportOnce(const std::string& dir, const std::string& data, bool checks) {
    QuietConsole console;
    DiskFiles files(dir);
    State s(console, files, exportCapacity());
    if (!exportLoad(s, data)) throw std::runtime_error("the network did not load");
    exportRun(s, 3, 0.0f);
    std::vector<Design> designs(static_cast<std::size_t>(s.MAXC) + 1);
    if (checks) {
        designs = judge(s, criteriaFor(s, CriteriaSet{}));
        for (const std::string& line : checkSummary(s, designs)) say(s, line);
    }
    NullFile csv, svg;
    writeCsv(s, csv, designs);
    writeSvg(s, svg, designs);
}

// Arg 0: without the checks; 1: with them.
void BM_Export(benchmark::State& st) {
    Workdir dir;
    for (auto _ : st) exportOnce(dir.path(), NETWORK, st.range(0) == 1);
}
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A network of N conduits in trees of 50, each a trunk with a lateral at
// every manhole; a third of them too small or too flat, so that the checks
// have failures to list.
std::string chains(int n) {
    std::string text = "GRAVO\nCHAINS\n11111\nSLOPE\nSUBSYSTEM 1\n";
    for (int i = 0; i < n; ++i) {
        const int tree = i / 50, at = i % 50;
        const std::string up = "M" + std::to_string(i);
        const std::string down = at == 49 ? "O" + std::to_string(tree) : "M" + std::to_string(i + 1);
        const char* size = i % 3 == 0 ? "6" : at < 25 ? "8" : "12";
        const char* slope = i % 5 == 0 ? ".001" : ".006";
        text += up + " " + down + " " + slope + " " + size + " .013 300\n0 40\n";
    }
    return text;
}

// The checks alone, after the analysis; per conduit the same at every size.
void BM_Judge(benchmark::State& st) {
    const int n = static_cast<int>(st.range(0));
    Workdir dir;
    std::ofstream(dir.file("CHAINS.DAT")) << chains(n);
    QuietConsole console;
    DiskFiles files(dir.path());
    State s(console, files, exportCapacity());
    if (!exportLoad(s, "CHAINS.DAT") || s.NCOND != n) {
        st.SkipWithError("the network did not load");
        return;
    }
    exportRun(s, 3, 0.0f);
    const Criteria c = criteriaFor(s, CriteriaSet{});
    for (auto _ : st) benchmark::DoNotOptimize(judge(s, c).data());
    st.counters["per_conduit"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Judge)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gravo::bench
