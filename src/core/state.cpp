// Start-up values of the network tables.
#include "core/state.h"

namespace gravo {

State::State(Console& console, FileSystem& files)
    : ownClock_(std::make_unique<SystemClock>()),
      ownPrinter_(std::make_unique<SpoolPrinter>()),
      con(console),
      fs(files),
      clock(*ownClock_),
      printer(*ownPrinter_) {
    initTables(*this);
}

State::State(Console& console, FileSystem& files, Clock& clock, Printer& printer)
    : con(console), fs(files), clock(clock), printer(printer) {
    initTables(*this);
}

void initTables(State& s) {
    for (int k = 0; k <= MAXC; ++k) {
        s.UPNODE[k] = BLANK8;
        s.DNNODE[k] = BLANK8;
        s.UPELEV[k] = s.DNELEV[k] = s.SLOPE[k] = s.XMANN[k] = 0.0f;
        s.FPC[k] = s.UPP[k] = s.QTOT[k] = s.VEL[k] = s.CAPOLD[k] = s.CAPNEW[k] = s.POPT[k] = 0.0f;
        s.LENGTH[k] = s.ISUB[k] = s.ISHAPE[k] = s.RISE[k] = s.SPAN[k] = s.BOT[k] = 0;
        s.IPOP[k] = s.NEWDIM[k] = s.ITO[k] = s.IUPST[k] = s.ISIB[k] = s.IPOS[k] = 0;
        s.INFLOW[k] = s.INFILT[k] = s.IPUMP[k] = 0;
        s.QBASE[k] = 0;
    }
    s.IORDER.fill(0);
    s.NROOT = 0;
    s.IROOT.fill(0);
    s.IRBEG.fill(0);
    s.IREORD = 0;
    s.IHASH.fill(0);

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
