// The printer: the report file that feeds it, and the system's spooler, here
// a stand-in script that the printer is given in the spooler's place.
#include "platform/printer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "support/fakes.h"
#include "support/spooler.h"

namespace gravo {
namespace {

TEST(OpenPrinter, RecordsBecomeOneJobAsTheConsoleShowsThem) {
    test::RecordingPrinter printer;
    {
        auto out = openPrinter(printer);
        out->writeLine("HALF A REPORT");
        // Dropped before commit: nothing is printed.
    }
    EXPECT_TRUE(printer.jobs.empty());

    auto out = openPrinter(printer);
    for (const char* rec : {"1", " FIRST", "0AFTER AN EMPTY LINE", "+OVER", "", "1", " SECOND PAGE"})
        EXPECT_TRUE(out->writeLine(rec));
    EXPECT_TRUE(printer.jobs.empty());
    EXPECT_TRUE(out->commit());
    // A job starts at the top of a page: its first new page feeds no sheet.
    ASSERT_EQ(1u, printer.jobs.size());
    EXPECT_EQ("\nFIRST\n\nAFTER AN EMPTY LINE\n\rOVER\n\n\f\nSECOND PAGE\n", printer.jobs[0]);

    printer.fail = true;
    auto refused = openPrinter(printer);
    refused->writeLine(" X");
    EXPECT_FALSE(refused->commit());
}

// Runs PRINT with standard output going to a file, and returns what reached it.
template <typename Print>
std::string standardOutputOf(Print print) {
    std::fflush(stdout);
    std::FILE* capture = std::tmpfile();
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(::fileno(capture), STDOUT_FILENO);
    print();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::rewind(capture);
    std::string text;
    for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
    std::fclose(capture);
    return text;
}

TEST(SpoolPrinter, TheJobIsTheSpoolersInputAndItsNoticesStayOffTheConsole) {
    test::StandInSpooler lp(true, "echo 'request id is LPT-7 (1 file(s))'; exit 0");
    const std::string job = "\nPAGE ONE\n\f\nPAGE TWO \r\a\n";
    SpoolPrinter spooler(lp.program());
    bool ok = false;
    EXPECT_EQ("", standardOutputOf([&] { ok = spooler.print(job); }));
    EXPECT_TRUE(ok);
    EXPECT_EQ(job, lp.job());
    EXPECT_EQ("-s\n", lp.args());
}

TEST(SpoolPrinter, ASpoolerThatFailsOrIsMissingHasNotPrinted) {
    struct Case {
        const char* label;
        bool present;
        const char* body;
        bool printed;
    };
    const Case cases[] = {
        {"success", true, "exit 0", true},
        {"failure status", true, "exit 2", false},
        {"killed by a signal", true, "kill -9 $$", false},
        {"no such program", false, "", false},
    };
    for (const Case& c : cases) {
        test::StandInSpooler lp(c.present, c.body);
        SpoolPrinter spooler(lp.program());
        EXPECT_EQ(c.printed, spooler.print("A JOB\n")) << c.label;
        EXPECT_EQ(c.present, lp.ran()) << c.label;
    }
}

TEST(SpoolPrinter, ASpoolerThatReadsNothingNeitherStopsNorBlocksTheProgram) {
    // A job far larger than any pipe holds is handed over all the same,
    // without the program waiting on the spooler or being signalled.
    test::StandInSpooler lp(true, "exit 0", false);
    SpoolPrinter spooler(lp.program());
    EXPECT_TRUE(spooler.print(std::string(8 << 20, 'X')));
    EXPECT_FALSE(lp.ran());
}

}  // namespace
}  // namespace gravo
