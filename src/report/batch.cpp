// BATCH: the destination dialogue on the console and the report itself on
// LUREP. A disk report keeps each record's carriage control in its first
// column and starts every page with a form feed record; a report to a printer
// device starts every page with "1" and the printer acts on the controls.
#include "report/batch.h"

#include <array>
#include <string>
#include <vector>

#include "core/output.h"
#include "hydraulics/unitcrit.h"
#include "input/dialog.h"
#include "network/struct.h"
#include "platform/format.h"

namespace gravo {

namespace {

// Words of the report headings, numbered 1..20; a field narrower than four
// columns shows the leading characters of its word.
const std::array<std::string, 21> UNITAB = {
    "",     "FEET", "MTRS", "IN  ", "CM  ", "CFS ", "L/S ", "FPS ", "M/S ", "G   ", "L   ",
    "MI  ", "KM  ", "NO F", "LOW ", "AVG ", "DRY ", "MAX ", "DRY ", "MAX ", "WET ",
};

// Conduit rows per page of each conduit section.
constexpr int ROWS = 50;

// The destinations that are printer devices; the name must be one of these
// exactly, in its 20 columns.
bool isPrinter(const std::string& name) {
    for (const std::string device : {"LPT1:", "LPT2:", "COM1", "COM2"})
        if (name == device + X(20 - static_cast<int>(device.size()))) return true;
    return false;
}

std::string rule() {
    return " " + std::string(130, '*');
}

std::string title(const State& s) {
    std::string t = s.TITLE;
    t.resize(80, ' ');
    return " " + t;
}

// Asks for the report's name until it is not the input data file's; the name
// is a whole fresh line, whatever the token reader still holds. A name that
// reaches the data file another way, by a path or a link, is its name too:
// the report would replace the network the user loaded.
std::string askName(State& s) {
    for (;;) {
        say(s, "");
        say(s, " WHAT IS THE NAME OF YOUR BATCH OUTPUT DATA FILE");
        say(s, "  (BE SURE TO INCLUDE THE DRIVE NAME, FOLLOWED BY");
        say(s, "   A COLON, FOLLOWED BY THE FILE NAME. ");
        writeRecord(s, LUCON, "   TWENTY CHARACTERS MAXIMUM)   :  ", false);
        std::string name = readTypedLine(s, 20);
        if (name != s.FILENM && !s.fs.sameFile(trimRight(name), trimRight(s.FILENM))) return name;
        say(s, "");
        say(s, " YOUR INPUT AND OUTPUT FILENAMES CANNOT BE THE SAME.");
        say(s, "  PLEASE RE-ENTER YOUR OUTPUT FILENAME.");
    }
}

// YES or Y goes on; NO, N, CANCEL and ERROR give up. A printer device is
// never announced as an existing file: nothing on disk is overwritten.
bool confirm(State& s, const std::string& name, bool printer) {
    const bool exists = !printer && s.fs.exists(trimRight(name));
    bool again = false;
    return askYesNo(s,
                    [&] {
                        if (again) {
                            say(s, "");
                            say(s, " I NEED A YES OR NO!!  TRY AGAIN.");
                            say(s, "");
                        }
                        again = true;
                        say(s, " OUTPUT TO BE DIRECTED TO FILE " + name);
                        if (exists) say(s, " THIS ALREADY EXISTS AND WILL BE OVERWRITTEN.");
                        say(s, " TYPE YES TO CONFIRM, NO TO CANCEL.");
                    },
                    {"NO  ", "N   ", "CANC", "ERRO"}, {"YES ", "Y   "});
}

// The date line: month/day/year and the time on a 12-hour clock.
std::string dateLine(const DateTime& d) {
    const bool pm = d.hour >= 12;
    int hour = pm ? d.hour - 12 : d.hour;
    if (hour == 0) hour = 12;
    const int minute = d.minute >= 0 && d.minute <= 59 ? d.minute : 0;
    const std::string mm{static_cast<char>('0' + minute / 10), static_cast<char>('0' + minute % 10)};
    return " " + I(2, d.month) + "/" + I(2, d.day) + "/" + I(4, d.year) + X(5) + I(2, hour) + ":" + A(2, mm) +
           " " + (pm ? "PM" : "AM");
}

void peakingSection(State& s) {
    if (s.IRUN > 1 && s.FIXPF > 0.0f) {
        writeRecord(s, LUREP, "");
        writeRecord(s, LUREP, " FIXED PEAKING FACTOR OF " + G(10, 3, s.FIXPF));
    } else if (s.IRUN > 1 && !s.PKEQN) {
        // The curve ends before the first point after the first whose
        // population is not positive.
        int npk = NPEAK;
        for (int p = 2; p <= NPEAK; ++p)
            if (s.PKPOP[p] <= 0.0f) {
                npk = p - 1;
                break;
            }
        writeRecord(s, LUREP, " PEAKING FACTORS VS. TOTAL INCIDENT POPULATION ARE");
        writePeakingCurve(s, LUREP, s.PKPOP, s.PKFAC, npk);
    }
    if (s.PKEQN) writePeakingEquation(s, LUREP, s.PKFAC);
}

void headerPage(State& s, const std::string& PAGECH) {
    writeRecord(s, LUREP, PAGECH);
    for (int i = 0; i < 9; ++i) writeRecord(s, LUREP, "");
    writeRecord(s, LUREP, rule());
    writeRecord(s, LUREP, " GRAVO SANITARY SEWER ANALYSIS PROGRAM ");
    writeRecord(s, LUREP, " ");
    writeRecord(s, LUREP, "");
    writeRecord(s, LUREP, "");
    const int run = s.IRUN >= 1 && s.IRUN <= 3 ? s.IRUN : 0;
    const int word = run == 0 ? 13 : 12 + 2 * run + 1;
    std::string line = title(s) + X(10) + A(4, UNITAB[word]) + A(4, UNITAB[word + 1]);
    if (run > 0) line += " WEATHER FLOW";
    writeRecord(s, LUREP, line);
    writeRecord(s, LUREP, dateLine(s.clock.now()));
    writeRecord(s, LUREP, "");
    CRITLS(s, LUREP);
    peakingSection(s);
    writeRecord(s, LUREP, rule());
}

// The records that head every page of a section, the same on each page.
using Headings = std::vector<std::string>;

void writeHeadings(State& s, const Headings& heads) {
    for (const std::string& rec : heads) writeRecord(s, LUREP, rec);
}

Headings physicalHeadings(const State& s, const std::string& PAGECH) {
    const int elev = unitChoice(s.IUNITS[1]);
    const int len = unitChoice(s.IUNITS[2]);
    const std::string dim = A(2, UNITAB[unitChoice(s.IUNITS[3]) + 2]);
    const std::string flow = A(3, UNITAB[unitChoice(s.IUNITS[5]) + 4]);
    const std::string vel = A(3, UNITAB[len + 6]);
    return {PAGECH,
            title(s),
            " PHYSICAL DATA AND ANALYSIS RESULTS",
            rule(),
            X(95) + "TOTAL     OLD      NEW",
            "   UPSTRM   DNSTRM    INV. ELEVS(" + A(4, UNITAB[elev]) +
                ")  LENGTH                        RISE  SPAN   BOT  NEW     FLOW    CAPAC    CAPAC  VELOCITY",
            "    NODE     NODE  SS UPSTREAM DNSTREAM (" + A(4, UNITAB[len]) + ")   SLOPE  MANN   SHAPE  (" +
                dim + ")  (" + dim + ")  (" + dim + ")          (" + flow + ")   (" + flow + ")    (" + flow +
                ")    (" + vel + ")",
            rule()};
}

// Room for a row of either conduit section, which is at most 128 columns.
constexpr std::size_t ROWROOM = 160;

// The row of conduit K, built on the stack and put into REC, whose room is
// kept from row to row: appended to the emptied string, the row needs no
// fill of the room first, as growing the string to the row's room would.
void physicalRow(const State& s, int k, std::string& rec) {
    const int shape = s.ISHAPE[k] >= 1 && s.ISHAPE[k] <= NSHAPE ? s.ISHAPE[k] : 0;
    char row[ROWROOM];
    char* const start = row;
    char* p = start;
    *p++ = ' ';
    p = putA(p, 8, s.UPNODE[k]);
    *p++ = ' ';
    p = putA(p, 8, s.DNNODE[k]);
    p = putI(p, 3, s.ISUB[k]);
    p = putF(p, 9, 2, s.UPELEV[k]);
    p = putF(p, 9, 2, s.DNELEV[k]);
    p = putI(p, 7, s.LENGTH[k]);
    *p++ = ' ';
    p = putF(p, 7, 4, s.SLOPE[k]);
    p = putF(p, 7, 4, s.XMANN[k]);
    p = putX(p, 3);
    p = putA(p, 4, s.SHAPNM[shape]);
    p = putI(p, 5, s.RISE[k]);
    p = putI(p, 7, s.SPAN[k]);
    p = putI(p, 6, s.BOT[k]);
    if (s.IRUN != 0) {
        // The capacity test comes first: a force main whose capacities
        // differ was redesigned like any conduit.
        if (s.CAPOLD[k] != s.CAPNEW[k]) {
            p = putI(p, 5, s.NEWDIM[k]);
            p = putF(p, 9, 2, s.QTOT[k]);
            p = putF(p, 9, 2, s.CAPOLD[k]);
            p = putF(p, 9, 2, s.CAPNEW[k]);
            p = putF(p, 10, 2, s.VEL[k]);
        } else {
            p = putX(p, 5);
            p = putF(p, 9, 2, s.QTOT[k]);
            p = putF(p, 9, 2, s.CAPOLD[k]);
            p = putX(p, 9);
            if (s.IPUMP[k] > 0)
                p = putA(p, 10, "FORCE MAIN");
            else
                p = putF(p, 10, 2, s.VEL[k]);
        }
    }
    rec.clear();
    rec.append(start, static_cast<std::size_t>(p - start));
}

Headings flowHeadings(const State& s, const std::string& PAGECH) {
    const std::string vol = A(1, UNITAB[unitChoice(s.IUNITS[4]) + 8]);
    const std::string dist = A(2, UNITAB[unitChoice(s.IUNITS[2]) + 10]);
    return {PAGECH,
            title(s),
            " FLOW INPUT INFORMATION",
            rule(),
            "   UPSTRM   DNSTRM   CONSTANT                PER CAPITA  INFILTRATION  UPST PIPES",
            "     NODE     NODE     (" + vol + "PD)   POPULATION    FLOW (" + vol + "PD)   (" + vol + "/D/" +
                dist + ")      (" + dist + ")",
            rule()};
}

// The flow row of conduit K, put into REC as the physical row is.
void flowRow(const State& s, int k, std::string& rec) {
    char row[ROWROOM];
    char* const start = row;
    char* p = start;
    *p++ = ' ';
    p = putA(p, 8, s.UPNODE[k]);
    *p++ = ' ';
    p = putA(p, 8, s.DNNODE[k]);
    p = putI(p, 10, s.INFLOW[k]);
    p = putI(p, 10, s.IPOP[k]);
    p = putF(p, 12, 1, s.FPC[k]);
    p = putI(p, 13, s.INFILT[k]);
    p = putF(p, 13, 2, s.UPP[k]);
    rec.clear();
    rec.append(start, static_cast<std::size_t>(p - start));
}

// The population that reaches outfall ROOT: that of every conduit that
// discharges into it, not only the one listed last before it.
float outfallPopulation(const State& s, int root) {
    float total = 0.0f;
    for (int j = s.IUPST[root]; j > 0; j = s.ISIB[j]) total += s.POPT[j];
    return total;
}

// The conduits in analysis order, outfall entries left out.
template <typename Row>
void eachConduit(State& s, Row row) {
    for (int i = 1; i <= s.MAXC; ++i) {
        const int k = s.IORDER[i];
        if (k == 0) break;
        if (k > 0) row(i, k);
    }
}

void physicalSection(State& s, const std::string& PAGECH) {
    int lines = 0;
    std::string rec;
    const Headings heads = physicalHeadings(s, PAGECH);
    eachConduit(s, [&](int, int k) {
        if (++lines % ROWS == 1) writeHeadings(s, heads);
        physicalRow(s, k, rec);
        writeRecord(s, LUREP, rec);
    });
}

void flowSection(State& s, const std::string& PAGECH) {
    int lines = 0;
    std::string rec;
    const Headings heads = flowHeadings(s, PAGECH);
    eachConduit(s, [&](int i, int k) {
        if (++lines % ROWS == 1) writeHeadings(s, heads);
        flowRow(s, k, rec);
        writeRecord(s, LUREP, rec);
        // The last conduit of a tree stands just before its outfall entry.
        const int next = s.IORDER[i + 1];
        if (next < 0)
            writeRecord(s, LUREP,
                        "   TOT POP INCIDENT AT NODE " + A(8, s.DNNODE[k]) + " OF SUBSYSTEM  " +
                            I(2, s.ISUB[k]) + " IS " + F(10, 0, outfallPopulation(s, -next)) +
                            "  (ANY POP UPSTREAM OF ANY FORCE MAINS NOT INCLUDED.)");
    });
}

void cannotWrite(State& s, const std::string& name) {
    say(s, bell("REPORT COULD NOT BE WRITTEN TO " + name));
}

}  // namespace

void BATCMD(State& s) {
    if (s.IRUN == 0) say(s, bell("WARNING  NO ANALYSIS HAS BEEN PERFORMED."));
    if (s.IREORD == 1) ORDNET(s);

    const std::string name = askName(s);
    const bool printer = isPrinter(name);
    if (!confirm(s, name, printer)) {
        say(s, " BATCH COMMAND CANCELLED.");
        return;
    }

    // A disk report replaces an older one only when it is complete; a
    // printer gets the job only when it is complete.
    s.report = printer ? openPrinter(s.printer) : s.fs.openWrite(trimRight(name));
    if (!s.report) return cannotWrite(s, name);
    s.REPERR = false;
    const std::string PAGECH = printer ? "1" : "\f";
    headerPage(s, PAGECH);
    physicalSection(s, PAGECH);
    flowSection(s, PAGECH);
    const bool ok = !s.REPERR && s.report->commit();
    s.report.reset();
    if (!ok) return cannotWrite(s, name);
    say(s, bell("DONE."));
}

}  // namespace gravo
