// Field formatting in the edit notation (Aw, Iw, Fw.d, Ew.d, Gw.d, nX).
//
// Numbers are rounded once, to the nearest, on the exact binary value. The
// digits come from std::to_chars, which rounds correctly; the one case where
// the nearest is not unique, an exact tie, is found from the bits of the value
// and goes away from zero, as the edit notation has it.
#include "platform/format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace gravo {

namespace {

std::string stars(int w) {
    return std::string(w > 0 ? w : 0, '*');
}

// Copies N bytes, at most 16, in two overlapping moves of a fixed size: the
// short fields of a record are copied without a call into the library.
inline void copyShort(char* out, const char* s, std::size_t n) {
    if (n >= 8) {
        std::memcpy(out, s, 8);
        std::memcpy(out + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(out, s, 4);
        std::memcpy(out + n - 4, s + n - 4, 4);
    } else if (n > 0) {
        out[0] = s[0];
        out[n / 2] = s[n / 2];
        out[n - 1] = s[n - 1];
    }
}

// The field at OUT: S right-justified in w columns, or stars when it is wider.
char* putField(char* out, int w, const char* s, std::size_t n) {
    if (w <= 0) return out;
    const std::size_t width = static_cast<std::size_t>(w);
    if (n > width) {
        std::memset(out, '*', width);
    } else {
        std::memset(out, ' ', width - n);
        std::memcpy(out + (width - n), s, n);
    }
    return out + width;
}

// A number field is built from its last character to its first, from the end
// of a buffer whose last 16 bytes start blank, so that the w columns of a
// short field are the buffer's last w bytes. A sign, 20 digits of a 64-bit
// number, the point and 27 decimals fit.
constexpr std::size_t ROOM = 56;

// The field that ends at END in w columns at OUT, or stars when it is wider
// (FIRST is its first character).
inline char* putBuilt(char* out, int w, const char* first, const char* end) {
    if (w <= 0) return out;
    const std::size_t width = static_cast<std::size_t>(w);
    const std::size_t n = static_cast<std::size_t>(end - first);
    if (n > width) {
        std::memset(out, '*', width);
    } else if (width <= 16) {
        copyShort(out, end - width, width);
    } else {
        std::memset(out, ' ', width - n);
        std::memcpy(out + (width - n), first, n);
    }
    return out + width;
}

// A field made by PUT, which writes its w columns, as a string of its own.
template <typename Put>
std::string asString(int w, Put put) {
    std::string field(w > 0 ? static_cast<std::size_t>(w) : 0, ' ');
    if (w > 0) put(&field[0]);
    return field;
}

std::string rightJustify(int w, const char* s, std::size_t n) {
    return asString(w, [&](char* out) { putField(out, w, s, n); });
}

// The number of trailing zero bits of X, which is not 0: its lowest set bit
// times a de Bruijn sequence puts a different pattern in the top six bits
// for each position.
int trailingZeros(uint64_t x) {
    static constexpr int position[64] = {0,  1,  2,  53, 3,  7,  54, 27, 4,  38, 41, 8,  34, 55, 48, 28,
                                         62, 5,  39, 46, 44, 42, 22, 9,  24, 35, 59, 56, 49, 18, 29, 11,
                                         63, 52, 6,  26, 37, 40, 33, 47, 61, 45, 43, 21, 23, 58, 17, 10,
                                         51, 25, 36, 32, 60, 20, 57, 16, 50, 31, 19, 15, 30, 14, 13, 12};
    return position[((x & (~x + 1)) * 0x022FDD63CC95386Dull) >> 58];
}

// A finite value above 0 as M * 2**E2 with M odd.
struct Binary {
    uint64_t m;
    int e2;
};

// A finite value as M * 2**E2 straight from its bits: M is the 53-bit
// significand (fewer bits below the normal range), not yet made odd.
inline Binary bitsOf(double magnitude) {
    uint64_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    uint64_t m = bits & ((uint64_t{1} << 52) - 1);
    int e2 = -1074;
    if (biased != 0) {
        m |= uint64_t{1} << 52;
        e2 = biased - 1075;
    }
    return {m, e2};
}

Binary binaryOf(double magnitude) {
    const Binary b = bitsOf(magnitude);
    // The value is not 0, so neither is m.
    const int zeros = trailingZeros(b.m);
    return {b.m >> zeros, b.e2 + zeros};
}

// Whether the exact value lies half-way between two neighbours that differ
// by one unit in the decimal place 10**(P+1): that is, whether it is an odd
// multiple of 5 * 10**P. Below the units (P < 0) this holds exactly when the
// value has -P binary places; above them when it is divisible by 2**P but
// not 2**(P+1), and by 5**(P+1).
bool isTie(double magnitude, int p) {
    if (magnitude == 0.0) return false;
    const Binary b = binaryOf(magnitude);
    if (b.e2 != p) return false;
    if (p < 0) return true;
    // 5**23 exceeds every 53-bit odd part.
    if (p > 21) return false;
    uint64_t five = 5;
    for (int i = 0; i < p; ++i) five *= 5;
    return b.m % five == 0;
}

// 5**k for k = 0..27, each below 2**63.
constexpr uint64_t POW5[] = {1ull,
                             5ull,
                             25ull,
                             125ull,
                             625ull,
                             3125ull,
                             15625ull,
                             78125ull,
                             390625ull,
                             1953125ull,
                             9765625ull,
                             48828125ull,
                             244140625ull,
                             1220703125ull,
                             6103515625ull,
                             30517578125ull,
                             152587890625ull,
                             762939453125ull,
                             3814697265625ull,
                             19073486328125ull,
                             95367431640625ull,
                             476837158203125ull,
                             2384185791015625ull,
                             11920928955078125ull,
                             59604644775390625ull,
                             298023223876953125ull,
                             1490116119384765625ull,
                             7450580596923828125ull};

// The magnitude times 10**d rounded half up to a whole number, computed
// exactly from its bits: M * 5**d * 2**(E2 + d), the product of the 53-bit
// M and 5**d held in 128 bits. False when the result does not fit in 64
// bits; the caller then expands the decimals in full.
bool unitsOf(double magnitude, int d, uint64_t& units) {
    if (d > 27) return false;
    const Binary b = bitsOf(magnitude);
    const uint64_t m = b.m;
    const int shift = b.e2 + d;
    uint64_t p = 0;
    if (!__builtin_mul_overflow(m, POW5[d], &p) && shift <= 0) {
        // The usual case: the product fits in 64 bits and the value has decimals.
        const int s = -shift;
        if (s > 0 && s < 64)
            units = (p >> s) + ((p >> (s - 1)) & 1);
        else if (s == 0)
            units = p;
        else if (s == 64)
            units = p >> 63;
        else
            units = 0;  // less than half a unit
        return true;
    }
    __extension__ using Wide = unsigned __int128;
    const Wide wide = static_cast<Wide>(m) * POW5[d];  // below 2**116
    if (shift >= 0) {
        if (shift >= 64 || (wide >> (64 - shift)) != 0) return false;
        units = static_cast<uint64_t>(wide << shift);
        return true;
    }
    if (shift < -117) {
        units = 0;  // less than half a unit
        return true;
    }
    const Wide whole = (wide >> -shift) + ((wide >> (-shift - 1)) & 1);
    if ((whole >> 64) != 0) return false;
    units = static_cast<uint64_t>(whole);
    return true;
}

// Adds one unit in the last place of the decimal digits in [first, last),
// passing over a point; returns true when the carry runs out of the front
// (9.99 -> 0.00).
bool incrementDigits(char* first, char* last) {
    for (char* c = last; c-- != first;) {
        if (*c == '.') continue;
        if (*c == '9') {
            *c = '0';
        } else {
            ++*c;
            return false;
        }
    }
    return true;
}

// A character buffer on the stack for the usual sizes, on the heap beyond.
class Buffer {
public:
    explicit Buffer(std::size_t size) : size_(size) {
        if (size > sizeof local_) heap_.reset(new char[size]);
    }
    char* data() { return heap_ ? heap_.get() : local_; }
    char* end() { return data() + size_; }

private:
    char local_[400];
    std::unique_ptr<char[]> heap_;
    std::size_t size_;
};

// The significant digits of a non-zero finite magnitude rounded to N digits,
// half away from zero, and the decimal exponent that makes the value
// .digits * 10**exponent. DIGITS receives N characters.
void significantDigits(double magnitude, int n, char* digits, int& exponent) {
    Buffer buf(static_cast<std::size_t>(n) + 16);
    // d.ddd...e+XX with N digits, correctly rounded.
    auto sci = [&](int precision, int& exp10) {
        char* end =
            std::to_chars(buf.data(), buf.end(), magnitude, std::chars_format::scientific, precision).ptr;
        char* e = static_cast<char*>(std::memchr(buf.data(), 'e', end - buf.data()));
        int x = 0;
        std::from_chars(e + (e[1] == '+' ? 2 : 1), end, x);
        exp10 = x;
        // The digits, without the point.
        char* out = buf.data() + 1;
        if (e != buf.data() + 1) std::memmove(out, buf.data() + 2, e - (buf.data() + 2));
        return buf.data();
    };
    int exp10 = 0;
    const char* d = sci(n - 1, exp10);
    // A tie lies in the decimal place after the last digit. One that was
    // rounded up is right already, even if it carried into a new digit; one
    // that was rounded down kept the value's own exponent.
    if (binaryOf(magnitude).e2 == exp10 - n) {
        int exact = 0;
        const char* d1 = sci(n, exact);
        if (d1[n] == '5' && isTie(magnitude, exact - n)) {
            // N + 1 digits are the exact value; the half goes up.
            std::memcpy(digits, d1, n);
            exp10 = exact;
            if (incrementDigits(digits, digits + n)) {
                digits[0] = '1';
                ++exp10;
            }
            exponent = exp10 + 1;
            return;
        }
        d = sci(n - 1, exp10);
    }
    std::memcpy(digits, d, n);
    exponent = exp10 + 1;
}

bool allZero(const char* digits, int n) {
    for (int i = 0; i < n; ++i)
        if (digits[i] != '0') return false;
    return true;
}

// E in its field from N significant digits and the exponent.
std::string eField(int w, bool negative, const char* digits, int n, int exponent) {
    const int absExp = exponent < 0 ? -exponent : exponent;
    // The exponent takes at least two digits; more than three cannot be shown.
    if (absExp > 999) return stars(w);
    Buffer buf(static_cast<std::size_t>(n) + 8);
    char* p = buf.data();
    if (negative && !allZero(digits, n)) *p++ = '-';
    *p++ = '.';
    std::memcpy(p, digits, n);
    p += n;
    // Beyond 99 the sign takes the place of the letter.
    if (absExp <= 99) *p++ = 'E';
    *p++ = exponent < 0 ? '-' : '+';
    if (absExp > 99) *p++ = static_cast<char>('0' + absExp / 100);
    *p++ = static_cast<char>('0' + absExp / 10 % 10);
    *p++ = static_cast<char>('0' + absExp % 10);
    return rightJustify(w, buf.data(), p - buf.data());
}

// G in its F form: Fw-4.d and four blanks; an overflow fills the whole field.
std::string inFRange(int w, int d, double value) {
    std::string f = F(w - 4, d, value);
    return f.find_first_not_of('*') == std::string::npos ? stars(w) : f + X(4);
}

// Sixteen blanks.
constexpr char BLANKS[] = "                ";

// The digits of 0..99, two characters each.
constexpr char PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// 10**k for k = 0..22, all exact in double precision.
constexpr double POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// F of a value whose units do not fit in 64 bits, its decimals expanded in
// full. Kept out of putF, so that the usual fields need none of its room.
__attribute__((noinline)) char* putExpandedF(char* out, int w, int d, double value) {
    const double magnitude = std::fabs(value);
    // A sign, 309 integer digits at most, the point, d + 1 decimals, a carry.
    Buffer buf(static_cast<std::size_t>(d) + 320);
    char* digits = buf.data() + 2;  // room for a sign and a carry in front
    char* end;
    if (isTie(magnitude, -(d + 1))) {
        // With d + 1 decimals the value is exact and ends in the 5 of the half.
        end = std::to_chars(digits, buf.end(), magnitude, std::chars_format::fixed, d + 1).ptr - 1;
        if (d == 0) --end;  // no point is left before the dropped 5
        if (incrementDigits(digits, end)) *--digits = '1';
    } else {
        end = std::to_chars(digits, buf.end(), magnitude, std::chars_format::fixed, d).ptr;
    }
    if (d == 0) *end++ = '.';

    bool zero = true;
    for (const char* c = digits; c != end && zero; ++c) zero = *c == '0' || *c == '.';
    // The zero before the point is left out, unless it is the only digit.
    if (digits[0] == '0' && digits[1] == '.' && d > 0) ++digits;
    if (value < 0 && !zero) *--digits = '-';
    return putField(out, w, digits, static_cast<std::size_t>(end - digits));
}

}  // namespace

char* putAnyA(char* out, int w, const std::string& text) {
    // A width below 0 has always given the whole text.
    if (w < 0 || text.size() >= static_cast<std::size_t>(w)) {
        const std::size_t n = w < 0 ? text.size() : static_cast<std::size_t>(w);
        if (n <= 16)
            copyShort(out, text.data(), n);
        else  // a field of the record, not a C string: it takes no terminating NUL
            std::memcpy(out, text.data(), n);  // NOLINT(bugprone-not-null-terminated-result)
        return out + n;
    }
    return putField(out, w, text.data(), text.size());
}

std::string A(int w, const std::string& text) {
    if (w < 0) return text;
    return asString(w, [&](char* out) { putA(out, w, text); });
}

// 10**k for k = 0..9, the limits of whole numbers of k digits.
constexpr long WHOLE10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// Writes two digits of 0..99 before P.
inline char* pairBefore(char* p, uint64_t v) {
    p -= 2;
    std::memcpy(p, PAIRS + 2 * v, 2);
    return p;
}

// Writes the digits of U before P, at least one; returns the first.
template <typename U>
__attribute__((always_inline)) inline char* wholeBefore(char* p, U u) {
    for (; u >= 100; u /= 100) p = pairBefore(p, static_cast<uint64_t>(u % 100));
    if (u >= 10) return pairBefore(p, static_cast<uint64_t>(u));
    *--p = static_cast<char>('0' + u);
    return p;
}

// Writes UNITS, a number of units of the d-th decimal, before P as F shows it:
// d decimals after the point and no zero before it unless it is the only
// digit. Returns the first character.
template <typename U>
__attribute__((always_inline)) inline char* fixedBefore(char* p, U units, int d) {
    // The last decimal alone when their number is odd, the rest two at a time.
    int left = d;
    if (left & 1) {
        *--p = static_cast<char>('0' + units % 10);
        units /= 10;
        --left;
    }
    for (; left > 0; left -= 2, units /= 100) p = pairBefore(p, static_cast<uint64_t>(units % 100));
    *--p = '.';
    if (units != 0) return wholeBefore(p, units);
    if (d == 0) *--p = '0';
    return p;
}

namespace {

// I of any other value or width: its digits built in a buffer and copied.
// Kept out of putI, so that a count that fits its field needs none of its
// room.
__attribute__((noinline)) char* putBuiltI(char* out, int w, long value) {
    char buf[ROOM];
    std::memset(buf + sizeof buf - 16, ' ', 16);  // what a short field copies besides its characters
    char* const end = buf + sizeof buf;
    const uint64_t u = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Numbers that fit in 32 bits take their digits in 32-bit arithmetic.
    char* p = u <= UINT32_MAX ? wholeBefore(end, static_cast<uint32_t>(u)) : wholeBefore(end, u);
    if (value < 0) *--p = '-';
    return putBuilt(out, w, p, end);
}

// F of UNITS units of the d-th decimal, NEGATIVE when the value is below 0,
// built in a buffer and copied: a wide field, or one the digits may not fit.
// Kept out of putF for the same reason.
__attribute__((noinline)) char* putBuiltF(char* out, int w, int d, bool negative, uint64_t units) {
    char buf[ROOM];
    std::memset(buf + sizeof buf - 16, ' ', 16);  // what a short field copies besides its characters
    char* const end = buf + sizeof buf;
    char* p =
        units <= UINT32_MAX ? fixedBefore(end, static_cast<uint32_t>(units), d) : fixedBefore(end, units, d);
    if (negative && units != 0) *--p = '-';
    return putBuilt(out, w, p, end);
}

}  // namespace

char* putAnyI(char* out, int w, long value) {
    // A count that fits its field of 1 to 16 columns (not negative, fewer
    // than 10**w and 10**9): the blanks, then its digits written into the
    // field itself from its last column back; one digit, as most counts of a
    // record are, without the digit loop. Both ranges are tested as unsigned
    // numbers, in which a negative width or value lies beyond them.
    if (static_cast<unsigned>(w - 1) < 16u &&
        static_cast<unsigned long>(value) < static_cast<unsigned long>(WHOLE10[w < 9 ? w : 9])) {
        copyShort(out, BLANKS, static_cast<std::size_t>(w));
        if (value <= 9)
            out[w - 1] = static_cast<char>('0' + value);
        else
            wholeBefore(out + w, static_cast<uint32_t>(value));
        return out + w;
    }
    return putBuiltI(out, w, value);
}

std::string I(int w, long value) {
    return asString(w, [&](char* out) { putI(out, w, value); });
}

namespace {

char* putGeneralF(char* out, int w, int d, double value);

// F with D decimals of a value whose magnitude is above 0 and below 10**9,
// in w columns (2 to 16), when it fits them; otherwise the general path
// writes it. D is a constant, so 5**D is one and the decimals' pairs are
// written without a loop.
//
// The units (the magnitude times 10**D, rounded half up) are those unitsOf
// takes, in its usual case: M * 5**D fits in 64 bits (always for D up to 4;
// for 5 the general path takes the rare value that does not), and below
// 10**9 the value always has decimals, so the product is shifted right by
// at least 18 bits and rounded on the last bit shifted out. The test of
// room and the digits are the general path's, so the field is the same,
// character for character.
template <int D>
__attribute__((always_inline)) inline char* putUsualF(char* out, int w, double value) {
    const double magnitude = std::fabs(value);
    uint64_t units = 0;
    if (magnitude != 0.0) {
        const Binary b = bitsOf(magnitude);
        uint64_t p = 0;
        if (__builtin_mul_overflow(b.m, POW5[D], &p)) return putGeneralF(out, w, D, value);
        const int s = -(b.e2 + D);
        if (s < 64)
            units = (p >> s) + ((p >> (s - 1)) & 1);
        else if (s == 64)
            units = p >> 63;  // else less than half a unit: 0
    }
    const int sign = value < 0 && units != 0 ? 1 : 0;
    const int room = w - 1 - sign;
    if (D > room || units >= static_cast<uint64_t>(WHOLE10[room < 9 ? room : 9]))
        return putGeneralF(out, w, D, value);
    copyShort(out, BLANKS, static_cast<std::size_t>(w));
    char* q = fixedBefore(out + w, static_cast<uint32_t>(units), D);
    if (sign != 0) *--q = '-';
    return out + w;
}

}  // namespace

char* putF(char* out, int w, int d, double value) {
    // The usual field of a record: 2 to 16 columns, at most 5 decimals, a
    // value below 10**9 in magnitude. Any other field (stars for a value
    // too large, NaN and infinity, which fail the comparison, the widest
    // fields) goes to the general path.
    if (w >= 2 && w <= 16 && std::fabs(value) < 1e9) {
        switch (d) {
            case 0:
                return putUsualF<0>(out, w, value);
            case 1:
                return putUsualF<1>(out, w, value);
            case 2:
                return putUsualF<2>(out, w, value);
            case 3:
                return putUsualF<3>(out, w, value);
            case 4:
                return putUsualF<4>(out, w, value);
            case 5:
                return putUsualF<5>(out, w, value);
            default:
                break;
        }
    }
    return putGeneralF(out, w, d, value);
}

namespace {

// F of any field: stars, the widest and the largest values, and the usual
// ones too, which putF takes first.
__attribute__((noinline)) char* putGeneralF(char* out, int w, int d, double value) {
    if (w <= 0) return out;
    const std::size_t width = static_cast<std::size_t>(w);
    if (d < 0) d = 0;
    const double magnitude = std::fabs(value);
    // Every form holds the point and d decimals; and a value of 10**(w-1) or
    // more has w digits before the point. Neither infinity nor NaN lies below
    // the limit.
    const double limit = w <= 23 ? POW10[w - 1] : HUGE_VAL;
    if (w < d + 1 || !(magnitude < limit)) {
        std::memset(out, '*', width);
        return out + width;
    }

    uint64_t units = 0;
    if (magnitude == 0.0 || unitsOf(magnitude, d, units)) {
        // A short field whose digits fit it is written in place, from its
        // last column back, after its blanks: the same characters as those
        // built in a buffer and copied. With the sign shown only when units
        // are not 0, the field takes a sign, the digits of UNITS or d of
        // them (a zero before the point is left out) and the point, which
        // fit in w columns when UNITS is below 10**(w - 1 - sign) and d is
        // at most w - 1 - sign; a 0 with no decimals needs its "0." too.
        // Only units below 10**9 are written here, in 32-bit arithmetic.
        const int sign = value < 0 && units != 0 ? 1 : 0;
        const int room = w - 1 - sign;
        if (w <= 16 && d <= room && units < static_cast<uint64_t>(WHOLE10[room < 9 ? room : 9]) &&
            (d > 0 || units != 0 || w >= 2)) {
            copyShort(out, BLANKS, width);
            char* p = fixedBefore(out + w, static_cast<uint32_t>(units), d);
            if (sign != 0) *--p = '-';
            return out + w;
        }
        return putBuiltF(out, w, d, value < 0, units);
    }

    return putExpandedF(out, w, d, value);
}

}  // namespace

std::string F(int w, int d, double value) {
    return asString(w, [&](char* out) { putF(out, w, d, value); });
}

std::string E(int w, int d, double value) {
    if (!std::isfinite(value)) return stars(w);
    if (d < 0) d = 0;
    Buffer digits(static_cast<std::size_t>(d) + 1);
    std::memset(digits.data(), '0', d);
    int exponent = 0;
    if (value != 0.0 && d > 0) significantDigits(std::fabs(value), d, digits.data(), exponent);
    return eField(w, value < 0, digits.data(), d, exponent);
}

std::string G(int w, int d, double value) {
    if (!std::isfinite(value)) return stars(w);
    if (d < 0) d = 0;
    if (value == 0.0) return inFRange(w, d > 0 ? d - 1 : 0, 0.0);
    if (d == 0) return eField(w, value < 0, "", 0, 0);
    Buffer digits(static_cast<std::size_t>(d) + 1);
    int exponent = 0;
    significantDigits(std::fabs(value), d, digits.data(), exponent);
    // Shown in d significant digits, the value is .digits * 10**exponent; it
    // is in F range when that lies in [0.1, 10**d).
    if (exponent >= 0 && exponent <= d) return inFRange(w, d - exponent, value);
    return eField(w, value < 0, digits.data(), d, exponent);
}

char* putAnyX(char* out, int n) {
    if (n <= 0) return out;
    const std::size_t k = static_cast<std::size_t>(n);
    if (k <= 16)
        copyShort(out, BLANKS, k);
    else
        std::memset(out, ' ', k);
    return out + n;
}

std::string X(int n) {
    return std::string(n > 0 ? n : 0, ' ');
}

int widthFor(int w, long value) {
    return std::max(w, static_cast<int>(std::to_string(value).size()));
}

}  // namespace gravo
