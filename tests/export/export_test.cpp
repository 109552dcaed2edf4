// gravo-export in process: its command line, the loading messages it shares
// with GRAVO, the analysis it shares with RUN, its exit statuses and every way
// an output can fail. The built program and the parsing of its CSV and SVG by
// standard readers are in export_cli_test.py.
#include "export/export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <memory>
#include <sstream>
#include <vector>

#include "export/csv.h"
#include "export/svg.h"
#include "hydraulics/run.h"
#include "platform/format.h"
#include "report/batch.h"
#include "support/fakes.h"
#include "support/largest.h"
#include "support/roundtrip.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo {
namespace {

namespace fs = std::filesystem;
using test::Bench;
using Files = std::map<std::string, std::string>;

std::string example() {
    return test::readFile(std::string(GRAVO_EXAMPLES_DIR) + "/EXAMPLE.DAT");
}

// A run of gravo-export on files held in memory.
struct Export {
    Bench bench{"", exportCapacity()};
    std::ostringstream out;  // standard output
    int status = -1;

    explicit Export(std::map<std::string, std::string> files = {{"EXAMPLE.DAT", example()}}) {
        bench.files().files = std::move(files);
    }
    int operator()(const std::vector<std::string>& argv) {
        status = exportMain(bench.state(), argv, out);
        return status;
    }
    std::string err() const { return bench.out(); }
    std::map<std::string, std::string>& files() { return bench.files().files; }
};

TEST(ParseArgs, ReadsTheCommandLine) {
    struct Case {
        const char* label;
        std::vector<std::string> argv;
        int16_t type;
        float fixed;
        const char* csv;
        const char* svg;
    };
    const Case cases[] = {
        {"defaults: maximum wet weather, CSV on standard output", {"NET.DAT"}, 3, 0.0f, "-", ""},
        {"each analysis word", {"--analysis", "avg-dry", "NET.DAT"}, 1, 0.0f, "-", ""},
        {"the value after =", {"--analysis=max-dry", "NET.DAT"}, 2, 0.0f, "-", ""},
        {"a fixed factor", {"--peaking-factor", "2.5", "NET.DAT"}, 3, 2.5f, "-", ""},
        {"a factor with an exponent", {"--peaking-factor", "25E-1", "NET.DAT"}, 3, 2.5f, "-", ""},
        {"a factor without digits after the point", {"--peaking-factor=3.", "NET.DAT"}, 3, 3.0f, "-", ""},
        {"a factor without digits before it", {"--peaking-factor=.5", "NET.DAT"}, 3, 0.5f, "-", ""},
        {"an SVG alone writes no CSV", {"--svg", "N.SVG", "NET.DAT"}, 3, 0.0f, "", "N.SVG"},
        {"both, the data file first",
         {"NET.DAT", "--csv", "N.CSV", "--svg=N.SVG"},
         3,
         0.0f,
         "N.CSV",
         "N.SVG"},
        {"CSV to standard output beside an SVG",
         {"--csv", "-", "--svg", "N.SVG", "NET.DAT"},
         3,
         0.0f,
         "-",
         "N.SVG"},
        {"-- lets a data file begin with -", {"--", "-NET.DAT"}, 3, 0.0f, "-", ""},
        {"the design checks' options",
         {"--checks", "C.TXT", "--fail-on-checks", "--catalogue=8,10,12", "NET.DAT"},
         3,
         0.0f,
         "-",
         ""},
    };
    for (const Case& c : cases) {
        ExportArgs a;
        std::string why;
        ASSERT_TRUE(parseArgs(c.argv, a, why)) << c.label << ": " << why;
        EXPECT_EQ(c.type, a.IANTYP) << c.label;
        EXPECT_EQ(c.fixed, a.FIXED) << c.label;
        EXPECT_EQ(c.csv, a.csv) << c.label;
        EXPECT_EQ(c.svg, a.svg) << c.label;
        EXPECT_FALSE(a.help || a.version) << c.label;
    }
    ExportArgs a;
    std::string why;
    ASSERT_TRUE(
        parseArgs({"--checks", "C.TXT", "--fail-on-checks", "--catalogue=8,10,12", "NET.DAT"}, a, why));
    EXPECT_EQ("C.TXT", a.checks);
    EXPECT_TRUE(a.failOnChecks);
    EXPECT_EQ((std::vector<double>{8, 10, 12}), a.catalogue);
}

TEST(ParseArgs, RefusesWhatItCannotUse) {
    struct Case {
        const char* label;
        std::vector<std::string> argv;
        const char* why;  // a part of the reason given
    };
    const Case cases[] = {
        {"no data file", {}, "no data file"},
        {"two data files", {"A.DAT", "B.DAT"}, "more than one"},
        {"an unknown option", {"--pdf", "X", "NET.DAT"}, "unknown option --pdf"},
        {"a short option", {"-h"}, "unknown option -h"},
        {"an unknown analysis", {"--analysis", "wet", "NET.DAT"}, "not wet"},
        {"an analysis in capitals", {"--analysis=MAX-WET", "NET.DAT"}, "not MAX-WET"},
        {"a missing value at the end", {"NET.DAT", "--csv"}, "--csv needs a value"},
        {"an empty file name", {"--csv=", "NET.DAT"}, "needs a file name"},
        {"a factor of 0", {"--peaking-factor", "0", "NET.DAT"}, "above 0"},
        {"a negative factor", {"--peaking-factor", "-2", "NET.DAT"}, "above 0"},
        {"a factor with text after it", {"--peaking-factor", "2.5x", "NET.DAT"}, "above 0"},
        {"a factor too large for a real", {"--peaking-factor", "1e39", "NET.DAT"}, "above 0"},
        {"a factor that is not a number", {"--peaking-factor", "nan", "NET.DAT"}, "above 0"},
        {"a hexadecimal factor", {"--peaking-factor", "0x10", "NET.DAT"}, "above 0"},
        {"an infinite factor", {"--peaking-factor", "inf", "NET.DAT"}, "above 0"},
        {"an exponent without digits", {"--peaking-factor", "1e", "NET.DAT"}, "above 0"},
        {"a point alone", {"--peaking-factor", ".", "NET.DAT"}, "above 0"},
        {"a blank before the factor", {"--peaking-factor", " 2", "NET.DAT"}, "above 0"},
        {"a factor too small for a real", {"--peaking-factor", "1e-50", "NET.DAT"}, "above 0"},
        {"average dry weather is never peaked",
         {"--analysis", "avg-dry", "--peaking-factor", "2", "NET.DAT"},
         "does not apply"},
        {"an option twice", {"--csv", "A.CSV", "--csv", "B.CSV", "NET.DAT"}, "given twice"},
        {"both outputs on one file", {"--csv", "X", "--svg", "X", "NET.DAT"}, "the same output"},
        {"both outputs on standard output", {"--csv", "-", "--svg", "-", "NET.DAT"}, "the same output"},
        {"an output over the data file", {"--svg", "NET.DAT", "NET.DAT"}, "cannot replace the data file"},
        {"--help takes no value", {"--help=all"}, "takes no value"},
        {"--fail-on-checks takes no value", {"--fail-on-checks=yes", "NET.DAT"}, "takes no value"},
        {"--fail-on-checks twice", {"--fail-on-checks", "--fail-on-checks", "NET.DAT"}, "given twice"},
        {"a criteria file without a name", {"--checks=", "NET.DAT"}, "--checks needs a file name"},
        {"a catalogue out of order",
         {"--catalogue", "8,12,10", "NET.DAT"},
         "--catalogue: catalogue sizes must ascend"},
        {"a catalogue of fractions",
         {"--catalogue", "8,10.5", "NET.DAT"},
         "whole numbers from 1 to 32767, not 10.5"},
    };
    for (const Case& c : cases) {
        ExportArgs a;
        std::string why;
        EXPECT_FALSE(parseArgs(c.argv, a, why)) << c.label;
        EXPECT_NE(std::string::npos, why.find(c.why)) << c.label << ": " << why;
    }
}

// The option table's reading: a value is taken whatever it looks like, and
// --help stops the reading where it stands, but not before what was read.
TEST(ParseArgs, HelpAndValuesThatLookLikeOptions) {
    struct Case {
        const char* label;
        std::vector<std::string> argv;
        bool parses, help;
        const char* csvOrWhy;  // the CSV's name, or a part of the reason
    };
    const Case cases[] = {
        {"a value that looks like --help is a value", {"--csv", "--help", "NET.DAT"}, true, false, "--help"},
        {"--help after a data file and before a fault", {"NET.DAT", "--help", "--bogus"}, true, true, ""},
        {"--help after a faulty value: the fault", {"--analysis", "wet", "--help"}, false, false, "not wet"},
        {"--help after an unknown option: the fault",
         {"--bogus", "--help"},
         false,
         false,
         "unknown option --bogus"},
        {"--version with no data file", {"--version"}, true, false, ""},
        {"--help past -- is a data file", {"--", "--help"}, true, false, "-"},
    };
    for (const Case& c : cases) {
        ExportArgs a;
        std::string why;
        ASSERT_EQ(c.parses, parseArgs(c.argv, a, why)) << c.label << ": " << why;
        if (!c.parses) {
            EXPECT_NE(std::string::npos, why.find(c.csvOrWhy)) << c.label << ": " << why;
            continue;
        }
        EXPECT_EQ(c.help, a.help) << c.label;
        if (!a.help && !a.version) {
            EXPECT_EQ(c.csvOrWhy, a.csv) << c.label;
        }
    }
    // Every option the command line takes has its line in the help.
    for (const char* option :
         {"--analysis TYPE", "--peaking-factor F", "--csv FILE", "--svg FILE", "--html FILE",
          "--profile-svg FILE", "--from NAME", "--checks FILE", "--catalogue LIST", "--fail-on-checks",
          "--names FILE", "--geojson FILE", "--gpkg FILE", "--help", "--version"})
        EXPECT_NE(std::string::npos, exportHelp().find("\n      " + std::string(option) + " ")) << option;
}

// Each step of the program can be run on its own, and one that fails ends
// the run before anything later is done.
TEST(ExportSteps, EachStepOnItsOwn) {
    Export run(Files{{"EXAMPLE.DAT", example()}, {"N.CSV", "kind,id,name,x,y\nmanhole,X,A,nan,0\n"}});
    State& s = run.bench.state();
    ExportArgs args;
    std::string why;
    ASSERT_TRUE(parseArgs({"--names", "N.CSV", "--profile-svg", "P.SVG", "--from", "NOSUCH", "EXAMPLE.DAT"},
                          args, why))
        << why;
    ExportInputs in;
    EXPECT_EQ(EXIT_USAGE, readInputs(s, args, in));
    EXPECT_EQ(0, s.NCOND) << "nothing loaded after a faulty names file";
    EXPECT_NE(std::string::npos, run.err().find("N.CSV:2: x (column 4) must be a number")) << run.err();
    run.files()["N.CSV"] = "kind,id,name,x,y\n";
    ASSERT_EQ(EXIT_NORMAL, readInputs(s, args, in));
    ASSERT_EQ(EXIT_NORMAL, loadAndAnalyse(s, args));
    EXPECT_GT(s.NCOND, 0);
    ExportResults r;
    judgeConduits(s, args, in, r);
    EXPECT_EQ(static_cast<std::size_t>(s.NCOND), r.table.rows.size());
    EXPECT_EQ(EXIT_FATAL, checkOutputs(s, args, in, r));
    EXPECT_NE(std::string::npos, run.err().find("no manhole NOSUCH in EXAMPLE.DAT")) << run.err();
    EXPECT_EQ(0u, run.files().count("P.SVG"));
}

// A usage error says why on one line and gives the usage on the next; it
// loads nothing and writes nothing.
TEST(ExportMain, UsageErrorsAndTheirStatus) {
    Export run;
    EXPECT_EQ(EXIT_USAGE, run({"--csv", "X.CSV", "EXAMPLE.DAT", "MORE.DAT"}));
    EXPECT_EQ("gravo-export: more than one data file named\n" + EXUSE + "\n", run.err());
    EXPECT_EQ("", run.out.str());
    EXPECT_EQ(0u, run.files().count("X.CSV"));
}

TEST(ExportMain, HelpAndVersionOnStandardOutput) {
    for (const char* option : {"--help", "--version"}) {
        Export run;
        EXPECT_EQ(EXIT_NORMAL, run({"EXAMPLE.DAT", option, "--no-such-option"})) << option;
        EXPECT_EQ("", run.err()) << option;
        const std::string first = run.out.str().substr(0, run.out.str().find('\n'));
        EXPECT_EQ(std::string(option) == "--help" ? EXUSE : exportVersion(), first) << option;
        EXPECT_EQ(1u, run.files().size()) << option;
    }
}

// A data file that is not there, or that cannot be opened, is a load that
// failed: status 1, nothing written.
TEST(ExportMain, ADataFileThatCannotBeRead) {
    Export missing;
    EXPECT_EQ(EXIT_FATAL, missing({"NOSUCH.DAT"}));
    EXPECT_EQ("gravo-export: cannot read NOSUCH.DAT\n", missing.err());
    EXPECT_EQ("", missing.out.str());

    Export locked;
    locked.bench.files().failOpenAt = 1;
    EXPECT_EQ(EXIT_FATAL, locked({"EXAMPLE.DAT", "--csv", "X.CSV"}));
    EXPECT_EQ("gravo-export: cannot read EXAMPLE.DAT\n", locked.err());
    EXPECT_EQ(0u, locked.files().count("X.CSV"));
}

// The part of a GRAVO session transcript that loading writes: after the
// line where the data file name is typed, up to the first command prompt,
// or to the end when loading stopped the run.
std::string loadingPart(const std::string& transcript, const std::string& name) {
    const std::string typed = "MAXIMUM):  " + name + "\n";
    const std::size_t from = transcript.find(typed);
    if (from == std::string::npos) return "(no line where " + name + " is typed)";
    const std::size_t start = from + typed.size();
    const std::size_t end = transcript.find("ENTER A MAIN COMMAND.\n", start);
    return transcript.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Loading writes what GRAVO's start-up writes, word for word, on every data
// file of the loading sessions; where GRAVO stops, gravo-export stops with
// status 1 and writes no output, except where GRAVO stops at the size of its
// tables: gravo-export's tables grow to the data file, and it analyses the
// whole network.
TEST(ExportMain, LoadsWithGravosOwnWords) {
    const std::map<std::string, int> beyondGravosTables = {
        {"load-too-many-conduits", 1001},  // conduits in the data file
        {"load-21-outfalls", 21},
    };
    const fs::path sessions = GRAVO_SESSIONS_DIR;
    int seen = 0;
    for (const auto& e : fs::directory_iterator(sessions)) {
        const std::string session = e.path().filename().string();
        if (session.rfind("load-", 0) != 0) continue;
        std::istringstream input(test::readFile((e.path() / "input").string()));
        std::string greeting, name;
        std::getline(input, greeting);
        std::getline(input, name);
        // The session's own files and those of the fixtures it uses.
        std::vector<fs::path> folders;
        if (fs::is_directory(e.path() / "files")) folders.push_back(e.path() / "files");
        std::istringstream uses(test::readFile((e.path() / "uses").string()));
        for (std::string fixture; uses >> fixture;) folders.push_back(sessions / "_fixtures" / fixture);
        Files files;
        for (const fs::path& folder : folders)
            for (const auto& f : fs::directory_iterator(folder))
                files[f.path().filename().string()] = test::readFile(f.path().string());
        ASSERT_EQ(1u, files.count(name)) << session;
        const bool stops = fs::exists(e.path() / "status");
        ++seen;

        Export run(files);
        run({name, "--csv", "OUT.CSV", "--svg", "OUT.SVG"});
        if (const auto beyond = beyondGravosTables.find(session); beyond != beyondGravosTables.end()) {
            EXPECT_EQ(EXIT_NORMAL, run.status) << session;
            const std::string csv = run.files()["OUT.CSV"];
            EXPECT_EQ(beyond->second + 1, std::count(csv.begin(), csv.end(), '\n')) << session;
            continue;
        }
        const std::string gravo = loadingPart(test::readFile((e.path() / "expected").string()), name);
        if (stops) {
            EXPECT_EQ(EXIT_FATAL, run.status) << session;
            EXPECT_EQ(gravo, run.err()) << session;
            EXPECT_EQ(files, run.files()) << session;
        } else {
            // A load that left something out still writes, with status 3.
            bool partial = false;
            for (const char* words : {"DISREGARDED", "DISREGARXDED", "NOT IN ACCEPTED RANGE",
                                      "NO VALUE FOLLOWING", "DID NOT FOLLOW PEAK CARD"})
                partial = partial || gravo.find(words) != std::string::npos;
            EXPECT_EQ(partial ? EXIT_PARTIAL : EXIT_NORMAL, run.status) << session;
            // The analysis may add its own warnings after the load.
            EXPECT_EQ(gravo, run.err().substr(0, gravo.size())) << session;
            EXPECT_EQ(1u, run.files().count("OUT.CSV")) << session;
            EXPECT_EQ(1u, run.files().count("OUT.SVG")) << session;
        }
        EXPECT_EQ("", run.out.str()) << session;
    }
    EXPECT_GE(seen, 5);
}

// The result tables after RUN with the typed answers and after exportRun agree
// in every slot, and so do the settings RUN leaves.
void expectSameAnalysis(const std::string& data, const std::string& typed, int16_t type, float fixed,
                        const std::string& label) {
    Bench gravo(typed);
    gravo.files().files["NET.DAT"] = data;
    test::loadNetwork(gravo.state(), "NET.DAT");
    RUN(gravo.state(), 0);
    ASSERT_NE(std::string::npos, gravo.out().find("ANALYSIS SUCCESSFUL.")) << label;

    Bench exported;
    exported.files().files["NET.DAT"] = data;
    test::loadNetwork(exported.state(), "NET.DAT");
    exportRun(exported.state(), type, fixed);

    const State& g = gravo.state();
    const State& x = exported.state();
    for (int k = 1; k <= g.MAXC; ++k) {
        EXPECT_EQ(g.QTOT[k], x.QTOT[k]) << label << " slot " << k;
        EXPECT_EQ(g.CAPOLD[k], x.CAPOLD[k]) << label << " slot " << k;
        EXPECT_EQ(g.CAPNEW[k], x.CAPNEW[k]) << label << " slot " << k;
        EXPECT_EQ(g.VEL[k], x.VEL[k]) << label << " slot " << k;
        EXPECT_EQ(g.NEWDIM[k], x.NEWDIM[k]) << label << " slot " << k;
        EXPECT_EQ(g.POPT[k], x.POPT[k]) << label << " slot " << k;
    }
    EXPECT_EQ(g.IRUN, x.IRUN) << label;
    EXPECT_EQ(g.FIXPF, x.FIXPF) << label;
    EXPECT_EQ(g.PKPOP, x.PKPOP) << label;
    EXPECT_EQ(g.PKFAC, x.PKFAC) << label;
    EXPECT_EQ(g.IREORD, x.IREORD) << label;
    EXPECT_TRUE(test::VerifyNetwork(x)) << label;
}

// The peaking table of the data file ends with a point whose factor is 0,
// so that what YES stores differs from what was read.
const char* const kShortCurve =
    "GRAVO\n"
    "CURVE WITH A SPENT POINT\n"
    "11111\n"
    "PEAK 3.0 2.0 0\n"
    "POPULATION 0 500 900\n"
    "MH1 MH2 100.5 99.5 8 .013 250\n"
    "0 400\n"
    "MH2 OUT 99.5 99.0 10 .013 300\n"
    "20000 700\n";

TEST(ExportRun, AnalysesAsRunDoesWhenEverythingIsConfirmed) {
    const std::string equation =
        test::readFile(std::string(GRAVO_SESSIONS_DIR) + "/run-peaking-equation/files/RUN.DAT");
    struct Case {
        const char* label;
        std::string data;
        const char* typed;
        int16_t type;
        float fixed;
    };
    const Case cases[] = {
        {"average dry weather", example(), "1\nYES\n", 1, 0.0f},
        {"maximum dry weather on the curve", example(), "2\nYES\nYES\n", 2, 0.0f},
        {"maximum wet weather on the curve", example(), "3\nYES\nYES\n", 3, 0.0f},
        {"a fixed factor replaces the curve", example(), "3\nYES\nFIXED 2.5\nYES\n", 3, 2.5f},
        {"a curve whose last point has no factor", kShortCurve, "3\nYES\nYES\n", 3, 0.0f},
        {"the peaking equation", equation, "2\nYES\nYES\n", 2, 0.0f},
    };
    for (const Case& c : cases) expectSameAnalysis(c.data, c.typed, c.type, c.fixed, c.label);
}

// RUN offers no FIXED beside an equation; the fixed factor still applies
// to every conduit, and the equation stays for later runs.
TEST(ExportRun, AFixedFactorBesideAPeakingEquation) {
    const std::string equation =
        test::readFile(std::string(GRAVO_SESSIONS_DIR) + "/run-peaking-equation/files/RUN.DAT");
    Bench b;
    b.files().files["NET.DAT"] = equation;
    test::loadNetwork(b.state(), "NET.DAT");
    State& s = b.state();
    const auto coefficients = s.PKFAC;
    exportRun(s, 3, 2.0f);
    EXPECT_TRUE(s.PKEQN);
    EXPECT_EQ(coefficients, s.PKFAC);
    EXPECT_EQ(2.0f, s.FIXPF);
    // MH1 (150 people, 150 gallons a day each) is peaked by exactly 2.
    const int mh1 = 1;
    EXPECT_FLOAT_EQ(150.0f * 150.0f * 2.0f / 646272.0f, s.QTOT[mh1]);
}

// Each way an output can fail is status 1 and a message naming it; a file
// that was not written completely leaves the older one as it was, and the
// other output is still written.
// A maximum analysis that peaks nothing and takes no infiltration gives the
// average dry weather flows under another name, and says so; a data file
// without PEAK and INFI cards has the flat curve of 1 and no infiltration.
TEST(ExportMain, WarnsWhenTheMaximumFlowsAreTheAverage) {
    const std::string flat = "GRAVO\nFLAT\n11111\nSUBSYSTEM 1\nA OUT 101 100 12 .013 100\n0 50 100\n";
    const std::string peaked =
        "GRAVO\nPEAKED\n11111\nPEAK 4.00 2.00\nPOPULATION 0 100000\nSUBSYSTEM 1\nA OUT 101 100 12 .013 100\n"
        "0 50 100\n";
    const std::string wet = "GRAVO\nWET\n11111\nSUBSYSTEM 1\nA OUT 101 100 12 .013 100\n0 50 100 0 500\n";
    const std::string warning =
        "gravo-export: no peaking (factor 1 everywhere) and no infiltration, so the maximum ";
    struct Case {
        const char* label;
        const std::string& data;
        std::vector<std::string> argv;
        const char* weather;  // the warning's; nullptr = no warning
    };
    const Case cases[] = {
        {"neither peaking nor infiltration", flat, {}, "wet"},
        {"maximum dry weather", flat, {"--analysis", "max-dry"}, "dry"},
        {"average dry weather is never peaked", flat, {"--analysis", "avg-dry"}, nullptr},
        {"a peaking curve", peaked, {}, nullptr},
        {"a fixed factor of 1 over the curve", peaked, {"--peaking-factor", "1"}, "wet"},
        {"a fixed factor above 1", flat, {"--peaking-factor", "1.5"}, nullptr},
        {"infiltration in wet weather", wet, {}, nullptr},
        {"infiltration does not count in dry weather", wet, {"--analysis", "max-dry"}, "dry"},
    };
    for (const Case& c : cases) {
        Export run(Files{{"NET.DAT", c.data}});
        std::vector<std::string> argv = c.argv;
        argv.insert(argv.end(), {"--csv", "OUT.CSV", "NET.DAT"});
        EXPECT_EQ(EXIT_NORMAL, run(argv)) << c.label;
        const std::string err = run.err();
        if (c.weather) {
            const std::string line =
                warning + c.weather + " weather flows are the average dry weather flows\n";
            EXPECT_NE(std::string::npos, err.find(line)) << c.label << "\n" << err;
        } else {
            EXPECT_EQ(std::string::npos, err.find(warning)) << c.label << "\n" << err;
        }
    }
}

TEST(ExportMain, AnOutputThatCannotBeWritten) {
    struct Case {
        const char* label;
        int openAt, writeAt, commitAt;  // MemoryFiles' fault counters
        const char* lost;               // the output that is not written
    };
    const Case cases[] = {
        {"the CSV cannot be created", 2, 0, 0, "OUT.CSV"},  // open 1 is the data file
        {"the SVG cannot be created", 3, 0, 0, "OUT.SVG"},
        {"a CSV line cannot be written", 0, 5, 0, "OUT.CSV"},
        {"the CSV cannot be put in place", 0, 0, 1, "OUT.CSV"},
        {"the SVG cannot be put in place", 0, 0, 2, "OUT.SVG"},
    };
    for (const Case& c : cases) {
        Export run(Files{{"EXAMPLE.DAT", example()}, {"OUT.CSV", "older\n"}, {"OUT.SVG", "older\n"}});
        run.bench.files().failOpenAt = c.openAt;
        run.bench.files().failWriteAt = c.writeAt;
        run.bench.files().failCommitAt = c.commitAt;
        EXPECT_EQ(EXIT_FATAL, run({"--csv", "OUT.CSV", "--svg", "OUT.SVG", "EXAMPLE.DAT"})) << c.label;
        EXPECT_NE(std::string::npos,
                  run.err().find("gravo-export: cannot write " + std::string(c.lost) + "\n"))
            << c.label;
        EXPECT_EQ("older\n", run.files()[c.lost]) << c.label;
        // A fault counter fails every call after its Nth too, so a failed CSV
        // takes the SVG with it; the CSV is written before the SVG fails.
        if (c.lost == std::string("OUT.SVG")) {
            EXPECT_EQ(0u, run.files()["OUT.CSV"].find("upnode,")) << c.label;
        }
    }
}

// Written files replace older ones; the CSV goes to standard output when no
// output is named, and a standard output that fails is status 1.
TEST(ExportMain, WritesWhatWasAskedFor) {
    Export both(Files{{"EXAMPLE.DAT", example()}, {"OUT.CSV", "older\n"}});
    EXPECT_EQ(EXIT_NORMAL, both({"EXAMPLE.DAT", "--csv", "OUT.CSV", "--svg", "OUT.SVG"}));
    EXPECT_EQ(0u, both.files()["OUT.CSV"].find("upnode,dnnode,"));
    EXPECT_EQ(0u, both.files()["OUT.SVG"].find("<?xml"));
    EXPECT_EQ("", both.out.str());

    Export plain;
    EXPECT_EQ(EXIT_NORMAL, plain({"EXAMPLE.DAT"}));
    EXPECT_EQ(0u, plain.out.str().find("upnode,dnnode,"));
    EXPECT_EQ(1u, plain.files().size());

    Export broken;
    broken.out.setstate(std::ios::badbit);
    EXPECT_EQ(EXIT_FATAL, broken({"EXAMPLE.DAT"}));
    EXPECT_NE(std::string::npos, broken.err().find("gravo-export: cannot write to standard output\n"));
}

// Whatever the load leaves out of a data file, by the reader or by the
// structure, makes status 3, the outputs written all the same; what it only
// warns about, or fills in, does not.
TEST(ExportMain, APartialLoadIsStatus3) {
    struct Case {
        const char* label;
        const char* cards;     // before the conduits
        const char* conduits;  // after a first, sound conduit
        int status;
    };
    const Case cases[] = {
        {"a sound file", "", "", EXIT_NORMAL},
        {"a faulty PEAK card", "PEAK 2.0 3.0\n", "", EXIT_PARTIAL},
        {"a PEAK card without populations", "PEAK 3.0 2.0\nTYPE 3\n", "", EXIT_PARTIAL},
        {"a faulty POPULATION card", "PEAK 3.0 2.0\nPOPULATION X\n", "", EXIT_PARTIAL},
        {"a faulty criteria card", "FCAPAC OLD .50 -5 .90\n", "", EXIT_PARTIAL},
        {"an improper SUBSYSTEM card", "SUBSYSTEM 25\n", "", EXIT_PARTIAL},
        {"a subsystem out of range on an INFI card", "INFI 25 100\n", "", EXIT_PARTIAL},
        {"no value after a subsystem number", "MANN 1 X\n", "", EXIT_PARTIAL},
        {"a faulty first card", "", "C D X 109 8 .013 400\n0 50\n", EXIT_PARTIAL},
        {"a faulty second card", "", "C D 110 109 8 .013 400\n0 X\n", EXIT_PARTIAL},
        {"a Manning value out of range", "", "C D 110 109 8 .5 400\n0 50\n", EXIT_PARTIAL},
        {"an upstream manhole used twice", "", "A D 110 109 8 .013 400\n0 50\n", EXIT_PARTIAL},
        {"a length of 1 assumed", "", "C D 110 109 8 .013\n0 50\n", EXIT_NORMAL},
        {"a negative slope taken as a force main", "", "C D 109 110 8 .013 400\n0 50\n", EXIT_NORMAL},
        {"a TYPE card other than 1 to 3", "TYPE 7\n", "", EXIT_NORMAL},
    };
    for (const Case& c : cases) {
        const std::string data = std::string("GRAVO\nPARTIAL\n11111\n") + c.cards +
                                 "SUBSYSTEM 1\nA B 110 109 8 .013 400\n0 100\n" + c.conduits;
        Export run(Files{{"NET.DAT", data}});
        EXPECT_EQ(c.status, run({"--csv", "OUT.CSV", "--svg", "OUT.SVG", "NET.DAT"})) << c.label << "\n"
                                                                                      << run.err();
        EXPECT_EQ(0u, run.files()["OUT.CSV"].find("upnode,dnnode,")) << c.label;
        EXPECT_EQ(0u, run.files()["OUT.SVG"].find("<?xml")) << c.label;
        const std::string said = "gravo-export: some of NET.DAT was disregarded, as said above\n";
        const bool tells =
            run.err().size() >= said.size() && run.err().substr(run.err().size() - said.size()) == said;
        EXPECT_EQ(c.status == EXIT_PARTIAL, tells) << c.label << "\n" << run.err();
    }
}

std::string twinCreek() {
    return test::readFile(std::string(GRAVO_SESSIONS_DIR) + "/_fixtures/twin-creek/NET.DAT");
}

// The small network of the BATCH goldens, in the figures those reports
// show, after each kind of analysis as the reports were made. The design
// columns, worked by hand with Manning's formula as the analysis takes it,
// Q = (1.49 / n) R^0.667 S^0.5 A, each circle full to 1.0E-6 ft below its crown:
// - A1, 12 in at 0.01: A = 0.785398, R = 0.250159; V = 114.6154 x 0.396835 x 0.1
//   = 4.55 ft/s, Q = 3.57 cfs; 1.80 / 3.5723 = 0.504, a depth of 0.502 of the
//   diameter (half full carries half the full flow); the 12-inch row, 0.00220.
//   There the water line's angle is t = 2 acos(1 - 2 x 0.50242) = 3.15128, so
//   A = (t - sin t) / 8 = 0.39512 and the design velocity 1.80002 / A = 4.56 ft/s
//   (the analysis's 4.58 is CALVEL's, to 1 % of the flow).
// - R1, 15 in grown 35 % to 20.25, rounded up to 21 in: at 0.004, R = 0.437711,
//   V = 114.6154 x 0.576331 x 0.0632456 = 4.18 ft/s, Q = 4.1776 x 2.405282 = 10.05
//   cfs; 4.5402 / 10.0487 = 0.452, at 0.471 of the diameter; the 21-inch row, 0.00100.
//   At y/D = 0.47146, t = 3.02737 and A = 1.75^2 (t - sin t) / 8 = 1.11528: 4.5402
//   / A = 4.07 ft/s. Its new capacity is that of 21 in half full (FDEPTH NEW .50),
//   A = pi 1.75^2 / 8 = 1.202641, R = 0.4375, 114.6154 x 1.202641 x 0.4375^0.6667
//   (0.576289) x 0.0632456 = 5.02 cfs, not the analysis's 4.56 of 20.25 in.
// - D1 and C1 carry 3 and 8 people's 10 gallons a day, peaked (by 2 under
//   --peaking-factor 2): 60 / 646272 cfs is 0.00003 of 3.5723, at 0.004 of the
//   diameter, 160 at 0.007 (and 30, 80 at 0.003, 0.005; 90, 240 at 0.005, 0.008).
//   At depth 0.0044, A = 0.000394137 and 9.28402E-5 / A = 0.24 ft/s; 160 at
//   0.32 (30, 80 at 0.19, 0.26; 90, 240 at 0.27, 0.36).
// - F2, a force main under its pump: no figures and no check.
// - Z2, 2 in at 0.001: R = 0.0417317, V = 114.6154 x 0.120185 x 0.0316228 = 0.44
//   ft/s, Q = 0.44 x 0.0218166 = 0.01 cfs, far below its 1.01 cfs: no ratios, and
//   it fails the slope of the first row (0.004, below 8 in), the velocity, the
//   depth (it would run surcharged) and the size.
TEST(WriteCsv, GoldenTablesOfTheTwinCreekNetwork) {
    struct Case {
        std::vector<std::string> argv;
        const char* golden;
    };
    const Case cases[] = {
        {{"--analysis", "avg-dry", "NET.DAT"}, "AVGDRY.CSV"},
        {{"--analysis", "max-dry", "NET.DAT"}, "MAXDRY.CSV"},
        {{"--peaking-factor", "2", "NET.DAT"}, "MAXWET.CSV"},
    };
    for (const Case& c : cases) {
        Export run(Files{{"NET.DAT", twinCreek()}});
        ASSERT_EQ(EXIT_NORMAL, run(c.argv)) << c.golden;
        EXPECT_EQ(test::readFile(std::string(GRAVO_SESSIONS_DIR) + "/../export/golden/" + c.golden),
                  run.out.str())
            << c.golden;
    }
}

// A figure of the report as the CSV writes it: a zero before the point.
std::string plain(const std::string& field) {
    std::string f = field.substr(field.find_first_not_of(' '));
    if (f[0] == '.') f = "0" + f;
    if (f.compare(0, 2, "-.") == 0) f = "-0" + f.substr(1);
    return f;
}

std::vector<std::string> split(const std::string& record) {
    std::vector<std::string> fields;
    std::string f;
    std::istringstream in(record);
    while (std::getline(in, f, ',')) fields.push_back(f);
    if (!record.empty() && record.back() == ',') fields.push_back(std::string());  // an empty last field
    return fields;
}

// After each kind of analysis of several networks, the BATCH report of the
// same tables shows every CSV row's status in its columns (a NEW column only
// for conduits enlarged or beyond 500 %, FORCE MAIN only for force mains, no
// capacity where the status says none) and the same figures.
TEST(WriteCsv, EveryStatusAgreesWithTheReportsColumns) {
    const std::string metric =  // a conduit of no size has no capacity
        "GRAVO\nMETRIC\n22222\nA B 30.5 30.0 30 .013 100\n90000 200\nB OUT 30.0 29.8 0 .013 80\n0 50\n"
        "P Q 28.0 29.0 15 .011 300\n0 20 0 0 0 400000\nQ OUT2 28.0 27.0 10 .013 200\n0 10\n";
    std::map<std::string, int> seen;  // statuses met
    for (const std::string& data : {twinCreek(), example(), metric}) {
        for (int16_t type : std::initializer_list<int16_t>{1, 2, 3}) {
            Bench b("REPORT.TXT\nYES\n");
            b.files().files["NET.DAT"] = data;
            test::loadNetwork(b.state(), "NET.DAT");
            exportRun(b.state(), type, 0.0f);
            test::LinesOut csv;
            ASSERT_TRUE(writeCsv(b.state(), csv));
            BATCMD(b.state());
            std::map<std::string, std::string> row;  // physical data rows by upstream manhole
            std::istringstream report(b.files().files["REPORT.TXT"]);
            for (std::string l; std::getline(report, l);) {
                if (l == " FLOW INPUT INFORMATION") break;
                if (l.size() > 86 && l[20] >= '0' && l[20] <= '9') row[plain(l.substr(1, 8))] = l;
            }
            ASSERT_EQ(csv.lines.size() - 1, row.size());
            for (std::size_t i = 1; i < csv.lines.size(); ++i) {
                const std::vector<std::string> f = split(csv.lines[i].substr(0, csv.lines[i].size() - 1));
                ASSERT_EQ(38u, f.size()) << csv.lines[i];
                const std::string& r = row[f[0]];
                const std::string label = f[0] + " after analysis " + std::to_string(type) + ": " + r;
                const std::string& status = f[16];
                ++seen[status];
                const bool enlarged = status == "redesigned" || status == "over-500";
                EXPECT_EQ(enlarged, r.substr(86, 5) != X(5)) << label;
                EXPECT_EQ(status == "force-main", r.size() >= 10 && r.substr(r.size() - 10) == "FORCE MAIN")
                    << label;
                EXPECT_EQ(plain(r.substr(47, 7)), f[8]) << label;    // slope
                EXPECT_EQ(plain(r.substr(54, 7)), f[9]) << label;    // Manning coefficient
                EXPECT_EQ(plain(r.substr(91, 9)), f[10]) << label;   // design flow
                EXPECT_EQ(plain(r.substr(100, 9)), f[11]) << label;  // old capacity
                if (enlarged) {
                    EXPECT_EQ(plain(r.substr(86, 5)), f[14]) << label;
                    EXPECT_EQ(plain(r.substr(109, 9)), f[12]) << label;
                    EXPECT_EQ(status == "over-500", f[12] == "0.00" && f[14] == "500") << label;
                }
                if (status != "force-main") {
                    EXPECT_EQ(plain(r.substr(118, 10)), f[13]) << label;
                }
                if (status == "no-capacity") {
                    EXPECT_EQ("0.00", f[11]) << label;
                }
            }
        }
    }
    for (const char* status : {"ok", "redesigned", "over-500", "force-main", "no-capacity"})
        EXPECT_GT(seen[status], 0) << status;
}

// A redesign reports the section it gives: a 15-inch pipe at 0.0016 carrying
// 1421798 gal/day = 2.2 cfs needs 5 %, 15.75 in, under the default criteria (0.8 of
// full capacity). By the full-pipe form of Manning's formula, 0.8 x (0.463 /
// 0.013) x D^2.67 x 0.04 = 1.13969 x D^2.67 cfs: 15 in (1.25 ft) carries 1.13969
// x 1.814470 = 2.07, 15.75 in 1.13969 x 2.066927 = 2.36 (the analysis's capnew),
// 16 in, the enlarged rise rounded up, 1.13969 x 2.155657 = 2.46, and the
// catalogue's 18 in 1.13969 x 2.952322 = 3.36. The 18-inch pipe full to 1.0E-6 ft
// below its crown carries 4.21346 cfs, so 2.2 cfs is 0.522 of it, at a normal
// depth of 0.513 of its diameter: t = 2 acos(1 - 2 x 0.51313) = 3.19410,
// A = 1.5^2 (t - sin t) / 8 = 0.913103 and V = 2.2 / A = 2.41 ft/s, where the
// analysis gives CALVEL's 2.40 in 15.75 in.
TEST(WriteCsv, ARedesignReportsTheSectionItGives) {
    struct Case {
        const char* label;
        std::vector<std::string> argv;
        const char* rise;
        const char* capacity;
        const char* tip;
    };
    const Case cases[] = {
        {"the catalogue's size",
         {"--catalogue", "18,21"},
         "18",
         "3.36",
         "redesigned: +5 %, new section 18 in, new capacity 3.36 CFS"},
        {"whole inches", {}, "16", "2.46", "redesigned: +5 %, new section 16 in, new capacity 2.46 CFS"},
    };
    for (const Case& c : cases) {
        Export run(Files{{"NET.DAT",
                          "GRAVO\nCATALOGUE\n11111\nSLOPE\nSUBSYSTEM 1\nX1 OUT .0016 15 .013 100\n"
                          "1421798\n"}});
        std::vector<std::string> argv = c.argv;
        argv.insert(argv.end(), {"--analysis", "avg-dry", "--svg", "NET.SVG", "--csv", "-", "NET.DAT"});
        ASSERT_EQ(EXIT_NORMAL, run(argv)) << run.err();
        std::istringstream csv(run.out.str());
        std::string head, row;
        std::getline(csv, head);
        std::getline(csv, row);
        const std::vector<std::string> names = split(head.substr(0, head.size() - 1));
        const std::vector<std::string> fields = split(row.substr(0, row.size() - 1));
        ASSERT_EQ(names.size(), fields.size()) << row;
        std::map<std::string, std::string> f;
        for (std::size_t i = 0; i < names.size(); ++i) f[names[i]] = fields[i];
        EXPECT_EQ("redesigned", f["status"]) << c.label;
        EXPECT_EQ("2.36", f["capnew_cfs"]) << c.label << ": the analysis's own";
        EXPECT_EQ("2.40", f["vel_fps"]) << c.label << ": the analysis's own";
        EXPECT_EQ(c.rise, f["new_rise_in"]) << c.label;
        EXPECT_EQ(c.capacity, f["new_cap_cfs"]) << c.label;
        if (std::string(c.rise) == "18") {
            EXPECT_EQ("4.21", f["cap_full_cfs"]);
            EXPECT_EQ("0.522", f["q_ratio"]);
            EXPECT_EQ("0.513", f["depth_ratio"]);
            EXPECT_EQ("2.41", f["design_vel_fps"]);
        }
        EXPECT_NE(std::string::npos, run.files()["NET.SVG"].find(c.tip)) << c.label;
    }
}

// The CSV's column names follow the data set's units, class by class.
TEST(WriteCsv, ColumnNamesCarryTheUnits) {
    struct Case {
        const char* units;
        const char* header;
    };
    const Case cases[] = {
        {"11111",
         "upnode,dnnode,isub,shape,rise_in,span_in,bot_in,length_ft,slope,xmann,qtot_cfs,capold_cfs,capnew_"
         "cfs,"
         "vel_fps,newdim_pct,popt,status,cap_full_cfs,vel_full_fps,q_ratio,depth_ratio,min_slope,checks,"
         "new_rise_in,new_span_in,new_bot_in,design_vel_fps,new_cap_cfs"
         ",rim_up_ft,rim_dn_ft,cover_up_ft,cover_dn_ft,hgl_up_ft,hgl_dn_ft,depth_up_ft,depth_dn_ft,surcharge_"
         "up_ft,freeboard_up_ft"},
        {"22222",
         "upnode,dnnode,isub,shape,rise_cm,span_cm,bot_cm,length_m,slope,xmann,qtot_lps,capold_lps,capnew_"
         "lps,"
         "vel_mps,newdim_pct,popt,status,cap_full_lps,vel_full_mps,q_ratio,depth_ratio,min_slope,checks,"
         "new_rise_cm,new_span_cm,new_bot_cm,design_vel_mps,new_cap_lps"
         ",rim_up_m,rim_dn_m,cover_up_m,cover_dn_m,hgl_up_m,hgl_dn_m,depth_up_m,depth_dn_m,surcharge_up_m,"
         "freeboard_up_m"},
        {"12121",
         "upnode,dnnode,isub,shape,rise_in,span_in,bot_in,length_m,slope,xmann,qtot_cfs,capold_cfs,capnew_"
         "cfs,"
         "vel_mps,newdim_pct,popt,status,cap_full_cfs,vel_full_mps,q_ratio,depth_ratio,min_slope,checks,"
         "new_rise_in,new_span_in,new_bot_in,design_vel_mps,new_cap_cfs"
         ",rim_up_ft,rim_dn_ft,cover_up_ft,cover_dn_ft,hgl_up_ft,hgl_dn_ft,depth_up_ft,depth_dn_ft,surcharge_"
         "up_ft,freeboard_up_ft"},
    };
    for (const Case& c : cases) {
        Export run(Files{{"NET.DAT", "GRAVO\nUNITS\n" + std::string(c.units) +
                                         "\nMH1 OUT 100.5 99.5 12 .013 250\n0 150\n"}});
        ASSERT_EQ(EXIT_NORMAL, run({"NET.DAT"})) << c.units;
        const std::string csv = run.out.str();
        EXPECT_EQ(std::string(c.header) + "\r\n", csv.substr(0, csv.find('\n') + 1)) << c.units;
    }
}

TEST(WriteCsv, NumbersAsASpreadsheetReadsThem) {
    struct Case {
        int d;
        double value;
        const char* want;
    };
    const Case cases[] = {
        {2, 0.08, "0.08"},
        {2, -0.05, "-0.05"},
        {4, 0.0130, "0.0130"},
        {2, 0.125, "0.13"},   // a half rounds away from zero, as the report rounds
        {2, -0.001, "0.00"},  // no minus sign on a zero
        {2, 0.0, "0.00"},
        {0, 460.0, "460"},
        {0, 0.4, "0"},
        {2, 1234567.0, "1234567.00"},  // too wide for the report's field: no asterisks
        {2, 1.0e20, "100000000000000000000.00"},
        {2, std::numeric_limits<double>::quiet_NaN(), ""},
        {2, std::numeric_limits<double>::infinity(), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, csvNumber(c.d, c.value)) << c.value;
}

// A number is added after what the text already holds, as csvNumber writes it.
TEST(WriteCsv, NumbersAddedToATextKeepWhatItHeld) {
    struct Case {
        const char* label;
        int d;
        double value;
        const char* want;
    };
    const Case cases[] = {
        {"a zero put before the point", 2, 0.08, "x,0.08"},
        {"and after the minus sign", 2, -0.05, "x,-0.05"},
        {"no point without decimals", 0, 460.0, "x,460"},
        {"wider than sixteen columns", 2, 1.0e20, "x,100000000000000000000.00"},
        {"nothing for a value that is not finite", 2, std::numeric_limits<double>::quiet_NaN(), "x,"},
    };
    for (const Case& c : cases) {
        std::string text = "x,";
        appendCsvNumber(text, c.d, c.value);
        EXPECT_EQ(c.want, text) << c.label;
    }
}

// The records of a table as the file is given them: one line each, every
// field as the codec writes it. Each case is the first field of a record of
// two, the second a 7, so that a field that runs into the next shows.
TEST(WriteCsv, EachFieldOfARecordAsTheCodecWritesIt) {
    const auto textField = [](const char* t) {
        Field f;
        f.kind = Field::Kind::Text;
        f.text = t;
        return f;
    };
    const auto wholeField = [](long v) {
        Field f;
        f.kind = Field::Kind::Whole;
        f.whole = v;
        return f;
    };
    const auto realField = [](int d, double v) {
        Field f;
        f.kind = Field::Kind::Real;
        f.real = v;
        f.decimals = d;
        return f;
    };
    struct Case {
        const char* label;
        Field field;
        const char* want;  // the record's line
    };
    const Case cases[] = {
        {"a plain name as it stands", textField("MH-12"), "MH-12,7\r"},
        {"a comma quoted", textField("A,1"), "\"A,1\",7\r"},
        {"a quote doubled", textField("B\"2"), "\"B\"\"2\",7\r"},
        {"a leading blank quoted", textField(" C"), "\" C\",7\r"},
        {"a trailing tab quoted", textField("D\t"), "\"D\t\",7\r"},
        {"a line end kept in its record", textField("E\nF"), "\"E\nF\",7\r"},
        {"a whole number of one digit", wholeField(0), "0,7\r"},
        {"a whole number of ten", wholeField(10), "10,7\r"},
        {"a negative whole number", wholeField(-10), "-10,7\r"},
        {"the widest whole number", wholeField(std::numeric_limits<long>::min()), "-9223372036854775808,7\r"},
        {"a real figure", realField(2, -0.5), "-0.50,7\r"},
        {"no value", Field(), ",7\r"},
    };
    ResultsTable table;
    table.headers = {"first", "second"};
    for (const Case& c : cases) {
        ConduitRecord r;
        r.fields = {c.field, wholeField(7)};
        table.rows.push_back(r);
    }
    test::LinesOut out;
    ASSERT_TRUE(writeCsv(out, table));
    ASSERT_EQ(std::size(cases) + 1, out.lines.size());
    EXPECT_EQ("first,second\r", out.lines[0]);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].want, out.lines[i + 1]) << cases[i].label;

    // A table of one column: a record of no value is "", not an empty line.
    ResultsTable one;
    one.headers = {"only"};
    one.rows.resize(1);
    one.rows[0].fields = {Field()};
    test::LinesOut single;
    ASSERT_TRUE(writeCsv(single, one));
    EXPECT_EQ((std::vector<std::string>{"only\r", "\"\"\r"}), single.lines);

    // A write that fails is reported.
    test::LinesOut failing(1);
    EXPECT_FALSE(writeCsv(failing, table));
}

// A name holding a comma or a quote is quoted, its quotes doubled.
TEST(WriteCsv, QuotesFieldsThatNeedIt) {
    Export run(Files{{"NET.DAT", "GRAVO\nQUOTES\n11111\nA,1 B\"2 100.5 99.5 12 .013 250\n0 150\n"}});
    ASSERT_EQ(EXIT_NORMAL, run({"NET.DAT"}));
    const std::string csv = run.out.str();
    EXPECT_EQ(0u, csv.substr(csv.find('\n') + 1).find("\"A,1\",\"B\"\"2\",1,CIRC,12,"));
}

// The status word and the colour class of each kind of result.
TEST(ConduitStatus, StatusAndColourOfEachKindOfResult) {
    struct Case {
        const char* label;
        float qtot, capold, capnew;
        int32_t pump;
        const char* status;
        const char* cls;
    };
    const Case cases[] = {
        {"well within", 0.5f, 1.0f, 1.0f, 0, "ok", "flow-low"},
        {"just below 0.8", 0.79f, 1.0f, 1.0f, 0, "ok", "flow-low"},
        {"at 0.8", 0.8f, 1.0f, 1.0f, 0, "ok", "flow-near"},
        {"exactly full", 1.0f, 1.0f, 1.0f, 0, "ok", "flow-near"},
        {"enlarged", 2.3f, 1.6f, 2.4f, 0, "redesigned", "redesigned"},
        {"beyond 500 %", 1.25f, 0.03f, 0.0f, 0, "over-500", "over-500"},
        {"pumped", 0.09f, 0.08f, 0.08f, 50000, "force-main", "force-main"},
        {"pumped and capacities differ: as the report, redesigned", 0.2f, 0.1f, 0.3f, 50000, "redesigned",
         "redesigned"},
        {"no slope, so no capacity", 0.2f, 0.0f, 0.0f, 0, "no-capacity", "flow-over"},
        {"no capacity and no flow", 0.0f, 0.0f, 0.0f, 0, "no-capacity", "flow-over"},
    };
    for (const Case& c : cases) {
        Bench b;
        State& s = b.state();
        s.QTOT[1] = c.qtot;
        s.CAPOLD[1] = c.capold;
        s.CAPNEW[1] = c.capnew;
        s.IPUMP[1] = c.pump;
        EXPECT_EQ(c.status, statusWord(conduitStatus(s, 1))) << c.label;
        EXPECT_EQ(c.cls, flowClass(s, 1)) << c.label;
    }
}

// The hover text of a conduit: the figures of the analysis, then what its
// design adds. The design is set by hand, so that each line is the design's.
TEST(WriteSvg, HoverTextNamesTheDesignAndItsFailures) {
    Design plain;
    plain.judged = true;
    plain.qRatio = 0.304;
    plain.depthRatio = 0.375;
    Design flat = plain;
    flat.checks = {"flat-slope", "low-velocity"};
    Design grown = plain;
    grown.redesigned = true;
    grown.newRise = 15;
    grown.capNew = 2.6;
    grown.checks = {"over-catalogue"};
    Design catalogue = plain;  // taken to a catalogue size: the capacity is the design's, not CAPNEW
    catalogue.redesigned = true;
    catalogue.newRise = 18;
    catalogue.capNew = 3.3648;
    Design channel = grown;
    channel.newRise = 38;
    channel.newSpan = 46;
    channel.newBot = 23;
    channel.checks.clear();
    Design pumped;
    pumped.judged = true;
    pumped.checks = {"pump-overloaded"};
    struct Case {
        const char* label;
        int16_t shape;
        int16_t metric;  // IUNITS(3) and IUNITS(5)
        float capnew;
        Design design;
        const char* want;
    };
    const Case cases[] = {
        {"passes: its ratios only", 1, 1, 2.01f, plain,
         "A to B: ok, design flow 1.90, capacity 2.01 CFS\nq_ratio 0.30, depth_ratio 0.38"},
        {"fails two checks, in their order", 1, 1, 2.01f, flat,
         "A to B: ok, design flow 1.90, capacity 2.01 CFS\nq_ratio 0.30, depth_ratio 0.38\n"
         "fails: flat-slope, low-velocity"},
        {"a new circular size", 1, 1, 2.6f, grown,
         "A to B: redesigned, design flow 1.90, capacity 2.01 CFS\n"
         "redesigned: +25 %, new section 15 in, new capacity 2.60 CFS\nq_ratio 0.30, depth_ratio 0.38\n"
         "fails: over-catalogue"},
        {"the catalogue size's capacity, not the analysis's", 1, 1, 2.36f, catalogue,
         "A to B: redesigned, design flow 1.90, capacity 2.01 CFS\n"
         "redesigned: +25 %, new section 18 in, new capacity 3.36 CFS\nq_ratio 0.30, depth_ratio 0.38"},
        {"a trapezoid in centimetres and litres", 4, 2, 2.6f, channel,
         "A to B: redesigned, design flow 1.90, capacity 2.01 L/S\n"
         "redesigned: +25 %, new section 38 x 46 x 23 cm, new capacity 2.60 L/S\nq_ratio 0.30, depth_ratio "
         "0.38"},
        {"a force main has no ratios", 1, 1, 2.01f, pumped,
         "A to B: force-main, design flow 1.90, capacity 2.01 CFS\nfails: pump-overloaded"},
    };
    for (const Case& c : cases) {
        Bench b;
        State& s = b.state();
        s.UPNODE[1] = "A       ";
        s.DNNODE[1] = "B       ";
        s.ISHAPE[1] = c.shape;
        s.IUNITS[3] = s.IUNITS[5] = c.metric;
        s.IPUMP[1] = c.design.checks == pumped.checks ? 50000 : 0;
        s.QTOT[1] = 1.9f;
        s.CAPOLD[1] = 2.01f;
        s.CAPNEW[1] = c.capnew;
        s.NEWDIM[1] = 25;
        EXPECT_EQ(c.want, conduitTip(s, 1, c.design)) << c.label;
    }
}

// A conduit that fails a check has its own class and a halo under it, along
// the same line and wider; the others have neither, and the legend names the
// mark whether or not any conduit has it.
TEST(WriteSvg, MarksTheConduitsThatFailACheck) {
    Bench b;
    b.files().files["NET.DAT"] =
        "GRAVO\nMARKS\n11111\nSUBSYSTEM 1\nUP MID 110.00 109.70 8 .013 100\n0 100\nMID OUT 109.50 108.00 10 "
        ".013 300\n0 "
        "100\n";
    State& s = b.state();
    test::loadNetwork(s, "NET.DAT");
    exportRun(s, 3, 0.0f);
    std::vector<Design> designs(static_cast<std::size_t>(s.MAXC) + 1);
    for (int k = 1; k <= s.NCOND; ++k) designs[k].judged = true;
    ASSERT_EQ("      UP", s.UPNODE[1]);
    designs[1].checks = {"flat-slope", "low-velocity"};

    test::LinesOut out;
    ASSERT_TRUE(writeSvg(s, out, designs));
    const std::string svg = out.text();
    EXPECT_NE(std::string::npos, svg.find(">fails a design check</text>"));
    const auto between = [&](const std::string& from, const std::string& to) {
        const std::size_t at = svg.find(from);
        return svg.substr(at, svg.find(to, at) - at);
    };
    const std::string halos = between("<g class=\"check-halos\">", "</g>");
    const std::string lines = between("<g class=\"conduits\">", "</g>");
    // One halo, on the failing conduit's line, 8 px wider than it.
    ASSERT_EQ(1, std::count(halos.begin(), halos.end(), '/'));
    const std::size_t marked = lines.find("class=\"conduit flow-low fails-check\" data-up=\"UP\"");
    ASSERT_NE(std::string::npos, marked) << lines;
    const std::string line = lines.substr(marked, lines.find("</line>", marked) - marked);
    const std::string ends = line.substr(line.find(" x1="), line.find(" stroke-width=") - line.find(" x1="));
    EXPECT_NE(std::string::npos, line.find(" stroke-width=\"2.0\">"));
    EXPECT_NE(std::string::npos, halos.find(ends + " stroke-width=\"10.0\"/>")) << halos << "\n" << line;
    EXPECT_NE(std::string::npos, line.find("&#10;fails: flat-slope, low-velocity</title>"));
    EXPECT_NE(std::string::npos, lines.find("class=\"conduit flow-low\" data-up=\"MID\""));
}

// The failing example: each conduit fails the checks it was laid out to fail
// (worked from its figures: LAT111's 8-inch pipe at 0.0030 below 0.0040 and
// 1.90 ft/s full; CRM142's open channel at 0.72 of its full flow, 0.78 deep;
// TWN104's 24-inch pipe at n = 0.015, 1.87 ft/s full), the trunk is
// redesigned, and the picture marks exactly the conduits that fail.
TEST(FailingExample, FailsEveryCheckAndThePictureMarksThem) {
    Export run(Files{{"ASHFORD.DAT", test::readFile(std::string(GRAVO_EXAMPLES_DIR) + "/ASHFORD.DAT")}});
    ASSERT_EQ(EXIT_NORMAL,
              run({"--catalogue", "8,10,12,15", "--csv", "A.CSV", "--svg", "A.SVG", "ASHFORD.DAT"}))
        << run.err();
    // Beside those, the checks of the network as a whole that need no rim:
    // every trunk pipe longer than its size's spacing (TWN101 450 ft of 10
    // in, TWN102 500 ft of 12 in, TWN103 600 ft, TWN104 800 ft of 24 in, all
    // beyond 400 ft; RVR202 450 ft of 10 in); the trunk's larger pipes laid
    // with their 0.8-depth points above the smaller ones entering (TWN102,
    // 12 in at 866.00: 866.80 over LAT111's 866.20 + 0.533; TWN103 and
    // TWN104 likewise; RVR202, 10 in at 843.90: 844.567 over RVR201's 844.00
    // + 0.533 = 844.533); CRM142's outlet at 866.54, 3.94 ft above TWN104's
    // 862.60, needs a drop; RVRPS's pump of 200000 gal/d, 0.31 cfs, moves
    // 0.3095 / 0.19635 = 1.58 ft/s in its 6-inch main, below 2; SCH121's 6 in and ELM132's 8 in held back
    // above their crowns by the trunk they enter.
    const std::map<std::string, std::string> want = {
        {"TWN101", "manhole-spacing"},
        {"LAT111", "flat-slope;low-velocity"},
        {"TWN102", "manhole-spacing;crown-mismatch"},
        {"SCH121", "below-min-size;surcharged"},
        {"RVR201", ""},
        {"RVR202", "manhole-spacing;crown-mismatch"},
        {"RVRPS", "pump-overloaded;force-main-velocity"},
        {"TWN103", "over-catalogue;manhole-spacing;crown-mismatch"},
        {"ELM131", ""},
        {"ELM132", "size-decrease;surcharged"},
        {"CRM141", "high-velocity"},
        {"CRM142", "deep-flow;drop-needed"},
        {"GRN151", "adverse-slope"},
        {"TWN104", "low-velocity;manhole-spacing;crown-mismatch"},
    };
    std::istringstream csv(run.files()["A.CSV"]);
    std::string row;
    std::getline(csv, row);
    const auto fields = [](const std::string& r) {
        std::vector<std::string> f;
        std::istringstream in(r.substr(0, r.find('\r')));
        for (std::string x; std::getline(in, x, ',');) f.push_back(x);
        if (!r.empty() && r[r.find('\r') - 1] == ',') f.push_back("");
        return f;
    };
    const std::vector<std::string> head = fields(row);
    const auto column = [&](const char* name) {
        return std::find(head.begin(), head.end(), name) - head.begin();
    };
    std::map<std::string, std::string> got, status;
    while (std::getline(csv, row)) {
        const std::vector<std::string> f = fields(row);
        got[f[0]] = f[column("checks")];
        status[f[0]] = f[column("status")];
    }
    EXPECT_EQ(want, got);
    EXPECT_EQ("redesigned", status["TWN102"]);
    EXPECT_EQ("redesigned", status["TWN103"]);

    const std::string svg = run.files()["A.SVG"];
    std::size_t halos = 0;
    for (std::size_t at = 0; (at = svg.find("<line class=\"check-halo\" x1=", at)) != std::string::npos; ++at)
        ++halos;
    EXPECT_EQ(12u + 1u, halos);  // the failing conduits and the legend's sample
    for (const auto& [up, checks] : want) {
        const std::size_t at = svg.find("data-up=\"" + up + "\"");
        ASSERT_NE(std::string::npos, at) << up;
        const std::string line =
            svg.substr(svg.rfind("<line", at), svg.find("</line>", at) - svg.rfind("<line", at));
        EXPECT_EQ(!checks.empty(), line.find(" fails-check\"") != std::string::npos) << line;
    }
}

TEST(WriteSvg, TextIsAlwaysWellFormed) {
    struct Case {
        const char* label;
        std::string text;
        std::string want;
    };
    const Case cases[] = {
        {"markup", "A&B <C> \"D\" 'E'", "A&amp;B &lt;C&gt; &quot;D&quot; &apos;E&apos;"},
        {"control characters", std::string("A\tB\aC\x7f"), "A B C "},
        {"UTF-8 kept", "CAF\xc3\x89", "CAF\xc3\x89"},
        {"Latin-1 as a reference", "CAF\xc9", "CAF&#xC9;"},
        {"a sequence cut short", "X\xe2\x82", "X&#xE2; "},
        {"a surrogate is no character", "\xed\xa0\x80", "&#xED;&#xA0; "},
        {"U+FFFF is no character", "\xef\xbf\xbf", "&#xEF;&#xBF;&#xBF;"},
        {"U+FFFD is", "\xef\xbf\xbd", "\xef\xbf\xbd"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, xmlText(c.text)) << c.label;
}

TEST(WriteSvg, ThinsOutLabelsThatWouldOverlap) {
    struct Case {
        const char* label;
        std::vector<LabelBox> boxes;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {"apart", {{0, 0, 10, 10}, {20, 0, 30, 10}}, {true, true}},
        {"touching edges do not overlap", {{0, 0, 10, 10}, {10, 0, 20, 10}}, {true, true}},
        {"overlapping: the first wins", {{0, 0, 10, 10}, {9, 5, 19, 15}}, {true, false}},
        {"a label hidden hides nothing",
         {{0, 0, 10, 10}, {8, 0, 18, 10}, {16, 0, 26, 10}},
         {true, false, true}},
        {"one row of boxes above the other", {{0, 0, 10, 10}, {0, 10, 10, 20}}, {true, true}},
    };
    for (const Case& c : cases) EXPECT_EQ(c.shown, thinLabels(c.boxes)) << c.label;
}

// Eight-character names side by side are too wide for their columns: every
// other one is left out, the outfall's name never.
TEST(WriteSvg, LongNamesInAChainAreThinnedOut) {
    std::string data = "GRAVO\nLONG NAMES\n11111\n";
    for (int i = 1; i <= 6; ++i)
        data += "LONGNAM" + std::to_string(i) + " " +
                (i == 6 ? std::string("OUTFALL1") : "LONGNAM" + std::to_string(i + 1)) +
                " 100.5 99.5 12 .013 250\n0 150\n";
    Export run(Files{{"NET.DAT", data}});
    ASSERT_EQ(EXIT_NORMAL, run({"--svg", "N.SVG", "NET.DAT"}));
    const std::string svg = run.files()["N.SVG"];
    int shown = 0;
    for (int i = 1; i <= 6; ++i)
        if (svg.find(">LONGNAM" + std::to_string(i) + "</text>") != std::string::npos) ++shown;
    EXPECT_EQ(3, shown);
    EXPECT_NE(std::string::npos, svg.find("class=\"outfall-label\""));
    // Every manhole still names itself on hover.
    for (int i = 1; i <= 6; ++i)
        EXPECT_NE(std::string::npos, svg.find("<title>LONGNAM" + std::to_string(i) + "</title>")) << i;
}

// The summary follows the analysis's messages on standard error, naming the
// conduits by the table's IDs when a names file gives them; with
// --fail-on-checks a failing conduit is status 4, unless a partial load's 3
// or a failure's 1 comes first.
TEST(ExportMain, DesignChecksSummaryAndStatus) {
    const std::string partial = twinCreek() + "BAD CARD\n";
    struct Case {
        const char* label;
        Files files;
        std::vector<std::string> argv;
        int status;
        const char* summary;
    };
    const Case cases[] = {
        {"every conduit passes",
         {{"EXAMPLE.DAT", example()}, {"C.TXT", "manhole_spacing = 8:0\ncrown_match_depth = 0\n"}},
         {"--fail-on-checks", "--checks", "C.TXT", "EXAMPLE.DAT"},
         EXIT_NORMAL,
         "gravo-export: design checks: 0 of 12 conduits fail\n"},
        {"a failure without --fail-on-checks",
         {{"NET.DAT", twinCreek()}},
         {"NET.DAT"},
         EXIT_NORMAL,
         "gravo-export: design checks: 1 of 6 conduits fail\n"},
        {"a failure with it",
         {{"NET.DAT", twinCreek()}},
         {"--fail-on-checks", "NET.DAT"},
         EXIT_CHECKS,
         "gravo-export: design checks: 1 of 6 conduits fail\n"
         "gravo-export:   flat-slope             1\n"
         "gravo-export:   low-velocity           1\n"
         "gravo-export:   deep-flow              1\n"
         "gravo-export:   below-min-size         1\n"
         "gravo-export:   surcharged             1\n"
         "gravo-export:   manhole-spacing        1\n"
         "gravo-export:   Z2 to LAKE: flat-slope, low-velocity, deep-flow, below-min-size, surcharged, "
         "manhole-spacing\n"},
        {"with a names file, the pipe by its ID",
         {{"NET.DAT", twinCreek()}, {"N.CSV", "kind,id,name,x,y\npipe,WW-0042,Z2,,\nmanhole,MH-7,Z2,,\n"}},
         {"--fail-on-checks", "--names", "N.CSV", "NET.DAT"},
         EXIT_CHECKS,
         "gravo-export:   manhole-spacing        1\n"
         "gravo-export:   WW-0042: flat-slope, low-velocity, deep-flow, below-min-size, surcharged, "
         "manhole-spacing\n"},
        {"with a names file, else by its manholes' IDs",
         {{"NET.DAT", twinCreek()}, {"N.CSV", "kind,id,name,x,y\nmanhole,MH-7,Z2,,\nmanhole,OUT-1,LAKE,,\n"}},
         {"--fail-on-checks", "--names", "N.CSV", "NET.DAT"},
         EXIT_CHECKS,
         "gravo-export:   manhole-spacing        1\n"
         "gravo-export:   MH-7 to OUT-1: flat-slope, low-velocity, deep-flow, below-min-size, surcharged, "
         "manhole-spacing\n"},
        {"a partial load comes first",
         {{"NET.DAT", partial}},
         {"--fail-on-checks", "NET.DAT"},
         EXIT_PARTIAL,
         "design checks: 1 of 6"},
        {"a failed output comes first",
         {{"NET.DAT", twinCreek()}, {"DIR/", ""}},
         {"--fail-on-checks", "--csv", "DIR/", "NET.DAT"},
         EXIT_FATAL,
         "design checks: 1 of 6"},
    };
    for (const Case& c : cases) {
        Export run(c.files);
        if (c.status == EXIT_FATAL) run.bench.files().failOpenAt = 2;  // the CSV
        EXPECT_EQ(c.status, run(c.argv)) << c.label << "\n" << run.err();
        const std::size_t at = run.err().find(c.summary);
        ASSERT_NE(std::string::npos, at) << c.label << "\n" << run.err();
        // After the loading messages (which end with the root nodes) and the analysis's.
        EXPECT_LT(run.err().find("ROOT NODES"), at) << c.label;
        if (c.status == EXIT_CHECKS) {
            EXPECT_EQ(run.err().size(), at + std::string(c.summary).size()) << c.label << ": the last lines";
        }
    }
}

// A criteria file is read before the data file: a faulty one stops the run
// with status 2 and the file and line, nothing loaded; the command line's
// catalogue stands in for the file's.
TEST(ExportMain, TheCriteriaFile) {
    Export bad(Files{{"NET.DAT", twinCreek()}, {"C.TXT", "min_size = 6\nmax_speed = 9\n"}});
    EXPECT_EQ(EXIT_USAGE, bad({"--checks", "C.TXT", "--csv", "OUT.CSV", "NET.DAT"}));
    EXPECT_EQ("gravo-export: C.TXT:2: unknown key max_speed\n", bad.err());
    EXPECT_EQ(0u, bad.files().count("OUT.CSV"));

    Export missing(Files{{"NET.DAT", twinCreek()}});
    EXPECT_EQ(EXIT_USAGE, missing({"--checks", "C.TXT", "NET.DAT"}));
    EXPECT_EQ("gravo-export: cannot read the criteria file C.TXT\n", missing.err());

    // R1 needs 20.25 in under a factor of 2; the minimum size of 2 in and a
    // lower minimum slope clear Z2 of all but its velocity and depth.
    for (const auto& [argv, rise] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--checks", "C.TXT", "--peaking-factor", "2", "NET.DAT"}, "24"},
             {{"--checks", "C.TXT", "--catalogue", "18,21", "--peaking-factor", "2", "NET.DAT"}, "21"}}) {
        Export good(
            Files{{"NET.DAT", twinCreek()},
                  {"C.TXT", "# town standard\nmin_size = 2\nmin_slope = 2:0.001\ncatalogue = 8, 24\n"}});
        ASSERT_EQ(EXIT_NORMAL, good(argv)) << good.err();
        const std::string csv = good.out.str();
        EXPECT_NE(std::string::npos, csv.find(",redesigned,")) << csv;
        EXPECT_NE(std::string::npos, csv.find(",0.00100,," + rise + ",0,0,")) << rise << "\n" << csv;
        EXPECT_NE(std::string::npos,
                  csv.find(",0.00100,low-velocity;deep-flow;surcharged;manhole-spacing,,,,,,"))
            << csv;
    }
}

// The ground and the water in the CSV, from the names file's rims and the
// criteria file's outfall level: the pipe of the flooded manhole worked in
// checks_test (12 in, 100 ft from 101.00 to 100.00, 1 cfs behind OUT held
// at 103.00: the grade line 103.078 at M1, 103.00 at OUT), with M1's rim
// 102.50 and OUT's 104.00: cover 102.50 - 102.00 = 0.50 and 104.00 - 101.00
// = 3.00, water 2.078 and 3.00 ft deep, 1.078 ft of surcharge, freeboard
// 102.50 - 103.078 = -0.578. An outfall the data file lacks stops the run
// with the criteria file's line, nothing written.
TEST(WriteCsv, TheGroundAndTheWaterColumns) {
    const std::string net =
        "GRAVO\nFLOODED\n11111\nFCAPAC OLD 1.0\nSUBSYSTEM 1\n"
        "M1 OUT 101.00 100.00 12 .013 100\n646272\n";
    const std::string names = "kind,id,name,x,y,rim\nmanhole,MH-1,M1,,,102.50\nmanhole,MH-2,OUT,,,104.00\n";
    struct Case {
        const char* label;
        const char* criteria;
        const char* tail;  // the columns from checks on, and from rim_up on
    };
    const Case cases[] = {
        {"behind the outfall level", "outfall_level OUT = 103.00\n",
         "min-cover;surcharged;floods|102.50,104.00,0.50,3.00,103.08,103.00,2.08,3.00,1.08,-0.58,MH-1,MH-2"},
        // Free, the outfall's level is the lower of critical depth and
        // normal depth. For 1 cfs in 12 in, critical: Q^2 T = g A^3 at
        // y = 0.420 (t = 2 acos(1 - 0.840) = 2.820, A = (t - sin t) / 8 =
        // 0.3130, T = sin(t / 2) = 0.9871: 1 x 0.9871 = 32.2 x 0.03068);
        // normal at 0.01: (1.49 / 0.013) A R^0.667 0.1 = 1 at y = 0.362. The
        // pipe is steep and runs at its normal depth, 101.36 and 100.36,
        // with 102.50 - 101.362 = 1.14 of freeboard.
        {"a free outfall", "",
         "min-cover|102.50,104.00,0.50,3.00,101.36,100.36,0.36,0.36,0.00,1.14,MH-1,MH-2"},
    };
    for (const Case& c : cases) {
        Export run(Files{{"NET.DAT", net}, {"N.CSV", names}, {"C.TXT", c.criteria}});
        ASSERT_EQ(EXIT_NORMAL,
                  run({"--analysis", "avg-dry", "--names", "N.CSV", "--checks", "C.TXT", "NET.DAT"}))
            << run.err();
        const std::string csv = run.out.str();
        const std::string row = csv.substr(csv.find("\r\n") + 2);
        const std::string want = c.tail;
        const std::string checks = want.substr(0, want.find('|')), ground = want.substr(want.find('|') + 1);
        EXPECT_NE(std::string::npos, row.find("," + checks + ",")) << c.label << "\n" << csv;
        EXPECT_NE(std::string::npos, row.find("," + ground + "\r\n")) << c.label << "\n" << csv;
    }
    Export bad(Files{{"NET.DAT", net}, {"C.TXT", "# levels\noutfall_level RIVER = 99\n"}});
    EXPECT_EQ(EXIT_USAGE, bad({"--checks", "C.TXT", "--csv", "OUT.CSV", "NET.DAT"}));
    EXPECT_NE(std::string::npos, bad.err().find("gravo-export: C.TXT:2: no outfall RIVER in the data file\n"))
        << bad.err();
    EXPECT_EQ(0u, bad.files().count("OUT.CSV"));
}

// --- Threads -----------------------------------------------------------------

TEST(ExportThreads, TheCountFromTheEnvironmentOrTheNetworksSize) {
    struct Case {
        const char* label;  // the fault it guards
        const char* env;
        int slots;
        unsigned hardware;
        int want;
    };
    const Case cases[] = {
        {"a small network starts no thread", nullptr, 1999, 16, 1},
        {"a large one takes what the machine runs", nullptr, 2000, 4, 4},
        {"never more than eight of its own", nullptr, 1000000, 64, 8},
        {"a machine that does not say: one", nullptr, 1000000, 0, 1},
        {"the environment's count, on a small network too", "3", 10, 1, 3},
        {"the environment's largest count", "64", 10, 1, 64},
        {"a count too large is not a count", "65", 10, 1, 1},
        {"none is not a count", "0", 5000, 2, 2},
        {"a count with more after it is not a count", "4x", 5000, 2, 2},
        {"an empty setting is not a count", "", 5000, 2, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, exportThreads(c.env, c.slots, c.hardware)) << c.label;
}

TEST(ExportThreads, EveryTaskRunsOnceOnAnyCount) {
    for (int threads : {1, 2, 5}) {
        for (std::size_t count : {0u, 1u, 3u, 100u}) {
            std::vector<int> runs(count, 0);  // each task writes its own slot
            const Spread spread = spreadOver(threads);
            EXPECT_EQ(threads == 1, !spread) << threads;
            const auto task = [&runs](std::size_t i) { ++runs[i]; };
            if (spread) {
                spread(count, task);
            } else {
                for (std::size_t i = 0; i < count; ++i) task(i);
            }
            EXPECT_EQ(std::vector<int>(count, 1), runs) << threads << " threads, " << count << " tasks";
        }
    }
}

// The rows written in blocks side by side hand the file the same lines in
// the same writes, the records with a line end inside a field alone, at the
// edges of the blocks (256 rows) and of their waves (64 blocks) too, and stop
// at the same failed write.
TEST(WriteCsv, RowsWrittenInBlocksSideBySideMakeTheSameFile) {
    const auto textField = [](const std::string& t) {
        Field f;
        f.kind = Field::Kind::Text;
        f.text = t;
        return f;
    };
    ResultsTable table;
    table.headers = {"name", "q"};
    const std::size_t wave = std::size_t{64} * 256;  // rows of a wave of blocks
    const std::size_t rows = wave + 773;             // three blocks more and five rows
    // Rows whose name holds a line end: at the edges of the blocks and of the
    // first wave of them.
    const std::size_t alone[] = {0, 255, 256, 511, 513, wave - 1, wave, rows - 1};
    for (std::size_t i = 0; i < rows; ++i) {
        Field q;
        q.kind = Field::Kind::Real;
        q.real = static_cast<double>(i) / 7.0;
        q.decimals = 3;
        ConduitRecord r;
        const bool split = std::find(std::begin(alone), std::end(alone), i) != std::end(alone);
        r.fields = {textField("M" + std::to_string(i) + (split ? "\nB" : "")), q};
        table.rows.push_back(r);
    }
    test::LinesOut one;
    ASSERT_TRUE(writeCsv(one, table));
    ASSERT_EQ(rows + 1, one.lines.size());
    EXPECT_EQ("\"M256\nB\",36.571\r", one.lines[257]);  // handed over alone
    for (int threads : {2, 4}) {
        test::LinesOut many;
        ASSERT_TRUE(writeCsv(many, table, spreadOver(threads)));
        EXPECT_EQ(one.lines, many.lines) << threads << " threads";
        for (int failAt : {1, 2, 257, 300, 700, 64 * 256 + 1, 64 * 256 + 2}) {
            test::LinesOut a(failAt), b(failAt);
            EXPECT_FALSE(writeCsv(a, table));
            EXPECT_FALSE(writeCsv(b, table, spreadOver(threads)));
            EXPECT_EQ(a.lines, b.lines) << threads << " threads, failing at write " << failAt;
        }
    }
}

// Sets GRAVO_THREADS for the life of the guard.
class ThreadsSetting {
public:
    explicit ThreadsSetting(const char* count) { ::setenv("GRAVO_THREADS", count, 1); }
    ~ThreadsSetting() { ::unsetenv("GRAVO_THREADS"); }
    ThreadsSetting(const ThreadsSetting&) = delete;
    ThreadsSetting& operator=(const ThreadsSetting&) = delete;
};

// The whole export of the largest network on one thread and on several:
// every output and every message the same, byte for byte.
TEST(ExportMain, TheSameBytesOnOneThreadAndOnSeveral) {
    const std::string net = test::largestNetwork();
    if (net.empty()) GTEST_SKIP() << test::NO_LARGEST_NETWORK;
    const std::vector<std::string> argv = {
        "--csv",    "OUT.CSV",       "--svg",   "OUT.SVG", "--html",
        "OUT.HTML", "--profile-svg", "PRO.SVG", "--from",  test::largestManhole(3, 40),
        "NET.DAT"};
    const auto run = [&](const char* threads) {
        const ThreadsSetting setting(threads);
        auto e = std::make_unique<Export>(Files{{"NET.DAT", net}});
        EXPECT_EQ(EXIT_NORMAL, (*e)(argv)) << e->err();
        return e;
    };
    const std::unique_ptr<Export> one = run("1");
    for (const char* threads : {"2", "7"}) {
        const std::unique_ptr<Export> many = run(threads);
        EXPECT_EQ(one->err(), many->err()) << threads << " threads";
        for (const char* file : {"OUT.CSV", "OUT.SVG", "OUT.HTML", "PRO.SVG"}) {
            ASSERT_EQ(1u, many->files().count(file)) << file;
            EXPECT_TRUE(one->files()[file] == many->files()[file]) << file << ", " << threads << " threads";
        }
    }
}

}  // namespace
}  // namespace gravo
