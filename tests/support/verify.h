// The invariant checker of the network tables, for every test that loads or
// edits a network: call it after each load and each edit.
#pragma once

#include <gtest/gtest.h>

#include "core/state.h"

namespace gravo::test {

// Checks, without changing the state:
// - every non-blank UPNODE is unique, and LOOKUP finds it at its own slot;
// - every free slot (blank UPNODE) has ITO, IUPST and ISIB 0;
// - every conduit's ITO is the slot whose UPNODE is the conduit's DNNODE, and
//   its ITO chain ends at a root entry;
// - the root entries (occupied slots with a blank DNNODE) are exactly
//   IROOT(1..NROOT);
// - the IUPST/ISIB list of each slot holds exactly the conduits whose ITO
//   points there, each once;
// - when IREORD is 0: IORDER lists, tree by tree in IROOT order, every slot of
//   the tree in post-order along the upstream lists, the root entry last and
//   negated, then a 0; IPOS and IRBEG agree with it.
::testing::AssertionResult VerifyNetwork(const State& s);

}  // namespace gravo::test
