// Loading a data file as start-up does, and comparing two loads of one
// network, for the tests that store a network and load the stored file back.
#pragma once

#include <string>

#include "core/state.h"

namespace gravo::test {

// Loads the data file NAME as start-up does: the reader, the room for the
// root entries of tables that grow to a limit, then the structure,
// with the analysis order out of date; the tables must pass VerifyNetwork.
void loadNetwork(State& s, const std::string& name);

// Everything the data file carries is the same in both loads, except that
// flow per capita and unmodelled upstream miles of one half or more are whole
// numbers after the store, and the conduits stand in the first load's
// analysis order.
void expectSameNetwork(const State& a, const State& b);

// Whether the reader takes the whole of CARD: it takes a field only while the
// one before it ends by column 99, and cuts a card at column 120.
bool readable(const std::string& card);

}  // namespace gravo::test
