/*
 * Copies the conduit and subsystem tables out of a state and lists, as text, the entries in which
 * two such copies differ. A test takes one copy with ConduitTable::of before an edit and another
 * after it, and tableDiff hands each field to the compare overload that fits its type. A new field
 * needs a line in both functions: left out of either, its changes are not reported.
 */
#include "edit/table.h"

#include <sstream>

namespace gravo::test {

ConduitTable ConduitTable::of(const State& s) {
    ConduitTable t;
    t.UPNODE = s.UPNODE;
    t.DNNODE = s.DNNODE;
    t.UPELEV = s.UPELEV;
    t.DNELEV = s.DNELEV;
    t.SLOPE = s.SLOPE;
    t.XMANN = s.XMANN;
    t.FPC = s.FPC;
    t.UPP = s.UPP;
    t.QTOT = s.QTOT;
    t.VEL = s.VEL;
    t.CAPOLD = s.CAPOLD;
    t.CAPNEW = s.CAPNEW;
    t.LENGTH = s.LENGTH;
    t.ISUB = s.ISUB;
    t.ISHAPE = s.ISHAPE;
    t.RISE = s.RISE;
    t.SPAN = s.SPAN;
    t.BOT = s.BOT;
    t.IPOP = s.IPOP;
    t.NEWDIM = s.NEWDIM;
    t.ITO = s.ITO;
    t.IUPST = s.IUPST;
    t.ISIB = s.ISIB;
    t.INFLOW = s.INFLOW;
    t.INFILT = s.INFILT;
    t.IPUMP = s.IPUMP;
    t.NROOT = s.NROOT;
    t.IREORD = s.IREORD;
    t.IROOT = s.IROOT;
    t.IHASH = s.IHASH;
    t.SUBINF = s.SUBINF;
    t.SUBMAN = s.SUBMAN;
    t.SUBFPC = s.SUBFPC;
    return t;
}

namespace {

template <typename T, std::size_t N>
void compare(std::ostringstream& out, const char* name, const std::array<T, N>& a,
             const std::array<T, N>& b) {
    // Entries count from 1, so index 0 takes no part in the comparison, here or for vectors.
    for (std::size_t i = 1; i < N; ++i) {
        if (a[i] == b[i]) continue;
        out << name << "(" << i << ") " << +a[i] << " -> " << +b[i] << "\n";
    }
}

// Overload resolution prefers the array and vector forms, which leaves single values such as NROOT
// to this one.
template <typename T>
void compare(std::ostringstream& out, const char* name, const T& a, const T& b) {
    if (!(a == b)) out << name << " " << a << " -> " << b << "\n";
}

template <typename T>
void compare(std::ostringstream& out, const char* name, const std::vector<T>& a, const std::vector<T>& b) {
    // A difference in size gets its own line, and the entries that both sides have are still
    // compared.
    if (a.size() != b.size()) out << name << " has " << a.size() << " -> " << b.size() << " entries\n";
    for (std::size_t i = 1; i < std::min(a.size(), b.size()); ++i) {
        if (a[i] == b[i]) continue;
        out << name << "(" << i << ") ";
        // A string has no unary plus, so the choice must be made at compile time; the quotes make
        // padding in a name visible.
        if constexpr (std::is_same_v<T, std::string>)
            out << "'" << a[i] << "' -> '" << b[i] << "'\n";
        else
            out << +a[i] << " -> " << +b[i] << "\n";
    }
}

}  // namespace

std::string tableDiff(const ConduitTable& a, const ConduitTable& b) {
    std::ostringstream out;
#define GRAVO_COMPARE(field) compare(out, #field, a.field, b.field)
    GRAVO_COMPARE(UPNODE);
    GRAVO_COMPARE(DNNODE);
    GRAVO_COMPARE(UPELEV);
    GRAVO_COMPARE(DNELEV);
    GRAVO_COMPARE(SLOPE);
    GRAVO_COMPARE(XMANN);
    GRAVO_COMPARE(FPC);
    GRAVO_COMPARE(UPP);
    GRAVO_COMPARE(QTOT);
    GRAVO_COMPARE(VEL);
    GRAVO_COMPARE(CAPOLD);
    GRAVO_COMPARE(CAPNEW);
    GRAVO_COMPARE(LENGTH);
    GRAVO_COMPARE(ISUB);
    GRAVO_COMPARE(ISHAPE);
    GRAVO_COMPARE(RISE);
    GRAVO_COMPARE(SPAN);
    GRAVO_COMPARE(BOT);
    GRAVO_COMPARE(IPOP);
    GRAVO_COMPARE(NEWDIM);
    GRAVO_COMPARE(ITO);
    GRAVO_COMPARE(IUPST);
    GRAVO_COMPARE(ISIB);
    GRAVO_COMPARE(INFLOW);
    GRAVO_COMPARE(INFILT);
    GRAVO_COMPARE(IPUMP);
    GRAVO_COMPARE(NROOT);
    GRAVO_COMPARE(IREORD);
    GRAVO_COMPARE(IROOT);
    GRAVO_COMPARE(IHASH);
    GRAVO_COMPARE(SUBINF);
    GRAVO_COMPARE(SUBMAN);
    GRAVO_COMPARE(SUBFPC);
#undef GRAVO_COMPARE
    return out.str();
}

}  // namespace gravo::test
