// End of console input wherever a question waits for its answer: the run ends
// at once, with its message and exit status 0, writes no file, and leaves the
// network tables sound. Each row types its lines, after the start-up answers,
// and ends the input inside one question. And a report or data file that is
// still being written when the run ends is discarded, never put in place.
#include "core/finish.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "control/gravo.h"
#include "platform/printer.h"
#include "support/largest.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo::test {
namespace {

// The expected text puts a newline before this message, because the input stops while the console
// still stands behind a prompt and the message has to begin on a line of its own.
const std::string kEnd = "END OF INPUT.  GRAVO SESSION HAS BEEN ENDED.\n";
const std::string BEL = " \a";

// Two conduits MH1 -> MH2 -> OUT.
const std::string kTwo = readFile(std::string(GRAVO_SESSIONS_DIR) + "/_fixtures/two-conduits/NET.DAT");
// One conduit with the peaking equation in force.
const std::string kEquation =
    "GRAVO\nEQUATION NETWORK\n11111\nPEAK EQUA 3.5 0 1 1 .1 .5\nMH1 MH2 100.5 99.5 12 .013 250\n0 150\n";
// 980 conduits: more than a page of a table and of a one-element listing.
const std::string kPages = largestNetwork();

// The last lines a question writes before its reader's prompt, as the console
// shows them.
const std::string kRunType = " 3 FOR MAXIMUM WET WEATHER\nI>";
// Only the tail of each question is kept, since the test compares just the end of the console
// output. The final I> has to be part of it: it shows that the program had asked and was waiting
// for the answer.
const std::string kCriteria = "  BOTH TO ENTER CRITERIA TO APPLY TO BOTH.\nI>";
const std::string kKind = "      OR DEPTH FOR % OF FULL FLOW DEPTH\nI>";
const std::string kPeaking = "     POPULATION-INDEPENDENT PEAKING FACTOR.\nI>";
// The answers of this step share one question, and its text is not repeated between them. With ADD
// MH9 104 both answers come from the command's own line; the question is still written, and I>
// follows it when that line is used up.
const std::string kAddStep1 = " AND THE SUBSYSTEM NUMBER.\nI>";
const std::string kAddStep2 = "AND THE CROSS-SECTION SHAPE (CIRC, RECT, OBLO, TRAP, TRIA OR HORS).\nI>";
// In the row for the miles of pipe, this is followed by 0 100 and a second I>. Those answers are
// typed on a line of their own after the question, so their echo stands between it and the next
// prompt.
const std::string kAddStep3 = " (4) THE PUMP CAPACITY (GPD).\nI>";
const std::string kAddStep4 = " ENTER NEGATIVE NUMBERS FOR SUBSYSTEM DEFAULT VALUES.\nI>";
// REVISE comes back to this question once a value has been taken, so the same tail serves the row
// that ends at the first code and those that end after MANNING .014 or CIRC 12.
const std::string kRevCode = " (2) DONE, (3) HELP, OR (4) CANCEL.\nI>";
const std::string kDesignate = "TYPE HELP FOR FURTHER EXPLANATION OF (1) AND (2).\nI>";
const std::string kConfirmSet = "INDICATE YES TO CONFIRM, NO TO CANCEL.\nI>";
const std::string kListWhat = "TYPE HELP FOR LIST OF PERMISSIBLE INPUTS.\nI>";
const std::string kListSet = " (3) A MANHOLE NAME FOLLOWED BY EITHER ANOTHER NAME, ONLY OR ALL\nI>";
// A refused answer brings back the whole question, bell included, so the row that types MAYBE
// expects the same text as the one that gives no answer.
const std::string kPage =
    "\n\n" + BEL + "LISTING IS NOT COMPLETE, DO YOU WISH IT TO CONTINUE? (YES OR NO)\nI>";
// No I> line here: the answer to this question is awaited on the same line, behind the colon.
const std::string kBatchName = "  TWENTY CHARACTERS MAXIMUM)   :  ";
const std::string kBatchYes = "TYPE YES TO CONFIRM, NO TO CANCEL.\nI>";
const std::string kHalt = BEL + "HALT COMMAND ENTERED.  INDICATE YES TO CONFIRM. NO TO CANCEL.\nI>";

TEST(EndOfInput, EndOfInputInsideEveryDialogueEndsTheRunCleanly) {
    struct Case {
        const char* label;
        const std::string& data;
        std::string typed;  // after the start-up answers; the input ends after it
        std::string tail;   // what the console shows last before the end message
    };
    // Holds all five answers of the first step, from MH9 at 104 down to MH1 at 103 in subsystem 1.
    // The rows for that step cut the same line short by one answer after another.
    const std::string step1 = "ADD MH9 104 MH1 103 1";
    // Ends in a newline, unlike step1, so that what a row appends is typed as a new line, after
    // the third question has been asked.
    const std::string step2 = step1 + " .013 300 CIRC 12\n";
    const Case cases[] = {
        {"the command prompt", kTwo, "", "ENTER A MAIN COMMAND.\nI>"},

        {"RUN: the analysis type", kTwo, "RUN", kRunType},
        {"RUN: the analysis type after a refused one", kTwo, "RUN 4",
         BEL + "INDICATE 1, 2, OR 3 (WITHOUT A DECIMAL POINT) OR CANCEL RUN COMMAND.\nI>"},
        {"RUN: the criteria", kTwo, "RUN 2", kCriteria},
        {"RUN: VOLUME or DEPTH", kTwo, "RUN 2 OLD", kKind},
        {"RUN: a fraction", kTwo, "RUN 2 OLD VOLUME", "ENTER FRACTION (0.3-1.0): \nI>"},
        {"RUN: a dimension", kTwo, "RUN 2 OLD VOLUME .9",
         " (ENTER ALL IF ALL REMAINING LARGER CONDUITS): \nI>"},
        {"RUN: the peaking factors", kTwo, "RUN 2 YES", kPeaking},
        {"RUN: the fixed factor", kTwo, "RUN 2 YES FIXED", kPeaking},
        {"RUN: the populations of a curve", kTwo, "RUN 2 YES 3 0 1000",
         "ENTER  3 POPULATION VALUES FOR POINTS ON THE CURVE (IN ASCENDING ORDER):\nI>"},
        {"RUN: the factors of a curve", kTwo, "RUN 2 YES 3 0 1000 5000 3 2",
         "ENTER  3 PEAK FACTOR VALUES FOR POINTS ON THE CURVE (IN DESCENDING ORDER):\nI>"},
        {"RUN: the peaking equation", kEquation, "RUN 2 YES",
         "CONFIRM WITH YES OR ENTER 6 COEFFICIENTS.\nI>"},
        {"RUN: a coefficient of the equation", kEquation, "RUN 2 YES 1 2",
         "CONFIRM WITH YES OR ENTER 6 COEFFICIENTS.\nI>"},

        {"ADD: the upstream manhole", kTwo, "ADD", kAddStep1},
        {"ADD: the answer after a refused name", kTwo, "ADD 12.5", kAddStep1},
        {"ADD: the upstream invert", kTwo, "ADD MH9", kAddStep1},
        {"ADD: the downstream manhole", kTwo, "ADD MH9 104", kAddStep1},
        {"ADD: the downstream invert", kTwo, "ADD MH9 104 MH1", kAddStep1},
        {"ADD: the subsystem", kTwo, "ADD MH9 104 MH1 103", kAddStep1},
        {"ADD: the Manning coefficient", kTwo, step1, kAddStep2},
        {"ADD: the length", kTwo, step1 + " .013", kAddStep2},
        {"ADD: the shape", kTwo, step1 + " .013 300", kAddStep2},
        {"ADD: the diameter", kTwo, step1 + " .013 300 CIRC", "INPUT THE DIAMETER FOR THIS CONDUIT.\nI>"},
        {"ADD: the answer after a zero dimension", kTwo, step1 + " .013 300 CIRC 0",
         "INPUT THE DIAMETER FOR THIS CONDUIT.\nI>"},
        {"ADD: the span", kTwo, step1 + " .013 300 RECT 24",
         "INDICATE THE RISE AND SPAN FOR THIS CONDUIT.\nI>"},
        {"ADD: the inflow", kTwo, step2, kAddStep3},
        {"ADD: the miles of upstream pipe", kTwo, step2 + "0 100", kAddStep3 + "0 100\nI>"},
        {"ADD: the flow per capita", kTwo, step2 + "0 100 0 0", kAddStep4},
        {"ADD: the infiltration rate", kTwo, step2 + "0 100 0 0 150", kAddStep4},

        {"DELETE: the manhole", kTwo, "DELETE", "INDICATE UPSTREAM MANHOLE OF CONDUIT TO BE DELETED.\nI>"},
        {"DELETE: the confirmation", kTwo, "DELETE MH1",
         BEL + "IS PIPE FROM      MH1 TO      MH2 TO BE DELETED? (INDICATE YES OR NO.)\nI>"},

        {"REVISE: the manhole", kTwo, "REVISE", "INDICATE UPSTREAM MANHOLE OF CONDUIT TO BE REVISED.\nI>"},
        {"REVISE: a code", kTwo, "REVISE MH1", kRevCode},
        {"REVISE: a value", kTwo, "REVISE MH1 MANNING", "ENTER THE NEW VALUE.\nI>"},
        {"REVISE: the word after a value", kTwo, "REVISE MH1 MANNING .014", kRevCode},
        {"REVISE: a value after a refused subsystem", kTwo, "REVISE MH1 SUBSYSTEM 25",
         "RE-ENTER THE NUMBER OR INDICATE ERROR TO DISREGARD SUBSYSTEM LABEL.\nENTER THE NEW VALUE.\nI>"},
        {"REVISE: the shape", kTwo, "REVISE MH1 XSEC", "  CIRC   RECT   OBLO   TRAP   TRIA   HORS\nI>"},
        {"REVISE: a dimension", kTwo, "REVISE MH1 XSEC RECT 24",
         "INDICATE THE RISE AND SPAN FOR THIS CONDUIT.\nI>"},
        {"REVISE: the word after the dimensions", kTwo, "REVISE MH1 XSEC CIRC 12", kRevCode},

        {"INFIL: the value", kTwo, "INFIL", "INDICATE THE NEW VALUE OF  INFILTRATION   \nI>"},
        {"INFIL: the designation", kTwo, "INFIL 100", kDesignate},
        {"INFIL: the subsystem number", kTwo, "INFIL 100 SUBS", kDesignate},
        {"INFIL: the selection", kTwo, "INFIL 100 SUBS 1", kDesignate},
        {"INFIL: the word after NOT", kTwo, "INFIL 100 SUBS 1 NOT", kDesignate},
        {"INFIL: the confirmation", kTwo, "INFIL 100 SUBS 1 ALL", kConfirmSet},
        {"INFIL: the whole network's confirmation", kTwo, "INFIL 100 ALL",
         "INDICATE YES TO CONFIRM, NO TO CHANGE.\nI>"},
        {"MANNING: the designation", kTwo, "MANNING .014", kDesignate},
        {"MANNING: the word after a manhole", kTwo, "MANNING .014 MH1", kDesignate},
        {"FPC: the confirmation upstream of a manhole", kTwo, "FPC 100 MH2 ALL", kConfirmSet},
        {"FPC: the confirmation after a refused answer", kTwo, "FPC 100 SUBS 1 ALL MAYBE", kConfirmSet},

        {"LIST: what to list", kTwo, "LIST", kListWhat},
        {"LIST: the conduits", kTwo, "LIST POPULATION", kListSet},
        {"LIST: the word after a manhole", kTwo, "LIST POPULATION MH1", kListSet},
        {"LIST: the subsystem number", kTwo, "LIST SUBSYSTEM", kListWhat},
        {"LIST: the page question of a table", kPages, "LIST XSEC ALL", kPage},
        {"LIST: the page question after a refused answer", kPages, "LIST XSEC ALL MAYBE", kPage},
        {"LIST: the page question of one element", kPages, "LIST POPULATION ALL", kPage},

        {"BATCH: the name", kTwo, "BATCH", kBatchName},
        {"BATCH: the name after the data file's", kTwo, "BATCH\nNET.DAT",
         " PLEASE RE-ENTER YOUR OUTPUT FILENAME.\n\nWHAT IS THE NAME OF YOUR BATCH OUTPUT DATA FILE\n"
         " (BE SURE TO INCLUDE THE DRIVE NAME, FOLLOWED BY\n  A COLON, FOLLOWED BY THE FILE NAME. \n" +
             kBatchName},
        {"BATCH: the confirmation", kTwo, "BATCH\nREPORT.TXT", kBatchYes},
        {"BATCH: the confirmation after a refused answer", kTwo, "BATCH\nREPORT.TXT\nMAYBE", kBatchYes},

        {"STORE: the name", kTwo, "STORE", " SPECIFY DRIVE AND PATH IF NECESSARY.\nI>"},
        {"STORE: the confirmation", kTwo, "STORE NEW.DAT",
         "INDICATE YES TO CONFIRM, NO TO CANCEL STORE COMMAND.\nI>"},

        {"HALT: the confirmation", kTwo, "HALT", kHalt},
        {"HALT: the confirmation after a refused answer", kTwo, "HALT MAYBE", kHalt},

        {"TITLE: the title line", kTwo, "TITLE", BEL + "ENTER A NEW TITLE ON NEXT LINE.\nI>"},
        {"TITLE: the confirmation", kTwo, "TITLE\nNEW TITLE",
         BEL + "INDICATE YES TO CONFIRM, NO TO CANCEL TITLE COMMAND \n" + "NEW TITLE" + std::string(71, ' ') +
             "\nI>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Empty data cannot be loaded, so the row is named on standard output and passed over
        // instead of failing.
        if (c.data.empty()) {
            std::cout << "not run: " << c.label << ": " << NO_LARGEST_NETWORK << "\n";
            continue;
        }
        // The start-up answers are an empty line and the file name; the row's text follows. A
        // newline is added only to text that lacks one: RUN 2 becomes a whole line, step2 stays as
        // it is, and the row with nothing typed gets no extra line, which would be read at the
        // command prompt.
        Bench bench("\nNET.DAT\n" + c.typed + (c.typed.empty() || c.typed.back() == '\n' ? "" : "\n"));
        bench.files().files["NET.DAT"] = c.data;
        const int status = runSession(bench.state());
        EXPECT_EQ(EXIT_NORMAL, status);
        const std::string out = bench.out();
        const std::string want = c.tail + "\n" + kEnd;
        // The min keeps the start of the comparison from going below zero. If the program wrote
        // less than the expected tail, the unsigned difference would wrap and substr would throw;
        // this way the short output is compared whole and shown in the failure.
        EXPECT_EQ(want, out.substr(out.size() - std::min(out.size(), want.size())));
        // Nothing was written, and nothing is left open.
        EXPECT_EQ(1u, bench.files().files.size());
        // With the count at 1, equal content proves that the one file is NET.DAT itself: for a
        // missing name the lookup would give an empty string.
        EXPECT_EQ(c.data, bench.files().files["NET.DAT"]);
        EXPECT_FALSE(bench.state().store);
        EXPECT_FALSE(bench.state().report);
        EXPECT_TRUE(bench.printer().jobs.empty());
        EXPECT_TRUE(VerifyNetwork(bench.state()));
    }
}

// The run ends while a file is still being written: whatever was written of
// it is dropped, the older file stays whole, and the printer gets no job.
TEST(FinishRun, AFileStillBeingWrittenIsDiscarded) {
    struct Case {
        const char* label;
        bool printer;  // the report goes to the printer; else to REPORT.TXT
        bool store;    // the file being written is the data file STORE writes
    };
    const Case cases[] = {
        {"a report to a file", false, false},
        {"a report to the printer", true, false},
        {"a data file being stored", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Bench bench;
        State& s = bench.state();
        bench.files().files["REPORT.TXT"] = "AN OLDER REPORT\n";
        // Only the printer flag picks how the file is opened. The STORE row therefore writes to
        // REPORT.TXT too, and what makes its file the data file is the member of the state that
        // takes ownership of it below. The check on the older text thus serves both rows.
        std::unique_ptr<OutFile> out =
            c.printer ? openPrinter(bench.printer()) : s.fs.openWrite("REPORT.TXT");
        ASSERT_TRUE(out);
        // One line is written first, so that what is dropped has content and is not merely an
        // opened file.
        EXPECT_TRUE(out->writeLine("1HALF OF A NEW ONE"));
        (c.store ? s.store : s.report) = std::move(out);
        // finishRun ends the run by throwing ProgramEnd. The flag tells that from a plain return,
        // after which the status in the handler would never be compared.
        bool ended = false;
        try {
            finishRun(s, EXIT_NORMAL);
        } catch (const ProgramEnd& end) {
            ended = true;
            EXPECT_EQ(EXIT_NORMAL, end.status);
        }
        EXPECT_TRUE(ended);
        EXPECT_FALSE(s.report);
        EXPECT_FALSE(s.store);
        // The unfinished line must not show under the final name: had the new file been put in
        // place, this text would begin with 1HALF.
        EXPECT_EQ("AN OLDER REPORT\n", bench.files().files["REPORT.TXT"]);
        EXPECT_TRUE(bench.printer().jobs.empty());
        // The printer's file is not opened through these files, so its row has no discard to look
        // for. In the other two the discard is the last operation logged, so none came after it.
        if (!c.printer) {
            EXPECT_EQ("discard REPORT.TXT", bench.files().log.back());
        }
    }
}

}  // namespace
}  // namespace gravo::test
