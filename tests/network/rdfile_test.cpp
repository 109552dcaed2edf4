// The data-file reader: the header lines and their fatal stops, the conduit
// cards and their warnings and errors with the records disregarded, line
// numbers in the messages, the limits on errors and conduits, the section
// cards, and whole networks that load without complaint.
#include "network/rdfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "core/finish.h"
#include "network/struct.h"
#include "support/session.h"
#include "support/verify.h"

namespace gravo {
namespace {

using test::Bench;

// Loads a data file through readDataFile; status is the exit status of a fatal
// stop, -1 when the reader returned.
class Load {
public:
    // Puts the text into the bench's files as X.DAT, opens it as the State's data file and runs
    // the reader at once, so that a test finds the outcome complete when the constructor returns.
    // The file has to be stored before openRead looks for it, and opened before readDataFile,
    // which reads from the State's data.
    explicit Load(const std::string& text, Capacity capacity = buildCapacity()) : bench_("", capacity) {
        bench_.files().files["X.DAT"] = text;
        State& st = bench_.state();
        st.data = st.fs.openRead("X.DAT");
        // A fatal stop arrives here as a ProgramEnd and is turned into a status; any other
        // exception passes out of the constructor and fails the test.
        try {
            readDataFile(st);
        } catch (const ProgramEnd& end) {
            status = end.status;
        }
    }
    // The State belongs to the bench inside this Load, so a reference taken from here must not
    // outlive the Load.
    State& s() { return bench_.state(); }
    std::string out() const { return bench_.out(); }
    int status = -1;

private:
    Bench bench_;
};

// Sets the text to exactly W characters: a shorter one is filled with blanks on the right, a
// longer one is cut. The reader's echoes have fixed widths, so expectations need the trailing
// blanks: 80 for the title, 78 or 79 for a card, depending on the message.
std::string padTo(std::string t, std::size_t w) {
    t.resize(w, ' ');
    return t;
}

const std::string HEAD = "GRAVO\nTEST NETWORK\n11111\n";
// What the reader prints for HEAD alone. Tests compare the whole transcript with this plus the
// expected messages, so an unexpected message fails them too.
const std::string HEADOUT = "\nTITLE CARD FOR THIS DATA SET IS\n" + padTo("TEST NETWORK", 80) + "\n\n\n";

// The transcript of a conduit error; number is the {I4}{A2} field as shown.
std::string errorOut(const std::string& number, const std::string& card, bool identical = false) {
    // The number is passed ready made, six characters wide, for example "   4TH". The card is
    // echoed in 78 columns, one fewer than in the warning about a value out of range.
    return "\nGRAVO FOUND AN ERROR ON THE " + number + " INPUT RECORD, \n" +
           " WHILE SEEKING THE PHYSICAL DATA FOR A CONDUIT.\n" +
           (identical ? "UPSTREAM NODE AND DOWNSTREAM NODE CANNOT BE IDENTICAL.\n" : "") +
           "THIS AND NEXT RECORD WILL BE DISREGARDED.\n" + padTo(card, 78) + "\n";
}

// The names are passed as they are stored, right-justified in eight columns. Unlike errorOut, this
// message gives neither a record number nor an echo of the card.
std::string secondCardErrorOut(const std::string& up, const std::string& dn) {
    return "\n \aERROR ON SECOND CARD FOR CONDUIT CONNECTING " + up + " TO " + dn +
           "\nTHIS CONDUIT WILL BE DISREGARDED.\n";
}

// Slot K in one line: names, inverts, slope, length, subsystem, Manning
// coefficient, shape and dimensions, then the six flow inputs.
std::string slot(const State& s, int k) {
    // The floating values go through %g, which keeps six significant digits and drops trailing
    // zeros: 1/280 appears as 0.00357143 and a slope of 0.0040 as 0.004. One string for the slot
    // lets a single comparison cover all these fields and show them side by side on failure.
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  "[%s>%s] e%g/%g s%g L%d sub%d n%g %s %d/%d/%d | q%d p%d f%g u%g i%d pump%d",
                  s.UPNODE[k].c_str(), s.DNNODE[k].c_str(), s.UPELEV[k], s.DNELEV[k], s.SLOPE[k], s.LENGTH[k],
                  s.ISUB[k], s.XMANN[k], s.SHAPNM[s.ISHAPE[k]].c_str(), s.RISE[k], s.SPAN[k], s.BOT[k],
                  s.INFLOW[k], s.IPOP[k], s.FPC[k], s.UPP[k], s.INFILT[k], s.IPUMP[k]);
    return buf;
}

// The peaking data in one line: the kind in force, then each entry as population:factor. In
// equation mode the factor column holds the coefficients, while the populations beside them are
// left from the table.
std::string peaking(const State& s) {
    std::string d = s.PKEQN ? "EQN" : "TABLE";
    char buf[40];
    // Unused entries are printed too, as 0:0, so that a card which disturbs entries past its own
    // points is noticed.
    for (int j = 1; j <= NPEAK; ++j) {
        std::snprintf(buf, sizeof buf, " %g:%g", s.PKPOP[j], s.PKFAC[j]);
        d += buf;
    }
    return d;
}

// One row of redesign criteria: its kind, 1 for capacity and 2 for depth as the cases below show,
// then fraction<diameter pairs.
std::string criteria(const State& s, int row) {
    std::string d = std::to_string(s.ICRIT[row]);
    char buf[40];
    for (int j = 1; j <= NCRIT; ++j) {
        std::snprintf(buf, sizeof buf, " %g<%g", s.CRFRAC[row][j], s.CRDIAM[row][j]);
        d += buf;
        // A diameter of 0 marks the last fraction, the one with no upper limit, so what lies after
        // it does not count. A row with all its points filled has no such mark and ends with the
        // loop.
        if (s.CRDIAM[row][j] == 0.0f) break;
    }
    return d;
}

// Conduit records "N1 N2 ...", "N2 N3 ...": each a circle of 8 with length
// 100 and a second card.
std::string conduits(int first, int count) {
    // Neighbouring conduits share a node, which makes one chain: conduits(1, 3) joins N1 to N4 and
    // takes six lines. Each falls 1 over a length of 100, so the records load without a warning
    // and add nothing to the transcript.
    std::string t;
    for (int i = first; i < first + count; ++i)
        t += "N" + std::to_string(i) + " N" + std::to_string(i + 1) + " 10 9 8 100\n0\n";
    return t;
}

// Shows how little of the header is binding: GRAVY is accepted in the first line, and text after
// the five unit digits is ignored. The title keeps its inner blanks and is filled to 80 columns.
TEST(ReadDataFile, HeaderGivesTitleAndUnits) {
    Load l("GRAVY SEWER DATA\nNORTH  AREA\n12112 AND MORE\n");
    EXPECT_EQ(-1, l.status);
    EXPECT_EQ("\nTITLE CARD FOR THIS DATA SET IS\n" + padTo("NORTH  AREA", 80) + "\n\n\n", l.out());
    EXPECT_EQ(padTo("NORTH  AREA", 80), l.s().TITLE);
    // The expected digits are counted from 0 and IUNITS from 1, hence the c - 1 below.
    const int16_t units[] = {1, 2, 1, 1, 2};
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(units[c - 1], l.s().IUNITS[c]) << c;
    EXPECT_EQ(0, l.s().NCOND);
    EXPECT_TRUE(l.s().data) << "the data file stays open";
}

// A title holds text only: a control character would move the console's
// cursor, and a carriage return at its end would be taken from a stored file
// as its line end, so every one becomes a blank.
TEST(ReadDataFile, ControlCharactersOfTheTitleBecomeBlanks) {
    // The two control characters between the words become the two blanks of the expected title.
    // With those, the words take 11 columns, so the 80 carriage returns run past column 80 and
    // every remaining column of the title starts out as one.
    Load l("GRAVO\nNORTH\r\aAREA" + std::string(80, '\r') + "\n11111\n");
    EXPECT_EQ(-1, l.status);
    EXPECT_EQ(padTo("NORTH  AREA", 80), l.s().TITLE);
}

// The first line is checked before the rest, and its message wins when the file is empty. A
// missing title is not reported by itself: the file then has no third line either, and the units
// message covers it.
TEST(ReadDataFile, WrongHeaderStopsTheRun) {
    const std::string first = "FIRST LINE DOES NOT CONTAIN GRAVO.  PROGRAM TERMINATED.\n";
    const std::string units =
        " \aTHIRD RECORD OF INPUT DOES NOT CONTAIN A 1 OR 2 IN EACH\n"
        " OF THE FIRST COLUMNS TO DESIGNATE THE UNITS USED.\n"
        "EXECUTION OF GRAVO HAS BEEN TERMINATED.\n";
    // A file and the complete transcript it must give. The digits must stand in columns 1 to 5,
    // each a 1 or a 2, so a line shifted by one blank fails although it holds five good digits.
    struct Case {
        const char* label;
        std::string file, want;
    } cases[] = {
        {"empty file", "", first},
        {"first line too short", "GRA\nT\n11111\n", first},
        {"lower case", "gravo\nT\n11111\n", first},
        {"leading blank", " GRAVO\nT\n11111\n", first},
        {"four digits only", "GRAVO\nT\n1211\n", units},
        {"a 3 among the digits", "GRAVO\nT\n12113\n", units},
        {"a 0 among the digits", "GRAVO\nT\n01111\n", units},
        {"units shifted one column", "GRAVO\nT\n 11111\n", units},
        {"no units line", "GRAVO\nT\n", units},
        {"no title line", "GRAVO\n", units},
    };
    for (const Case& c : cases) {
        Load l(c.file);
        EXPECT_EQ(1, l.status) << c.label;
        // The whole output is compared: the title heading must not appear when the units line is
        // refused, which means that it is printed only after the units are accepted.
        EXPECT_EQ(c.want, l.out()) << c.label;
        EXPECT_FALSE(l.s().data) << c.label << ": the data file is closed";
    }
}

// The end of the file in place of the first card is an ordinary end, not an error: the reader
// returns with no conduit counted and the first slot still blank.
TEST(ReadDataFile, FileEndingAfterTheUnitsLineLoadsNoConduits) {
    Load l(HEAD);
    EXPECT_EQ(-1, l.status);
    EXPECT_EQ(HEADOUT, l.out());
    EXPECT_EQ(0, l.s().NCOND);
    EXPECT_EQ(BLANK8, l.s().UPNODE[1]);
}

// The last one or two numbers of a first card are told apart by value, not by place: .013 is a
// Manning coefficient and 250 a length in either order. The second card gives inflow, population,
// flow per capita, the u entry, infiltration and pump capacity, in that order; what is left out
// takes the subsystem's default or 0.
TEST(ReadDataFile, ConduitRecordsFillTheTable) {
    // Two cases hide a rule in their numbers. The length 280.7 is truncated before the slope is
    // taken, so the slope is 1/280 = 0.00357143 and not 1/280.7. A flow per capita of -1, or of 0
    // as on the force main's card, gives the subsystem's default of 150.
    struct Case {
        const char* label;
        std::string cards, want;
    } cases[] = {
        {"circle with Manning coefficient and length; second card with a negative",
         "MH1 MH2 100.5 99.5 12 .013 250\n0 150 -1\n",
         "[     MH1>     MH2] e100.5/99.5 s0.004 L250 sub1 n0.013 CIRC 12/0/0 | q0 p150 f150 u0 i0 pump0"},
        {"trapezoid, Manning coefficient and length in either order",
         "MH1 MH2 100.5 99.5 TRAP 24 36 12 250 .015\n0\n",
         "[     MH1>     MH2] e100.5/99.5 s0.004 L250 sub1 n0.015 TRAP 24/36/12 | q0 p0 f150 u0 i0 pump0"},
        {"every flow input; values truncated into integer entries",
         "A B 10 9 RECT 12.9 18 280.7\n25000.9 320.5 80.5 1.5 600 \n",
         "[       A>       B] e10/9 s0.00357143 L280 sub1 n0.013 RECT 12/18/0 | q25000 p320 f80.5 u1.5 i600 "
         "pump0"},
        {"subsystem defaults for Manning, flow per capita and infiltration",
         "INFI 2 400\nFLPC 2 90\nMANN 2 .015\nSUBS 2\nA B 10 9 8 100\n0\n",
         "[       A>       B] e10/9 s0.01 L100 sub2 n0.015 CIRC 8/0/0 | q0 p0 f90 u0 i400 pump0"},
        {"a force main takes no infiltration, even its own", "INFI 1 500\nA B 10 9 8 100\n0 0 0 0 700 3000\n",
         "[       A>       B] e10/9 s0.01 L100 sub1 n0.013 CIRC 8/0/0 | q0 p0 f150 u0 i0 pump3000"},
        {"slope mode: the slope is given, no inverts, no length needed", "SLOPE\nA B .004 HORS 30 36\n0\n",
         "[       A>       B] e0/0 s0.004 L0 sub1 n0.013 HORS 30/36/0 | q0 p0 f150 u0 i0 pump0"},
        {"long names keep their first eight characters", "MANHOLE123 MANHOLE2 10 9 8 100\n0\n",
         "[MANHOLE1>MANHOLE2] e10/9 s0.01 L100 sub1 n0.013 CIRC 8/0/0 | q0 p0 f150 u0 i0 pump0"},
        {"second card missing at the end of the file", "A B 10 9 8 100\n",
         "[       A>       B] e10/9 s0.01 L100 sub1 n0.013 CIRC 8/0/0 | q0 p0 f150 u0 i0 pump0"},
        {"numbers after the sixth on a second card are ignored", "A B 10 9 8 100\n1 2 3 4 5 6 X\n",
         "[       A>       B] e10/9 s0.01 L100 sub1 n0.013 CIRC 8/0/0 | q1 p2 f3 u4 i0 pump6"},
        {"no length: a length of 1 is assumed", "A B 10 9 8\n0\n",
         "[       A>       B] e10/9 s1 L1 sub1 n0.013 CIRC 8/0/0 | q0 p0 f150 u0 i0 pump0"},
        {"conduits before any COND or SUBS card are in subsystem 1; COND keeps it",
         "COND\nA B 10 9 8 100\n0\n",
         "[       A>       B] e10/9 s0.01 L100 sub1 n0.013 CIRC 8/0/0 | q0 p0 f150 u0 i0 pump0"},
        {"a first four letters keyword: SUBSYSTEM", "SUBSYSTEM 20\nA B 10 9 8 100\n0\n",
         "[       A>       B] e10/9 s0.01 L100 sub20 n0.013 CIRC 8/0/0 | q0 p0 f150 u0 i0 pump0"},
    };
    for (const Case& c : cases) {
        Load l(HEAD + c.cards);
        EXPECT_EQ(-1, l.status) << c.label;
        // Just one record may be counted, so slot 1 holds it; the keyword cards before it in some
        // cases take no slot.
        EXPECT_EQ(1, l.s().NCOND) << c.label;
        EXPECT_EQ(c.want, slot(l.s(), 1)) << c.label;
    }
}

// The first unit digit belongs to the elevations and the second to the lengths, 2 meaning meters.
// The slope must be free of units, so each is brought to feet before the division.
TEST(ReadDataFile, SlopeComesFromInvertsAndLengthInFeet) {
    // Elevations in meters, lengths in feet: a fall of 1 m over 100 ft.
    Load l("GRAVO\nT\n21111\nA B 11 10 8 100\n0\n");
    // A fall of 11 - 10 = 1 m is 3.281 ft, over 100 ft.
    EXPECT_FLOAT_EQ(3.281f / 100.0f, l.s().SLOPE[1]);
    // Both in meters: the factors cancel.
    Load m("GRAVO\nT\n22111\nA B 11 10 8 100\n0\n");
    // 3.281 ft over 328.1 ft is again 1/100, so the conversion must reach the length as well as
    // the fall.
    EXPECT_FLOAT_EQ(0.01f, m.s().SLOPE[1]);
}

// A warning, unlike an error, keeps the record, so each case checks both the transcript and the
// slot that results. A number up to .08 is a Manning coefficient and one above 1 a length; what
// lies between, 1 included, is reported and passed over, and reading goes on with the next number.
TEST(ReadDataFile, ConduitWarnings) {
    struct Case {
        const char* label;
        // The file is given whole because one case changes the units line: its fourth digit
        // decides whether the capacity is printed in gallons or liters.
        std::string file, want, slot;
    } cases[] = {
        {"a value neither Manning coefficient nor length, named as typed",
         HEAD + "MH1 MH2 100.5 99.5 12 0.5 200\n0\n",
         HEADOUT + "FOLLOWING LINE, NUMBER   4 IN INPUT FILE: \n" +
             padTo("MH1 MH2 100.5 99.5 12 0.5 200", 79) +
             "\nVALUE OF 0.5 NOT IN ACCEPTED RANGE FOR MANNING VALUE (0.000 - .08) \n"
             "AND TOO SMALL FOR LENGTH.  CHECK VALUES FOR THIS  CONDUIT PRIOR TO ANALYSIS.\n",
         "[     MH1>     MH2] e100.5/99.5 s0.005 L200 sub1 n0.013 CIRC 12/0/0 | q0 p0 f150 u0 i0 pump0"},
        {"a length of exactly 1 is too small; 0.08 is a Manning coefficient", HEAD + "A B 10 9 8 1 .08\n0\n",
         HEADOUT + "FOLLOWING LINE, NUMBER   4 IN INPUT FILE: \n" + padTo("A B 10 9 8 1 .08", 79) +
             "\nVALUE OF 1 NOT IN ACCEPTED RANGE FOR MANNING VALUE (0.000 - .08) \n"
             "AND TOO SMALL FOR LENGTH.  CHECK VALUES FOR THIS  CONDUIT PRIOR TO ANALYSIS.\n"
             "LENGTH NECESSARY TO CALCULATE  SLOPE FOR CONDUIT FROM        A TO        B\n"
             "LENGTH OF 1 ASSUMED.\n",
         "[       A>       B] e10/9 s1 L1 sub1 n0.08 CIRC 8/0/0 | q0 p0 f150 u0 i0 pump0"},
        {"no length in elevation mode", HEAD + "MH1 MH2 100.5 99.5 12\n0\n",
         HEADOUT + "LENGTH NECESSARY TO CALCULATE  SLOPE FOR CONDUIT FROM      MH1 TO      MH2\n"
                   "LENGTH OF 1 ASSUMED.\n",
         "[     MH1>     MH2] e100.5/99.5 s1 L1 sub1 n0.013 CIRC 12/0/0 | q0 p0 f150 u0 i0 pump0"},
        {"rising conduit without pump becomes a force main, gallons",
         HEAD + "INFI 1 500\nA B 99 100 8 100\n0\n",
         HEADOUT + "\nWARNING. CONDUIT FROM        A TO        B HAS A NEGATIVE SLOPE\n"
                   " BUT NO PUMP CAPACITY.  THIS CONDUIT WILL BE CONSIDERED A FORCE MAIN \n"
                   " WITH CAPACITY 1.0 GAL/DAY.\n",
         "[       A>       B] e99/100 s-0.01 L100 sub1 n0.013 CIRC 8/0/0 | q0 p0 f150 u0 i0 pump1"},
        {"flat conduit without pump, liters", "GRAVO\nTEST NETWORK\n11121\nA B 100 100 8 100\n0\n",
         HEADOUT + "\nWARNING. CONDUIT FROM        A TO        B HAS A NEGATIVE SLOPE\n"
                   " BUT NO PUMP CAPACITY.  THIS CONDUIT WILL BE CONSIDERED A FORCE MAIN \n"
                   " WITH CAPACITY 1.0   L/DAY.\n",
         "[       A>       B] e100/100 s0 L100 sub1 n0.013 CIRC 8/0/0 | q0 p0 f150 u0 i0 pump1"},
        {"negative slope given in slope mode", HEAD + "SLOP\nA B -.002 8\n0\n",
         HEADOUT + "\nWARNING. CONDUIT FROM        A TO        B HAS A NEGATIVE SLOPE\n"
                   " BUT NO PUMP CAPACITY.  THIS CONDUIT WILL BE CONSIDERED A FORCE MAIN \n"
                   " WITH CAPACITY 1.0 GAL/DAY.\n",
         "[       A>       B] e0/0 s-0.002 L0 sub1 n0.013 CIRC 8/0/0 | q0 p0 f150 u0 i0 pump1"},
        {"rising conduit with its pump: no warning", HEAD + "A B 99 100 8 100\n0 0 0 0 0 300000\n", HEADOUT,
         "[       A>       B] e99/100 s-0.01 L100 sub1 n0.013 CIRC 8/0/0 | q0 p0 f150 u0 i0 pump300000"},
    };
    // In the case of length 1, one number leads to two messages: it is refused as a length, then
    // the length is missing and taken as 1, which gives a slope of (10 - 9)/1 = 1. In the rising
    // case the pump of 1 set by the reader makes the conduit a force main, so the subsystem's
    // infiltration of 500 is not applied.
    for (const Case& c : cases) {
        Load l(c.file);
        EXPECT_EQ(-1, l.status) << c.label;
        EXPECT_EQ(c.want, l.out()) << c.label;
        EXPECT_EQ(c.slot, slot(l.s(), 1)) << c.label;
    }
}

// After an error on a first card the reader also drops the card that follows, since that would be
// the second card of the same conduit. The cases reach the error from the names, the slope data,
// the shape, the trailing numbers and the 16-bit limits.
TEST(ReadDataFile, ConduitErrorsDisregardTheRecordAndTheNextCard) {
    struct Case {
        const char* label;
        // Cards put ahead of the faulty one. SUBS and COND open the conduit section, and after
        // that PEAK and SLOP are no longer keywords but are read as conduit records, with PEAK or
        // SLOPE as the upstream name.
        std::string before, card;
        bool identical;
    } cases[] = {
        {"identical names", "", "A A 10 9 12", true},
        {"names identical in their first eight characters", "", "MANHOLE12 MANHOLE13 10 9 12", true},
        {"no downstream name", "", "A", false},
        {"no downstream invert", "", "A B 10", false},
        {"an invert that is not a number", "", "A B 10 X 12", false},
        {"no diameter", "", "A B 10 9", false},
        {"a dimension missing", "", "A B 10 9 TRAP 24 36", false},
        {"a shape word that is not a shape", "", "A B 10 9 EGG 24", false},
        {"a word after the dimensions", "", "A B 10 9 12 .013 X", false},
        {"three numbers after the dimensions", "", "A B 10 9 12 .013 100 5", false},
        {"three numbers, the third out of range: no warning", "", "A B 10 9 12 .013 100 .5", false},
        {"a length beyond 16 bits", "", "A B 10 9 12 .013 40000", false},
        {"a diameter beyond 16 bits", "", "A B 10 9 40000 .013 100", false},
        {"no slope in slope mode", "SLOP\n", "A B X 12", false},
        {"a section card inside the conduit section", "SUBS 1\n", "PEAK 2 1", false},
        {"SLOP inside the conduit section", "COND\n", "SLOPE", false},
        {"a POPULATION card not after a PEAK card is a conduit record", "", "POPULATION 0 5000", false},
    };
    for (const Case& c : cases) {
        const int before = static_cast<int>(std::count(c.before.begin(), c.before.end(), '\n'));
        // Right only for line numbers of one digit that take TH, which holds here because no case
        // puts more than one card ahead.
        const std::string number = "   " + std::to_string(4 + before) + "TH";
        // The card after the faulty one is swallowed whatever it holds; the
        // record after that loads into slot 1.
        Load l(HEAD + c.before + c.card + "\nSUBS 2\nG1 G2 10 9 8 100\n0\n");
        EXPECT_EQ(-1, l.status) << c.label;
        // Comparing the full transcript also proves what is not printed, such as a range warning
        // in the case where a third number is out of range.
        EXPECT_EQ(HEADOUT + errorOut(number, c.card, c.identical), l.out()) << c.label;
        EXPECT_EQ(1, l.s().NCOND) << c.label;
        // The good record lands in slot 1, so the faulty one has used up no slot and left no name
        // behind.
        EXPECT_EQ("      G1", l.s().UPNODE[1]) << c.label;
        EXPECT_EQ(1, l.s().ISUB[1]) << c.label << ": the SUBS card went with the faulty record";
        EXPECT_EQ(BLANK8, l.s().UPNODE[2]) << c.label;
    }
}

// Numbers are judged as they are read, so 0.5 is reported before the reader comes to XYZ and gives
// up the card. The same card is therefore echoed twice, in 79 columns by the warning and in 78 by
// the error.
TEST(ReadDataFile, RangeWarningComesBeforeTheErrorFoundLaterOnItsCard) {
    const std::string card = "C D 10 9 12 0.5 XYZ";
    Load l(HEAD + card + "\n0\n");
    EXPECT_EQ(HEADOUT + "FOLLOWING LINE, NUMBER   4 IN INPUT FILE: \n" + padTo(card, 79) +
                  "\nVALUE OF 0.5 NOT IN ACCEPTED RANGE FOR MANNING VALUE (0.000 - .08) \n"
                  "AND TOO SMALL FOR LENGTH.  CHECK VALUES FOR THIS  CONDUIT PRIOR TO ANALYSIS.\n" +
                  errorOut("   4TH", card),
              l.out());
    EXPECT_EQ(0, l.s().NCOND);
}

TEST(ReadDataFile, RecordNumbersAreLineNumbersOfTheFile) {
    // Blank and control lines count; so do the cards of good records and the
    // card swallowed after an error.
    Load l(HEAD + "\n\f\n" + "A B 10 9 8 100\n0\n" + "X X 1 0 8\nY\n" + "\n" + "C D 10 9 8 .5 100\n0\n");
    EXPECT_EQ(HEADOUT + errorOut("   8TH", "X X 1 0 8", true) +
                  "FOLLOWING LINE, NUMBER  11 IN INPUT FILE: \n" + padTo("C D 10 9 8 .5 100", 79) +
                  "\nVALUE OF .5 NOT IN ACCEPTED RANGE FOR MANNING VALUE (0.000 - .08) \n"
                  "AND TOO SMALL FOR LENGTH.  CHECK VALUES FOR THIS  CONDUIT PRIOR TO ANALYSIS.\n",
              l.out());
    EXPECT_EQ(2, l.s().NCOND);
}

// The suffix follows the last digit of the number alone, so 11 is shown with ST as 21 would be.
TEST(ReadDataFile, ErrorRecordNumberCarriesItsOrdinalSuffix) {
    const struct {
        int line;
        const char* shown;
    } cases[] = {{4, "   4TH"},  {11, "  11ST"}, {12, "  12ND"},
                 {13, "  13RD"}, {20, "  20TH"}, {23, "  23RD"}};
    for (const auto& c : cases) {
        Load l(HEAD + std::string(c.line - 4, '\n') + "X X 1 0 8\nY\n");
        EXPECT_EQ(HEADOUT + errorOut(c.shown, "X X 1 0 8", true), l.out()) << c.line;
    }
}

// The warning normally shows the line number right-justified in three columns; at 1004 it widens
// and moves the rest of the line instead of losing a digit.
TEST(ReadDataFile, LineNumbersTooWideForTheirFieldAreWrittenInFull) {
    // 500 records fill lines 4..1003.
    Load l(HEAD + conduits(1, 500) + "C D 10 9 8 .5 100\n0\n");
    EXPECT_EQ(HEADOUT + "FOLLOWING LINE, NUMBER 1004 IN INPUT FILE: \n" + padTo("C D 10 9 8 .5 100", 79) +
                  "\nVALUE OF .5 NOT IN ACCEPTED RANGE FOR MANNING VALUE (0.000 - .08) \n"
                  "AND TOO SMALL FOR LENGTH.  CHECK VALUES FOR THIS  CONDUIT PRIOR TO ANALYSIS.\n",
              l.out());
}

// Here the faulty card is itself the second one, so nothing more is dropped and the next card must
// start a new record. This is the difference from an error on the first card.
TEST(ReadDataFile, SecondCardErrorsDisregardTheRecordOnly) {
    struct Case {
        const char* label;
        // The limits are those of signed integers: 40000 is above 32767, and 3E9 and 2.2E9 are
        // above 2147483647.
        std::string second;
    } cases[] = {
        {"a word among the numbers", "0 150 X"},
        {"a section card instead of a second card", "SUBS 2"},
        {"a population beyond 16 bits", "0 40000"},
        {"an inflow beyond 32 bits", "3E9"},
        {"a pump capacity beyond 32 bits", "0 0 0 0 0 2.2E9"},
    };
    for (const Case& c : cases) {
        Load l(HEAD + "A B 10 9 8 100\n" + c.second + "\nC D 10 9 8 100\n0\n");
        EXPECT_EQ(-1, l.status) << c.label;
        EXPECT_EQ(HEADOUT + secondCardErrorOut("       A", "       B"), l.out()) << c.label;
        // The names and inverts of the first card were good, yet the conduit must not be counted;
        // its slot goes to the next record.
        EXPECT_EQ(1, l.s().NCOND) << c.label;
        EXPECT_EQ("       C", l.s().UPNODE[1]) << c.label << ": the next card starts a record";
        // The SUBS 2 read in place of a second card is used up as a faulty card and does not
        // change the subsystem.
        EXPECT_EQ(1, l.s().ISUB[1]) << c.label;
    }
}

// Errors on first cards and on second cards count towards the same limit, and the twentieth still
// lets the reader go on.
TEST(ReadDataFile, TwentyDisregardedRecordsAreToleratedTheTwentyFirstStops) {
    std::string bad;
    for (int i = 0; i < 10; ++i) bad += "X X 1 0 8\nSKIPPED\nA B 10 9 8 100\nY\n";  // 20 errors
    Load ok(HEAD + bad + "C D 10 9 8 100\n0\n");
    EXPECT_EQ(-1, ok.status);
    EXPECT_EQ(1, ok.s().NCOND);

    Load stop(HEAD + bad + "E E 1 0 8\nSKIPPED\nC D 10 9 8 100\n0\n");
    EXPECT_EQ(1, stop.status);
    const std::string tail = errorOut("  44TH", "E E 1 0 8", true) +
                             " \aMORE THAN 10 ERRORS HAVE BEEN ENCOUNTERED WHILE READING INPUT DATA FILE.\n"
                             "EXECUTION OF GRAVO HAS BEEN TERMINATED.\n";
    const std::string out = stop.out();
    // Guards the subtraction below: the sizes are unsigned, so with a shorter transcript the
    // difference would wrap round and substr would throw.
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(tail, out.substr(out.size() - tail.size()));
    // The good record after the last error must not have been read.
    EXPECT_EQ(0, stop.s().NCOND);
    EXPECT_FALSE(stop.s().data);
}

// Tables that start small grow as the reader fills them, and stop at the
// same conduit as tables made at the limit, with the same message.
TEST(ReadDataFile, MoreThanMaxcConduitsStops) {
    const int MAXC = test::CLASSIC.conduits;
    Capacity small = test::CLASSIC;
    // From 3 the tables go 6, 12, 24, 48, 96, 192, 384, 768; the next doubling would give 1536 and
    // is held at the limit of 1000.
    small.start = 3;
    const struct {
        const char* label;
        Capacity capacity;
    } cases[] = {
        {"tables of the limit's size", test::CLASSIC},
        {"tables that start with 3 slots: they double, the last time to the limit", small},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Load full(HEAD + conduits(1, MAXC), c.capacity);
        EXPECT_EQ(-1, full.status);
        EXPECT_EQ(HEADOUT, full.out());
        EXPECT_EQ(MAXC, full.s().NCOND);
        // The local MAXC is the limit, while the State's is the present size of its tables; at the
        // end both starts must have come to the same size.
        EXPECT_EQ(MAXC, full.s().MAXC);
        EXPECT_EQ("   N1000", full.s().UPNODE[MAXC]);

        // A faulty record after the last slot is an error like any other.
        Load faulty(HEAD + conduits(1, MAXC) + "X X 1 0 8\nY\n", c.capacity);
        EXPECT_EQ(-1, faulty.status);
        EXPECT_EQ(HEADOUT + errorOut("2004TH", "X X 1 0 8", true), faulty.out());

        Load over(HEAD + conduits(1, MAXC + 1), c.capacity);
        // One good record too many is fatal; the 1000 already loaded stay counted.
        EXPECT_EQ(1, over.status);
        EXPECT_EQ(HEADOUT + "MORE THAN 1000 CONDUITS.  GRAVO STOPS.\n", over.out());
        EXPECT_EQ(MAXC, over.s().NCOND);
        EXPECT_FALSE(over.s().data);
    }

    // Below the limit the tables double from their start as the conduits
    // come: 3, 6, 12, 24 slots for 13 conduits.
    Load part(HEAD + conduits(1, 13), small);
    // The thirteenth conduit no longer fits in 12 slots and brings the last doubling, to 24.
    // LIMITC keeps the limit whatever the present size.
    EXPECT_EQ(24, part.s().MAXC);
    EXPECT_EQ(MAXC, part.s().LIMITC);
    EXPECT_EQ("     N13", part.s().UPNODE[13]);
}

// These cards hold pairs of subsystem number and value. A number such as 25 or -1 is reported and
// only its pair skipped; a missing or unusable value is reported and ends the card; a number of 0
// or one that is not whole ends the card silently.
TEST(ReadDataFile, SubsystemDefaultCards) {
    Load l(HEAD +
           "INFI 1 100 2 200 0 5 3 300\n"
           "MANN 3 .011\n"
           "FLPC 1 150 25 80 4 90\n"
           "FLPC 2 X 3 7\n"
           "INFI 5 3E9 6 7\n"
           "FLPC 7 40000\n"
           "INFI 1.5 8\n"
           "MANN 9\n"
           "INFI -1 5 10 20\n");
    EXPECT_EQ(-1, l.status);
    // The order of the messages follows the cards. The card with 0 5 and the one with 1.5 8 leave
    // no trace here, so only the values checked below show where their reading stopped.
    EXPECT_EQ(
        HEADOUT +
            "SUBSYSTEM NUMBER   25 APPEARS ON AN INFI OR MANN CARD\n"
            "THIS NUMBER AND THE VALUE WHICH IMMEDIATELY FOLLOWS WILL BE DISREGARDED.\n"
            "NO VALUE FOLLOWING SUSBSYSTEM NUMBER  2 ON FOLLOWING CARD:\n" +
            padTo("FLPC 2 X 3 7", 78) + "\nNO VALUE FOLLOWING SUSBSYSTEM NUMBER  5 ON FOLLOWING CARD:\n" +
            padTo("INFI 5 3E9 6 7", 78) + "\nNO VALUE FOLLOWING SUSBSYSTEM NUMBER  7 ON FOLLOWING CARD:\n" +
            padTo("FLPC 7 40000", 78) + "\nNO VALUE FOLLOWING SUSBSYSTEM NUMBER  9 ON FOLLOWING CARD:\n" +
            padTo("MANN 9", 78) +
            "\nSUBSYSTEM NUMBER   -1 APPEARS ON AN INFI OR MANN CARD\n"
            "THIS NUMBER AND THE VALUE WHICH IMMEDIATELY FOLLOWS WILL BE DISREGARDED.\n",
        l.out());
    const State& s = l.s();
    EXPECT_EQ(100, s.SUBINF[1]) << "INFI 1.5 ends its card without a change";
    EXPECT_EQ(200, s.SUBINF[2]);
    EXPECT_EQ(0, s.SUBINF[3]) << "the pair 0 5 ends the card";
    // 3E9 does not fit the entry and counts as no value, so the entry keeps its starting 0, and
    // the pair 6 7 after it is never reached.
    EXPECT_EQ(0, s.SUBINF[5]);
    EXPECT_EQ(0, s.SUBINF[6]);
    // Read after the refused pair -1 5 on the same card, which shows that a bad subsystem number
    // does not end the card.
    EXPECT_EQ(20, s.SUBINF[10]);
    EXPECT_FLOAT_EQ(0.011f, s.SUBMAN[3]);
    EXPECT_FLOAT_EQ(0.013f, s.SUBMAN[9]);
    EXPECT_EQ(150, s.SUBFPC[1]);
    // Likewise 4 90 still counts after the refused pair 25 80, while 3 7 after the missing value
    // on the FLPC 2 card does not.
    EXPECT_EQ(90, s.SUBFPC[4]);
    EXPECT_EQ(150, s.SUBFPC[3]);
    EXPECT_EQ(150, s.SUBFPC[7]);
}

// A PEAK card of factors needs its populations, from a POPULATION card or after a word on the card
// itself, and nothing is stored until both are accepted. Factors may not rise and populations may
// not fall; a falling population is reported with the message for the PEAK card.
TEST(ReadDataFile, PeakCards) {
    // The transcript is compared letter for letter, so these texts must stay exactly as the reader
    // prints them.
    const std::string badPeak = "FOLLOWING PEAK CARD WITH BAD OR MISSING DATA WILL BE DISREGARDED:\n";
    const std::string badPop = "FOLLOWING POPULATION CARD WITH BAD OR MISSING DATA WILL BE DISREGARDED:\n";
    const std::string alsoPop = "PREVIOUS POULATION CARD ALSO DISREGARXDED.\n";
    const std::string noPop = "POPULATION RECORD DID NOT FOLLOW PEAK CARD. \n";
    // The table before any card: a factor of 1 at both points, so no peaking. Each case with an
    // error must leave it like this.
    const std::string startUp = "TABLE 0:1 100000:1 0:0 0:0 0:0 0:0 0:0";
    // With one point given, the second entry stays at 100000:1. After an equation it is different:
    // the entries past the new points read 0:0, not the coefficients that stood there.
    struct Case {
        const char* label;
        std::string cards, out, table;
    } cases[] = {
        {"seven factors and seven populations fill the table",
         "PEAK 4 3 2.5 2 1.8 1.5 1.5\nPOPULATION 0 1000 5000 20000 100000 500000 1E6\n", "",
         "TABLE 0:4 1000:3 5000:2.5 20000:2 100000:1.8 500000:1.5 1e+06:1.5"},
        {"fewer points keep the later entries", "PEAK 2.5\nPOPULATION 0\n", "",
         "TABLE 0:2.5 100000:1 0:0 0:0 0:0 0:0 0:0"},
        {"populations on the PEAK card itself, after a word", "PEAK 3 2 POP 0 1000\n", "",
         "TABLE 0:3 1000:2 0:0 0:0 0:0 0:0 0:0"},
        {"a rising factor", "PEAK 2 3\n", badPeak + padTo("PEAK 2 3", 78) + "\n", startUp},
        {"no POPULATION card: the card read instead is lost", "PEAK 3 2.5 2\nCOND\nSLOP\n", noPop, startUp},
        {"no POPULATION card at the end of the file", "PEAK 3 2\n", noPop, startUp},
        {"a population that is not a number", "PEAK 3 2\nPOPULATION 0 X\n",
         badPop + padTo("POPULATION 0 X", 78) + "\n" + alsoPop, startUp},
        {"a population missing", "PEAK 3 2\nPOPULATION 0\n",
         badPop + padTo("POPULATION 0", 78) + "\n" + alsoPop, startUp},
        {"a falling population", "PEAK 3 2\nPOPULATION 500 100\n",
         badPeak + padTo("POPULATION 500 100", 78) + "\n", startUp},
        {"the equation", "PEAK EQUA 18 1 .5 4 1 .5\n", "", "EQN 0:18 100000:1 0:0.5 0:4 0:1 0:0.5 0:0"},
        {"an equation card in error changes nothing", "PEAK EQUA 18 X\n",
         badPeak + padTo("PEAK EQUA 18 X", 78) + "\n", startUp},
        {"coefficients left out keep those of the last accepted PEAK card",
         "PEAK EQUA 18 1 .5 4 1 .5\nPEAK EQUA 20 X\nPEAK EQUA 20 2\n",
         badPeak + padTo("PEAK EQUA 20 X", 78) + "\n", "EQN 0:20 100000:2 0:0.5 0:4 0:1 0:0.5 0:0"},
        {"a table after the equation replaces it", "PEAK EQUA 18 1 .5 4 1 .5\nPEAK 3 2\nPOPULATION 0 1000\n",
         "", "TABLE 0:3 1000:2 0:0 0:0 0:0 0:0 0:0"},
    };
    for (const Case& c : cases) {
        Load l(HEAD + c.cards);
        EXPECT_EQ(-1, l.status) << c.label;
        EXPECT_EQ(HEADOUT + c.out, l.out()) << c.label;
        EXPECT_EQ(c.table, peaking(l.s())) << c.label;
    }
    // The COND card lost after a PEAK card does not open the conduit section:
    // the SLOP card after it is still a section card.
    Load l(HEAD + "PEAK 3 2.5 2\nCOND\nSLOP\n");
    // If the swallowed COND had taken effect, SLOP would have been read as a conduit record and
    // the slope mode would still be off.
    EXPECT_TRUE(l.s().SLOPMD);
}

// After the keyword, OLD picks row 1, NEW row 2, and neither word both. Then fractions and
// diameters alternate: in ".5 12 .75" the fraction .5 goes with 12, and .75 is the last, stored
// with 0. Fractions run from 0.3 to 1.0, and diameters may repeat but not fall or be negative.
TEST(ReadDataFile, CriteriaCards) {
    const std::string start = "1 0.8<0";
    struct Case {
        const char* label;
        // Both rows are always checked, so a card for one row that also touched the other would be
        // caught, as would a faulty card that stored its first points before the error was found.
        std::string card, row1, row2;
        bool error;
    } cases[] = {
        {"one row, fraction of full depth", "FDEP NEW .5 12 .75", start, "2 0.5<12 0.75<0", false},
        {"both rows", "FCAPAC .6 10 .7", "1 0.6<10 0.7<0", "1 0.6<10 0.7<0", false},
        {"REDE is capacity; limits 1.0 and 0.3 included", "REDE OLD 1.0 8 .3", "1 1<8 0.3<0", start, false},
        {"equal thresholds", "FDEP OLD .5 12 .6 12 .7", "2 0.5<12 0.6<12 0.7<0", start, false},
        {"ten points, the rest of the card ignored",
         "FCAP .5 1 .5 2 .5 3 .5 4 .5 5 .5 6 .5 7 .5 8 .5 9 .5 10 X",
         "1 0.5<1 0.5<2 0.5<3 0.5<4 0.5<5 0.5<6 0.5<7 0.5<8 0.5<9 0.5<10",
         "1 0.5<1 0.5<2 0.5<3 0.5<4 0.5<5 0.5<6 0.5<7 0.5<8 0.5<9 0.5<10", false},
        {"a fraction above 1.0", "FCAP .5 12 1.2", start, start, true},
        {"a fraction below 0.3", "FCAP 0.25", start, start, true},
        {"no fraction", "FCAP OLD", start, start, true},
        {"a fraction missing after a threshold", "FCAP .5 12", start, start, true},
        {"a falling threshold", "FCAP .5 12 .6 10 .7", start, start, true},
        {"a negative threshold", "FCAP .5 -1 .6", start, start, true},
        {"a word for a threshold", "FCAP .5 X", start, start, true},
    };
    for (const Case& c : cases) {
        Load l(HEAD + c.card + "\n");
        std::string want = HEADOUT;
        if (c.error)
            want += "FOLLOWING REDESIGN CRITERIA CARD HAS ERROR AND WILL BE DISREGARDED:\n " +
                    padTo(c.card, 78) + "\n";
        // The echo of a refused criteria card begins with a blank, unlike that of the other
        // section cards.
        EXPECT_EQ(want, l.out()) << c.label;
        EXPECT_EQ(c.row1, criteria(l.s(), 1)) << c.label;
        EXPECT_EQ(c.row2, criteria(l.s(), 2)) << c.label;
    }
}

// TYPE takes only a plain 1, 2 or 3, so 2.0 is refused like 4 or nothing at all. SUBS takes 1 to
// 20.
TEST(ReadDataFile, TypeSubsAndSlopeCards) {
    const std::string type =
        "NUMBER ON TYPE CARD NOT 1, 2, OR 3.  AVERAGE DRY WEATHER ANALYSIS IS BEING ASSUMED.\n";
    const std::string subs = "FOLLOWING IMPROPER SUBSYSTEM CARD WILL BE DISREGARDED:\n";
    Load l(HEAD + "TYPE 2\nTYPE 4\nTYPE\nTYPE 2.0\nSUBS 21\nSUBS 0\nSUBS\nSLOPE\n");
    EXPECT_EQ(HEADOUT + type + type + type + subs + padTo("SUBS 21", 79) + "\n" + subs + padTo("SUBS 0", 79) +
                  "\n" + subs + padTo("SUBS", 79) + "\n",
              l.out());
    EXPECT_TRUE(l.s().SLOPMD) << "improper SUBS cards leave the conduit section closed";

    // Inside the conduit section SUBS is still a keyword between records, and it changes the
    // subsystem of the conduits that follow, not of those already loaded.
    Load m(HEAD + "SUBS 3\nA B 10 9 8 100\n0\nSUBS 4\nC D 10 9 8 100\n0\n");
    EXPECT_EQ(HEADOUT, m.out());
    EXPECT_EQ(3, m.s().ISUB[1]);
    EXPECT_EQ(4, m.s().ISUB[2]);
}

TEST(ReadDataFile, WholeNetworkWithEverySectionCard) {
    Load l(HEAD +
           "INFI       1     500 2     800\n"
           "MANN       1  .01300 2  .01400\n"
           "FLPC       1     100 2      85\n"
           "TYPE 3\n"
           "PEAK      4.00 3.00 2.00\n"
           "POPULATION 0 1000 20000\n"
           "FCAPAC OLD .80\n"
           "FDEPTH NEW .50 15 .75\n"
           "SUBSYSTEM 1\n"
           "NTH101 NTH102 850.20 847.60 8 .013 400\n"
           "0 180\n"
           "NTH102 OUT1 847.40 845.10 10 380\n"
           "0 240 0 0.5\n"
           "SUBSYSTEM 2\n"
           "RIVPS OUT1 806.00 815.00 6 .011 1200\n"
           "0 0 0 0 0 300000\n");
    EXPECT_EQ(-1, l.status);
    EXPECT_EQ(HEADOUT, l.out());
    const State& s = l.s();
    EXPECT_EQ(3, s.NCOND);
    // The slope is not a round 0.0065 because the inverts are held in single precision: 850.20 -
    // 847.60 comes out near 2.600037, and over 400 that is 0.00650009. A change in precision or in
    // the order of the arithmetic shows up in these digits.
    EXPECT_EQ(
        "[  NTH101>  NTH102] e850.2/847.6 s0.00650009 L400 sub1 n0.013 CIRC 8/0/0 | q0 p180 f100 u0 i500 "
        "pump0",
        slot(s, 1));
    EXPECT_EQ(
        "[  NTH102>    OUT1] e847.4/845.1 s0.00605276 L380 sub1 n0.013 CIRC 10/0/0 | q0 p240 f100 u0.5 i500 "
        "pump0",
        slot(s, 2));
    // A fall of 806 - 815 = -9 over 1200 gives -0.0075; with its own pump capacity on the second
    // card the rising conduit brings no warning.
    EXPECT_EQ(
        "[   RIVPS>    OUT1] e806/815 s-0.0075 L1200 sub2 n0.011 CIRC 6/0/0 | q0 p0 f85 u0 i0 pump300000",
        slot(s, 3));
    EXPECT_EQ("TABLE 0:4 1000:3 20000:2 0:0 0:0 0:0 0:0", peaking(s));
    EXPECT_EQ("1 0.8<0", criteria(s, 1));
    EXPECT_EQ("2 0.5<15 0.75<0", criteria(s, 2));
    EXPECT_FLOAT_EQ(0.014f, s.SUBMAN[2]);
}

// Runs the reader on the example file itself, without the catch in Load, so a fatal stop would
// leave the test as an exception and fail it.
TEST(ReadDataFile, ExampleNetworkLoadsWithoutComplaint) {
    Bench b;
    b.files().files["EXAMPLE.DAT"] = test::readFile(GRAVO_EXAMPLES_DIR "/EXAMPLE.DAT");
    State& s = b.state();
    s.data = s.fs.openRead("EXAMPLE.DAT");
    // An ASSERT, because the reader must not be started without an open file.
    ASSERT_TRUE(s.data);
    readDataFile(s);
    EXPECT_EQ("\nTITLE CARD FOR THIS DATA SET IS\n" +
                  padTo("MILLBROOK SANITARY SEWERS - NORTH, RIVERSIDE AND EAST HILL AREAS", 80) + "\n\n\n",
              b.out());
    EXPECT_EQ(12, s.NCOND);
    EXPECT_EQ("  EHLOUT", s.DNNODE[12]);
    EXPECT_EQ(300000, s.IPUMP[10]);
    // Conduit 10 has a pump, so as a force main it must show no infiltration.
    EXPECT_EQ(0, s.INFILT[10]);
    // The loaded conduits make a sound network.
    STRUCT(s, s.NCOND);
    // Relies on STRUCT having run over all the loaded conduits just before.
    EXPECT_TRUE(test::VerifyNetwork(s));
}

}  // namespace
}  // namespace gravo
