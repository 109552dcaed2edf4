// The card field parser ALLWET of module IDENTI2. The data-file reader takes
// every field after the third line through it: card images are read from
// the data file as they are needed, and each blank-separated field is delivered as a
// keyword, an integer, a real or a manhole name, skipped, or left pending.
// Nothing is written on the console here; every message belongs to the reader.
#include "network/card_fields.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "network/rdline.h"

namespace gravo {

namespace {

constexpr int CARDW = 120;  // columns of a card image
// A field ending beyond this column uses the card up: the columns after it
// were the sequence field of a punched card and are never read as data.
constexpr int LASTDATA = 99;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Reads the whole field F (N characters) as a 16-bit signed integer: an
// optional sign and at least one digit, nothing else.
bool readInteger(const char* f, std::size_t n, int16_t& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < n && (f[i] == '+' || f[i] == '-')) negative = f[i++] == '-';
    if (i == n) return false;
    long v = 0;
    for (; i < n; ++i) {
        if (!isDigit(f[i])) return false;
        v = v * 10 + (f[i] - '0');
        if (v > 32768) return false;
    }
    if (negative) v = -v;
    if (v < -32768 || v > 32767) return false;
    out = static_cast<int16_t>(v);
    return true;
}

// 10**k for k = 0..22, all exact in double precision.
constexpr double POW10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                            1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The value of a real field (N characters at F) by the library's
// conversion, for an exponent too large or too small for a double (strtod
// gives infinity, refused by the caller, or the nearest tiny value or 0) or
// more digits than one exact division can take. The field goes to it
// without a plus sign in front, E for D. Kept out of the reader's usual path.
__attribute__((noinline)) double libraryValue(const char* f, std::size_t n) {
    char text[CARDW + 1];
    std::size_t len = 0;
    std::size_t i = 0;
    if (i < n && f[i] == '+') ++i;
    for (; i < n && len < CARDW; ++i) text[len++] = f[i] == 'D' || f[i] == 'd' || f[i] == 'e' ? 'E' : f[i];
    text[len] = '\0';
    double v = 0.0;
    const std::from_chars_result r = std::from_chars(text, text + len, v);
    if (r.ec != std::errc() || r.ptr != text + len) v = std::strtod(text, nullptr);
    return v;
}

// Reads the whole field F (N characters) as a real: an optional sign, digits
// with an optional decimal point (at least one digit), and an optional
// exponent of E or D, an optional sign and digits. The value is the nearest
// double to the decimal, then the nearest float to that; a value beyond
// single precision is refused.
bool readReal(const char* f, std::size_t n, float& out) {
    // The digits as a whole number M and the power of ten of its last digit,
    // while M stays below 2**53.
    const uint64_t limit = ((uint64_t{1} << 53) - 9) / 10;
    uint64_t m = 0;
    bool exact = true;
    int scale = 0;
    std::size_t i = 0;
    bool negative = false;
    if (i < n && (f[i] == '+' || f[i] == '-')) {
        negative = f[i] == '-';
        ++i;
    }
    const std::size_t first = i;
    for (; i < n && isDigit(f[i]); ++i) {
        if (m >= limit) exact = false;
        m = m * 10 + static_cast<uint64_t>(f[i] - '0');
    }
    std::size_t digits = i - first;
    if (i < n && f[i] == '.') {
        const std::size_t point = ++i;
        for (; i < n && isDigit(f[i]); ++i) {
            if (m >= limit) exact = false;
            m = m * 10 + static_cast<uint64_t>(f[i] - '0');
        }
        scale = -static_cast<int>(i - point);
        digits += i - point;
    }
    if (digits == 0) return false;
    int exp10 = 0;
    if (i < n && (f[i] == 'E' || f[i] == 'D' || f[i] == 'e' || f[i] == 'd')) {
        ++i;
        bool expNegative = false;
        if (i < n && (f[i] == '+' || f[i] == '-')) expNegative = f[i++] == '-';
        int expDigits = 0;
        for (; i < n && isDigit(f[i]); ++i, ++expDigits)
            if (exp10 < 100000) exp10 = exp10 * 10 + (f[i] - '0');
        if (expDigits == 0) return false;
        if (expNegative) exp10 = -exp10;
    }
    if (i != n) return false;

    double v = 0.0;
    const int e = exp10 + scale;
    if (exact && e >= -22 && e <= 22) {
        // Both M and 10**|e| are exact doubles, so one multiplication or
        // division gives the nearest double, as a full conversion would.
        v = e >= 0 ? static_cast<double>(m) * POW10[e] : static_cast<double>(m) / POW10[-e];
        if (negative) v = -v;
    } else {
        v = libraryValue(f, n);
    }
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
    out = static_cast<float>(v);
    return true;
}

// The first column from COL on whose character is not a blank, or one past
// the last column when there is none. The columns after the card's last
// character that is not blank are all blank.
int skipBlanks(const State& s, int col) {
    const char* c = s.CARD.data();
    const int last = s.CARDLEN;
    int i = col - 1;
    while (i < last && c[i] == ' ') ++i;
    return i < last ? i + 1 : CARDW + 1;
}

// The column after the field that starts at column COL: the first blank
// from COL on, or one past the card's last character that is not blank. The
// columns are looked at eight at a time while eight are left in CARD: a blank
// is a zero byte of the word XORed with blanks, and the lowest byte flagged
// by the borrow test is always a true zero. The columns after the card's last
// character that is not blank are blanks, so the first blank found is never
// past it.
int fieldEnd(const State& s, int col) {
    const char* c = s.CARD.data();
    const int last = s.CARDLEN;
    const int room = static_cast<int>(s.CARD.size());
    int i = col - 1;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    constexpr uint64_t ONES = 0x0101010101010101ull;
    constexpr uint64_t HIGHS = 0x8080808080808080ull;
    for (; i + 8 <= room && i < last; i += 8) {
        uint64_t w = 0;
        std::memcpy(&w, c + i, sizeof w);
        w ^= ONES * ' ';
        const uint64_t zeros = (w - ONES) & ~w & HIGHS;
        if (zeros != 0) return std::min(i + __builtin_ctzll(zeros) / 8, last) + 1;
    }
#endif
    while (i < last && c[i] != ' ') ++i;
    return std::min(i, last) + 1;
}

// Sixteen blanks.
constexpr char BLANKS[] = "                ";

// Copies N bytes, at most 16, in two overlapping moves of a fixed size, with
// no call into the library.
inline void copyShort(char* out, const char* from, std::size_t n) {
    if (n >= 8) {
        std::memcpy(out, from, 8);
        std::memcpy(out + n - 8, from + n - 8, 8);
    } else if (n >= 4) {
        std::memcpy(out, from, 4);
        std::memcpy(out + n - 4, from + n - 4, 4);
    } else if (n > 0) {
        out[0] = from[0];
        out[n / 2] = from[n / 2];
        out[n - 1] = from[n - 1];
    }
}

// The first W characters of the field F (N characters) in W columns at OUT,
// blank-padded on the left (RIGHT) or on the right. The names' widths, 8 and
// 20, and the fields of a card are short: the blanks and the characters go in
// moves of a fixed size.
void putPadded(char* out, std::size_t w, const char* f, std::size_t n, bool right) {
    const std::size_t k = std::min(n, w);
    if (w > 32) {
        std::memset(out, ' ', w);
        std::memcpy(out + (right ? w - k : 0), f, k);
        return;
    }
    if (w > 16) {
        copyShort(out, BLANKS, 16);
        copyShort(out + w - 16, BLANKS, 16);
    } else {
        copyShort(out, BLANKS, w);
    }
    char* to = out + (right ? w - k : 0);
    if (k > 16) {
        std::memcpy(to, f, 16);
        std::memcpy(to + k - 16, f + k - 16, 16);
    } else {
        copyShort(to, f, k);
    }
}

// A card's columns of blanks.
constexpr char CARD_BLANKS[CARDW + 1] =
    "                                                                                "
    "                                        ";
static_assert(sizeof CARD_BLANKS == CARDW + 1 && CARD_BLANKS[CARDW - 1] == ' ', "a card's width of blanks");

// Reads lines into CARD until one is a card: not entirely blank and starting
// with a printable character. False at end of file, where CARD is left blank.
bool readCard(State& s) {
    for (;;) {
        // The line is read into CARD itself, whose room is kept from card to card.
        if (!readDataLine(s, s.CARD)) {
            s.CARD.assign(CARDW, ' ');
            s.CARDLEN = 0;
            return false;
        }
        // The columns up to the last that is not blank.
        std::size_t n = std::min<std::size_t>(s.CARD.size(), CARDW);
        const char* line = s.CARD.data();
        while (n > 0 && line[n - 1] == ' ') --n;
        // Padded to its columns by appending blanks, which needs no fill
        // of the room first as growing the string by resize does.
        if (s.CARD.size() < CARDW)
            s.CARD.append(CARD_BLANKS, CARDW - s.CARD.size());
        else if (s.CARD.size() > CARDW)
            s.CARD.resize(CARDW);
        if (skipsLine(s.CARD.front())) continue;
        if (n == 0) continue;
        s.CARDLEN = static_cast<int16_t>(n);
        return true;
    }
}

}  // namespace

bool skipsLine(char first) {
    const unsigned char c = static_cast<unsigned char>(first);
    return c < 32 || c > 126;
}

namespace {

// A plain number of the card from column I + 1 (0-based I, not a blank) on,
// read in the same pass that finds its end: an optional sign, digits, and
// for a real an optional point and digits, with no exponent, ending at a
// blank or at the card's last character that is not blank. END receives the
// 0-based column after the field. False for anything else, which the full
// parser then takes in its own way; nothing is delivered then.
//
// The field found is the one the full parser finds: it runs to the first
// blank, and the columns after the card's last character that is not blank
// are blanks (the card's string ends in a NUL after them, which stops the
// scan too). The value is the one readReal gives: up to 15 digits are a whole
// number below 2**53, and one division by an exact power of ten of at most
// 22 gives the nearest double, which single precision then rounds; readInteger's
// limits are kept as they are.
bool plainReal(const char* c, int i, int last, int& end, float& out) {
    const char* p = c + i;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    const char* const first = p;
    uint64_t m = 0;
    // Past 19 digits M wraps, but such a field goes to the full parser.
    for (; isDigit(*p); ++p) m = m * 10 + static_cast<uint64_t>(*p - '0');
    long digits = p - first;
    long decimals = 0;
    if (*p == '.') {
        const char* const point = ++p;
        for (; isDigit(*p); ++p) m = m * 10 + static_cast<uint64_t>(*p - '0');
        decimals = p - point;
        digits += decimals;
    }
    if (digits == 0 || digits > 15 || decimals > 22) return false;
    if (*p != ' ' && p - c != last) return false;
    double v = static_cast<double>(m) / POW10[decimals];
    if (negative) v = -v;
    out = static_cast<float>(v);
    end = static_cast<int>(p - c);
    return true;
}

bool plainInteger(const char* c, int i, int last, int& end, int16_t& out) {
    const char* p = c + i;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-') ++p;
    if (!isDigit(*p)) return false;
    long v = 0;
    for (; isDigit(*p); ++p) {
        v = v * 10 + (*p - '0');
        if (v > 32768) return false;
    }
    if (*p != ' ' && p - c != last) return false;
    if (negative) v = -v;
    if (v > 32767) return false;
    out = static_cast<int16_t>(v);
    end = static_cast<int>(p - c);
    return true;
}

// ALLWET in full: every kind, mode and outcome.
__attribute__((noinline)) bool fullParse(State& s, int16_t& IVAL, float& VALUE, int16_t KIND,
                                         const std::string& KEYS, int16_t MODE) {
    if (KIND == CK_FINISH) {
        s.INEWC = 1;
        return true;
    }

    int16_t mode = MODE;
    bool convert = false;  // a field is located and must be converted
    bool newCard = s.INEWC == 1 || mode == CM_NEWCARD;

    if (!newCard && s.IPEND == 1) {
        if (mode == CM_LOCATE) {
            // The pending field stays pending.
            s.ITYPE = CT_NONE;
            s.IPEND = 1;
            return KIND == CK_SKIP;
        }
        convert = true;
    }
    if (!convert && !newCard && s.IEND > LASTDATA) newCard = true;

    // Locates the next field of the card from INEXT; false when none is left.
    auto locate = [&s]() {
        s.INEWC = 0;
        int col = skipBlanks(s, s.INEXT);
        if (col > CARDW) {
            // The rest of the card is blank: a later search on it starts at its end.
            s.INEXT = static_cast<int16_t>(CARDW + 1);
            return false;
        }
        s.IBEG = static_cast<int16_t>(col);
        // A field ends at a blank, or at the card's last character that is not one.
        col = fieldEnd(s, col);
        // A field that runs to the last column ends there.
        s.INEXT = static_cast<int16_t>(col);
        s.IEND = static_cast<int16_t>(col - 1);
        s.ILEN = static_cast<int16_t>(s.INEXT - s.IBEG);
        return true;
    };

    while (!convert) {
        if (newCard) {
            if (mode == CM_CARD) {
                // No new card may be read: nothing is delivered.
                s.IBEG = static_cast<int16_t>(s.IEND + 2);
                break;
            }
            if (!readCard(s)) {
                s.ITYPE = CT_EOF;
                return false;
            }
            s.INEXT = 1;
            // The first field of a new card is always converted.
            mode = CM_NEXT;
        }
        if (!locate()) {
            newCard = true;
            continue;
        }
        if (mode != CM_LOCATE) convert = true;
        break;
    }

    if (convert) {
        const char* field = s.CARD.data() + (s.IBEG - 1);
        const std::size_t len = static_cast<std::size_t>(s.ILEN);
        bool ok = false;
        switch (KIND) {
            case CK_KEYWORD: {
                // The first four characters, blank-padded, compared with each
                // word as one 32-bit number: equal numbers are equal characters.
                char word[4] = {' ', ' ', ' ', ' '};
                if (len >= 4)
                    std::memcpy(word, field, 4);
                else
                    for (std::size_t j = 0; j < len; ++j) word[j] = field[j];
                uint32_t want = 0;
                std::memcpy(&want, word, 4);
                const int n = IVAL < 0 ? 0 : static_cast<int>(std::min<std::size_t>(IVAL, KEYS.size() / 4));
                const char* key = KEYS.data();
                for (int j = 1; j <= n; ++j, key += 4) {
                    uint32_t have = 0;
                    std::memcpy(&have, key, 4);
                    if (have == want) {
                        IVAL = static_cast<int16_t>(j);
                        ok = true;
                        break;
                    }
                }
                break;
            }
            case CK_INTEGER:
                ok = readInteger(field, len, IVAL);
                break;
            case CK_REAL:
                ok = readReal(field, len, VALUE);
                break;
            case CK_NAME:
                // Written in place: the names keep their room and their
                // widths, 8 and 20 columns, from field to field.
                if (s.CNAME.size() != 8) s.CNAME.resize(8);
                if (s.CTOKEN.size() != 20) s.CTOKEN.resize(20);
                putPadded(s.CNAME.data(), 8, field, len, true);
                putPadded(s.CTOKEN.data(), 20, field, len, false);
                ok = true;
                break;
            default:
                // Kind 6: the field is consumed.
                s.ITYPE = CT_NONE;
                s.IPEND = 0;
                return true;
        }
        if (!ok) {
            // The field stays pending for the next call, whatever its kind.
            s.ITYPE = CT_ERROR;
            s.IPEND = 1;
            return false;
        }
        s.ITYPE = KIND;
        s.IPEND = 0;
        return true;
    }

    // No field delivered: none left on the card, or one located and left pending.
    s.ITYPE = CT_NONE;
    s.IPEND = mode == CM_LOCATE ? 1 : 0;
    return KIND == CK_SKIP;
}

}  // namespace

bool ALLWET(State& s, int16_t& IVAL, float& VALUE, int16_t KIND, const std::string& KEYS, int16_t MODE) {
    // The usual request of the reader: a number from the card in hand, with
    // no field pending and the card not used up. When the next field is a
    // plain number it is found and converted in one pass; when no field is
    // left and no new card may be read, nothing is delivered. Either way the
    // parser's state is left as the full parser leaves it. Anything else (a
    // field of another form, an error, a new card to read, another kind or
    // mode) goes to the full parser, which begins again from the same state.
    if ((KIND == CK_REAL || KIND == CK_INTEGER) && (MODE == CM_CARD || MODE == CM_NEXT) && s.INEWC != 1 &&
        s.IPEND != 1 && s.IEND <= LASTDATA) {
        const char* c = s.CARD.data();
        const int last = s.CARDLEN;
        int i = s.INEXT - 1;
        while (i < last && c[i] == ' ') ++i;
        if (i >= last && MODE == CM_CARD) {
            // No field is left and no new card may be read: nothing is
            // delivered, and the card counts as used up.
            s.INEWC = 0;
            s.INEXT = static_cast<int16_t>(CARDW + 1);
            s.IBEG = static_cast<int16_t>(s.IEND + 2);
            s.ITYPE = CT_NONE;
            s.IPEND = 0;
            return false;
        }
        int end = 0;
        if (i < last &&
            (KIND == CK_REAL ? plainReal(c, i, last, end, VALUE) : plainInteger(c, i, last, end, IVAL))) {
            s.INEWC = 0;
            s.IBEG = static_cast<int16_t>(i + 1);
            s.INEXT = static_cast<int16_t>(end + 1);
            s.IEND = static_cast<int16_t>(end);
            s.ILEN = static_cast<int16_t>(end - i);
            s.ITYPE = KIND;
            s.IPEND = 0;
            return true;
        }
    }
    return fullParse(s, IVAL, VALUE, KIND, KEYS, MODE);
}

}  // namespace gravo
