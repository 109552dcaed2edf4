// The edit-notation formatter: every field kind laid out as the notation
// does, exact halves rounded away from zero, and the digits of F, E and G
// checked against an exact decimal reference wherever the rounding falls.
#include "platform/format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "support/rng.h"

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
        {"E negative exponent of three digits", E(10, 2, -2.5e-150), "  -.25-149"},
        {"X blanks", X(3), "   "},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.label;
}

// A short F field whose digits fit is written straight into its columns;
// one that may not fit is built aside and copied. Each row sits at the edge
// between the two: the field exactly full, one column too wide, a sign that
// takes the last column, the widest field written in place (16 columns) and
// digits past the nine that the in-place path takes.
// A written into a record at the edges of its short path (a text of 8 to 16
// characters in as many columns) and beside it: each row's columns, the
// position returned, and no column after them touched.
TEST(Format, AIntoARecordAtTheEdgesOfItsShortPath) {
    const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    struct Row {
        const char* label;
        int w;
        std::string text;
        std::string want;
    };
    const Row rows[] = {
        {"seven of seven, below the short path", 7, abc.substr(0, 7), "ABCDEFG"},
        {"eight of eight, a name", 8, abc.substr(0, 8), "ABCDEFGH"},
        {"sixteen of sixteen", 16, abc.substr(0, 16), "ABCDEFGHIJKLMNOP"},
        {"seventeen of seventeen, past it", 17, abc.substr(0, 17), "ABCDEFGHIJKLMNOPQ"},
        {"a name one short is padded", 8, abc.substr(0, 7), " ABCDEFG"},
        {"a name one long is cut", 8, abc.substr(0, 9), "ABCDEFGH"},
        {"fifteen in sixteen", 16, abc.substr(0, 15), " ABCDEFGHIJKLMNO"},
        {"blanks of a free slot", 8, "        ", "        "},
        {"a width below 0 gives the whole text", -1, "XY", "XY"},
        {"no columns", 0, "AB", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        char rec[40];
        std::memset(rec, '#', sizeof rec);
        const char* const start = rec;
        const char* const end = putA(rec, r.w, r.text);
        ASSERT_EQ(r.want.size(), static_cast<std::size_t>(end - start));
        EXPECT_EQ(r.want, std::string(start, end));
        EXPECT_EQ(std::string(sizeof rec - r.want.size(), '#'), std::string(end, start + sizeof rec));
    }
}

// I written into a record at the edges of its one-digit short path (0 to 9
// in 1 to 16 columns) and beside it: each row's columns, the position
// returned, and no column after them touched.
TEST(Format, IIntoARecordAtTheEdgesOfItsShortPath) {
    struct Row {
        const char* label;
        int w;
        long value;
        std::string want;
    };
    const Row rows[] = {
        {"one column", 1, 7, "7"},
        {"two columns", 2, 0, " 0"},
        {"three columns", 3, 9, "  9"},
        {"four columns", 4, 1, "   1"},
        {"seven columns", 7, 2, "      2"},
        {"eight columns", 8, 3, "       3"},
        {"sixteen columns", 16, 4, "               4"},
        {"seventeen columns, past it", 17, 5, "                5"},
        {"ten, two digits, past it", 2, 10, "10"},
        {"ten in one column fills it with stars", 1, 10, "*"},
        {"minus one, past it", 3, -1, " -1"},
        {"minus one in one column", 1, -1, "*"},
        {"no columns", 0, 5, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        char rec[40];
        std::memset(rec, '#', sizeof rec);
        const char* const start = rec;
        const char* const end = putI(rec, r.w, r.value);
        ASSERT_EQ(r.want.size(), static_cast<std::size_t>(end - start));
        EXPECT_EQ(r.want, std::string(start, end));
        EXPECT_EQ(std::string(sizeof rec - r.want.size(), '#'), std::string(end, start + sizeof rec));
    }
}

// X written into a record at the edges of its short path (1 to 16 blanks)
// and beside it: the blanks, the position returned, and no column after
// them touched.
TEST(Format, XIntoARecordAtTheEdgesOfItsShortPath) {
    for (int n : {-1, 0, 1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 30}) {
        SCOPED_TRACE(n);
        char rec[40];
        std::memset(rec, '#', sizeof rec);
        const char* const start = rec;
        const char* const end = putX(rec, n);
        const std::size_t want = n > 0 ? static_cast<std::size_t>(n) : 0;
        ASSERT_EQ(want, static_cast<std::size_t>(end - start));
        EXPECT_EQ(std::string(want, ' '), std::string(start, end));
        EXPECT_EQ(std::string(sizeof rec - want, '#'), std::string(end, start + sizeof rec));
    }
}

TEST(Format, FFieldsAtTheEdgeOfTheirColumns) {
    const std::vector<Case> cases = {
        {"nine digits exactly fill ten columns", F(10, 2, 9999999.99), "9999999.99"},
        {"ten digits are one too wide", F(10, 2, 99999999.99), "**********"},
        {"a sign exactly fills the field", F(10, 2, -999999.99), "-999999.99"},
        {"a sign makes it one too wide", F(10, 2, -9999999.99), "**********"},
        {"a carry that fills the field", F(5, 2, 9.999), "10.00"},
        {"a carry one too wide", F(5, 2, 99.999), "*****"},
        {"decimals fill the field with no digit before the point", F(3, 2, 0.25), ".25"},
        {"a sign before decimals that fill the field", F(3, 2, -0.25), "***"},
        {"a sign before few digits but decimals that fill the field", F(3, 2, -0.05), "***"},
        {"a sign before a decimal in three columns", F(3, 1, -0.25), "-.3"},
        {"a zero with no decimals needs two columns", F(1, 0, 0.0), "*"},
        {"a value that rounds to zero with no decimals", F(2, 0, 0.4), "0."},
        {"one digit with no decimals fills two columns", F(2, 0, 5.0), "5."},
        {"a negative one rounding to zero shows no sign", F(2, 1, -0.04), ".0"},
        {"sixteen columns, in place", F(16, 6, 123.456789), "      123.456789"},
        {"seventeen columns, built aside", F(17, 6, 123.456789), "       123.456789"},
        {"sixteen columns, more digits than nine", F(16, 6, 12345.678901), "    12345.678901"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.label;
}

// Exact halves: the nearest is not unique, and the half goes away from zero
// (rounding to even would give .12, 2., .62, 1.062, 2.12, .122E+04). Beside
// each, the neighbouring binary values on either side round to the nearest.
TEST(Format, ExactHalvesRoundAwayFromZero) {
    const Case cases[] = {
        {"F .125 to two decimals", F(5, 2, 0.125), "  .13"},
        {"F just below .125", F(5, 2, std::nextafter(0.125, 0.0)), "  .12"},
        {"F 2.5 to none", F(4, 0, 2.5), "  3."},
        {"F -2.5 to none", F(4, 0, -2.5), " -3."},
        {"F just below 2.5", F(4, 0, std::nextafter(2.5, 0.0)), "  2."},
        {"F 3.5 to none", F(4, 0, 3.5), "  4."},
        {"F .625 to two decimals", F(5, 2, 0.625), "  .63"},
        {"F 1.0625 to three decimals", F(6, 3, 1.0625), " 1.063"},
        {"F just below 1.0625", F(6, 3, std::nextafter(1.0625, 0.0)), " 1.062"},
        {"F half that carries to a new digit", F(5, 1, 99.95f), " 99.9"},
        {"F 9.5 carries to a new digit", F(4, 0, 9.5), " 10."},
        {"F 9.5 carries past the field", F(2, 0, 9.5), "**"},
        {"F half of the last place of a float", F(10, 5, 0.0000050067901611328125), "    .00001"},
        {"F half below the first decimal", F(5, 0, 0.5), "   1."},
        {"F just below a half rounds to zero", F(5, 0, std::nextafter(0.5, 0.0)), "   0."},
        {"F -.005 to two decimals is no exact half", F(5, 2, -0.005), " -.01"},
        {"F 2**-10 to nine decimals", F(12, 9, 0.0009765625), "  .000976563"},
        {"G 2.125 to three digits", G(10, 3, 2.125), "  2.13    "},
        {"G 99.95 as a float rounds down", G(10, 3, 99.95f), "  99.9    "},
        {"G 999.5 carries into E form", G(10, 3, 999.5), "  .100E+04"},
        {"E 1225 to three digits", E(10, 3, 1225.0), "  .123E+04"},
        {"E just below 1225", E(10, 3, std::nextafter(1225.0, 0.0)), "  .122E+04"},
        {"E 2500 to one digit", E(10, 1, 2500.0), "    .3E+04"},
        {"E -125 to two digits", E(10, 2, -125.0), "  -.13E+03"},
        {"E .0625 to three digits", E(10, 3, 0.0625), "  .625E-01"},
        {"E .0625 to two digits", E(10, 2, 0.0625), "   .63E-01"},
        {"E 9.5 to one digit carries", E(10, 1, 9.5), "    .1E+02"},
        {"E 5 * 10**21 odd part to one digit", E(10, 1, 1.5e22), "    .2E+23"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.label;
}

// --- The reference: decimal expansion by the C library, exact to 60 places
// past the rounding digit, then rounded half away from zero by hand. It is
// slow, and it is how F, E and G were first written.
namespace reference {

std::string stars(int w) {
    return std::string(w > 0 ? w : 0, '*');
}

std::string rightJustify(int w, const std::string& s) {
    if (static_cast<int>(s.size()) > w) return stars(w);
    return std::string(w - s.size(), ' ') + s;
}

bool incrementDigits(std::string& digits) {
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '9') {
            digits[i] = '0';
        } else {
            ++digits[i];
            return false;
        }
    }
    return true;
}

void fixedDigits(double magnitude, int d, std::string& whole, std::string& frac) {
    std::vector<char> buf(400 + d);
    std::snprintf(buf.data(), buf.size(), "%.*f", d + 60, magnitude);
    std::string s(buf.data());
    std::size_t point = s.find('.');
    whole = s.substr(0, point);
    std::string rest = s.substr(point + 1);
    frac = rest.substr(0, d);
    if (rest[d] >= '5') {
        std::string all = whole + frac;
        if (incrementDigits(all)) all = "1" + all;
        whole = all.substr(0, all.size() - d);
        frac = all.substr(all.size() - d);
    }
}

void significantDigits(double magnitude, int n, std::string& digits, int& exponent) {
    char buf[256];
    std::snprintf(buf, sizeof buf, "%.120e", magnitude);
    std::string s(buf);
    std::size_t e = s.find('e');
    std::string all = s.substr(0, 1) + s.substr(2, e - 2);
    exponent = std::atoi(s.c_str() + e + 1) + 1;
    digits = all.substr(0, n);
    if (all[n] >= '5' && incrementDigits(digits)) {
        digits = "1" + digits.substr(0, n - 1);
        ++exponent;
    }
}

bool allZero(const std::string& digits) {
    return digits.find_first_not_of('0') == std::string::npos;
}

std::string F(int w, int d, double value) {
    if (!std::isfinite(value)) return stars(w);
    std::string whole, frac;
    fixedDigits(std::fabs(value), d, whole, frac);
    bool zero = allZero(whole) && allZero(frac);
    if (whole == "0" && d > 0) whole.clear();
    std::string s = whole + "." + frac;
    if (value < 0 && !zero) s = "-" + s;
    return rightJustify(w, s);
}

std::string inFRange(int w, int d, double value) {
    std::string f = F(w - 4, d, value);
    return f.find_first_not_of('*') == std::string::npos ? stars(w) : f + std::string(4, ' ');
}

std::string E(int w, int d, double value) {
    if (!std::isfinite(value)) return stars(w);
    std::string digits(d, '0');
    int exponent = 0;
    if (value != 0.0 && d > 0) significantDigits(std::fabs(value), d, digits, exponent);
    std::string exp = std::to_string(std::abs(exponent));
    if (exp.size() < 2) exp = "0" + exp;
    std::string sign = exponent < 0 ? "-" : "+";
    std::string tail = std::abs(exponent) <= 99 ? "E" + sign + exp : sign + exp;
    if (exp.size() > 3) return stars(w);
    std::string s = "." + digits + tail;
    if (value < 0 && !allZero(digits)) s = "-" + s;
    return rightJustify(w, s);
}

std::string G(int w, int d, double value) {
    if (!std::isfinite(value)) return stars(w);
    if (value == 0.0) return inFRange(w, d > 0 ? d - 1 : 0, 0.0);
    std::string digits;
    int exponent = 0;
    if (d > 0) significantDigits(std::fabs(value), d, digits, exponent);
    if (d > 0 && exponent >= 0 && exponent <= d) return inFRange(w, d - exponent, value);
    return E(w, d, value);
}

}  // namespace reference

// The same values are checked on every run.
using test::Rng;

double fromBits(uint64_t bits) {
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// Values where rounding is decided: random bit patterns of every magnitude,
// single-precision values as the tables hold them, decimals as typed in a
// data file and their neighbours, exact halves at many places, and the
// neighbourhoods of the powers of ten.
std::vector<double> valuesToCheck() {
    Rng r(20240607);
    std::vector<double> v = {0.0,
                             -0.0,
                             1.0,
                             -1.0,
                             0.5,
                             0.05,
                             0.95,
                             9.5,
                             99.5,
                             999.5,
                             1e22,
                             5e-324,
                             1.7976931348623157e308,
                             2.2250738585072014e-308};
    for (int i = 0; i < 3000; ++i) {
        // Any finite double.
        double x = fromBits(r.next());
        if (std::isfinite(x)) v.push_back(x);
        // A float between about 1e-7 and 1e8.
        const uint32_t fbits = static_cast<uint32_t>((r.in(104, 153) << 23) | (r.next() & 0x7fffff));
        float f;
        std::memcpy(&f, &fbits, sizeof f);
        v.push_back(r.in(0, 1) ? f : -f);
        // A typed decimal k / 10**j, as a double and as a float, and the
        // binary values next to it.
        const double typed = static_cast<double>(r.in(0, 2000000)) / std::pow(10.0, r.in(0, 8));
        v.push_back(typed);
        v.push_back(std::nextafter(typed, 0.0));
        v.push_back(std::nextafter(typed, 1e300));
        v.push_back(static_cast<float>(typed));
        // An exact half at d decimals: an odd number of units of 2**-(d+1).
        const int d = static_cast<int>(r.in(0, 12));
        v.push_back(std::ldexp(static_cast<double>(2 * r.in(0, 1 << 20) + 1), -(d + 1)));
        // An exact half above the units: an odd multiple of 5 * 10**p.
        const int p = static_cast<int>(r.in(0, 15));
        v.push_back(static_cast<double>(2 * r.in(0, 999) + 1) * 5.0 * std::pow(10.0, p));
        // Next to a power of ten.
        const double ten = std::pow(10.0, r.in(-12, 20));
        v.push_back(std::nextafter(ten, 0.0));
        v.push_back(std::nextafter(ten, 1e300));
        v.push_back(9.5 * ten);
        v.push_back(0.95 * ten);
    }
    return v;
}

// The usual F field (2 to 16 columns, at most 5 decimals, below 10**9 in
// magnitude) takes a short path with its decimals as a constant; every other
// field takes the general one. Each row sits on one side of an edge of the
// short path, and each is also checked against the exact reference.
TEST(Format, FShortPathAtItsEdges) {
    const std::vector<Case> cases = {
        {"one column: general path, stars", F(1, 0, 5.0), "*"},
        {"two columns: short path", F(2, 0, 5.0), "5."},
        {"sixteen columns: short path", F(16, 5, 1234.5), "      1234.50000"},
        {"seventeen columns: general path", F(17, 5, 1234.5), "       1234.50000"},
        {"five decimals: short path", F(10, 5, 0.00125), "    .00125"},
        {"six decimals: general path", F(10, 6, 0.00125), "   .001250"},
        {"just below 10**9: short path, too wide", F(10, 0, 999999999.4), "999999999."},
        {"10**9: general path", F(11, 0, 1e9), "1000000000."},
        {"just below 10**9 rounds to 10**9 units", F(12, 0, 999999999.6), " 1000000000."},
        {"units of 10**9 with decimals", F(12, 2, 9999999.999), " 10000000.00"},
        {"five decimals whose product overflows 64 bits", F(10, 5, 1.5), "   1.50000"},
        {"five decimals of a float's full significand", F(12, 5, 1.99999988079071044921875), "     2.00000"},
        {"a subnormal value is zero", F(5, 2, 4.9e-324), "  .00"},
        {"a negative subnormal shows no sign", F(5, 2, -4.9e-324), "  .00"},
        {"negative zero shows no sign", F(5, 2, -0.0), "  .00"},
        {"half a unit of the fifth decimal rounds up", F(8, 5, 0.000005), "  .00001"},
        {"a sign takes the last column", F(6, 2, -99.99), "-99.99"},
        {"a sign one column too many", F(6, 2, -999.99), "******"},
        {"NaN: general path, stars", F(6, 2, std::nan("")), "******"},
        {"infinity: general path, stars", F(6, 2, HUGE_VAL), "******"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.want, c.got) << c.label;
    for (int w : {1, 2, 15, 16, 17})
        for (int d = 0; d <= 6 && d < w; ++d)
            for (double x : {0.0, 0.5, -0.5, 0.000005, 1.5, -1.5, 999.995, 999999999.4, 999999999.6, 1e9})
                EXPECT_EQ(reference::F(w, d, x), F(w, d, x)) << "F" << w << "." << d << " of " << x;
}

// The formatter gives the reference's digits, field for field, wherever the
// rounding digit falls.
TEST(Format, MatchesTheExactDecimalReference) {
    Rng r(7);
    int checked = 0;
    for (double x : valuesToCheck()) {
        for (int k = 0; k < 2; ++k) {
            // Fields narrow and wide, with as many places as a record uses and more.
            const int d = static_cast<int>(r.in(0, k == 0 ? 6 : 14));
            const int w = d + static_cast<int>(r.in(1, k == 0 ? 12 : 40));
            ASSERT_EQ(reference::F(w, d, x), F(w, d, x)) << "F" << w << "." << d << " of " << x;
            ASSERT_EQ(reference::E(w, d, x), E(w, d, x)) << "E" << w << "." << d << " of " << x;
            ASSERT_EQ(reference::G(w, d, x), G(w, d, x)) << "G" << w << "." << d << " of " << x;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// I against the plain rule (the number right-justified, stars when it and
// its sign do not fit) at every width, on each side of every power of ten
// and on random values of every size.
TEST(Format, IFitsOrFillsWithStarsAtEveryWidth) {
    std::vector<long> values = {0, -1, 9, 10, -9, -10, 2147483647L, 4294967295L, 4294967296L, -4294967296L};
    for (long p = 1;; p *= 10) {
        for (long v : {p - 1, p, p + 1}) values.insert(values.end(), {v, -v});
        if (p > std::numeric_limits<long>::max() / 10) break;  // 10**18, the last power a long holds
    }
    Rng r(13);
    for (int k = 0; k < 2000; ++k)
        values.push_back(static_cast<long>(r.next() >> r.in(0, 62)) * (r.chance(50) ? 1 : -1));
    for (long v : values)
        for (int w = 1; w <= 22; ++w) {
            char text[32];
            const int n = std::snprintf(text, sizeof text, "%*ld", w, v);
            const std::string want =
                n > w ? std::string(static_cast<std::size_t>(w), '*') : std::string(text);
            ASSERT_EQ(want, I(w, v)) << "I" << w << " of " << v;
        }
}

}  // namespace
}  // namespace gravo
