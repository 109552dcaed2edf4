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
    // conduits and a root entry for each of its outfalls; tables that grow
    // to the build's limit keep that limit's root entries and take room for
    // them.
    if (s.GROWS) {
        const int outfalls = countOutfalls(s, s.NCOND);
        resizeTables(s, s.NCOND + outfalls, outfalls);
    } else {
        roomForRoots(s);
    }
    STRUCT(s, s.NCOND);
    s.IREORD = 1;
    return true;
}

}  // namespace gravo
