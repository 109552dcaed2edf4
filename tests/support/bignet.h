// Generated networks for the tests that need many conduits: the largest one
// GRAVO holds, and ones that fill more than a page of a listing.
#pragma once

#include <string>

namespace gravo::test {

// The name of the upstream manhole of conduit I (0-based) of tree T (0-based)
// in a generated network, and the name of the outfall of tree T.
std::string bigManhole(int t, int i);
std::string bigOutfall(int t);

// A data file of TREES trees of PER_TREE conduits each; tree T drains to its
// own outfall and is subsystem T+1. Even trees are branched (two conduits
// meet at every manhole), odd trees a trunk of up to 25 conduits with
// laterals onto it, so the analysis order has both deep chains and wide
// merges. Every shape appears, every tenth tree ends in a force main, both
// criteria kinds and all seven peaking points are given, and inverts fall
// downstream with a small drop through every manhole, so the file loads and
// the invert check passes without a warning. The same arguments always give
// the same file. 20 trees of 49 conduits fill all 1000 slots.
std::string bigNetwork(int trees, int perTree);

}  // namespace gravo::test
