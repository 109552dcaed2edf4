// The edit notation in which every record of GRAVO is laid out. Each function
// formats one field; a record is its carriage control followed by its fields,
// e.g. " THIS VERSION HANDLES UP TO " + I(4, MAXC) + " CONDUITS.".
//
// Numbers too wide for their field become a row of asterisks of the field's
// width. Fixed-point values below 1 in magnitude have no zero before the
// point (.0130, -.50). Rounding is to the nearest, halves away from zero.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace gravo {

// Aw: the text right-justified in w columns, or its first w characters.
std::string A(int w, const std::string& text);
// Iw: an integer right-justified in w columns.
std::string I(int w, long value);
// Fw.d: fixed point, d decimals, right-justified in w columns.
std::string F(int w, int d, double value);
// Ew.d: exponent form, d digits after the point (.1235E+03).
std::string E(int w, int d, double value);
// Gw.d: F form with four trailing blanks when the value shows in d significant
// digits between 0.1 and 10**d; E form otherwise.
std::string G(int w, int d, double value);
// nX: n blanks.
std::string X(int n);

// The width of an Iw field for VALUE that is w columns unless the value needs
// more: a count that a record prints in w columns still shows whole when the
// tables are larger than that.
int widthFor(int w, long value);

// The same fields written into a character buffer, for a record built in one
// piece without a string for each field: each writes its columns at OUT, which
// must have room for them, and returns the position after them.
char* putAnyA(char* out, int w, const std::string& text);
char* putAnyI(char* out, int w, long value);
char* putF(char* out, int w, int d, double value);
char* putAnyX(char* out, int n);

// A text of 8 to 16 characters in as many columns, as a name in its eight
// columns is, goes in two moves of a fixed size without a call; it is the
// field putAnyA writes for it (the text whole, no blanks), and every other
// text and width goes there.
inline char* putA(char* out, int w, const std::string& text) {
    if (w >= 8 && w <= 16 && text.size() == static_cast<std::size_t>(w)) {
        std::memcpy(out, text.data(), 8);
        std::memcpy(out + w - 8, text.data() + w - 8, 8);
        return out + w;
    }
    return putAnyA(out, w, text);
}

// Blanks in N columns, 1 to 16, in moves of a fixed size: eight and four
// blanks as words, or the one to three columns one by one.
inline void putShortBlanks(char* out, int n) {
    constexpr uint64_t blanks8 = 0x2020202020202020ull;
    constexpr uint32_t blanks4 = 0x20202020u;
    if (n >= 8) {
        std::memcpy(out, &blanks8, 8);
        std::memcpy(out + n - 8, &blanks8, 8);
    } else if (n >= 4) {
        std::memcpy(out, &blanks4, 4);
        std::memcpy(out + n - 4, &blanks4, 4);
    } else {
        out[0] = ' ';
        out[n / 2] = ' ';
        out[n - 1] = ' ';
    }
}

// A count of one digit in 1 to 16 columns, as most counts of a record are:
// its blanks and the digit in the last column, without a call; it is the
// field putAnyI writes for it, and every other count and width goes there.
inline char* putI(char* out, int w, long value) {
    if (static_cast<unsigned long>(value) <= 9 && static_cast<unsigned>(w - 1) < 16u) {
        putShortBlanks(out, w);
        out[w - 1] = static_cast<char>('0' + value);
        return out + w;
    }
    return putAnyI(out, w, value);
}

// 1 to 16 blanks without a call, as putAnyX writes them; any other count
// goes there.
inline char* putX(char* out, int n) {
    if (static_cast<unsigned>(n - 1) < 16u) {
        putShortBlanks(out, n);
        return out + n;
    }
    return putAnyX(out, n);
}

}  // namespace gravo
