// The load of a data file, shared by GRAVO's start-up and gravo-export, so
// that both read a file into the same tables with the same messages.
#include "hydraulics/load.h"

#include <algorithm>

#include "core/output.h"
#include "hydraulics/unitcrit.h"
#include "network/rdfile.h"
#include "network/struct.h"
#include "platform/format.h"

namespace gravo {

bool loadDataFile(State& s, const std::string& name) {
    s.FILENM = A(20, "");
    s.FILENM.replace(0, std::min<std::size_t>(name.size(), 20), name.substr(0, 20));
    s.data = s.fs.openRead(name);
    if (!s.data) return false;
    readDataFile(s);
    say(s, " ");
    CRITLS(s, LUCON);
    // Tables that grow with the data file end up holding exactly its
    // conduits and a root entry for each of its outfalls.
    if (s.GROWS) {
        const int outfalls = countOutfalls(s, s.NCOND);
        resizeTables(s, s.NCOND + outfalls, outfalls);
    } else if (canGrow(s)) {
        // Tables that grow to the build's limit make room for the root
        // entries STRUCT takes from the top before it would stop for too many
        // of them (each is the downstream end of a conduit), and one slot more:
        // a free slot between conduits and root entries, where ADD takes its
        // slots as it would in tables of the full size.
        const int roots = std::min(s.MAXROOT + 1, static_cast<int>(s.NCOND));
        const int need = std::min(s.LIMITC, s.NCOND + roots + 1);
        if (need > s.MAXC) resizeTables(s, need, s.MAXROOT);
    }
    STRUCT(s, s.NCOND);
    s.IREORD = 1;
    return true;
}

}  // namespace gravo
