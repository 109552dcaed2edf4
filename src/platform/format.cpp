// Field formatting in the edit notation (Aw, Iw, Fw.d, Ew.d, Gw.d, nX).
#include "platform/format.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace gravo {

namespace {

std::string stars(int w) { return std::string(w > 0 ? w : 0, '*'); }

std::string rightJustify(int w, const std::string& s) {
    if (static_cast<int>(s.size()) > w) return stars(w);
    return std::string(w - s.size(), ' ') + s;
}

// Adds one unit in the last place of a string of decimal digits; returns
// true when the carry runs out of the front (999 -> 000).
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

// The magnitude of a value as integer digits and d decimals, rounded half
// away from zero. The binary value is expanded exactly before rounding.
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

// The magnitude of a non-zero value as n significant digits and a decimal
// exponent, so that the value is .digits times ten to the exponent.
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

bool allZero(const std::string& digits) { return digits.find_first_not_of('0') == std::string::npos; }

// G in its F form: Fw-4.d and four blanks; an overflow fills the whole field.
std::string inFRange(int w, int d, double value) {
    std::string f = F(w - 4, d, value);
    return f.find_first_not_of('*') == std::string::npos ? stars(w) : f + X(4);
}

}  // namespace

std::string A(int w, const std::string& text) {
    if (static_cast<int>(text.size()) >= w) return text.substr(0, w);
    return std::string(w - text.size(), ' ') + text;
}

std::string I(int w, long value) { return rightJustify(w, std::to_string(value)); }

std::string F(int w, int d, double value) {
    if (!std::isfinite(value)) return stars(w);
    std::string whole, frac;
    fixedDigits(std::fabs(value), d, whole, frac);
    bool zero = allZero(whole) && allZero(frac);
    // The zero before the point is left out, unless it is the only digit.
    if (whole == "0" && d > 0) whole.clear();
    std::string s = whole + "." + frac;
    if (value < 0 && !zero) s = "-" + s;
    return rightJustify(w, s);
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
    // Shown in d significant digits, the value is .digits * 10**exponent; it
    // is in F range when that lies in [0.1, 10**d).
    if (d > 0 && exponent >= 0 && exponent <= d) return inFRange(w, d - exponent, value);
    return E(w, d, value);
}

std::string X(int n) { return std::string(n > 0 ? n : 0, ' '); }

}  // namespace gravo
