// Every value the editing commands and RUN accept survives STORE: typed in a
// session, it is either refused where it is typed (the question's own message
// and retry, the table keeping its old value or taking the retry's), or the
// stored file loads back to the same tables. Each row straddles a boundary of
// what a data file can hold.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "control/gravo.h"
#include "edit/fixture.h"
#include "platform/format.h"
#include "support/roundtrip.h"
#include "support/session.h"

namespace gravo {
namespace {

// Two conduits in elevation mode, A -> B -> OUT, with the subsystem's
// defaults: Manning 0.013, no flow inputs.
const std::string NET =
    "GRAVO\nSTORABLE VALUES\n11111\nSUBSYSTEM 1\n"
    "A B 105.0 104.0 CIRC 12 .013 100\n0\n"
    "B OUT 104.0 103.0 CIRC 12 .013 100\n0\n";

// The answers of an ADD of conduit X into manhole A, before the flow inputs.
const std::string X_NAMES = "X 106 A 105 1\n";
const std::string X_PIPE = ".013 100 CIRC 12\n";
const std::string ADD_X = "ADD " + X_NAMES + X_PIPE;

struct Row {
    const char* label;
    std::string typed;                         // the command and its answers, whole lines
    std::string shown;                         // part of the transcript: the refusal and its retry
    std::function<double(const State&)> held;  // what the table holds afterwards
    double want;                               // the value typed, or when refused the old one or the retry's
};

// An element of the conduit that starts at manhole UP; -1 when there is none.
template <typename T>
std::function<double(const State&)> of(const std::string& up, Slots<T> State::*table) {
    return [up, table](const State& s) {
        const int k = test::slotOf(s, up);
        return k == 0 ? -1.0 : static_cast<double>((s.*table)[k]);
    };
}
std::function<double(const State&)> exists(const std::string& up) {
    return [up](const State& s) { return test::slotOf(s, up) != 0 ? 1.0 : 0.0; };
}
std::function<double(const State&)> criteriaSize(int row) {
    return [row](const State& s) { return s.CRDIAM[row][1]; };
}

const std::string BEL = test::BEL;
// The retry of each question, as the console shows it.
const std::string ADD_NAMES = BEL + "ERROR       TRY AGAIN \nINDICATE THE UPSTREAM MANHOLE";
const std::string ADD_FLOWS = BEL + "ERROR       TRY AGAIN \n" + BEL + "ENTER (1) THE INFLOW CONSTANT";
const std::string ADD_MANNING = BEL +
                                " MANNING FACTOR ENTERED IS UNREASONABLE.  REPEAT PREVIOUS STEP \n"
                                "INDICATE THE MANNING COEFFICIENT, PIPE LENGTH";
std::string reviseRefused(const std::string& name, const std::string& rule) {
    return BEL + "VALUE FOR " + A(8, name) + " MUST BE " + rule + ".\nENTER THE NEW VALUE.";
}
const std::string BULK_MANNING = BEL + "VALUE OF MANNING FACTORS MUST BE ABOVE 0 AND AT MOST .08.\n" + BEL +
                                 "MANNING FACTORS  COMMAND CANCELLED.";
const std::string CRITERIA_SIZE = "NON-NUMERIC VALUE OR NOT > PREVIOUS DIMENSION\nRE-ENTER THE VALUE: ";

std::vector<Row> rows() {
    // A refused value is followed by the answer its retry takes; with the
    // refusal missing, the refused value would stand instead, or the answer
    // after it would be read as the next question's. ADD reads one answer
    // after a refused one, which cancels when it is CANCEL: after a value that
    // ends its line, NO is that answer.
    const std::string DONE_X = "0 0 0 0\n-1 -1\n";
    std::vector<Row> r = {
        // The Manning coefficient: a conduit card reads one in (0, 0.08].
        {"ADD takes a Manning coefficient of 0.08", "ADD " + X_NAMES + ".08 100 CIRC 12\n" + DONE_X, "",
         of("X", &State::XMANN), 0.08f},
        {"ADD refuses a Manning coefficient of 0.0801",
         "ADD " + X_NAMES + ".0801 100 CIRC 12\n" + X_PIPE + DONE_X, ADD_MANNING, of("X", &State::XMANN),
         0.013f},
        {"ADD refuses a Manning coefficient of 0",
         "ADD " + X_NAMES + "0 100 CIRC 12\n.02 100 CIRC 12\n" + DONE_X, ADD_MANNING, of("X", &State::XMANN),
         0.02f},
        {"REVISE takes a Manning coefficient of 0.08", "REVISE A MANNING 0.08 DONE\n", "",
         of("A", &State::XMANN), 0.08f},
        {"REVISE refuses a Manning coefficient of 0.0801", "REVISE A MANNING 0.0801 .02 DONE\n",
         reviseRefused("MANNING", "ABOVE 0 AND AT MOST .08"), of("A", &State::XMANN), 0.02f},
        {"REVISE refuses a Manning coefficient of 0", "REVISE A MANNING 0 .02 DONE\n",
         reviseRefused("MANNING", "ABOVE 0 AND AT MOST .08"), of("A", &State::XMANN), 0.02f},
        {"MANNING takes 0.08", "MANNING 0.08 SUBS 1 ALL YES\n", "", of("B", &State::XMANN), 0.08f},
        {"MANNING refuses 0.0801", "MANNING 0.0801 SUBS 1 ALL YES\n", BULK_MANNING, of("B", &State::XMANN),
         0.013f},
        {"MANNING refuses 0", "MANNING 0 A ONLY\n", BULK_MANNING, of("A", &State::XMANN), 0.013f},

        // The flow inputs: a data file reads 0 or less as not given.
        {"ADD takes an inflow of 0", ADD_X + DONE_X, "", of("X", &State::INFLOW), 0},
        {"ADD refuses an inflow of -1", ADD_X + "-1 0 0 0\n7 0 0 0\n-1 -1\n", ADD_FLOWS,
         of("X", &State::INFLOW), 7},
        {"ADD refuses a population of -1", ADD_X + "0 -1 0 0\n0 7 0 0\n-1 -1\n", ADD_FLOWS,
         of("X", &State::IPOP), 7},
        {"ADD refuses upstream miles of -1", ADD_X + "0 0 -1 0\n0 0 7 0\n-1 -1\n", ADD_FLOWS,
         of("X", &State::UPP), 7},
        {"ADD refuses a pump of -1", ADD_X + "0 0 0 -1\nNO\n0 0 0 7\n-1 -1\n", ADD_FLOWS,
         of("X", &State::IPUMP), 7},
        {"REVISE takes an inflow of 0", "REVISE B INFLOW 5 INFLOW 0 DONE\n", "", of("B", &State::INFLOW), 0},
        {"REVISE refuses an inflow of -1", "REVISE A INFLOW -1 7 DONE\n",
         reviseRefused("INFLOW", "FROM 0 TO 2147483520"), of("A", &State::INFLOW), 7},
        {"REVISE refuses a population of -1", "REVISE A POPULATION -1 7 DONE\n",
         reviseRefused("POPULATION", "FROM 0 TO 32767"), of("A", &State::IPOP), 7},
        {"REVISE takes upstream miles of 0", "REVISE A UPP 3 UPP 0 DONE\n", "", of("A", &State::UPP), 0},
        {"REVISE refuses upstream miles of -1", "REVISE A UPP -1 7 DONE\n",
         reviseRefused("UPP", "AT LEAST 0"), of("A", &State::UPP), 7},
        {"REVISE refuses a pump of -1", "REVISE A PUMP -1 7 DONE\n",
         reviseRefused("PUMP", "FROM 0 TO 2147483520"), of("A", &State::IPUMP), 7},

        // 32-bit values: 2147483647 is 2147483648 as a 4-byte real.
        {"ADD takes an inflow of 2147483520", ADD_X + "2147483520 0 0 0\n-1 -1\n", "",
         of("X", &State::INFLOW), 2147483520.0},
        {"ADD refuses an inflow of 2147483647", ADD_X + "2147483647 0 0 0\n7 0 0 0\n-1 -1\n", ADD_FLOWS,
         of("X", &State::INFLOW), 7},
        {"ADD takes a pump of 2147483520", ADD_X + "0 0 0 2147483520\n-1 -1\n", "", of("X", &State::IPUMP),
         2147483520.0},
        {"ADD takes an infiltration rate of 2147483520", ADD_X + "0 0 0 0\n-1 2147483520\n", "",
         of("X", &State::INFILT), 2147483520.0},
        {"REVISE takes an inflow of 2147483520", "REVISE A INFLOW 2147483520 DONE\n", "",
         of("A", &State::INFLOW), 2147483520.0},
        {"REVISE refuses an inflow of 2147483647", "REVISE A INFLOW 2147483647 7 DONE\n",
         reviseRefused("INFLOW", "FROM 0 TO 2147483520"), of("A", &State::INFLOW), 7},
        {"REVISE takes an infiltration rate of 2147483520", "REVISE A INFILTRATION 2147483520 DONE\n", "",
         of("A", &State::INFILT), 2147483520.0},
        {"REVISE refuses an infiltration rate of 2147483647", "REVISE A INFILTRATION 2147483647 7 DONE\n",
         reviseRefused("INFILTRA", "FROM -2147483648 TO 2147483520"), of("A", &State::INFILT), 7},
        {"INFIL takes 2147483520", "INFIL 2147483520 A ONLY\n", "", of("A", &State::INFILT), 2147483520.0},
        {"INFIL refuses 2147483647", "INFIL 2147483647 A ONLY\n",
         BEL + "VALUE OF  INFILTRATION   MUST BE FROM -2147483648 TO 2147483520.", of("A", &State::INFILT),
         0},

        // The criteria size: a criteria card holds no threshold below 0.
        {"RUN refuses a criteria size of -5", "RUN 3 BOTH VOLUME 0.5 -5 0.9 ALL\n5 0.9 ALL\nYES\nYES\n",
         CRITERIA_SIZE, criteriaSize(2), 5},
        {"RUN refuses a criteria size of -0.1", "RUN 3 OLD VOLUME 0.5 -0.1\n5 0.9 ALL\nYES\nYES\n",
         CRITERIA_SIZE, criteriaSize(1), 5},
        {"RUN takes a criteria size of 0", "RUN 3 BOTH VOLUME 0.5 0 0.9 ALL\nYES\nYES\n", "", criteriaSize(2),
         0},

        // Manhole names.
        {"ADD takes a name of three letters of a keyword", "ADD CON 106 A 105 1\n" + X_PIPE + DONE_X, "",
         exists("CON"), 1},
        {"ADD takes a keyword-like downstream name, which no card begins with",
         "ADD X 106 CONDO2 105 1\n" + X_PIPE + DONE_X, "", exists("X"), 1},
    };
    // Names whose first four letters are a card keyword: the conduit's first
    // card would be read back as that section card.
    for (const char* name : {"INFI3", "MANN2", "FLPCX", "PEAKS", "TYPE1", "CONDO1", "REDES", "FCAPX", "FDEPX",
                             "SUBSY", "SLOPE1", "POPUL", "COND"})
        r.push_back({name, std::string("ADD ") + name + " 106 A 105 1\n" + X_NAMES + X_PIPE + DONE_X,
                     ADD_NAMES, exists(name), 0});
    return r;
}

// Types the row in a session that ends with STORE, and loads the stored
// file again.
void check(const Row& row) {
    test::Bench edited("\nNET.DAT\n" + row.typed + "STORE OUT.DAT YES\nHALT YES\n");
    edited.files().files["NET.DAT"] = NET;
    ASSERT_EQ(EXIT_NORMAL, runSession(edited.state()));
    const State& a = edited.state();
    const std::string out = edited.out();
    // A refusal missing leaves answers to be read where they do not belong,
    // which may swallow the STORE.
    ASSERT_EQ(1u, edited.files().files.count("OUT.DAT")) << out;
    if (!row.shown.empty()) {
        EXPECT_NE(std::string::npos, out.find(row.shown)) << out;
    }
    EXPECT_EQ(row.want, row.held(a)) << out;

    test::Bench reloaded;
    reloaded.files().files["OUT.DAT"] = edited.files().files["OUT.DAT"];
    test::loadNetwork(reloaded.state(), "OUT.DAT");
    test::expectSameNetwork(a, reloaded.state());
    EXPECT_EQ(row.want, row.held(reloaded.state())) << edited.files().files["OUT.DAT"];
}

TEST(Storable, EveryValueTypedIsRefusedOrStoredAsItIs) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.label);
        check(row);
    }
}

}  // namespace
}  // namespace gravo
