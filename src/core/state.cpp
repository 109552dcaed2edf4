// Start-up values of the network tables, and their sizes.
#include "core/state.h"

#include <algorithm>
#include <limits>

#ifndef GRAVO_MAX_CONDUITS
#define GRAVO_MAX_CONDUITS 1000
#endif
#ifndef GRAVO_MAX_OUTFALLS
#define GRAVO_MAX_OUTFALLS 20
#endif
static_assert(GRAVO_MAX_CONDUITS >= 2 && GRAVO_MAX_CONDUITS <= 1000000,
              "GRAVO_MAX_CONDUITS lies in 2..1000000");
static_assert(GRAVO_MAX_OUTFALLS >= 1 && GRAVO_MAX_OUTFALLS <= GRAVO_MAX_CONDUITS,
              "GRAVO_MAX_OUTFALLS lies in 1..GRAVO_MAX_CONDUITS");

namespace gravo {

namespace {

// The capacity of this version of the program, for which the name index has
// its own table size and key.
constexpr int CLASSIC_MAXC = 1000;
constexpr int CLASSIC_NHASH = 1097;
constexpr int CLASSIC_NHSTEP = 1095;
// IORDER holds the conduits and root entries of every tree and the end mark,
// at most MAXC + 1 entries, with room to spare.
constexpr int ORDER_SPARE = 50;
// The limit of tables that grow to any data file: no network reaches it, and
// twice the slots below it are still a slot number.
constexpr int NO_LIMIT = std::numeric_limits<Slot>::max() / 2;

bool isPrime(int n) {
    if (n < 2) return false;
    for (int d = 2; d <= n / d; ++d)
        if (n % d == 0) return false;
    return true;
}

// Calls F(table, start-up value) for every table that has one entry a slot.
template <typename F>
void eachSlotTable(State& s, F f) {
    f(s.UPNODE, BLANK8);
    f(s.DNNODE, BLANK8);
    for (auto* t : {&s.UPELEV, &s.DNELEV, &s.SLOPE, &s.XMANN, &s.FPC, &s.UPP, &s.QTOT, &s.VEL, &s.CAPOLD,
                    &s.CAPNEW, &s.POPT})
        f(*t, 0.0f);
    for (auto* t : {&s.LENGTH, &s.ISUB, &s.ISHAPE, &s.RISE, &s.SPAN, &s.BOT, &s.IPOP, &s.NEWDIM})
        f(*t, int16_t{0});
    for (auto* t : {&s.INFLOW, &s.INFILT, &s.IPUMP}) f(*t, int32_t{0});
    f(s.QBASE, int64_t{0});
    for (auto* t : {&s.ITO, &s.IUPST, &s.ISIB, &s.IPOS}) f(*t, Slot{0});
}

// Gives every entry of TABLE, N entries, the value V. A fresh table of zeros
// costs a memory clear.
template <typename T, typename V>
void fillTable(std::vector<T>& table, std::size_t n, V v) {
    if (v == T{})
        table = std::vector<T>(n);
    else
        table.assign(n, v);
}
// A table of names that has its size already keeps its strings, and a name
// is overwritten in place.
void fillTable(std::vector<std::string>& table, std::size_t n, const std::string& v) {
    if (table.size() != n) {
        table.assign(n, v);
        return;
    }
    for (std::string& name : table) copyName(name, v);
}

// The sizes that go with a capacity; the tables themselves are left alone.
// GROWS and LIMITC are set before. The root entries of tables that grow to a
// limit are bounded by that limit, not by the slots held now; the classic
// index is that of the classic capacity, so tables that start small and grow
// to it keep the well-mixed one they started with, which gives the same
// lookups.
void setSizes(State& s, int conduits, int outfalls, Capacity::Index index) {
    s.MAXC = std::clamp(conduits, 2, std::max(s.LIMITC, 2));
    s.MAXROOT = std::clamp(outfalls, 1, s.GROWS ? s.MAXC : s.LIMITC);
    s.NORDER = s.MAXC + ORDER_SPARE;
    const int named = s.GROWS ? s.MAXC : s.LIMITC;
    const bool classic = s.MAXC == CLASSIC_MAXC && named == CLASSIC_MAXC && index == Capacity::Index::FITTING;
    s.MIXKEY = !classic;
    if (classic) {
        s.NHASH = CLASSIC_NHASH;
        s.NHSTEP = CLASSIC_NHSTEP;
    } else {
        // Twice the slots keeps the probe sequences short; the step runs over
        // 1..NHASH - 2, and a prime size makes every step visit every entry.
        s.NHASH = 2 * s.MAXC + 1;
        while (!isPrime(s.NHASH)) ++s.NHASH;
        s.NHSTEP = s.NHASH - 2;
    }
}

void sizeOrderAndIndex(State& s) {
    s.IORDER = std::vector<Slot>(static_cast<std::size_t>(s.NORDER) + 1);
    s.IROOT = std::vector<Slot>(static_cast<std::size_t>(s.MAXROOT) + 1);
    s.IRBEG = std::vector<Slot>(static_cast<std::size_t>(s.MAXROOT) + 1);
    s.IHASH = std::vector<Slot>(static_cast<std::size_t>(s.NHASH) + 1);
}

}  // namespace

Capacity buildCapacity() {
    Capacity c{GRAVO_MAX_CONDUITS, GRAVO_MAX_OUTFALLS};
    c.start = std::min(GRAVO_MAX_CONDUITS, CLASSIC_MAXC);
    return c;
}

namespace {

// The sizes a state is made with: the limit, and the slots it starts with.
void startSizes(State& s, const Capacity& capacity) {
    s.GROWS = capacity.grows;
    s.LIMITC = s.GROWS ? NO_LIMIT : std::max(capacity.conduits, 2);
    const bool small = !s.GROWS && capacity.start > 0 && capacity.start < capacity.conduits;
    setSizes(s, small ? capacity.start : capacity.conduits, capacity.outfalls, capacity.index);
}

}  // namespace

State::State(Console& console, FileSystem& files, Capacity capacity)
    : ownClock_(std::make_unique<SystemClock>()),
      ownPrinter_(std::make_unique<SpoolPrinter>()),
      con(console),
      fs(files),
      clock(*ownClock_),
      printer(*ownPrinter_) {
    startSizes(*this, capacity);
    initTables(*this);
}

State::State(Console& console, FileSystem& files, Clock& clock, Printer& printer, Capacity capacity)
    : con(console), fs(files), clock(clock), printer(printer) {
    startSizes(*this, capacity);
    initTables(*this);
}

int grownSize(const State& s) {
    return std::min(2 * s.MAXC, s.LIMITC);
}

void roomForRoots(State& s) {
    if (s.GROWS || !canGrow(s)) return;
    const int roots = std::min(s.MAXROOT + 1, static_cast<int>(s.NCOND));
    const int need = std::min(s.LIMITC, s.NCOND + roots + 1);
    if (need > s.MAXC) resizeTables(s, need, s.MAXROOT);
}

SlotMove growTables(State& s) {
    const int old = s.MAXC;
    setSizes(s, grownSize(s), s.MAXROOT, s.MIXKEY ? Capacity::Index::MIXED : Capacity::Index::FITTING);
    // The slots from the root entries' end up move; were the two ends ever
    // to meet, the slots above the conduits' end move instead.
    const SlotMove move{std::max(s.KHIGH, s.KLOW + 1), s.MAXC - old};
    const auto n = static_cast<std::size_t>(s.MAXC) + 1;
    const auto from = static_cast<std::ptrdiff_t>(move.from);
    const auto end = static_cast<std::ptrdiff_t>(old) + 1;
    eachSlotTable(s, [&](auto& table, auto value) {
        table.resize(n, value);
        // The slots from KHIGH up go to the top; those they leave are free.
        std::move_backward(table.begin() + from, table.begin() + end, table.end());
        std::fill(table.begin() + from, table.begin() + std::min(from + move.by, end), value);
    });
    s.KHIGH = move.from + move.by;
    // Every slot number held moves with its slot; positions in IORDER (IPOS,
    // IRBEG) do not change. A root entry stands negated in IORDER.
    auto follow = [&move](Slot& k) { k = k < 0 ? -move(-k) : move(k); };
    forSlotsInUse(s, [&](Slot k) {
        follow(s.ITO[k]);
        follow(s.IUPST[k]);
        follow(s.ISIB[k]);
    });
    for (Slot& k : s.IROOT) follow(k);
    s.IORDER.resize(static_cast<std::size_t>(s.NORDER) + 1, 0);
    for (Slot& k : s.IORDER) follow(k);
    s.IHASH.assign(static_cast<std::size_t>(s.NHASH) + 1, 0);
    return move;
}

void resizeTables(State& s, int conduits, int outfalls) {
    setSizes(s, conduits, outfalls, s.MIXKEY ? Capacity::Index::MIXED : Capacity::Index::FITTING);
    const auto n = static_cast<std::size_t>(s.MAXC) + 1;
    eachSlotTable(s, [n](auto& table, auto value) { table.resize(n, value); });
    sizeOrderAndIndex(s);
    s.NROOT = 0;
    s.KLOW = std::min(s.KLOW, s.MAXC);
    s.KHIGH = s.MAXC + 1;
}

void takeSlot(State& s, Slot k) {
    if (k <= s.KLOW || k >= s.KHIGH) return;
    // The nearer bound moves: the slots it passes are free and cost only a visit.
    if (k - s.KLOW <= s.KHIGH - k)
        s.KLOW = k;
    else
        s.KHIGH = k;
}

void takeSlots(State& s, Slot n) {
    s.KLOW = std::max(s.KLOW, std::min(n, s.MAXC));
}

void initTables(State& s) {
    const auto n = static_cast<std::size_t>(s.MAXC) + 1;
    eachSlotTable(s, [n](auto& table, auto value) { fillTable(table, n, value); });
    s.KLOW = 0;
    s.KHIGH = s.MAXC + 1;
    sizeOrderAndIndex(s);
    s.NROOT = 0;
    s.IREORD = 0;

    for (int j = 0; j <= MAXSUB; ++j) {
        s.SUBINF[j] = 0;
        s.SUBMAN[j] = 0.013f;
        s.SUBFPC[j] = 150;
    }

    initPeaking(s);

    s.ICRIT = {0, 1, 1};
    for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= NCRIT; ++j) {
            s.CRDIAM[i][j] = 0.0f;
            s.CRFRAC[i][j] = 0.8f;
        }

    s.IUNITS = {0, 1, 1, 1, 1, 1};
    const float metric[6] = {0.0f, 3.281f, 3.281f, 0.3937f, 0.2642f, 0.03531f};
    for (int c = 0; c <= 5; ++c) {
        s.CONV[0][c] = 0.0f;
        s.CONV[1][c] = 1.0f;
        s.CONV[2][c] = metric[c];
    }
    s.NDIMS = {0, 1, 2, 2, 3, 2, 2};
    s.SHAPNM = {"    ", "CIRC", "RECT", "OBLO", "TRAP", "TRIA", "HORS"};

    s.TITLE = std::string(80, ' ');
    s.FILENM = std::string(20, ' ');
    s.IVERB = 1;
    s.SLOPMD = false;
    s.IRUN = 0;
    s.FIXPF = 0.0f;
    s.NCOND = 0;
    s.NSKIP = 0;

    s.LINE = std::string(127, ' ');
    s.IB = s.IE = 0;
    s.NEWLIN = true;
    s.KEEP = false;
    s.TKIND = s.TIVAL = 0;
    s.TVALUE = Cell{};
    s.TNAME = BLANK8;
    s.TTOKEN = std::string(20, ' ');

    s.CARD = std::string(120, ' ');
    s.CARDLEN = 0;
    s.IBEG = 0;
    s.INEXT = 120;
    s.IEND = s.ILEN = s.IPEND = 0;
    s.INEWC = 1;
    s.CNAME = BLANK8;
    s.CTOKEN = std::string(20, ' ');
    s.ITYPE = 0;
    s.LINENO = 0;

    s.REPERR = false;
}

void initPeaking(State& s) {
    s.PKPOP.fill(0.0f);
    s.PKFAC.fill(0.0f);
    s.PKPOP[1] = 0.0f;
    s.PKPOP[2] = 100000.0f;
    s.PKFAC[1] = 1.0f;
    s.PKFAC[2] = 1.0f;
    s.PKEQN = false;
}

}  // namespace gravo
