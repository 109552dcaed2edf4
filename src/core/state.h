// All state of one GRAVO run: the network tables, the token reader's line, the
// card parser's card, the open files, the console, the clock and the printer.
// main() owns the only real instance; each test makes a fresh one. Every table
// counts from 1; slot 0 of each array is never used.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/printer.h"

namespace gravo {

constexpr int MAXSUB = 20;  // subsystem numbers 1..20
constexpr int NCRIT = 10;   // criteria points per row
constexpr int NPEAK = 7;    // peaking table break points
constexpr int NSHAPE = 6;   // cross-section shapes
constexpr int NKEY = 36;    // keywords of KEYTAB

// Unit numbers, one per channel. Passed to routines that can write either to
// the console or to the report.
constexpr int LUCON = 0;   // console output
constexpr int LUREP = 18;  // report file or printer

// Exit statuses.
constexpr int EXIT_NORMAL = 0;  // HALT or end of console input
constexpr int EXIT_FATAL = 1;   // loading stopped on fatal input
constexpr int EXIT_USAGE = 2;   // a command line the program does not take
// The session ended as usual, but a write to the console failed: the user
// did not see all of it.
constexpr int EXIT_LOST_CONSOLE = 1;

// The 4-byte value of a token or card field: a real, or four characters. A
// word is held in w, blank-padded to four characters, with r 0.0; a number in
// r, with w left as four blanks. So a word never compares equal to a number.
struct Cell {
    float r = 0.0f;
    std::string w = "    ";
};

// A slot number, and an entry of a table of slots (IORDER, IHASH, ...).
using Slot = int32_t;

// Per-slot tables hold MAXC + 1 entries; slot K is entry K.
template <typename T>
using Slots = std::vector<T>;

// How many conduits and outfalls the tables of a run hold. The program's
// capacity is a build setting; gravo-export makes its tables grow to the data
// file it loads.
struct Capacity {
    enum class Index {
        FITTING,  // the name index that fits the capacity
        MIXED,    // the index with the well-mixed key, at any capacity
    };
    int conduits;        // conduit slots, which also hold the outfalls' root entries
    int outfalls;        // root entries
    bool grows = false;  // the reader enlarges the tables to hold the data file, without a limit
    Index index = Index::FITTING;
    // Slots the tables start with, when fewer than CONDUITS: they grow to the
    // network loaded and then as ADD needs slots, up to CONDUITS, which stays
    // the limit the program names. 0 = all CONDUITS from the start.
    int start = 0;
};

// The capacity this build of GRAVO was made with: 1000 conduits and 20
// outfalls unless the build says otherwise. A build of more slots starts
// with 1000 of them, so that its start costs what the default build's does.
Capacity buildCapacity();

struct State {
private:
    // The system's clock and print spooler, when the caller binds none.
    std::unique_ptr<Clock> ownClock_;
    std::unique_ptr<Printer> ownPrinter_;

public:
    // Binds the system's clock and print spooler.
    State(Console& console, FileSystem& files, Capacity capacity = buildCapacity());
    State(Console& console, FileSystem& files, Clock& clock, Printer& printer,
          Capacity capacity = buildCapacity());

    Console& con;
    FileSystem& fs;
    Clock& clock;      // date and time of the report
    Printer& printer;  // the print spooler that takes reports to a printer device

    // --- Sizes of the tables. ---
    int MAXC;     // conduit slots the tables hold now; also the limit on manholes
    int LIMITC;   // the most conduit slots they may grow to: the capacity the program names
    int MAXROOT;  // root entries, one per outfall
    int NORDER;   // IORDER entries
    int NHASH;    // IHASH entries (a prime)
    int NHSTEP;   // modulus of the probe step of IHASH
    bool MIXKEY;  // IHASH takes the well-mixed key of a name
    bool GROWS;   // the reader enlarges the tables when the data file holds more
    // Occupied slots lie in 1..KLOW or KHIGH..MAXC: conduits are taken from
    // the bottom and root entries from the top, so the passes over every slot
    // in use need not visit the free ones between.
    Slot KLOW;
    Slot KHIGH;

    // --- Conduit table. A slot is free when its UPNODE is eight blanks. ---
    Slots<std::string> UPNODE;  // upstream manhole, 8 characters right-justified
    Slots<std::string> DNNODE;  // downstream manhole; blank on a root entry
    Slots<float> UPELEV;        // upstream invert (elevation units)
    Slots<float> DNELEV;        // downstream invert (elevation units)
    Slots<float> SLOPE;         // fall per length, given in slope mode or derived
    Slots<int16_t> LENGTH;      // length in whole length units; 0 = not given
    Slots<int16_t> ISUB;        // subsystem 1..20; 0 on root entries and free slots
    Slots<float> XMANN;         // Manning coefficient
    Slots<int16_t> ISHAPE;      // shape 1..6, index into SHAPNM
    Slots<int16_t> RISE;        // diameter or rise (dimension units)
    Slots<int16_t> SPAN;        // span, for shapes that have one
    Slots<int16_t> BOT;         // bottom width, TRAP only
    Slots<int32_t> INFLOW;      // constant inflow (volume units per day)
    Slots<int16_t> IPOP;        // population incident on the conduit
    Slots<float> FPC;           // flow per capita (volume per person per day)
    Slots<float> UPP;           // miles (km) of upstream pipe not modelled
    Slots<int32_t> INFILT;      // infiltration (volume per day per mile or km); 0 with a pump
    Slots<int32_t> IPUMP;       // pump capacity (volume per day); 0 = none, >0 = force main
    // Design flow of the last analysis. During the pass it holds the unpeaked
    // flow from population (volume units per day) and then cubic feet per
    // second; after it, the output flow unit (cubic feet or liters per second).
    Slots<float> QTOT;
    Slots<float> VEL;       // velocity of the last analysis (feet or meters per second)
    Slots<float> CAPOLD;    // capacity of the existing conduit, last analysis (output flow unit)
    Slots<float> CAPNEW;    // capacity after redesign, output flow unit; = CAPOLD when not redesigned
    Slots<int16_t> NEWDIM;  // enlargement of every dimension in percent (5..500); 0 when not enlarged
    Slots<float> POPT;      // total population upstream, last analysis
    Slots<int64_t>
        QBASE;  // accumulated unpeaked flow (volume per day), last analysis; 64 bits so no sum wraps

    // --- Network structure. ---
    Slots<Slot> ITO;           // slot this conduit discharges into; 0 on root entries and free slots
    Slots<Slot> IUPST;         // first conduit discharging into this one; 0 = none
    Slots<Slot> ISIB;          // next conduit discharging into the same one; 0 = end
    Slots<Slot> IPOS;          // position (1..) of the slot in IORDER; valid while IREORD is 0
    std::vector<Slot> IORDER;  // NORDER + 1 entries: analysis order; root entries negated; 0 ends it
    Slot NROOT;                // number of root entries (<= MAXROOT)
    std::vector<Slot> IROOT;   // MAXROOT + 1 entries: slots of the root entries
    std::vector<Slot> IRBEG;   // where the tree of IROOT(i) starts in IORDER
    int16_t IREORD;            // 1 = IORDER, IPOS, IRBEG must be rebuilt
    std::vector<Slot> IHASH;   // NHASH + 1 entries: name index: slot, 0 = empty, -1 = deleted

    // --- Subsystem defaults, indexed by subsystem number. ---
    std::array<int32_t, MAXSUB + 1> SUBINF;  // default infiltration (volume per day per mile or km)
    std::array<float, MAXSUB + 1> SUBMAN;    // default Manning coefficient
    std::array<int16_t, MAXSUB + 1> SUBFPC;  // default flow per capita (volume per person per day)

    // --- Peaking table. ---
    std::array<float, NPEAK + 1> PKPOP;  // population break points, ascending
    std::array<float, NPEAK + 1> PKFAC;  // factors; the six equation coefficients when PKEQN
    bool PKEQN;                          // the peaking equation is in force

    // --- Redesign criteria; row 1 existing conduits, row 2 new conduits. ---
    std::array<int16_t, 3> ICRIT;  // 1 = fraction of full capacity, 2 = of full depth
    std::array<std::array<float, NCRIT + 1>, 3>
        CRDIAM;  // point J applies below size CRDIAM(I,J), inches or centimeters; a 0 ends the list
    std::array<std::array<float, NCRIT + 1>, 3> CRFRAC;  // allowed fraction of point J

    // --- Units. ---
    std::array<int16_t, 6> IUNITS;               // 1 English, 2 metric, for classes 1..5
    std::array<std::array<float, 6>, 3> CONV;    // CONV(choice, class): factor to the English unit
    std::array<int16_t, NSHAPE + 1> NDIMS;       // dimensions per shape
    std::array<std::string, NSHAPE + 1> SHAPNM;  // shape names, 4 characters

    // --- Run state. ---
    std::string TITLE;   // 80 characters
    std::string FILENM;  // 20 characters, the data file loaded at start-up
    int16_t IVERB;       // 1 = commands print their guiding prompts
    bool SLOPMD;         // the data set gives slopes instead of inverts
    int16_t IRUN;        // type of the last completed analysis; 0 = none
    float FIXPF;         // fixed peaking factor of the current analysis; 0 = none
    Slot NCOND;          // conduits read from the data file (slots 1..NCOND)
    int NSKIP;           // records, cards and values of the data file the reader or STRUCT disregarded

    // --- Token reader (IDENTI). ---
    std::string LINE;    // current typed line, blank-filled to 127 columns
    int16_t IB;          // first column of the current token
    int16_t IE;          // last column of the current token; 0 after a line is read
    bool NEWLIN;         // the next call reads a new line
    bool KEEP;           // the current token was refused and is pending
    int16_t TKIND;       // kind of the current token
    int16_t TIVAL;       // integer value of the current token
    Cell TVALUE;         // 4-byte value of the current token
    std::string TNAME;   // current token as a manhole name, 8 characters right-justified
    std::string TTOKEN;  // current token left-justified, 20 characters

    // --- Card field parser (ALLWET). ---
    std::string CARD;    // current card image, 120 columns
    int16_t CARDLEN;     // columns of the card up to its last that is not blank
    int16_t IBEG;        // first column of the current field
    int16_t INEXT;       // column where the search for the next field starts
    int16_t IEND;        // last column of the current field
    int16_t ILEN;        // length of the current field
    int16_t IPEND;       // 1 = the current field is offered again
    int16_t INEWC;       // 1 = the next request starts a new card
    std::string CNAME;   // current field as a manhole name, right-justified
    std::string CTOKEN;  // current field left-justified, 20 characters
    int16_t ITYPE;       // outcome of the last ALLWET call
    int LINENO;          // physical line number of the last line read from the data file

    // --- Open files. ---
    std::unique_ptr<InFile> data;     // the data file read at start-up
    std::unique_ptr<OutFile> report;  // LUREP: the report file or printer
    bool REPERR;  // a record for LUREP was lost since the report was opened; later ones are not written
    std::unique_ptr<OutFile> store;  // the data file STORE is writing
};

const std::string BLANK8 = "        ";
const char BELL = '\a';
// BELL written in an A2 field, as every alert begins: one blank, then BEL.
const std::string BELL2 = std::string(" ") + BELL;

// Whether NAME holds blanks only: the name of a free slot, or the downstream
// manhole of an outfall's root entry. A name in its eight columns is looked
// at as one word.
inline bool isBlank(const std::string& name) {
    if (name.size() == 8) {
        uint64_t word = 0;
        std::memcpy(&word, name.data(), sizeof word);
        return word == 0x2020202020202020ull;
    }
    return name.find_first_not_of(' ') == std::string::npos;
}

// Copies the name FROM into TO; a name in its eight columns into another
// in place, as one word.
inline void copyName(std::string& to, const std::string& from) {
    if (to.size() == 8 && from.size() == 8)
        std::memcpy(&to[0], from.data(), 8);
    else
        to = from;
}

// The unit choice U of IUNITS as 1 (English) or 2 (metric). Anything else
// reads as English, so a damaged setting cannot index outside a unit table.
inline int unitChoice(int16_t u) {
    return u == 2 ? 2 : 1;
}

// Sets every table to its start-up value; the constructor calls it, and it is
// the one place where start-up values are written down.
void initTables(State& s);

// Gives the tables room for CONDUITS slots and OUTFALLS root entries. Slots
// that stay keep what they hold, new ones take their start-up values; the
// name index and the order are cleared, so this is for the load, before the
// network's structure is built.
void resizeTables(State& s, int conduits, int outfalls);

// Gives tables that grow to the build's limit, once the data file is read,
// room for the root entries STRUCT takes from the top before it would stop
// for too many of them (each is the downstream end of a conduit), and one
// slot more: a free slot between conduits and root entries, where ADD takes
// its slots as it would in tables of the full size. Other tables are left
// as they are.
void roomForRoots(State& s);

// Whether the tables may still grow: gravo-export's always can, GRAVO's until
// they reach the build's limit.
inline bool canGrow(const State& s) {
    return s.GROWS || s.MAXC < s.LIMITC;
}

// The size the tables grow to next: twice the slots, at most the limit.
int grownSize(const State& s);

// How a slot number changes when the tables grow: the slots from FROM up
// move BY slots up.
struct SlotMove {
    Slot from = 0;
    Slot by = 0;
    Slot operator()(Slot k) const { return k >= from && k > 0 ? k + by : k; }
};

// Grows the tables of a network already built, to grownSize: the slots from
// KHIGH up (the root entries' end) move to the top of the larger tables, and
// every link to them (ITO, IUPST, ISIB, IROOT, IORDER) follows, so that the
// slots keep their order and the free slots between conduits and root
// entries are where tables made at the larger size would have them. The
// name index takes its new size empty: the caller rebuilds it (rehash).
// Returns the move, for slot numbers the caller holds.
SlotMove growTables(State& s);

// Calls F(K) for every slot K that may be occupied, in ascending order.
template <typename F>
void forSlotsInUse(const State& s, F f) {
    for (Slot k = 1; k <= s.KLOW; ++k) f(k);
    for (Slot k = std::max(s.KLOW + 1, s.KHIGH); k <= s.MAXC; ++k) f(k);
}

// Records that slot K is taken, so that the passes over the slots in use
// visit it.
void takeSlot(State& s, Slot k);

// Records that slots 1..N may be taken, as after the conduits are read.
void takeSlots(State& s, Slot n);

// The start-up peaking table: two points, population 0 and 100000, factor 1.0
// at both. A peaking table read after a peaking equation starts from it.
void initPeaking(State& s);

}  // namespace gravo
