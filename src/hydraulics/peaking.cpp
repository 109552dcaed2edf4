// The peaking table's confirmation before an analysis, shared by RUN's
// questions and gravo-export's analysis. Only FIXPF and the peaking table
// change.
#include "hydraulics/peaking.h"

namespace gravo {

bool needsPeaking(State& s, int16_t IANTYP) {
    if (IANTYP != 1) return true;
    s.FIXPF = 1.0f;
    return false;
}

void copyPeakingTable(const State& s, PeakPoints& POP, PeakPoints& FAC, int& COUNT) {
    POP = s.PKPOP;
    FAC = s.PKFAC;
    COUNT = 6;
    if (s.PKEQN) return;
    for (int i = NPEAK; i >= 1; --i)
        if (s.PKFAC[i] != 0.0f) {
            COUNT = i;
            return;
        }
}

void fixPeakingFactor(State& s, PeakPoints& POP, PeakPoints& FAC, int& COUNT, float F) {
    s.FIXPF = F;
    if (s.PKEQN) return;
    POP[1] = 0.0f;
    FAC[1] = F;
    POP[2] = 500000.0f;
    FAC[2] = F;
    COUNT = 2;
}

void storePeakingTable(State& s, const PeakPoints& POP, const PeakPoints& FAC, int COUNT) {
    const int n = s.PKEQN ? 6 : COUNT;
    for (int i = 1; i <= NPEAK; ++i) {
        s.PKPOP[i] = i <= n ? POP[i] : 0.0f;
        s.PKFAC[i] = i <= n ? FAC[i] : 0.0f;
    }
}

}  // namespace gravo
