// What the editing commands may change, copied out of a state so that a test
// can say which entries an edit changed and find every other one as it was.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/state.h"

namespace gravo::test {

struct ConduitTable {
    Slots<std::string> UPNODE, DNNODE;
    Slots<float> UPELEV, DNELEV, SLOPE, XMANN, FPC, UPP, QTOT, VEL, CAPOLD, CAPNEW;
    Slots<int16_t> LENGTH, ISUB, ISHAPE, RISE, SPAN, BOT, IPOP, NEWDIM;
    Slots<Slot> ITO, IUPST, ISIB;
    Slots<int32_t> INFLOW, INFILT, IPUMP;
    Slot NROOT = 0;
    int16_t IREORD = 0;
    std::vector<Slot> IROOT;
    std::vector<Slot> IHASH;
    std::array<int32_t, MAXSUB + 1> SUBINF{};
    std::array<float, MAXSUB + 1> SUBMAN{};
    std::array<int16_t, MAXSUB + 1> SUBFPC{};

    static ConduitTable of(const State& s);
};

// The entries in which B differs from A, one a line ("XMANN(1) .013 -> .015");
// empty when there are none.
std::string tableDiff(const ConduitTable& a, const ConduitTable& b);

}  // namespace gravo::test
