#include "platform/format.h"

#include <gtest/gtest.h>

namespace gravo {
namespace {

struct Case {
    const char* label;
    std::string got;
    const char* want;
};

TEST(Format, FieldsLayOutLikeTheEditNotation) {
    const Case cases[] = {
        {"A pads on the left", A(8, "MH12"), "    MH12"},
        {"A keeps the first w characters", A(4, "MANHOLE1"), "MANH"},
        {"A exactly full", A(4, "CIRC"), "CIRC"},
        {"A of a bell in two columns", A(2, "\a"), " \a"},
        {"I right-justified", I(4, 1000), "1000"},
        {"I negative", I(4, -12), " -12"},
        {"I zero", I(3, 0), "  0"},
        {"I one digit too wide", I(3, 1000), "***"},
        {"I sign makes it too wide", I(3, -100), "***"},
        {"F below one has no zero", F(6, 4, 0.013f), " .0130"},
        {"F negative below one", F(5, 2, -0.5), " -.50"},
        {"F rounds half away from zero", F(5, 2, 0.125), "  .13"},
        {"F rounds negative half away", F(5, 2, -0.125), " -.13"},
        {"F exact binary value rounds down", F(5, 2, 2.675), " 2.67"},
        {"F carry into a new digit", F(6, 2, 9.999), " 10.00"},
        {"F zero keeps no leading zero", F(5, 2, 0.0), "  .00"},
        {"F negative that rounds to zero has no sign", F(5, 2, -0.001), "  .00"},
        {"F no decimals", F(9, 0, 1500.4), "    1500."},
        {"F no decimals of zero keeps a digit", F(10, 0, 0.0), "        0."},
        {"F no decimals rounding up", F(5, 0, 0.5), "   1."},
        {"F exactly full", F(5, 2, 99.99), "99.99"},
        {"F one too wide", F(5, 2, 100.0), "*****"},
        {"F negative one too wide", F(5, 2, -10.0), "*****"},
        {"F single precision value", F(10, 2, 101.5f), "    101.50"},
        {"F large", F(10, 2, 1234567.0), "1234567.00"},
        {"G in range, below one", G(10, 3, 0.5), "  .500    "},
        {"G in range, units", G(10, 3, 2.5), "  2.50    "},
        {"G in range, top", G(10, 3, 999.4), "  999.    "},
        {"G rounds up out of F range", G(10, 3, 999.6), "  .100E+04"},
        {"G below .1 goes to E", G(10, 3, 0.05), "  .500E-01"},
        {"G just below .1 rounds into range", G(10, 3, 0.09996), "  .100    "},
        {"G zero", G(10, 3, 0.0), "   .00    "},
        {"G negative", G(10, 3, -12.5), " -12.5    "},
        {"G large E form", G(12, 4, 123456.0), "   .1235E+06"},
        {"G too wide", G(6, 3, 12345.0), "******"},
        {"G too wide in its F form fills the field", G(6, 3, -999.4), "******"},
        {"E form", E(10, 3, 1234.0), "  .123E+04"},
        {"E three-digit exponent", E(10, 3, 1.0e120), "  .100+121"},
        {"X blanks", X(3), "   "},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.label;
}

}  // namespace
}  // namespace gravo
