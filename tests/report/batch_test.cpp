// BATCH: golden reports of a small network after each kind of analysis, the
// page breaks, the date line, the unit words, the peaking section, the
// destination dialogue and every way the report can fail to be written.
#include "report/batch.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

#include "hydraulics/run.h"
#include "network/struct.h"
#include "platform/format.h"
#include "support/roundtrip.h"
#include "support/session.h"
#include "support/spooler.h"
#include "support/verify.h"

namespace gravo {
namespace {

using test::Bench;

const std::string BEL(1, BELL);

std::string golden(const std::string& name) {
    return test::readFile(std::string(GRAVO_GOLDEN_DIR) + "/" + name);
}

// The small network of the golden reports: two trees, a force main, a
// conduit to be redesigned and one beyond 500 %, two conduits and a branch
// draining into one outfall.
std::string twinCreek() {
    return test::readFile(std::string(GRAVO_SESSIONS_DIR) + "/_fixtures/twin-creek/NET.DAT");
}

// Its report before any analysis as the printer receives it, carriage
// control acted upon.
std::string printedTwinCreek() {
    return test::readFile(std::string(GRAVO_SESSIONS_DIR) + "/batch-printer-and-cancel/after/PRINTER.OUT");
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A bench with NET.DAT loaded; the typed lines answer BATCH's questions.
struct Loaded {
    Bench bench;

    explicit Loaded(const std::string& input) : bench(input) {
        files()["NET.DAT"] = twinCreek();
        test::loadNetwork(state(), "NET.DAT");
        bench.clearOut();
    }
    State& state() { return bench.state(); }
    std::map<std::string, std::string>& files() { return bench.files().files; }
    std::string out() const { return bench.out(); }
};

// The reports after RUN of each type. The figures are worked out by hand
// from the network's data:
// - A1 (12 in at .01, n .013) may carry 0.8 of 2^0 x .1 x .463/.013 = 2.85
//   cfs and takes 1163290 gallons a day, 1.80 cfs, within 1 % of what it
//   carries half full: its velocity is 1.80 over the half section, 4.58.
// - R1 (15 in at .004) may carry 3.27 cfs and takes 4.54; grown by 35 % it
//   carries 4.56 at half its depth, where it runs at 4.06.
// - D1 and C1 carry less than .001 cfs, solved as no velocity at all.
// - F2 pumps 646272 gallons a day, 1.00 cfs, and carries the flow of 1000
//   people at 100 gallons each, peaked by 1.0, by 2.5 at 1000 people on the
//   curve, or by the fixed 2.0.
// - Z2 (2 in at .001) receives the pump's 1.00 cfs and the flow of its own 30
//   people, and 500 % is not enough.
// - Into PLANT drain A1, R1 and C1 with D1, 2 + 4 + 5 + 3 people; the pump on
//   F2 keeps its 1000 from LAKE, which receives Z2's 30.
TEST(Batcmd, GoldenReportAfterEachRun) {
    struct Case {
        const char* label;
        const char* run;  // the answers to RUN
        const char* file;
    };
    const Case cases[] = {
        {"average dry weather: factor 1.0, no peaking section", "1\nYES\n", "AVGDRY.TXT"},
        {"maximum dry weather on the peaking curve", "2\nYES\nYES\n", "MAXDRY.TXT"},
        {"maximum wet weather with a fixed factor", "3\nYES\nFIXED 2\nYES\n", "MAXWET.TXT"},
    };
    for (const Case& c : cases) {
        Loaded net(std::string(c.run) + "REPORT.TXT\nYES\n");
        RUN(net.state(), 0);
        ASSERT_NE(std::string::npos, net.out().find("ANALYSIS SUCCESSFUL.")) << c.label;
        net.bench.clearOut();
        BATCMD(net.state());
        EXPECT_EQ(golden(c.file), net.files()["REPORT.TXT"]) << c.label;
        EXPECT_EQ(std::string::npos, net.out().find("WARNING")) << c.label;
        EXPECT_NE(std::string::npos, net.out().find(" " + BEL + "DONE.\n")) << c.label;
        EXPECT_FALSE(net.state().report) << c.label;
        EXPECT_TRUE(test::VerifyNetwork(net.state())) << c.label;
    }
}

// N conduits in two trees: the first half drains to OUT1, the rest to OUT2,
// each tree a chain; every conduit carries a population of 1.
void chains(State& s, int n) {
    const int first = n / 2;
    for (int k = 1; k <= n; ++k) {
        const bool last = k == first || k == n;
        s.UPNODE[k] = A(8, "M" + std::to_string(k));
        s.DNNODE[k] = A(8, last ? (k == first ? "OUT1" : "OUT2") : "M" + std::to_string(k + 1));
        s.ISUB[k] = k <= first ? 1 : 2;
        s.ISHAPE[k] = 1;
        s.RISE[k] = 8;
        s.LENGTH[k] = 100;
        s.IPOP[k] = 1;
        s.POPT[k] = static_cast<float>(k <= first ? k : k - first);
    }
    s.NCOND = static_cast<int16_t>(n);
    STRUCT(s, s.NCOND);
    s.IREORD = 1;
}

TEST(Batcmd, FiftyConduitsFillOnePageOfEachSectionAndTheFiftyFirstStartsAnother) {
    struct Case {
        int conduits;
        int pages;  // the header page and the pages of both sections
    };
    for (const Case c : {Case{50, 3}, Case{51, 5}}) {
        Bench b("REPORT.TXT\nYES\n");
        chains(b.state(), c.conduits);
        BATCMD(b.state());
        const std::vector<std::string> rep = lines(b.files().files["REPORT.TXT"]);

        std::vector<std::size_t> pages;  // where each page's record stands
        for (std::size_t i = 0; i < rep.size(); ++i)
            if (rep[i] == "\f") pages.push_back(i);
        ASSERT_EQ(static_cast<std::size_t>(c.pages), pages.size()) << c.conduits;
        EXPECT_EQ(0u, pages[0]);

        // A physical data page: eight heading records, then its rows.
        EXPECT_EQ(" PHYSICAL DATA AND ANALYSIS RESULTS", rep[pages[1] + 2]);
        EXPECT_EQ(pages[1] + 8 + 50, pages[2]) << c.conduits;
        // A flow input page: seven heading records, then the rows; the
        // population record of the first tree does not count as a row.
        const std::size_t flow = c.conduits == 50 ? pages[2] : pages[3];
        EXPECT_EQ(" FLOW INPUT INFORMATION", rep[flow + 2]);
        const std::size_t tot = flow + 7 + c.conduits / 2;
        EXPECT_EQ(0u, rep[tot].find("   TOT POP INCIDENT AT NODE     OUT1 OF SUBSYSTEM   1 IS        25."))
            << c.conduits;
        if (c.conduits == 50) {
            EXPECT_EQ(flow + 7 + 50 + 2, rep.size());
            EXPECT_EQ(0u,
                      rep.back().find("   TOT POP INCIDENT AT NODE     OUT2 OF SUBSYSTEM   2 IS        25."));
        } else {
            EXPECT_EQ(" " + A(8, "M51") + " " + A(8, "OUT2"), rep[pages[2] + 8].substr(0, 18));
            EXPECT_EQ(pages[2] + 8 + 1, pages[3]);
            EXPECT_EQ(flow + 7 + 50 + 1, pages[4]);
            EXPECT_EQ(" " + A(8, "M51") + " " + A(8, "OUT2"), rep[pages[4] + 7].substr(0, 18));
            EXPECT_EQ(pages[4] + 7 + 2, rep.size());
            EXPECT_EQ(0u,
                      rep.back().find("   TOT POP INCIDENT AT NODE     OUT2 OF SUBSYSTEM   2 IS        26."));
        }
    }
}

// The header page's records from the date line on, as far as the closing rule.
std::vector<std::string> headerTail(const std::string& report) {
    std::vector<std::string> rep = lines(report);
    std::vector<std::string> tail(rep.begin() + 16, rep.end());
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (tail[i] == " " + std::string(130, '*')) {
            tail.resize(i);
            break;
        }
    return tail;
}

TEST(Batcmd, DateLineOnATwelveHourClock) {
    struct Case {
        DateTime at;
        const char* want;
    };
    const Case cases[] = {
        {{1994, 3, 7, 0, 5}, "  3/ 7/1994     12:05 AM"},    // midnight hour
        {{1994, 3, 7, 12, 30}, "  3/ 7/1994     12:30 PM"},  // noon hour
        {{1994, 3, 7, 13, 40}, "  3/ 7/1994      1:40 PM"},  // afternoon, hour in two columns
        {{2001, 12, 31, 11, 0}, " 12/31/2001     11:00 AM"},
        {{2001, 12, 31, 23, 59}, " 12/31/2001     11:59 PM"},
    };
    for (const Case& c : cases) {
        Bench b("REPORT.TXT\nYES\n");
        b.clock().time = c.at;
        BATCMD(b.state());
        EXPECT_EQ(c.want, headerTail(b.files().files["REPORT.TXT"]).at(0));
    }
}

TEST(Batcmd, UnitWordsInTheHeadings) {
    struct Case {
        const char* label;
        std::array<int16_t, 6> units;
        const char* elev;   // second physical heading
        const char* lower;  // third physical heading
        const char* flow;   // second flow input heading
    };
    const Case cases[] = {
        {"English",
         {0, 1, 1, 1, 1, 1},
         "   UPSTRM   DNSTRM    INV. ELEVS(FEET)  LENGTH ",
         "    NODE     NODE  SS UPSTREAM DNSTREAM (FEET)   SLOPE  MANN   SHAPE  (IN)  (IN)  (IN)          "
         "(CFS)   "
         "(CFS)    (CFS)    (FPS)",
         "     NODE     NODE     (GPD)   POPULATION    FLOW (GPD)   (G/D/MI)      (MI)"},
        {"metric",
         {0, 2, 2, 2, 2, 2},
         "   UPSTRM   DNSTRM    INV. ELEVS(MTRS)  LENGTH ",
         "    NODE     NODE  SS UPSTREAM DNSTREAM (MTRS)   SLOPE  MANN   SHAPE  (CM)  (CM)  (CM)          "
         "(L/S)   "
         "(L/S)    (L/S)    (M/S)",
         "     NODE     NODE     (LPD)   POPULATION    FLOW (LPD)   (L/D/KM)      (KM)"},
        {"metric lengths with gallons: each class has its own word",
         {0, 1, 2, 1, 1, 2},
         "   UPSTRM   DNSTRM    INV. ELEVS(FEET)  LENGTH ",
         "    NODE     NODE  SS UPSTREAM DNSTREAM (MTRS)   SLOPE  MANN   SHAPE  (IN)  (IN)  (IN)          "
         "(L/S)   "
         "(L/S)    (L/S)    (M/S)",
         "     NODE     NODE     (GPD)   POPULATION    FLOW (GPD)   (G/D/KM)      (KM)"},
    };
    for (const Case& c : cases) {
        Bench b("REPORT.TXT\nYES\n");
        chains(b.state(), 2);
        b.state().IUNITS = c.units;
        BATCMD(b.state());
        const std::vector<std::string> rep = lines(b.files().files["REPORT.TXT"]);
        std::map<std::string, std::size_t> at;
        for (std::size_t i = 0; i < rep.size(); ++i) at[rep[i]] = i;
        const std::size_t phys = at.at(" PHYSICAL DATA AND ANALYSIS RESULTS");
        EXPECT_EQ(0u, rep[phys + 3].find(c.elev)) << c.label;
        EXPECT_EQ(c.lower, rep[phys + 4]) << c.label;
        EXPECT_EQ(c.flow, rep[at.at(" FLOW INPUT INFORMATION") + 3]) << c.label;
    }
}

void setEquation(State& s) {
    s.PKEQN = true;
    const float c[7] = {0, 18.0f, 1.0f, 0.5f, 4.0f, 1.0f, 0.5f};
    for (int i = 1; i <= 6; ++i) s.PKFAC[i] = c[i];
    s.PKFAC[7] = 0.0f;
}

void setCurve(State& s, int points) {
    for (int i = 1; i <= NPEAK; ++i) {
        const float x = static_cast<float>(i);  // at most NPEAK
        s.PKPOP[i] = i <= points ? 1000.0f * (x - 1) * (x - 1) : 0.0f;
        s.PKFAC[i] = i <= points ? 4.0f - 0.25f * x : 0.0f;
    }
}

TEST(Batcmd, PeakingSectionInEachOfItsForms) {
    const std::vector<std::string> equation = {
        "",
        "",
        " PEAKING FACTOR EQUATION IS ",
        "",
        "     18.00 +   1.00 * (POP IN 000'S) **   .50",
        "    -------------------------------------------",
        "      4.00 +   1.00 * (POP IN 000'S) **   .50",
        "",
    };
    const std::vector<std::string> seven = {
        " PEAKING FACTORS VS. TOTAL INCIDENT POPULATION ARE",
        "    POPULATION        0.    1000.    4000.    9000.   16000.   25000.   36000.",
        "        FACTOR     3.75     3.50     3.25     3.00     2.75     2.50     2.25",
    };
    const std::vector<std::string> three = {
        " PEAKING FACTORS VS. TOTAL INCIDENT POPULATION ARE",
        "    POPULATION        0.    1000.    4000.",
        "        FACTOR     3.75     3.50     3.25",
    };
    const std::vector<std::string> fixed = {"", " FIXED PEAKING FACTOR OF   2.50    "};
    std::vector<std::string> fixedThenEquation = fixed;
    fixedThenEquation.insert(fixedThenEquation.end(), equation.begin(), equation.end());

    struct Case {
        const char* label;
        int16_t run;
        float fixpf;
        bool eqn;
        int points;
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"no analysis: no section", 0, 0.0f, false, 3, {}},
        {"no analysis, equation in force: the equation", 0, 0.0f, true, 0, equation},
        {"average dry weather: no section", 1, 1.0f, false, 3, {}},
        {"curve of seven points", 2, 0.0f, false, 7, seven},
        {"curve ends before a population of 0", 3, 0.0f, false, 3, three},
        {"fixed factor", 2, 2.5f, false, 3, fixed},
        {"equation in a maximum flow analysis", 3, 0.0f, true, 0, equation},
        {"fixed factor with the equation in force", 3, 2.5f, true, 0, fixedThenEquation},
    };
    for (const Case& c : cases) {
        Bench b("REPORT.TXT\nYES\n");
        State& s = b.state();
        chains(s, 2);
        if (c.eqn)
            setEquation(s);
        else
            setCurve(s, c.points);
        s.IRUN = c.run;
        s.FIXPF = c.fixpf;
        BATCMD(s);
        std::vector<std::string> tail = headerTail(b.files().files["REPORT.TXT"]);
        // Date line, empty record, the start-up criteria (four records), then
        // the section.
        ASSERT_GE(tail.size(), 6u) << c.label;
        EXPECT_EQ(" ", tail[5]) << c.label;
        EXPECT_EQ(c.want, std::vector<std::string>(tail.begin() + 6, tail.end())) << c.label;
    }
}

TEST(Batcmd, AnswersToTheConfirmation) {
    struct Case {
        const char* label;
        const char* answers;
        bool written;
        int retries;  // times " I NEED A YES OR NO!!  TRY AGAIN." is written
    };
    const Case cases[] = {
        {"YES", "YES\n", true, 0},
        {"Y", "Y\n", true, 0},
        {"NO", "NO\n", false, 0},
        {"N", "N\n", false, 0},
        {"CANCEL", "CANCEL\n", false, 0},
        {"ERROR", "ERROR\n", false, 0},
        {"a word like YES is not YES", "YESTERDAY\nYES\n", true, 1},
        {"a number, then the rest of its line is dropped", "1 YES\nMAYBE\nNO\n", false, 2},
    };
    for (const Case& c : cases) {
        Loaded net(std::string("REPORT.TXT\n") + c.answers);
        net.files()["REPORT.TXT"] = "AN OLDER REPORT\n";
        BATCMD(net.state());
        const std::string out = net.out();
        EXPECT_EQ(c.written, net.files()["REPORT.TXT"] != "AN OLDER REPORT\n") << c.label;
        EXPECT_EQ(c.written ? 0u : 1u, count(out, "\nBATCH COMMAND CANCELLED.\n")) << c.label;
        EXPECT_EQ(c.written ? 1u : 0u, count(out, BEL + "DONE.")) << c.label;
        EXPECT_EQ(
            static_cast<std::size_t>(c.retries),
            count(out, "\n\nI NEED A YES OR NO!!  TRY AGAIN.\n\nOUTPUT TO BE DIRECTED TO FILE REPORT.TXT"))
            << c.label;
        EXPECT_EQ(c.retries + 1u,
                  count(out, "THIS ALREADY EXISTS AND WILL BE OVERWRITTEN.\nTYPE YES TO CONFIRM"))
            << c.label;
    }
}

TEST(Batcmd, ANewFileIsNotAnnouncedAsExistingAndACancelCreatesNothing) {
    Loaded net("NEW.TXT\nNO\n");
    BATCMD(net.state());
    EXPECT_EQ(" " + BEL +
                  "WARNING  NO ANALYSIS HAS BEEN PERFORMED.\n"
                  "\nWHAT IS THE NAME OF YOUR BATCH OUTPUT DATA FILE\n"
                  " (BE SURE TO INCLUDE THE DRIVE NAME, FOLLOWED BY\n"
                  "  A COLON, FOLLOWED BY THE FILE NAME. \n"
                  "  TWENTY CHARACTERS MAXIMUM)   :  NEW.TXT\n"
                  "OUTPUT TO BE DIRECTED TO FILE NEW.TXT             \n"
                  "TYPE YES TO CONFIRM, NO TO CANCEL.\n"
                  "I>NO\n"
                  "BATCH COMMAND CANCELLED.\n",
              net.out());
    EXPECT_EQ(0u, net.files().count("NEW.TXT"));
}

TEST(Batcmd, TheNameIsTheFirstTwentyCharactersOfAWholeLine) {
    // The line holds blanks, and more than twenty characters; the
    // twentieth is a blank.
    Loaded net("MY REPORT FOR APRIL 1994.TXT\nYES\n");
    BATCMD(net.state());
    EXPECT_NE(std::string::npos, net.out().find("OUTPUT TO BE DIRECTED TO FILE MY REPORT FOR APRIL \n"));
    EXPECT_EQ(1u, net.files().count("MY REPORT FOR APRIL"));
}

TEST(Batcmd, OnlyTheFourDeviceNamesGoToThePrinter) {
    struct Case {
        const char* name;
        bool printer;
    };
    const Case cases[] = {
        {"LPT1:", true}, {"LPT2:", true},  {"COM1", true},  {"COM2", true},
        {"LPT1", false}, {"lpt1:", false}, {"COM3", false}, {"COM1:", false},
    };
    for (const Case& c : cases) {
        Loaded net(std::string(c.name) + "\nYES\n");
        // A disk file of a device's name is not what a printer report
        // overwrites, so it is not announced.
        net.files()[c.name] = "A FILE\n";
        BATCMD(net.state());
        const std::string out = net.out();
        EXPECT_EQ(c.printer ? 1u : 0u, net.bench.printer().jobs.size()) << c.name;
        EXPECT_EQ(c.printer, net.files()[c.name] == "A FILE\n") << c.name;
        EXPECT_EQ(c.printer ? 0u : 1u, count(out, "THIS ALREADY EXISTS")) << c.name;
        EXPECT_EQ(1u, count(out, BEL + "DONE.")) << c.name;
    }
}

TEST(Batcmd, AReportToThePrinterIsOneJobOfPagesAsTheConsoleShowsThem) {
    Loaded net("LPT1:\nYES\n");
    BATCMD(net.state());
    ASSERT_EQ(1u, net.bench.printer().jobs.size());
    EXPECT_EQ(printedTwinCreek(), net.bench.printer().jobs[0]);
}

TEST(Batcmd, AReportThatCannotBeWrittenIsSaidSoAndTheOlderOneStays) {
    struct Case {
        const char* label;
        const char* name;
        int failOpenAt, failWriteAt, failCommitAt;
        bool printerFails;
    };
    const Case cases[] = {
        {"cannot be opened", "REPORT.TXT", 1, 0, 0, false},
        {"a write fails on the header page", "REPORT.TXT", 0, 3, 0, false},
        {"a write fails in the last section", "REPORT.TXT", 0, 40, 0, false},
        {"the file cannot be put in place", "REPORT.TXT", 0, 0, 1, false},
        {"the spooler refuses the job", "LPT2:", 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        Bench b(std::string(c.name) + "\nYES\n");
        test::MemoryFiles& files = b.files();
        files.files["REPORT.TXT"] = "AN OLDER REPORT\n";
        files.failOpenAt = c.failOpenAt;
        files.failWriteAt = c.failWriteAt;
        files.failCommitAt = c.failCommitAt;
        b.printer().fail = c.printerFails;
        chains(b.state(), 4);
        BATCMD(b.state());

        std::string name = c.name;
        name.resize(20, ' ');
        const std::string text = b.out();
        EXPECT_EQ(" " + BEL + "REPORT COULD NOT BE WRITTEN TO " + name + "\n",
                  text.substr(text.rfind("I>YES\n") + 6))
            << c.label;
        EXPECT_EQ("AN OLDER REPORT\n", files.files["REPORT.TXT"]) << c.label;
        EXPECT_EQ(1u, files.files.size()) << c.label;
        EXPECT_FALSE(b.state().report) << c.label;
    }
}

TEST(Batcmd, PrintedThroughTheSystemSpooler) {
    struct Case {
        const char* label;
        bool present;
        const char* body;
        bool printed;
    };
    const Case cases[] = {
        {"the spooler takes the job", true, "exit 0", true},
        {"the spooler fails", true, "exit 1", false},
        {"no spooler there", false, "", false},
    };
    for (const Case& c : cases) {
        test::StandInSpooler lp(c.present, c.body);
        test::RecordingConsole con("COM1\nYES\n");
        test::MemoryFiles files;
        files.files["NET.DAT"] = twinCreek();
        test::FixedClock clock;
        SpoolPrinter spooler(lp.program());
        State s(con, files, clock, spooler);
        test::loadNetwork(s, "NET.DAT");
        con.clear();
        BATCMD(s);
        const std::string text = con.transcript();
        const std::string tail = text.substr(text.rfind("I>YES\n") + 6);
        if (c.printed) {
            EXPECT_EQ(" " + BEL + "DONE.\n", tail) << c.label;
            EXPECT_EQ(printedTwinCreek(), lp.job()) << c.label;
            EXPECT_EQ("-s\n", lp.args()) << c.label;
        } else {
            EXPECT_EQ(" " + BEL + "REPORT COULD NOT BE WRITTEN TO COM1                \n", tail) << c.label;
        }
        EXPECT_EQ(c.present, lp.ran()) << c.label;
    }
}

}  // namespace
}  // namespace gravo
