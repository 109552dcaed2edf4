// The token reader. Every typed answer reaches the commands through IDENTI, one
// token per call: it keeps the typed line between calls, prompts only when the
// line is used up, classifies and converts each token, and keeps a refused
// token pending so that the next call judges the same token again.
#include "input/token_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/finish.h"
#include "core/output.h"
#include "input/string.h"

namespace gravo {

const std::array<std::string, NKEY + 1> KEYTAB = {
    "    ",  // slot 0 unused
    "ADD ", "DELE", "REVI", "LIST", "MANN", "INFI", "FPC ", "RUN ", "HALT", "CANC", "ERRO", "DONE",
    "STOR", "TITL", "POPU", "UPP ", "FLOW", "DOWN", "INFL", "LENG", "XSEC", "PUMP", "SUBS", "ROOT",
    "NEW ", "VELO", "OUTP", "INPU", "ALL ", "UPST", "ONLY", "BATC", "HELP", "VERB", "NOVE", "SLOP",
};

const std::array<int16_t, NKEY + 1> KEYCOD = {
    0,  // slot 0 unused
    KW_ADD,  KW_DELE, KW_REVI, KW_LIST, KW_MANN, KW_INFI, KW_FPC,  KW_RUN,  KW_HALT,
    KW_CANC, KW_ERRO, KW_DONE, KW_STOR, KW_TITL, KW_POPU, KW_UPP,  KW_FLOW, KW_DOWN,
    KW_INFL, KW_LENG, KW_XSEC, KW_PUMP, KW_SUBS, KW_ROOT, KW_NEW,  KW_VELO, KW_OUTP,
    KW_INPU, KW_ALL,  KW_UPST, KW_ONLY, KW_BATC, KW_HELP, KW_VERB, KW_NOVE, KW_SLOP,
};

namespace {

// Columns of the typed line. Tokens are sought up to LASTCOL; a token that
// ends in column ENDCOL or later is the last one taken from its line.
constexpr int LINELEN = 127;
constexpr int LASTCOL = 120;
constexpr int ENDCOL = 40;

// The characters of a number: blank, signs, point, digits, "E" and minus.
// The scanner uses parts of it by position.
const std::string NUMSET = " +-.0123456789E-";
constexpr int NS_SIGN1 = 2, NS_SIGN2 = 3;  // "+-"
constexpr int NS_POINT = 4;                // "."
constexpr int NS_DIG1 = 5, NS_DIG2 = 14;   // "0".."9"
const std::string BLANK = " ";
const std::string SIGNS = "-+";
const std::string EXPMARK = "E+-";

// Whether the character in column col of str is one of set(first..last).
bool isOneOf(const std::string& str, int col, const std::string& set, int first, int last) {
    int16_t where = 0;
    return FINDC(str, col, col, set, first, last, where) != 0;
}

// The parts of a token that has the syntax of a number, as columns of the
// line; a part that is absent has first > last.
struct Number {
    bool negative = false;
    int intFirst = 1, intLast = 0;    // digits before the point
    int fracFirst = 1, fracLast = 0;  // digits after the point
    bool expNegative = false;
    int expFirst = 1, expLast = 0;  // exponent digits
};

// The exponent test, starting at column col of a token ending in column ie:
// "E" with an optional sign, or a sign alone, then at least one digit and
// nothing but digits.
bool exponent(const std::string& line, int col, int ie, Number& num) {
    int16_t where = 0;
    if (FINDC(line, col, col, EXPMARK, 1, 3, where) == 0) return false;
    int first = col + 1;
    if (where == 1 && first <= ie && isOneOf(line, first, SIGNS, 1, 2)) ++first;
    num.expNegative = line[first - 2] == '-';
    if (first > ie || SKIPC(line, first, ie, NUMSET, NS_DIG1, NS_DIG2) != 0) return false;
    num.expFirst = first;
    num.expLast = ie;
    return true;
}

// The fraction, from the column after the point: decimals up to the first
// non-digit, then either the end of the token or the exponent test.
int16_t fraction(const std::string& line, int col, int ie, Number& num) {
    const int16_t other = SKIPC(line, col, ie, NUMSET, NS_DIG1, NS_DIG2);
    num.fracFirst = col;
    num.fracLast = other == 0 ? ie : other - 1;
    if (other == 0) return TK_REAL;
    return exponent(line, other, ie, num) ? TK_REAL : TK_NAME;
}

// The number syntax of a token in columns ib..ie that starts with a sign, a
// point or a digit: TK_INTEGER, TK_REAL, TK_PAIR, or TK_NAME when it is not
// a number after all.
int16_t numberSyntax(const std::string& line, int ib, int ie, Number& num) {
    int col = ib;
    if (isOneOf(line, col, NUMSET, NS_SIGN1, NS_SIGN2)) {
        // A sign must be followed by a point or a digit.
        if (col == ie || !isOneOf(line, col + 1, NUMSET, NS_POINT, NS_DIG2)) return TK_NAME;
        num.negative = line[col - 1] == '-';
        ++col;
    }
    if (isOneOf(line, col, NUMSET, NS_POINT, NS_POINT)) {
        // A point with nothing after it is no number, with or without a sign.
        if (col == ie) return TK_NAME;
        return fraction(line, col + 1, ie, num);
    }
    const int16_t other = SKIPC(line, col, ie, NUMSET, NS_DIG1, NS_DIG2);
    num.intFirst = col;
    num.intLast = other == 0 ? ie : other - 1;
    if (other == 0) return TK_INTEGER;
    if (line[other - 1] == '.') return fraction(line, other + 1, ie, num);
    if (line[other - 1] == ',' && other - ib == 4) {
        // Four characters, a comma, exactly four digits.
        if (ie - other != 4 || SKIPC(line, other + 1, ie, NUMSET, NS_DIG1, NS_DIG2) != 0) return TK_NAME;
        return TK_PAIR;
    }
    return exponent(line, other, ie, num) ? TK_REAL : TK_NAME;
}

// The value of the digits in columns first..last, held at limit once it
// would pass it.
long digitsValue(const std::string& line, int first, int last, long limit) {
    long v = 0;
    for (int col = first; col <= last; ++col) v = std::min(limit, v * 10 + (line[col - 1] - '0'));
    return v;
}

int16_t clamp16(double v) {
    if (v > 32767.0) return 32767;
    if (v < -32768.0) return -32768;
    return static_cast<int16_t>(v);
}

// Converts a number to single precision. False when it is too large for it;
// a number too small for it becomes 0 (or the nearest tiny value).
bool toReal(const std::string& line, const Number& num, float& r) {
    auto part = [&line](int first, int last) {
        return line.substr(first - 1, std::max(0, last - first + 1));
    };
    const std::string intPart = part(num.intFirst, num.intLast);
    std::string text = num.negative ? "-" : "";
    text += (intPart.empty() ? "0" : intPart) + "." + part(num.fracFirst, num.fracLast);
    if (num.expLast >= num.expFirst)
        text += std::string("E") + (num.expNegative ? "-" : "") + part(num.expFirst, num.expLast);
    const float v = std::strtof(text.c_str(), nullptr);
    if (std::isinf(v)) return false;
    r = v;
    return true;
}

// Classifies the token in columns IB..IE and sets its kind, integer and value.
// A word equal to WORD is taken as that word when KIND is 8, before the
// keyword table is consulted.
void classify(State& s, int16_t KIND, const std::string& word) {
    const std::string& line = s.LINE;
    const int L = s.IE - s.IB + 1;
    std::string first4 = "    ";
    COPYC(line, s.IB, std::min(L, 4), first4, 1);
    s.TIVAL = 0;
    s.TVALUE = Cell{};

    if (!isOneOf(line, s.IB, NUMSET, NS_SIGN1, NS_DIG2)) {
        s.TVALUE.w = first4;
        if (KIND == TK_WORD && first4 == word) {
            s.TKIND = TK_WORD;
            return;
        }
        s.TKIND = TK_NAME;
        for (int k = 1; k <= NKEY; ++k) {
            if (KEYTAB[k] == first4) {
                s.TKIND = TK_KEYWORD;
                s.TIVAL = KEYCOD[k];
                return;
            }
        }
        return;
    }

    Number num;
    s.TKIND = numberSyntax(line, s.IB, s.IE, num);
    float r = 0.0f;
    switch (s.TKIND) {
        case TK_INTEGER: {
            long n = digitsValue(line, num.intFirst, num.intLast, 100000);
            if (num.negative) n = -n;
            if (n >= -32768 && n <= 32767) {
                s.TIVAL = static_cast<int16_t>(n);
                s.TVALUE.r = static_cast<float>(n);
                return;
            }
            // Too large for an integer: offered as a real, which no request for
            // an integer accepts.
            s.TKIND = TK_REAL;
            [[fallthrough]];
        }
        case TK_REAL:
            if (!toReal(line, num, r)) break;  // too large for a real: a name
            s.TVALUE.r = r;
            s.TIVAL = clamp16(std::trunc(static_cast<double>(r)));
            return;
        case TK_PAIR: {
            // The value of the four characters before the comma.
            long n = digitsValue(line, num.intFirst, num.intLast, 9999);
            if (num.negative) n = -n;
            s.TIVAL = static_cast<int16_t>(n);
            s.TVALUE.r = static_cast<float>(n);
            return;
        }
        default:
            break;
    }
    s.TKIND = TK_NAME;
    s.TVALUE.w = first4;
}

// Prompts and reads a new typed line; end of console input ends the run.
void readLine(State& s) {
    s.LINE.assign(LINELEN, ' ');
    writeRecord(s, LUCON, " I>", false);
    std::string typed;
    if (!s.con.readLine(typed)) endOfInput(s);
    COPYC(typed, 1, LINELEN, s.LINE, 1);
    s.KEEP = false;
    s.IE = 0;
    s.NEWLIN = false;
}

// Finds the next token of the line, or returns false when the line is used up.
bool nextToken(State& s) {
    if (s.IE >= ENDCOL) return false;
    const int16_t ib = SKIPC(s.LINE, s.IE + 1, LASTCOL, BLANK, 1, 1);
    if (ib == 0) return false;
    int16_t where = 0;
    const int16_t blank = FINDC(s.LINE, ib, LASTCOL, BLANK, 1, 1, where);
    s.IB = ib;
    if (blank != 0)
        s.IE = static_cast<int16_t>(blank - 1);
    else
        // No blank up to the last column: a token that starts in the first 40
        // columns is cut at column 40, a later one runs to the last column.
        s.IE = static_cast<int16_t>(ib <= ENDCOL ? ENDCOL : LASTCOL);

    const int L = s.IE - s.IB + 1;
    const int n8 = std::min(L, 8);
    s.TNAME = BLANK8;
    COPYC(s.LINE, s.IB, n8, s.TNAME, 9 - n8);
    s.TTOKEN.assign(20, ' ');
    COPYC(s.LINE, s.IB, std::min(L, 20), s.TTOKEN, 1);
    return true;
}

}  // namespace

void IDENTI(State& s, int16_t& IVAL, Cell& VALUE, int16_t KIND, int16_t& ITYPE, const std::string& WORD) {
    IVAL = 0;
    VALUE = Cell{};
    ITYPE = TK_REFUSED;
    if (KIND == TK_DISCARD) {
        s.NEWLIN = true;
        return;
    }
    std::string word = WORD;
    word.resize(4, ' ');

    // A pending token is judged again with the kind found when it was scanned.
    for (;;) {
        if (s.NEWLIN) readLine(s);
        if (s.KEEP) break;
        if (nextToken(s)) {
            classify(s, KIND, word);
            break;
        }
        s.NEWLIN = true;
    }

    const bool isWord = s.TKIND == TK_KEYWORD || s.TKIND == TK_NAME;
    const bool accept = KIND == s.TKIND || KIND == TK_ANY || (KIND == TK_REAL && s.TKIND == TK_INTEGER) ||
                        (KIND == TK_WORD && isWord && s.TVALUE.w == word);
    if (!accept) {
        s.KEEP = true;
        return;
    }
    IVAL = s.TIVAL;
    VALUE = s.TVALUE;
    ITYPE = s.TKIND;
    s.KEEP = false;
}

}  // namespace gravo
