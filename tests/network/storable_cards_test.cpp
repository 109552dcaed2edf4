// Values far beyond the layout's columns, from a data file or typed: each
// either comes back from STORE exactly, or is refused where it is typed or
// by the reader, or makes STORE cancel with a warning and write nothing.
// Never does a stored card reach past the columns the reader takes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "control/gravo.h"
#include "network/store.h"
#include "support/roundtrip.h"
#include "support/session.h"

namespace gravo {
namespace {

using test::readable;

const std::string HEAD = "GRAVO\nHUGE VALUES\n11111\n";
// One conduit, MH1 to OUT.
const std::string BASE = HEAD + "MH1 OUT 100 99 12 .013 100\n0 150\n";

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        lines.push_back(text.substr(from, nl - from));
    return lines;
}

enum class Outcome {
    ROUND_TRIP,     // stored, loaded back to the same tables, stored identically
    STORE_CANCELS,  // STORE names what does not fit, cancels and writes nothing
};

struct Row {
    const char* command;  // where the value comes from
    const char* field;
    const char* value;
    std::string file;   // the data file loaded
    std::string typed;  // commands typed before the STORE
    Outcome outcome;
    std::string said;  // a record the session must write ("" for none)
    std::string card;  // a card the stored file must hold ("" for none)
};

const std::vector<Row> ROWS = {
    // From the data file.
    {"file", "flow per capita and miles", "3E38", HEAD + "MH1 OUT 100 99 12 .013 100\n0 150 3E38 3E38 0 77\n",
     "", Outcome::ROUND_TRIP, "", "         0       150 3E38 3E38         0        77"},
    {"file", "flow per capita", "999999936: just fits F10.0",
     HEAD + "MH1 OUT 100 99 12 100\n0 150 999999936\n", "", Outcome::ROUND_TRIP, "",
     "         0       150 999999936.        0.         0         0"},
    {"file", "flow per capita", "1E9: just does not", HEAD + "MH1 OUT 100 99 12 100\n0 150 1E9\n", "",
     Outcome::ROUND_TRIP, "", "         0       150 1E9        0.         0         0"},
    {"file", "inverts", "3E38 2.9E38", HEAD + "MH1 OUT 3E38 2.9E38 12 .013 32767\n0 150\n", "",
     Outcome::ROUND_TRIP, "", "MH1 OUT 3E38 29E37 CIRC 12 .0130 32767 "},
    {"file", "inverts", "9999999 (fits F10.2) and 1E7 (does not)",
     HEAD + "MH1 OUT 1E7 9999999 12 100\n0 150\n", "", Outcome::ROUND_TRIP, "",
     "MH1 OUT 1E7 9999999.00 CIRC 12 .0130 100 "},
    {"file", "inverts", "1.7E38 -1.7E38 over length 2: the slope fits",
     HEAD + "MH1 OUT 1.7E38 -1.7E38 12 2\n0 150\n", "", Outcome::ROUND_TRIP, "", ""},
    {"file", "inverts", "3E38 -3E38 over length 1, then a SLOPE card: no slope",
     HEAD + "MH2 OUT 3E38 -3E38 12 1\n0 150\nSLOP\nMH1 OUT .01 12 100\n0 150\n", "", Outcome::ROUND_TRIP,
     " SLOPE FROM THE INVERTS AND LENGTH NOT IN ACCEPTED RANGE.", ""},
    {"file", "slope", "1E-30 in slope mode", HEAD + "SLOP\nMH1 OUT 1E-30 12 100\n0 150\n", "",
     Outcome::ROUND_TRIP, "", "MH1 OUT 1E-30 CIRC 12 .0130 100 "},
    {"file", "default Manning coefficients", "the widest of single precision in subsystems 1 to 5",
     HEAD + "MANN 1 3E38 2 -3.4028234E38 3 1.17549435E-38 4 1.4E-45 5 1.23456789E-30\n" +
         "SUBS 5\nMH1 OUT 100 99 12 100\n0 150\n",
     "", Outcome::ROUND_TRIP, "", ""},
    {"file", "peaking table", "seven populations of the lowest single-precision value",
     HEAD + "PEAK 3E38 2E38 1E38 9E37 8E37 7E37 6E37\n" +
         "POPU -3402823466E29 -3402823466E29 -3402823466E29 -3402823466E29 -3402823466E29 -3402823466E29 " +
         "-3402823466E29\nMH1 OUT 100 99 12 100\n0 150\n",
     "", Outcome::ROUND_TRIP, "", ""},
    {"file", "criteria", "ten thresholds of 1E30 and more",
     HEAD +
         "FCAP OLD .5 1E30 .55 2E30 .6 3E30 .65 4E30 .7 5E30 .75 6E30 .8 7E30 .85 8E30 .9 9E30 .95 1E31\n" +
         "MH1 OUT 100 99 12 100\n0 150\n",
     "", Outcome::ROUND_TRIP, "", ""},
    // Typed.
    {"ADD", "inverts", "3E38 -3E38 over length 1, then 10", BASE,
     "ADD MH2 3E38 OUT -3E38 1\n.013 1 CIRC\n.013 10 CIRC\n12\n0 0 0 0\n-1 -1\n", Outcome::ROUND_TRIP,
     " \aERROR       TRY AGAIN ", "MH2 OUT 3E38 -3E38 CIRC 12 .0130 10 "},
    {"REVISE", "inverts", "3E38 and -3E38 over length 1, then -1", BASE,
     "REVISE MH1 LENGTH 1 UPSTREAM 3E38\nDOWNSTREAM -3E38 -1 DONE\n", Outcome::ROUND_TRIP,
     " \aENTER NUMERIC VALUE FOR DOWNSTRE OR INDICATE ERROR.TO DISREGARD THAT",
     "MH1 OUT 3E38 -1.00 CIRC 12 .0130 1.5 "},
    {"REVISE", "flow per capita, miles and pump", "3E38", BASE, "REVISE MH1 FPC 3E38 UPP 3E38 PUMP 5\nDONE\n",
     Outcome::ROUND_TRIP, "", "         0       150 3E38 3E38         0         5"},
    {"REVISE", "length", "1, then 2, with inverts of 3E38 and -3E38 from the file",
     HEAD + "MH1 OUT 3E38 -3E38 12 1000\n0 150\n", "REVISE MH1 LENGTH 1 2 DONE\n", Outcome::ROUND_TRIP,
     " \aENTER NUMERIC VALUE FOR   LENGTH OR INDICATE ERROR.TO DISREGARD THAT",
     "MH1 OUT 3E38 -3E38 CIRC 12 .0130 2 "},
    {"INFIL", "infiltration of the whole network", "2147483520", BASE, "INFIL 2147483520 ALL YES\n",
     Outcome::ROUND_TRIP, "", "         0       150      150.        0. 2147483520         0"},
    {"MANNING", "Manning coefficient of one conduit", "1E-30", BASE, "MANNING 1E-30 MH1 ONLY\n",
     Outcome::ROUND_TRIP, "", "MH1 OUT 100.00 99.00 CIRC 12 1E-30 100 "},
};

TEST(StorableCards, HugeValuesComeBackOrAreRefused) {
    for (const Row& r : ROWS) {
        SCOPED_TRACE(std::string(r.command) + " " + r.field + " " + r.value);
        test::Bench run("\nIN.DAT\n" + r.typed + "STORE OUT.DAT YES\nHALT YES\n");
        run.files().files["IN.DAT"] = r.file;
        ASSERT_EQ(EXIT_NORMAL, runSession(run.state()));
        const std::string out = run.out();
        if (!r.said.empty()) {
            EXPECT_NE(std::string::npos, out.find(r.said.substr(1) + "\n")) << out;
        }
        if (r.outcome == Outcome::STORE_CANCELS) {
            EXPECT_NE(std::string::npos, out.find("STORE COMMAND CANCELLED.")) << out;
            EXPECT_EQ(0u, run.files().files.count("OUT.DAT"));
            continue;
        }
        ASSERT_NE(std::string::npos, out.find("STORE SUCCESSFULLY COMPLETED.")) << out;
        const std::string stored = run.files().files["OUT.DAT"];
        const std::vector<std::string> cards = linesOf(stored);
        for (std::size_t i = 3; i < cards.size(); ++i) EXPECT_TRUE(readable(cards[i])) << cards[i];
        if (!r.card.empty()) {
            EXPECT_NE(std::string::npos, stored.find("\n" + r.card + "\n")) << stored;
        }

        test::Bench again;
        again.files().files["OUT.DAT"] = stored;
        State& b = again.state();
        test::loadNetwork(b, "OUT.DAT");
        EXPECT_EQ(std::string::npos, again.out().find("DISREGARD")) << again.out();
        // ADD leaves the count of conduits read from the file as it was.
        State& a = run.state();
        a.NCOND = 0;
        for (int p = 1; a.IORDER[p] != 0; ++p)
            if (a.IORDER[p] > 0) ++a.NCOND;
        test::expectSameNetwork(a, b);
        test::LinesOut second;
        ASSERT_TRUE(writeStore(b, second));
        EXPECT_EQ(stored, second.text());
    }
}

// Ten criteria points whose fractions take nine digits and whose thresholds
// take twelve fit on no card: STORE names the row, cancels and leaves the
// old file as it was.
TEST(StorableCards, CriteriaThatFitNoCardCancelTheStore) {
    test::Bench run("IN.DAT YES\n");
    run.files().files["IN.DAT"] = BASE;
    State& s = run.state();
    test::loadNetwork(s, "IN.DAT");
    s.ICRIT[2] = 1;
    for (int j = 1; j <= NCRIT; ++j) {
        s.CRFRAC[2][j] = 0.300000012f + 0.0000001f * static_cast<float>(j);
        s.CRDIAM[2][j] = 1.23456789e30f * static_cast<float>(j);
    }
    run.clearOut();
    STORE(s);
    EXPECT_NE(std::string::npos,
              run.out().find("\aCRITERIA FOR NEW CONDUITS DO NOT FIT ON A CARD.\nSTORE COMMAND CANCELLED.\n"))
        << run.out();
    EXPECT_EQ(BASE, run.files().files["IN.DAT"]);
    test::LinesOut lines;
    EXPECT_FALSE(writeStore(s, lines));
    EXPECT_TRUE(lines.lines.empty());
}

}  // namespace
}  // namespace gravo
