// The largest network GRAVO holds, as the benchmarks' generator bench/gennet.py
// writes it when the tests are built: 980 conduits in 20 trees of 49, all
// 1000 slots with the outfalls. Tree T (1..20) is subsystem T and drains to
// outfall OUTnn (nn = T in two digits); its conduit I (0..48) starts at
// manhole TnnMiii (iii = I in three digits). Odd trees are branched (conduit
// I drains into conduit (I-1)/2), even trees a trunk of 25 with laterals
// (conduit I < 25 drains into I-1, a higher one into I-25); conduit 0 drains
// into the outfall. For the load test and the listings longer than a page.
#pragma once

#include <string>

namespace gravo::test {

// The data file; empty when it could not be generated (no python3 when the
// tests were built).
std::string largestNetwork();

// The upstream manhole of conduit I of tree T.
std::string largestManhole(int t, int i);

// Why a test that needs the network does not run when it is empty.
const char* const NO_LARGEST_NETWORK = "bench/gennet.py did not run when the tests were built (no python3)";

}  // namespace gravo::test
