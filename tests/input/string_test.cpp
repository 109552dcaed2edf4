// The character routines over 1-based positions: FINDC and SKIPC over a
// range and a part of the set, empty or reaching past either end, and COPYC's
// copy kept within both strings.
#include "input/string.h"

#include <gtest/gtest.h>

#include <climits>

namespace gravo {
namespace {

// A row passes when both results agree: the returned position in the string and, through the last
// argument, the position in the set of the character found there. Zero in both means nothing was
// found. The string is scanned in order, so "XYZ" with set "ZY" gives 2 for the Y, although Z
// comes first in the set.
TEST(Findc, FindsTheFirstPositionHoldingACharacterOfTheSet) {
    struct Case {
        const char* label;
        std::string str;
        // Both ends are inclusive and may lie outside the string; a last below first, such as 5 to
        // 4, is an empty range.
        int first, last;
        std::string set;
        int sfirst, slast;
        // The set position counts from the start of the whole set, not from sfirst: with " +-"
        // searched from 2 to 3, the minus of "A-B" gives 3.
        int16_t pos, where;
    } cases[] = {
        {"blank in a name", "AB C", 1, 4, " ", 1, 1, 3, 1},
        {"earliest position wins over set order", "XYZ", 1, 3, "ZY", 1, 2, 2, 2},
        {"search starts at first", "A A", 2, 3, "A", 1, 1, 3, 1},
        {"search stops at last", "AB C", 1, 2, " ", 1, 1, 0, 0},
        {"only the chosen part of the set", "A+B", 1, 3, " +-", 3, 3, 0, 0},
        {"position in the whole set", "A-B", 1, 3, " +-", 2, 3, 2, 3},
        {"none found", "ABC", 1, 3, " ", 1, 1, 0, 0},
        {"empty range", "AB C", 5, 4, " ", 1, 1, 0, 0},
        {"empty part of the set", "AB C", 1, 4, " ", 2, 1, 0, 0},
        {"range past the end", "AB", 1, 10, " ", 1, 1, 0, 0},
        {"range past the end, found inside", "AB", 2, 10, "B", 1, 1, 2, 1},
        {"range before the start", "AB", -5, 1, "A", 1, 1, 1, 1},
        {"set part past the set", "AB C", 1, 4, " ", 1, 5, 3, 1},
        {"empty string", "", 1, 3, " ", 1, 1, 0, 0},
    };
    for (const auto& c : cases) {
        // No row expects 99, so a FINDC that left its output unset on a failed search would be
        // caught.
        int16_t where = 99;
        EXPECT_EQ(c.pos, FINDC(c.str, c.first, c.last, c.set, c.sfirst, c.slast, where)) << c.label;
        EXPECT_EQ(c.where, where) << c.label;
    }
}

TEST(Skipc, FindsTheFirstPositionOutsideTheSet) {
    struct Case {
        const char* label;
        std::string str;
        int first, last;
        std::string set;
        int sfirst, slast;
        // Zero means every character in the range belongs to the set. An empty set part matches
        // nothing, so the first character of the range is already outside and its position comes
        // back.
        int16_t pos;
    } cases[] = {
        {"blanks before a token", "   X", 1, 4, " ", 1, 1, 4},
        {"first is already outside", "X  ", 1, 3, " ", 1, 1, 1},
        {"search starts at first", "X  Y", 2, 4, " ", 1, 1, 4},
        {"every character in the set", "    ", 1, 4, " ", 1, 1, 0},
        {"search stops at last", "  X ", 1, 2, " ", 1, 1, 0},
        {"several characters in the set", "12.5E", 1, 5, "0123456789", 1, 10, 3},
        {"part of the set", "12.5", 1, 4, ".0123456789", 2, 11, 3},
        {"empty range", "   X", 5, 4, " ", 1, 1, 0},
        {"empty set part skips nothing", "  X", 1, 3, " ", 2, 1, 1},
        {"range past the end", "   ", 1, 10, " ", 1, 1, 0},
        {"range past the end, found inside", "  X", 1, 100, " ", 1, 1, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.pos, SKIPC(c.str, c.first, c.last, c.set, c.sfirst, c.slast)) << c.label;
}

TEST(Copyc, CopiesCharacterByCharacter) {
    struct Case {
        const char* label;
        std::string src;
        // Source position first + i goes to dfirst + i, and a pair with either position outside
        // its string is dropped. Copying "ABCD" to -1 loses A and B at -1 and 0, and puts C and D
        // at 1 and 2.
        int first, n;
        std::string dst;
        int dfirst;
        const char* want;
    } cases[] = {
        {"middle to middle", "ABCDE", 2, 3, "------", 2, "-BCD--"},
        {"to the last columns", "MH12", 1, 4, "        ", 5, "    MH12"},
        {"nothing for n of 0", "ABC", 1, 0, "---", 1, "---"},
        {"nothing for negative n", "ABC", 1, -2, "---", 1, "---"},
        {"source past its end", "AB", 2, 5, "-----", 1, "B----"},
        {"destination past its end does not grow it", "ABCD", 1, 4, "---", 2, "-AB"},
        {"destination before its start", "ABCD", 1, 4, "---", -1, "CD-"},
        {"source before its start", "ABCD", -1, 4, "----", 1, "--AB"},
        {"huge count", "AB", 1, INT_MAX, "---", 1, "AB-"},
    };
    for (const auto& c : cases) {
        // COPYC writes into its argument and the row is const, so each case works on its own copy.
        std::string dst = c.dst;
        // With first 1 and n INT_MAX, first + n does not fit in an int, so the copy's end must not
        // be computed that way.
        COPYC(c.src, c.first, c.n, dst, c.dfirst);
        // The comparison includes the length, so a destination that grew would fail too.
        EXPECT_EQ(c.want, dst) << c.label;
    }
}

}  // namespace
}  // namespace gravo
