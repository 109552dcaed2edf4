#include "fuzz_support.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "control/gravo.h"
#include "core/finish.h"
#include "export/export.h"
#include "network/rdfile.h"
#include "network/store.h"
#include "network/struct.h"
#include "platform/format.h"
#include "support/verify.h"

namespace gravo::fuzz {

void finding(const std::string& what) {
    std::fprintf(stderr, "FINDING: %s\n", what.c_str());
    std::abort();
}

void exportRun(ExportRun& run, const std::map<std::string, std::string>& files,
               const std::vector<std::string>& argv) {
    run.files.files = files;
    run.files.files["NET.DAT"] =
        "GRAVO\nFUZZ\n11111\nSUBSYSTEM 1\n"
        "A B 850.20 847.60 8 .013 400\n0 180\n"
        "B C 847.40 845.10 10 .013 380\n0 240\n";
    test::RecordingConsole console;
    auto state = std::make_unique<State>(console, run.files, exportCapacity());
    std::ostringstream out;
    run.status = exportMain(*state, argv, out);
}

namespace {

std::string stored(State& s) {
    test::LinesOut out;
    if (!writeStore(s, out)) finding("writeStore failed on memory");
    return out.text();
}

// Criteria typed in RUN can be too long for any card; STORE then cancels
// and names them. Every other card always fits.
bool refusedCriteria(State& s) {
    std::string text;
    const std::string misfit = storeCards(s, text);
    if (misfit.empty()) return false;
    if (misfit.find("CRITERIA FOR") == std::string::npos) finding("STORE refuses a card:" + misfit);
    return true;
}
}  // namespace

void play(Run& run) {
    run.state = std::make_unique<State>(run.console, run.files, run.clock, run.printer);
    run.status = runSession(*run.state);
}

void checkTables(const State& s) {
    const ::testing::AssertionResult ok = test::VerifyNetwork(s);
    if (!ok) finding(std::string("tables: ") + ok.message());
    for (int k = 1; k <= s.MAXC; ++k) {
        const float results[] = {s.QTOT[k], s.VEL[k], s.CAPOLD[k], s.CAPNEW[k], s.POPT[k]};
        for (float v : results)
            if (!std::isfinite(v)) finding("a result is not finite at slot " + std::to_string(k));
    }
}

void checkRoundTrip(State& s) {
    Run again("");
    // What a data file cannot hold: an infiltration rate below 1, a
    // negative flow per capita or a Manning coefficient outside (0, 0.08]
    // loads back as the subsystem's default (the data-file guide says so). Everything else
    // must come back as it was.
    for (int k = 1; k <= s.MAXC; ++k) {
        const int sub = s.ISUB[k];
        if (s.DNNODE[k] == BLANK8 || sub < 1 || sub > MAXSUB) continue;
        // A gravity conduit that does not fall (REVISE may leave one) is a
        // force main of 1 per day when a data file is read.
        if (s.SLOPE[k] <= 0.0f && s.IPUMP[k] <= 0) {
            s.IPUMP[k] = 1;
            s.INFILT[k] = 0;
        }
        if (s.INFILT[k] <= 0 && s.IPUMP[k] <= 0) s.INFILT[k] = s.SUBINF[sub];
        if (s.FPC[k] < 0.0f) s.FPC[k] = s.SUBFPC[sub];
        if (!(s.XMANN[k] > 0.0f && s.XMANN[k] <= 0.08f)) s.XMANN[k] = s.SUBMAN[sub];
    }
    // A peaking table is stored up to its first factor that is not above 0,
    // or its first point that a data file could not give (a factor above the
    // one before, a population below it: a short table read over a longer
    // one); the points from there on load as those of the start-up table.
    if (!s.PKEQN) {
        int n = 0;
        while (n < NPEAK && s.PKFAC[n + 1] > 0.0f &&
               (n == 0 || (s.PKFAC[n + 1] <= s.PKFAC[n] && s.PKPOP[n + 1] >= s.PKPOP[n])))
            ++n;
        const auto startUp = std::make_unique<State>(again.console, again.files, again.clock, again.printer);
        for (int j = n + 1; j <= NPEAK; ++j) {
            s.PKPOP[j] = startUp->PKPOP[j];
            s.PKFAC[j] = startUp->PKFAC[j];
        }
    }
    if (refusedCriteria(s)) return;
    const std::string first = stored(s);
    again.files.files["RT.DAT"] = first;
    again.state = std::make_unique<State>(again.console, again.files, again.clock, again.printer);
    State& t = *again.state;
    try {
        t.FILENM = "RT.DAT" + std::string(14, ' ');
        t.data = t.fs.openRead("RT.DAT");
        readDataFile(t);
        STRUCT(t, t.NCOND);
        t.IREORD = 1;
    } catch (const ProgramEnd&) {
        finding("a stored file does not load:\n" + first + "\n" + again.console.transcript());
    }
    checkTables(t);
    const std::string second = stored(t);
    if (second != first) finding("a stored file stores differently:\n" + first + "\n---\n" + second);
}

}  // namespace gravo::fuzz
