// STORE, the command that writes the current network back into a data file
// the reader loads again; storeCards, which builds the records and tells whether
// the reader could take every card whole; and writeStore, which writes them.
// The command loop calls STORE; writeStore writes to any OutFile.
#include "network/store.h"

#include <algorithm>
#include <cassert>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include "core/output.h"
#include "input/dialog.h"
#include "input/string.h"
#include "network/card_fields.h"
#include "network/struct.h"
#include "platform/format.h"

namespace gravo {

namespace {

bool isStars(const std::string& field) {
    return !field.empty() && field.find_first_not_of('*') == std::string::npos;
}

// Numbers in the data file are never written as a row of asterisks: the
// reader could not take them back. A value too wide for its field is written
// in the narrowest field that holds it instead; the reader accepts any width.
std::string fitI(int w, long value) {
    std::string f = I(w, value);
    while (isStars(f) && w < 24) f = I(++w, value);
    return f;
}

// The value the reader takes from a written number field.
float readBack(const std::string& field) {
    // A field as F writes it (blanks, an optional sign, digits with a point)
    // of at most 15 significant digits and 22 decimals is the quotient of two
    // exact doubles, which one division rounds as strtod does; anything else
    // goes to strtod.
    const char* f = field.data();
    const std::size_t n = field.size();
    std::size_t i = 0;
    while (i < n && f[i] == ' ') ++i;
    const bool negative = i < n && f[i] == '-';
    if (negative) ++i;
    uint64_t m = 0;
    int digits = 0, significant = 0, decimals = 0;
    bool point = false;
    for (; i < n; ++i) {
        const char c = f[i];
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') break;
        ++digits;
        if (significant > 0 || c != '0') ++significant;
        if (point) ++decimals;
        if (significant <= 15) m = m * 10 + static_cast<uint64_t>(c - '0');
    }
    if (i == n && digits > 0 && significant <= 15 && decimals <= 22) {
        double scale = 1.0;  // 10**decimals, exact
        for (int k = 0; k < decimals; ++k) scale *= 10.0;
        const double v = static_cast<double>(m) / scale;
        return static_cast<float>(negative ? -v : v);
    }
    // The reader refuses a number beyond single precision, even one that
    // would round to the largest single-precision value.
    const double v = std::strtod(field.c_str(), nullptr);
    if (!(std::fabs(v) <= FLT_MAX)) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(v);
}

// A number in its shortest form, for a card that must be narrowed: no
// leading blanks and no trailing zeros after the point (" 15.0" is "15.").
// BARE also drops a point that ends the number ("15." is "15"), which the
// reader takes as the same real.
std::string shortest(const std::string& field, bool bare = false) {
    std::string f = field.substr(std::min(field.find_first_not_of(' '), field.size()));
    // A number with an exponent ends in the exponent's digits.
    if (f.find('.') != std::string::npos && f.find('E') == std::string::npos)
        while (!f.empty() && f.back() == '0') f.pop_back();
    if (bare && !f.empty() && f.back() == '.') f.pop_back();
    if (bare && (f.empty() || f == "-")) f = "0";
    return f;
}

// Decimals enough for the smallest positive single-precision value to be
// written so that it reads back as itself.
constexpr int MAXDEC = 50;

// The shortest field the reader reads back as VALUE, a single-precision
// number: the fewest significant digits that read back as it, laid out as a
// plain number or with an exponent, whichever is shorter (3E38 for 3.0E+38,
// 1E-10 for a tiny value, 123 for 123.0). Every such value takes at most 14
// characters, so that a card of them stays within the reader's columns.
std::string exact(double value) {
    const float want = static_cast<float>(value);
    if (want == 0.0f) return "0";
    // E writes the digits as .DDDE+PP, the value being .DDD times 10**PP.
    std::string e;
    // Nine digits tell every single-precision value apart, but the nine-digit
    // neighbour of the largest one lies beyond it, where the reader refuses
    // a number; ten digits stay below it.
    for (int n = 1; n <= 10; ++n) {
        e = shortest(E(24, n, value));
        if (readBack(e) == want) break;
    }
    const bool negative = e[0] == '-';
    const std::size_t point = e.find('.'), mark = e.find('E');
    std::string digits = e.substr(point + 1, mark - point - 1);
    const int p = std::stoi(e.substr(mark + 1));
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int n = static_cast<int>(digits.size());
    std::string plain;
    if (p >= n)
        plain = digits + std::string(static_cast<std::size_t>(p - n), '0');
    else if (p > 0)
        plain =
            digits.substr(0, static_cast<std::size_t>(p)) + "." + digits.substr(static_cast<std::size_t>(p));
    else
        plain = "." + std::string(static_cast<std::size_t>(-p), '0') + digits;
    const std::string whole = digits + "E" + std::to_string(p - n);
    const std::string fraction = "." + digits + "E" + std::to_string(p);
    std::string best = plain;
    if (whole.size() < best.size()) best = whole;
    if (fraction.size() < best.size()) best = fraction;
    return negative ? "-" + best : best;
}

// A number in the layout's Fw.d, or, when the value is too wide for its w
// columns, in its shortest exact form: a widened field would push the
// fields after it beyond the columns the reader takes. A positive value that
// the layout's decimals would write as zero is read back as "not given" (a
// flow per capita becomes the subsystem's default) or as the end of a list
// (a criteria threshold); it is written with the decimals it takes to read
// back as itself.
std::string fitF(int w, int d, double value) {
    std::string f = F(w, d, value);
    if (value > 0.0 && !isStars(f) && readBack(f) == 0.0f) {
        const float want = static_cast<float>(value);
        for (int more = d + 1; more <= MAXDEC && !isStars(f); ++more) {
            f = F(w, more, value);
            if (readBack(f) == want) break;
        }
    }
    return isStars(f) ? exact(value) : f;
}

// Appends a field to a record. When the record ends in a character and the
// field starts with one, a blank goes between them: the reader splits cards
// only at blanks, so touching fields would be read back as one.
void join(std::string& rec, const std::string& field) {
    if (!rec.empty() && !field.empty() && rec.back() != ' ' && field.front() != ' ') rec += ' ';
    rec += field;
}

// The reader takes no field after one that ends beyond this column.
constexpr std::size_t LASTDATA = 99;
// Columns of a card image: the reader cuts a longer line here.
constexpr std::size_t CARDW = 120;

// Whether the reader takes every field of REC: the card is no longer than a
// card image, and every field but the last ends by the last data column.
bool readable(const char* rec, std::size_t n) {
    if (n > CARDW) return false;
    // A card within the data columns ends every field in them.
    if (n <= LASTDATA) return true;
    // The last field, the blanks before it, and the field before them.
    std::size_t i = n;
    while (i > 0 && rec[i - 1] == ' ') --i;
    while (i > 0 && rec[i - 1] != ' ') --i;
    while (i > 0 && rec[i - 1] == ' ') --i;
    return i <= LASTDATA;
}
bool readable(const std::string& rec) {
    return readable(rec.data(), rec.size());
}

// The records of a data file, built as the file's text before any is
// written, and the warning for the first card the reader could not take whole.
struct Cards {
    std::string& text;
    std::string misfit;
    // A fixed record, or a card that always fits.
    void line(const char* rec, std::size_t n) {
        text.append(rec, n);
        text += '\n';
    }
    void line(const std::string& rec) { line(rec.data(), rec.size()); }
    // A card, with the warning that names what it holds.
    void card(const std::string& rec, const std::string& what) {
        if (misfit.empty() && !readable(rec)) misfit = what;
        line(rec);
    }
};

// INFI, MANN or FLPC cards for subsystems 1..S, five pairs a card.
template <typename Value>
void subsystemCards(Cards& w, const std::string& word, int S, Value value) {
    for (int first = 1; first <= S; first += 5) {
        std::string rec = A(4, word) + X(6);
        for (int j = first; j <= std::min(first + 4, S); ++j) {
            join(rec, fitI(2, j));
            join(rec, value(j));
        }
        w.card(rec, bell("SUBSYSTEM DEFAULTS DO NOT FIT ON THEIR CARDS."));
    }
}

const std::string PEAK_MISFIT = bell("PEAKING TABLE DOES NOT FIT ON ITS CARDS.");

void peakingCards(State& s, Cards& w) {
    if (s.PKEQN) {
        std::string rec = "PEAK EQUA";
        // A coefficient the layout's three decimals would change (the 1/6 of
        // a curve's exponent) is written in its shortest exact form, so that
        // the stored file peaks as the loaded one did.
        for (int j = 1; j <= 6; ++j) {
            const std::string f = fitF(8, 3, s.PKFAC[j]);
            join(rec, readBack(f) == s.PKFAC[j] ? f : exact(s.PKFAC[j]));
        }
        w.card(rec, PEAK_MISFIT);
        return;
    }
    // The leading points whose factor is above 0. Points the reader would
    // refuse (a factor above the one before it, a population below the one
    // before it: a short table followed by points left from an earlier one)
    // end the table too, so that the stored file loads back whole.
    int n = 0;
    while (n < NPEAK && s.PKFAC[n + 1] > 0.0f &&
           (n == 0 || (s.PKFAC[n + 1] <= s.PKFAC[n] && s.PKPOP[n + 1] >= s.PKPOP[n])))
        ++n;
    std::string peak = "PEAK" + X(6);
    std::string popu = "POPULATION";
    for (int j = 1; j <= n; ++j) {
        join(peak, fitF(9, 2, s.PKFAC[j]));
        join(popu, fitF(9, 0, s.PKPOP[j]));
    }
    // Seven negative populations in exponent form reach past the reader's
    // column after the full word; the reader knows the card by its first
    // four letters.
    if (!readable(popu)) popu.replace(0, 10, "POPU");
    w.card(peak, PEAK_MISFIT);
    w.card(popu, PEAK_MISFIT);
}

// How the numbers of a criteria card are written, from the widest form to
// the narrowest; a card takes the first form that fits.
enum class CritForm {
    COLUMNS,  // the fixed columns of the layout
    PACKED,   // shortest forms one blank apart
    BARE,     // and no point after a whole number
    EXACT,    // each number in its shortest exact form
    WHOLE,    // fractions as BARE, thresholds rounded to whole sizes
};

// One number of a criteria card: a fraction, or a size threshold.
struct CritNumber {
    float value;
    bool threshold;
};

std::string critField(const CritNumber& n, bool first, CritForm form) {
    if (form == CritForm::EXACT) return exact(n.value);
    if (!n.threshold) {
        const std::string f = fitF(first ? 7 : 5, 2, n.value);
        return form == CritForm::COLUMNS ? f : shortest(f, form != CritForm::PACKED);
    }
    if (form == CritForm::WHOLE) return shortest(fitF(5, 0, n.value), true);
    const std::string f = fitF(5, 1, n.value);
    return form == CritForm::COLUMNS ? f : shortest(f, form == CritForm::BARE);
}

// A criteria card from LEAD and the numbers in FORM. False when the reader
// would not take every field of it.
bool criteriaCard(const std::string& lead, const std::vector<CritNumber>& numbers, CritForm form,
                  std::string& rec) {
    rec = lead;
    for (std::size_t f = 0; f < numbers.size(); ++f) {
        const std::string field = critField(numbers[f], f == 0, form);
        if (form == CritForm::COLUMNS)
            join(rec, field);
        else
            rec += " " + field;
    }
    return readable(rec);
}

// One card per criteria row: fraction 1, then each threshold with the
// fraction above it, up to the row's end mark (a zero threshold). A row of
// ten points without an end mark is written whole, its tenth threshold
// last, so that the stored file keeps the user's criteria.
void criteriaCards(State& s, Cards& w) {
    const char* rowWord[3] = {"", "OLD", "NEW"};
    for (int i = 1; i <= 2; ++i) {
        int k = 0;
        for (int j = 1; j <= NCRIT; ++j)
            if (s.CRDIAM[i][j] == 0.0f) {
                k = j;
                break;
            }
        const int points = k == 0 ? NCRIT : k;
        std::vector<CritNumber> numbers = {{s.CRFRAC[i][1], false}};
        for (int j = 1; j <= points - 1; ++j) {
            numbers.push_back({s.CRDIAM[i][j], true});
            numbers.push_back({s.CRFRAC[i][j + 1], false});
        }
        if (k == 0) numbers.push_back({s.CRDIAM[i][points], true});

        // The fixed columns; else the numbers packed closely. Ten points with
        // thresholds of 100 and more reach past the reader's column even so:
        // then the kind is written in the four letters the reader knows it
        // by, with one blank before the row word, and the numbers are
        // narrowed further, at the last with the thresholds rounded to whole
        // sizes. Rounding keeps the thresholds in ascending order, so the
        // card still loads back whole.
        const std::string word = s.ICRIT[i] == 2 ? "FDEPTH" : "FCAPAC";
        const std::string head = word + X(10 - static_cast<int>(word.size())) + A(3, rowWord[i]);
        const std::string shortHead = word.substr(0, 4) + " " + rowWord[i];
        std::string rec;
        if (!criteriaCard(head, numbers, CritForm::COLUMNS, rec) &&
            !criteriaCard(head, numbers, CritForm::PACKED, rec) &&
            !criteriaCard(shortHead, numbers, CritForm::PACKED, rec) &&
            !criteriaCard(shortHead, numbers, CritForm::BARE, rec) &&
            !criteriaCard(shortHead, numbers, CritForm::EXACT, rec))
            criteriaCard(shortHead, numbers, CritForm::WHOLE, rec);
        w.card(rec, bell(std::string("CRITERIA FOR ") + rowWord[i] + " CONDUITS DO NOT FIT ON A CARD."));
    }
}

// A number field of a conduit card, laid out as fitI or fitF lays it out, in
// a buffer on the stack: no string is made for it unless the layout's own
// field cannot be used.
struct Field {
    char text[32];
    std::size_t n = 0;
    bool layout = true;  // the layout's own field, not a widened form

    // Takes a widened form, which is at most 14 characters or the field's width.
    void take(const std::string& f) {
        assert(f.size() <= sizeof text);
        std::memcpy(text, f.data(), f.size());
        n = f.size();
        layout = false;
    }
    bool shows(const char* p, std::size_t k) const { return n == k && std::memcmp(text, p, k) == 0; }
};

// Whether the field holds a digit other than 0.
bool hasDigit(const char* f, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i)
        if (f[i] >= '1' && f[i] <= '9') return true;
    return false;
}

// fitI's field for VALUE. This and fieldF are kept inline: STORE calls them
// for every number of every conduit card.
__attribute__((always_inline)) inline void fieldI(Field& f, int w, long value) {
    assert(w <= static_cast<int>(sizeof f.text));
    f.n = static_cast<std::size_t>(putI(f.text, w, value) - f.text);
    f.layout = true;
    if (f.n > 0 && f.text[0] == '*') f.take(fitI(w, value));
}

// fitF's field for VALUE. The layout's field is read back only where it is
// in doubt: one that shows a digit other than 0, with few decimals, reads
// back as a number above 0 whatever its digits; and a value of 1 or more
// shows one.
__attribute__((always_inline)) inline void fieldF(Field& f, int w, int d, double value) {
    assert(w <= static_cast<int>(sizeof f.text));
    f.n = static_cast<std::size_t>(putF(f.text, w, d, value) - f.text);
    f.layout = true;
    const bool stars = f.n > 0 && f.text[0] == '*';
    if (stars || (value > 0.0 && (d > 38 || (value < 1.0 && !hasDigit(f.text, f.n)))))
        f.take(fitF(w, d, value));
}

constexpr uint64_t ONES = 0x0101010101010101ull;
constexpr uint64_t HIGHS = 0x8080808080808080ull;

// The high bit of each byte of the eight characters in WORD set where the
// character is not a blank, and no other bit: a byte XORed with a blank is 0
// just where it was a blank, and adding 0x7F to its low seven bits (no byte
// carries into the next) sets its high bit just where those are not all 0.
inline uint64_t nonblankBytes(uint64_t word) {
    const uint64_t x = word ^ (ONES * ' ');
    return (((x & ~HIGHS) + ~HIGHS) | x) & HIGHS;
}

// A conduit card being built on the stack, with room for every field of it
// widened to its longest form.
class Card {
public:
    // Appends FIELD as join does.
    __attribute__((always_inline)) void join(const char* field, std::size_t n) {
        if (n_ > 0 && n > 0 && buf_[n_ - 1] != ' ' && field[0] != ' ') put(' ');
        append(field, n);
    }
    void join(const Field& f) { join(f.text, f.n); }

    // Appends TEXT as SQUEEZ leaves it: blanks at the start of the card are
    // left out and every run of blanks becomes one.
    void squeezeIn(const char* text, std::size_t n) {
        assert(n <= sizeof buf_ - n_);
        char* out = buf_ + n_;
        // A run of blanks leaves one blank, unless nothing or a blank was kept last.
        bool afterBlank = n_ == 0 || buf_[n_ - 1] == ' ';
        for (std::size_t i = 0; i < n;) {
            if (text[i] == ' ') {
                if (!afterBlank) *out++ = ' ';
                afterBlank = true;
                while (++i < n && text[i] == ' ') {
                }
            } else {
                afterBlank = false;
                do *out++ = text[i];
                while (++i < n && text[i] != ' ');
            }
        }
        n_ = static_cast<std::size_t>(out - buf_);
    }
    // A number field, squeezed. Every number field of a card (F and I as
    // the layout has them, and each widened form) is blanks, if any, then
    // characters with no blank among them, so squeezing it leaves those
    // characters, after one blank when the card does not end in one already.
    __attribute__((always_inline)) void squeezeIn(const Field& f) {
        std::size_t i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // The blanks in front of a field of eight columns or more are
        // counted in its first eight at once.
        if (f.n >= 8) {
            uint64_t word = 0;
            std::memcpy(&word, f.text, 8);
            const uint64_t nonblank = nonblankBytes(word);
            i = nonblank != 0 ? static_cast<std::size_t>(__builtin_ctzll(nonblank) / 8) : 8;
        }
#endif
        while (i < f.n && f.text[i] == ' ') ++i;
        if (i > 0 && n_ > 0 && buf_[n_ - 1] != ' ') buf_[n_++] = ' ';
        copySmall(buf_ + n_, f.text + i, f.n - i);
        n_ += f.n - i;
    }
    // A manhole or shape name in its Aw field (at most eight columns),
    // squeezed. The field is one word, filled out past its columns with
    // bytes that are not blanks: its leading blanks and any blank after its
    // first character are found in it at once, and a field with no blank
    // after its first character (the usual name) is copied after its
    // leading blanks, as the squeeze a character at a time leaves it; a
    // field all blank leaves one blank, as that squeeze does. Any other is
    // squeezed a character at a time.
    __attribute__((always_inline)) void squeezeIn(int w, const std::string& name) {
        char field[8];
        assert(w >= 0 && w <= static_cast<int>(sizeof field));
        putA(field, w, name);  // exactly w columns
        const std::size_t n = static_cast<std::size_t>(w);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        if (n > 0 && n_ + 9 <= sizeof buf_) {
            uint64_t word = ONES;  // a filler that is not a blank
            std::memcpy(&word, field, n);
            const uint64_t nonblank = nonblankBytes(word);
            if (nonblank != 0) {
                const int lead = __builtin_ctzll(nonblank) / 8;
                // Blanks after the first character: the bytes from it on that are not flagged.
                const uint64_t from = HIGHS << (8 * lead);
                if ((nonblank & from) == from) {
                    if (lead > 0 && n_ > 0 && buf_[n_ - 1] != ' ') buf_[n_++] = ' ';
                    const uint64_t kept = word >> (8 * lead);
                    std::memcpy(buf_ + n_, &kept, 8);
                    n_ += n - static_cast<std::size_t>(lead);
                    return;
                }
            }
        }
#endif
        squeezeIn(field, n);
    }
    // The blank that sets a field off from the next.
    void gap() {
        if (n_ > 0 && buf_[n_ - 1] != ' ') put(' ');
    }

    // Puts a blank before the card.
    void indent() {
        assert(n_ < sizeof buf_);
        std::memmove(buf_ + 1, buf_, n_);
        buf_[0] = ' ';
        ++n_;
    }
    const char* data() const {
        return buf_;
    }
    std::size_t size() const {
        return n_;
    }
    bool readable() const {
        return gravo::readable(buf_, n_);
    }

private:
    void put(char c) {
        buf_[n_++] = c;
    }
    void append(const char* text, std::size_t n) {
        copySmall(buf_ + n_, text, n);
        n_ += n;
    }
    // Copies N bytes, those of a field (at most 32, a Field's room), in
    // moves of a fixed size, without a call into the library.
    __attribute__((always_inline)) static void copySmall(char* out, const char* text, std::size_t n) {
        if (n >= 16) {
            std::memcpy(out, text, 16);
            std::memcpy(out + n - 16, text + n - 16, 16);
        } else if (n >= 8) {
            std::memcpy(out, text, 8);
            std::memcpy(out + n - 8, text + n - 8, 8);
        } else if (n >= 4) {
            std::memcpy(out, text, 4);
            std::memcpy(out + n - 4, text + n - 4, 4);
        } else if (n > 0) {
            out[0] = text[0];
            out[n / 2] = text[n / 2];
            out[n - 1] = text[n - 1];
        }
    }

    // A card holds at most three names (a shape's among them) of eight
    // columns, seven number fields of a Field's room, a blank before and
    // after each of its ten fields and one in front of the card: its room is
    // never exceeded, so a field or a blank is put on it without a check.
    char buf_[320];
    static_assert(sizeof buf_ >= 24 + 7 * sizeof(Field::text) + 21, "a card's room");
    std::size_t n_ = 0;
};

// Whether two fields that F wrote with two decimals read back as different
// numbers, known without reading them: fields that differ in their text and
// stay below 5000 hold at most six significant digits, which single
// precision always tells apart. False when that does not settle it.
bool knownApart(const Field& up, const Field& dn, float upValue, float dnValue) {
    if (!up.layout || !dn.layout || std::fabs(upValue) >= 5000.0f || std::fabs(dnValue) >= 5000.0f)
        return false;
    return !up.shows(dn.text, dn.n);
}

// Entry K of a slot table, for a slot K of 1..MAXC, which conduitCards has
// checked: every slot table has MAXC + 1 entries, sized together, so the
// entry needs no check of its own.
template <typename T>
const T& entry(const std::vector<T>& table, int k) {
    return table.data()[k];
}

// The first card of conduit K, squeezed, in REC: names, inverts or slope,
// shape and dimensions, Manning coefficient and length. The card is laid out
// in fixed columns and then squeezed; it is built here squeezed at once,
// which gives the same card: every field of it is set off from the next by
// a blank, and it ends in the blanks of its last column.
void firstCard(State& s, int k, Card& card) {
    card.squeezeIn(8, entry(s.UPNODE, k));
    card.gap();
    card.squeezeIn(8, entry(s.DNNODE, k));
    card.gap();

    Field f;
    if (s.SLOPMD) {
        fieldF(f, 10, 5, entry(s.SLOPE, k));
        card.squeezeIn(f);
    } else {
        // Two inverts that the layout's decimals would write as equal would
        // read back as a level conduit, a force main; they are written with
        // the decimals it takes to keep them apart.
        Field up, dn;
        fieldF(up, 10, 2, entry(s.UPELEV, k));
        fieldF(dn, 10, 2, entry(s.DNELEV, k));
        if (entry(s.UPELEV, k) != entry(s.DNELEV, k) &&
            !knownApart(up, dn, entry(s.UPELEV, k), entry(s.DNELEV, k))) {
            std::string u = fitF(10, 2, entry(s.UPELEV, k)), d = fitF(10, 2, entry(s.DNELEV, k));
            for (int more = 3; readBack(u) == readBack(d) && more <= MAXDEC; ++more) {
                u = fitF(10, more, entry(s.UPELEV, k));
                d = fitF(10, more, entry(s.DNELEV, k));
            }
            up.take(u);
            dn.take(d);
        }
        card.squeezeIn(up);
        card.gap();
        card.squeezeIn(dn);
    }
    card.gap();

    const int shape = entry(s.ISHAPE, k) >= 1 && entry(s.ISHAPE, k) <= NSHAPE ? entry(s.ISHAPE, k) : 1;
    const int16_t dims[3] = {entry(s.RISE, k), entry(s.SPAN, k), entry(s.BOT, k)};
    card.squeezeIn(4, s.SHAPNM[shape]);
    card.gap();
    for (int d = 0; d < s.NDIMS[shape] && d < 3; ++d) {
        fieldI(f, 5, dims[d]);
        card.squeezeIn(f);
        card.gap();
    }
    // A coefficient the reader does not take as one (0 or less, or above
    // 0.08) comes from a subsystem default, which the reader copies in
    // unchecked. Written on the card it would be read as a length, or
    // refused; left off, the conduit takes its subsystem's default again.
    const float mann = entry(s.XMANN, k);
    if (mann > 0.0f && mann <= 0.08f) {
        fieldF(f, 6, 4, mann);
        card.squeezeIn(f);
        card.gap();
    }
    // The reader takes a number as the length only when it is above 1, so a
    // length of 1 is written as 1.5, which it truncates back to 1.
    if (entry(s.LENGTH, k) == 1) {
        card.squeezeIn("1.5", 3);
        card.gap();
    } else if (entry(s.LENGTH, k) > 0) {
        fieldI(f, 5, entry(s.LENGTH, k));
        card.squeezeIn(f);
        card.gap();
    }
}

// The reader takes a 0 on the second card as "not given" and copies in the
// subsystem's default. A conduit with no flow per capita while its default
// is not 0 (a default card read after the conduit, or a value changed by a
// command) is therefore written with .00001 per person and day, which loads
// back as a flow per capita and adds no flow that shows in any result.
// (An infiltration rate has no such way out: the reader truncates it before
// it looks for the default, so a 0 there always loads as the default.)
const char* const ZERO_FPC = ".00001";

// The second card of conduit K, in REC.
void secondCard(State& s, int k, Card& card) {
    const int sub = entry(s.ISUB, k);
    const bool hasDefaults = sub >= 1 && sub <= MAXSUB;
    Field f;
    fieldI(f, 10, entry(s.INFLOW, k));
    card.join(f);
    fieldI(f, 10, entry(s.IPOP, k));
    card.join(f);
    if (entry(s.FPC, k) == 0.0f && hasDefaults && s.SUBFPC[sub] != 0) {
        card.join(A(10, ZERO_FPC).data(), 10);
    } else {
        fieldF(f, 10, 0, entry(s.FPC, k));
        card.join(f);
    }
    fieldF(f, 10, 0, entry(s.UPP, k));
    card.join(f);
    fieldI(f, 10, entry(s.INFILT, k));
    card.join(f);
    fieldI(f, 10, entry(s.IPUMP, k));
    card.join(f);
}

void conduitCards(State& s, Cards& w) {
    if (s.IREORD == 1) ORDNET(s);
    int lastSub = 0;
    for (int j = 1; j <= s.NORDER; ++j) {
        const int k = s.IORDER[j];
        if (k == 0) break;
        if (k < 0 || k > s.MAXC) continue;  // a root entry
        // The cards read the conduit's entries without a check of each (entry).
        assert(s.UPELEV.size() == static_cast<std::size_t>(s.MAXC) + 1);
        if (s.ISUB[k] != lastSub) {
            w.line("SUBSYSTEM " + fitI(3, s.ISUB[k]));
            lastSub = s.ISUB[k];
        }
        Card first, second;
        firstCard(s, k, first);
        // A manhole name that begins with a character the reader passes over
        // in column 1 was indented in the file it came from; so it is here.
        if (first.size() > 0 && skipsLine(first.data()[0])) first.indent();
        secondCard(s, k, second);
        if (w.misfit.empty() && !(first.readable() && second.readable()))
            w.misfit = bell("CONDUIT FROM " + A(8, s.UPNODE[k]) + " TO " + A(8, s.DNNODE[k]) +
                            " DOES NOT FIT ON ITS CARDS.");
        w.line(first.data(), first.size());
        w.line(second.data(), second.size());
    }
}

void cancel(State& s) {
    say(s, " STORE COMMAND CANCELLED.");
}

// Writes TEXT into the data file named by the 20-column field NAME through a
// file that replaces it only when every record is out. Says what went wrong
// and returns false on any failure.
// NOLINTNEXTLINE(performance-unnecessary-value-param): TEXT is moved into the file
bool writeFile(State& s, const std::string& name, std::string text) {
    s.store = s.fs.openWrite(trimRight(name));
    if (!s.store) {
        say(s, " ERROR IN OPENING FILE " + name);
        return false;
    }
    const bool ok = s.store->writeLines(std::move(text)) && s.store->commit();
    s.store.reset();
    if (!ok) say(s, " ERROR IN WRITING FILE " + name);
    return ok;
}

}  // namespace

std::string storeCards(State& s, std::string& text) {
    text.clear();
    // Room for the usual records: two cards a conduit of some 60 columns.
    text.reserve(static_cast<std::size_t>(s.NCOND) * 128 + 4096);
    Cards w{text, ""};

    std::string title = s.TITLE;
    title.resize(80, ' ');
    w.line("GRAVO");
    w.line(A(80, title));
    std::string units;
    for (int c = 1; c <= 5; ++c) units += fitI(1, s.IUNITS[c]);
    w.line(units);

    // The default cards cover the subsystem of every conduit written, and
    // every subsystem whose defaults are not the start-up ones, so that no
    // default the user set is lost with a subsystem that has no conduit yet.
    // A free slot keeps the subsystem of the conduit it held; it counts for
    // nothing.
    if (s.IREORD == 1) ORDNET(s);
    int S = 1;
    for (int j = 1; j <= s.NORDER && s.IORDER[j] != 0; ++j)
        if (s.IORDER[j] > 0) S = std::max<int>(S, s.ISUB[s.IORDER[j]]);
    // Defaults are compared as written, so that a default that differs from
    // the start-up one only beyond its decimals does not count.
    const std::string startInf = fitI(8, 0), startMan = fitF(8, 5, 0.013f), startFpc = fitI(8, 150);
    for (int j = 1; j <= MAXSUB; ++j)
        if (fitI(8, s.SUBINF[j]) != startInf || fitF(8, 5, s.SUBMAN[j]) != startMan ||
            fitI(8, s.SUBFPC[j]) != startFpc)
            S = std::max(S, j);
    S = std::min(S, MAXSUB);
    subsystemCards(w, "INFI", S, [&](int j) { return fitI(8, s.SUBINF[j]); });
    subsystemCards(w, "MANN", S, [&](int j) { return fitF(8, 5, s.SUBMAN[j]); });
    subsystemCards(w, "FLPC", S, [&](int j) { return fitI(8, s.SUBFPC[j]); });

    peakingCards(s, w);
    criteriaCards(s, w);
    if (s.SLOPMD) w.line(" SLOPE");
    conduitCards(s, w);
    return w.misfit;
}

bool writeStore(State& s, OutFile& out) {
    std::string text;
    return storeCards(s, text).empty() && out.writeLines(std::move(text));
}

void STORE(State& s) {
    say(s, bell("INDICATE THE FILE IN WHICH TO STORE THE UPDATED DATA."));
    say(s, "  SPECIFY DRIVE AND PATH IF NECESSARY.");
    const Token answer = readToken(s);
    if (answer.is("CANC") || answer.is("ERRO")) return cancel(s);

    // The name is the token in 20 columns; a token that fills all of them
    // may have been cut, so it is refused rather than written under a
    // shortened name.
    std::string name = s.TTOKEN;
    name.resize(20, ' ');
    int16_t where = 0;
    if (FINDC(name, 1, 20, " ", 1, 1, where) == 0) {
        say(s, bell("ILLEGAL DISK FILE NAME."));
        return cancel(s);
    }
    const std::string target = trimRight(name);

    const bool yes = askYesNo(s,
                              [&] {
                                  say(s, "");
                                  say(s, " WILL WRITE UPDATED VERSION OF DATA ON FILE " + A(20, name));
                                  if (s.fs.exists(target))
                                      say(s, " THE FILE BY THIS NAME EXISTS AND WILL BE OVERWRITTEN.");
                                  else
                                      say(s, " THIS A NEW FILE.");
                                  say(s, " INDICATE YES TO CONFIRM, NO TO CANCEL STORE COMMAND.");
                              },
                              {"NO  ", "CANC", "ERRO"});
    if (!yes) return cancel(s);

    // A value no card can hold leaves the old file as it was.
    std::string text;
    const std::string misfit = storeCards(s, text);
    if (!misfit.empty()) {
        say(s, misfit);
        return cancel(s);
    }

    // Storing onto the loaded file: the data file is closed while it is
    // replaced and opened again afterwards, whether or not the store worked,
    // so that the run keeps its data file open.
    const bool loaded = name == s.FILENM;
    if (loaded) s.data.reset();
    const bool ok = writeFile(s, name, std::move(text));
    if (loaded) s.data = s.fs.openRead(target);
    if (!ok) return cancel(s);
    say(s, " STORE SUCCESSFULLY COMPLETED.");
}

void SQUEEZ(int16_t& LEN, std::string& REC) {
    // The kept characters move to the front in place; the rest of the record
    // becomes blank.
    char* r = &REC[0];
    const std::size_t n = REC.size();
    std::size_t kept = 0;
    bool afterBlank = true;  // nothing kept yet, or a blank last
    for (std::size_t i = 0; i < n; ++i) {
        const char c = r[i];
        if (c == ' ' && afterBlank) continue;
        r[kept++] = c;
        afterBlank = c == ' ';
    }
    LEN = static_cast<int16_t>(kept);
    std::fill(REC.begin() + static_cast<std::ptrdiff_t>(kept), REC.end(), ' ');
}

}  // namespace gravo
