/*
 * Loads a network from data-file text for the edit tests and gives them slot lookup, a ready
 * network and console text to compare with. The constructor stores the text in the bench's files
 * before loading it, and clears the output last so that a test sees only what its command writes.
 */
#include "edit/fixture.h"

#include <gtest/gtest.h>

#include "network/struct.h"
#include "platform/format.h"
#include "support/roundtrip.h"
#include "support/verify.h"

namespace gravo::test {

Loaded::Loaded(const std::string& datafile, const std::string& typedLines) : bench_(typedLines, CLASSIC) {
    bench_.files().files["NET.DAT"] = datafile;
    loadNetwork(s(), "NET.DAT");
    ORDNET(s());
    EXPECT_TRUE(VerifyNetwork(s()));
    bench_.clearOut();
}

int slotOf(const State& s, const std::string& name) {
    for (int k = 1; k <= s.MAXC; ++k)
        if (s.UPNODE[k] == A(8, name)) return k;
    return 0;
}

std::string twentyOutfalls() {
    std::string text = "GRAVO\nTWENTY OUTFALLS\n11111\nSUBSYSTEM 1\n";
    auto conduit = [&text](const std::string& up, const std::string& dn) {
        text += up + " " + dn + " 100 99 12 .013 100\n0 10\n";
    };
    for (int i = 1; i <= 19; ++i) conduit("A" + std::to_string(i), "O" + std::to_string(i));
    // O1 is also fed by A1, so it survives the deletion of C2.
    conduit("C1", "C2");
    conduit("C2", "O1");
    conduit("B1", "B2");
    conduit("B2", "O20");
    return text;
}

std::string lines(std::initializer_list<std::string> ls) {
    std::string text;
    for (const std::string& l : ls) text += l + "\n";
    return text;
}

}  // namespace gravo::test
