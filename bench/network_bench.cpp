// The benchmark network inside the benchmark process: loading it as start-up
// does, writing it as STORE does, the analysis pass over it, and a whole
// scripted session without the cost of starting a process.
#include <benchmark/benchmark.h>

#include "control/gravo.h"
#include "hydraulics/analys.h"
#include "network/store.h"
#include "platform/files.h"
#include "support.h"

namespace gravo::bench {
namespace {

// The reader and the structure builder over all 1000 slots, on a fresh state
// each time (making the state is not measured).
void BM_Load(benchmark::State& st) {
    Workdir dir;
    for (auto _ : st) {
        st.PauseTiming();
        auto session = std::make_unique<Session>(dir.path());
        st.ResumeTiming();
        loadNetwork(session->state());
        st.PauseTiming();
        session.reset();
        st.ResumeTiming();
    }
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

// The records of STORE for the loaded network, with the analysis order built
// first as it is after loading.
void BM_Store(benchmark::State& st) {
    Workdir dir;
    Session session(dir.path());
    loadNetwork(session.state());
    NullFile out;
    for (auto _ : st) {
        session.state().IREORD = 1;
        benchmark::DoNotOptimize(writeStore(session.state(), out));
    }
}
BENCHMARK(BM_Store)->Unit(benchmark::kMicrosecond);

// The analysis pass of a maximum wet weather RUN over the loaded network,
// with the data set's own criteria and peaking table: the reset of the
// results and the pass over the order, which RUN makes after its dialogue.
// The order is built and the inverts checked once, before.
void BM_Analysis(benchmark::State& st) {
    Workdir dir;
    Session session(dir.path());
    State& s = session.state();
    loadNetwork(s);
    checkInverts(s);
    s.FIXPF = 0.0f;
    for (auto _ : st) {
        resetResults(s);
        analysisPass(s, 3);
        benchmark::DoNotOptimize(s.QTOT.data());
    }
}
BENCHMARK(BM_Analysis)->Unit(benchmark::kMicrosecond);

// The scripted session of sessionScript() on a quiet console: greeting,
// loading, every command of the script, the stored file written to disk.
void BM_SessionInProcess(benchmark::State& st) {
    Workdir dir;
    std::string input;
    for (const std::string& line : sessionScript()) input += line + "\n";
    for (auto _ : st) {
        st.PauseTiming();
        dir.clean();
        st.ResumeTiming();
        Session session(dir.path(), input);
        if (runSession(session.state()) != 0) st.SkipWithError("the session did not end normally");
    }
}
BENCHMARK(BM_SessionInProcess)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace gravo::bench
