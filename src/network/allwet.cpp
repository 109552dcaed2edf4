// The card field parser ALLWET of module IDENTI2. The data-file reader takes
// every field after the third line through it: card images are read from
// LUDATA as they are needed, and each blank-separated field is delivered as a
// keyword, an integer, a real or a manhole name, skipped, or left pending.
// Nothing is written on the console here; every message belongs to the reader.
#include "network/allwet.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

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

// Reads the whole field as a 16-bit signed integer: an optional sign and at
// least one digit, nothing else.
bool readInteger(const std::string& f, int16_t& out) {
    std::size_t i = 0;
    bool negative = false;
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) negative = f[i++] == '-';
    if (i == f.size()) return false;
    long v = 0;
    for (; i < f.size(); ++i) {
        if (!isDigit(f[i])) return false;
        v = v * 10 + (f[i] - '0');
        if (v > 32768) return false;
    }
    if (negative) v = -v;
    if (v < -32768 || v > 32767) return false;
    out = static_cast<int16_t>(v);
    return true;
}

// Reads the whole field as a real: an optional sign, digits with an optional
// decimal point (at least one digit), and an optional exponent of E or D, an
// optional sign and digits. A value beyond single precision is refused.
bool readReal(const std::string& f, float& out) {
    std::string text;
    std::size_t i = 0;
    if (i < f.size() && (f[i] == '+' || f[i] == '-')) text += f[i++];
    int digits = 0;
    while (i < f.size() && isDigit(f[i])) text += f[i++], ++digits;
    if (i < f.size() && f[i] == '.') {
        text += f[i++];
        while (i < f.size() && isDigit(f[i])) text += f[i++], ++digits;
    }
    if (digits == 0) return false;
    if (i < f.size() && (f[i] == 'E' || f[i] == 'D' || f[i] == 'e' || f[i] == 'd')) {
        text += 'E';
        ++i;
        if (i < f.size() && (f[i] == '+' || f[i] == '-')) text += f[i++];
        int expDigits = 0;
        while (i < f.size() && isDigit(f[i])) text += f[i++], ++expDigits;
        if (expDigits == 0) return false;
    }
    if (i != f.size()) return false;
    double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v) || std::fabs(v) > FLT_MAX) return false;
    out = static_cast<float>(v);
    return true;
}

// Reads lines into CARD until one is a card: not entirely blank and starting
// with a printable character. False at end of file.
bool readCard(State& s) {
    std::string line;
    for (;;) {
        if (!RDLINE(s, line)) return false;
        s.CARD = line.substr(0, CARDW);
        s.CARD.resize(CARDW, ' ');
        if (skipsLine(s.CARD[0])) continue;
        if (s.CARD.find_first_not_of(' ') == std::string::npos) continue;
        return true;
    }
}

}  // namespace

bool skipsLine(char first) {
    const unsigned char c = static_cast<unsigned char>(first);
    return c < 32 || c > 126;
}

bool ALLWET(State& s, int16_t& IVAL, float& VALUE, int16_t KIND, const std::string& KEYS, int16_t MODE) {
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
        int col = s.INEXT;
        while (col <= CARDW && s.CARD[col - 1] == ' ') ++col;
        if (col > CARDW) return false;
        s.IBEG = static_cast<int16_t>(col);
        while (col <= CARDW && s.CARD[col - 1] != ' ') ++col;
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
        const std::string field = s.CARD.substr(s.IBEG - 1, s.ILEN);
        bool ok = false;
        switch (KIND) {
            case CK_KEYWORD: {
                std::string word = field.substr(0, 4);
                word.resize(4, ' ');
                const int n = IVAL < 0 ? 0 : static_cast<int>(std::min<std::size_t>(IVAL, KEYS.size() / 4));
                for (int j = 1; j <= n; ++j)
                    if (KEYS.compare(4 * (j - 1), 4, word) == 0) {
                        IVAL = static_cast<int16_t>(j);
                        ok = true;
                        break;
                    }
                break;
            }
            case CK_INTEGER:
                ok = readInteger(field, IVAL);
                break;
            case CK_REAL:
                ok = readReal(field, VALUE);
                break;
            case CK_NAME:
                s.CNAME = field.size() <= 8 ? std::string(8 - field.size(), ' ') + field : field.substr(0, 8);
                s.CTOKEN = field.substr(0, 20);
                s.CTOKEN.resize(20, ' ');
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

}  // namespace gravo
