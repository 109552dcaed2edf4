// A network for the tests of the editing commands: loaded from the text of a
// data file as start-up loads it, its analysis order built, the console
// cleared, and the answers typed up front. The tables have the default
// build's size, so that the tests can name the slots of root entries.
#pragma once

#include <initializer_list>
#include <string>
#include <tuple>

#include "core/state.h"
#include "support/session.h"

namespace gravo::test {

class Loaded {
public:
    Loaded(const std::string& datafile, const std::string& typed);
    State& s() { return bench_.state(); }
    Bench& bench() { return bench_; }
    // What was written since the network was loaded.
    std::string out() const { return bench_.out(); }

private:
    Bench bench_;
};

// The slot whose upstream manhole is NAME (typed without its leading
// blanks); 0 when there is none.
int slotOf(const State& s, const std::string& name);

// Everything an edit may change, for the tests that an edit refused changed
// nothing.
inline auto tables(const State& s) {
    return std::make_tuple(s.UPNODE, s.DNNODE, s.ITO, s.IUPST, s.ISIB, s.NROOT, s.IROOT, s.IHASH, s.IREORD,
                           s.ISUB, s.LENGTH, s.SLOPE, s.INFILT, s.IPUMP, s.FPC);
}

// A data file with 20 outfalls O1 to O20: Ai -> Oi for i = 1..19, C1 -> C2 ->
// O1 beside A1, and B1 -> B2 -> O20 alone.
std::string twentyOutfalls();

// Console lines as the console shows them, each ended.
std::string lines(std::initializer_list<std::string> ls);
// A typed line after the reader's prompt.
inline std::string typed(const std::string& line) {
    return "I>" + line + "\n";
}
// The bell field that opens an alert, as the console shows it.
const std::string BEL = " \a";

}  // namespace gravo::test
