// The card field parser: the fields each request delivers and the lines it
// reaches, the number syntax of integers and reals, reals rounded to the
// nearest single-precision value, a refused field leaving the outputs as they
// were, and keywords matched on the characters counted.
#include "network/card_fields.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "support/session.h"

namespace gravo {
namespace {

using test::Bench;

// One request to ALLWET and what it must give, written as the outcome
// ("+" delivered, "-" not), ITYPE, the value delivered and "@" the physical
// line number reached: "+3 150 @1", "-0 @2", "+5[    MH12|MH12] @1".
struct Step {
    int16_t kind, mode;
    const char* keys;
    const char* want;
};

struct Case {
    const char* label;
    std::string file;
    std::vector<Step> steps;
};

std::string describe(const State& s, bool ok, int16_t kind, int16_t ival, float value) {
    std::string d = std::string(ok ? "+" : "-") + std::to_string(s.ITYPE);
    if (ok && kind == CK_KEYWORD) d += " " + std::to_string(ival);
    if (ok && kind == CK_INTEGER) d += " " + std::to_string(ival);
    if (ok && kind == CK_REAL) {
        char buf[32];
        std::snprintf(buf, sizeof buf, " %g", value);
        d += buf;
    }
    if (ok && kind == CK_NAME) d += "[" + s.CNAME + "|" + trimRight(s.CTOKEN) + "]";
    return d + " @" + std::to_string(s.LINENO);
}

const std::string pad(int n) {
    return std::string(n, ' ');
}

TEST(Allwet, DeliversFieldsAsAsked) {
    const Case cases[] = {
        {"keyword on its first four letters",
         "SUBSYSTEM 3\n",
         {{CK_KEYWORD, CM_NEWCARD, "SUB ", "-0 @1"},
          {CK_KEYWORD, CM_CARD, "SUBS", "+1 1 @1"},
          {CK_INTEGER, CM_CARD, "", "+2 3 @1"},
          {CK_INTEGER, CM_CARD, "", "-6 @1"}}},
        {"keyword position among several words; short field padded",
         "NO COND\n",
         {{CK_KEYWORD, CM_NEWCARD, "YES NO  ", "+1 2 @1"}, {CK_KEYWORD, CM_CARD, "INFIMANNCOND", "+1 3 @1"}}},
        {"names right-justified in eight, token kept to twenty",
         "MH12  MH13 MANHOLE123 ABCDEFGHIJKLMNOPQRSTUVWXYZ\n",
         {{CK_NAME, CM_NEWCARD, "", "+5[    MH12|MH12] @1"},
          {CK_NAME, CM_CARD, "", "+5[    MH13|MH13] @1"},
          {CK_NAME, CM_CARD, "", "+5[MANHOLE1|MANHOLE123] @1"},
          {CK_NAME, CM_CARD, "", "+5[ABCDEFGH|ABCDEFGHIJKLMNOPQRST] @1"}}},
        {"a refused field stays pending for any kind until consumed",
         "1,5 X\n",
         {{CK_REAL, CM_NEWCARD, "", "-0 @1"},
          {CK_INTEGER, CM_CARD, "", "-0 @1"},
          {CK_NAME, CM_CARD, "", "+5[     1,5|1,5] @1"},
          {CK_REAL, CM_CARD, "", "-0 @1"},
          {CK_SKIP, CM_CARD, "", "+6 @1"},
          {CK_REAL, CM_CARD, "", "-6 @1"},
          {CK_SKIP, CM_CARD, "", "+6 @1"}}},
        {"mode 1 never reads a new card; mode 0 does",
         "A\nB\n",
         {{CK_NAME, CM_NEWCARD, "", "+5[       A|A] @1"},
          {CK_NAME, CM_CARD, "", "-6 @1"},
          {CK_SKIP, CM_CARD, "", "+6 @1"},
          {CK_NAME, CM_NEXT, "", "+5[       B|B] @2"}}},
        {"mode 3 drops what is left of the card, pending field too",
         "X Y\nZ\n",
         {{CK_REAL, CM_NEWCARD, "", "-0 @1"}, {CK_NAME, CM_NEWCARD, "", "+5[       Z|Z] @2"}}},
        {"finishing a card: mode 1 then finds nothing, mode 0 reads on",
         "A B\nC\n",
         {{CK_NAME, CM_NEWCARD, "", "+5[       A|A] @1"},
          {CK_FINISH, CM_NEXT, "", "+5 @1"},
          {CK_NAME, CM_CARD, "", "-6 @1"},
          {CK_NAME, CM_NEXT, "", "+5[       C|C] @2"}}},
        {"mode 2 leaves a field of the current card pending",
         "PEAK 3 7\n",
         {{CK_KEYWORD, CM_NEWCARD, "PEAK", "+1 1 @1"},
          {CK_REAL, CM_CARD, "", "+3 3 @1"},
          {CK_KEYWORD, CM_LOCATE, "POPU", "-6 @1"},
          {CK_KEYWORD, CM_LOCATE, "POPU", "-6 @1"},
          {CK_REAL, CM_CARD, "", "+3 7 @1"}}},
        {"mode 2 converts the first field of a new card",
         "PEAK 3\nPOPULATION 5\nPEAK\nCOND\n",
         {{CK_KEYWORD, CM_NEWCARD, "PEAK", "+1 1 @1"},
          {CK_REAL, CM_CARD, "", "+3 3 @1"},
          {CK_REAL, CM_CARD, "", "-6 @1"},
          {CK_KEYWORD, CM_LOCATE, "POPU", "+1 1 @2"},
          {CK_REAL, CM_CARD, "", "+3 5 @2"},
          {CK_KEYWORD, CM_NEWCARD, "PEAK", "+1 1 @3"},
          {CK_KEYWORD, CM_LOCATE, "POPU", "-0 @4"},
          {CK_NAME, CM_CARD, "", "+5[    COND|COND] @4"}}},
        {"blank lines and lines starting below code 32 or above 126 are skipped",
         "\n   \n\fX\n\x7fZ\n\xe9W\n" + pad(120) + "V\n A\n",
         {{CK_NAME, CM_NEXT, "", "+5[       A|A] @7"}}},
        {"a tab counts as blanks: a line of tabs is blank, a tab-indented card is a card",
         "\t\t\n\tY\tZ\n",
         {{CK_NAME, CM_NEXT, "", "+5[       Y|Y] @2"}, {CK_NAME, CM_CARD, "", "+5[       Z|Z] @2"}}},
        {"a field ending in column 99 leaves the card in use",
         pad(95) + "ABCD Y\n",
         {{CK_NAME, CM_NEWCARD, "", "+5[    ABCD|ABCD] @1"}, {CK_NAME, CM_CARD, "", "+5[       Y|Y] @1"}}},
        {"a field ending beyond column 99 uses the card up",
         pad(95) + "ABCDE Y\nZ\n",
         {{CK_NAME, CM_NEWCARD, "", "+5[   ABCDE|ABCDE] @1"},
          {CK_NAME, CM_CARD, "", "-6 @1"},
          {CK_NAME, CM_NEXT, "", "+5[       Z|Z] @2"}}},
        {"a pending field beyond column 99 is still offered",
         pad(95) + "ABCDE\n",
         {{CK_REAL, CM_NEWCARD, "", "-0 @1"}, {CK_NAME, CM_CARD, "", "+5[   ABCDE|ABCDE] @1"}}},
        {"a field running to column 120 ends there",
         "A" + pad(113) + "BCDEFGHIJ\nK\n",
         {{CK_NAME, CM_NEWCARD, "", "+5[       A|A] @1"},
          {CK_NAME, CM_CARD, "", "+5[  BCDEFG|BCDEFG] @1"},
          {CK_NAME, CM_CARD, "", "-6 @1"},
          {CK_NAME, CM_NEXT, "", "+5[       K|K] @2"}}},
        {"end of file, again and again; mode 1 after it finds nothing",
         "A\n\n",
         {{CK_NAME, CM_NEWCARD, "", "+5[       A|A] @1"},
          {CK_NAME, CM_NEWCARD, "", "-10 @2"},
          {CK_NAME, CM_NEWCARD, "", "-10 @2"},
          {CK_NAME, CM_CARD, "", "-6 @2"}}},
    };
    for (const Case& c : cases) {
        Bench b;
        b.files().files["X.DAT"] = c.file;
        State& s = b.state();
        s.data = s.fs.openRead("X.DAT");
        ASSERT_TRUE(s.data);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& st = c.steps[i];
            int16_t ival = static_cast<int16_t>(std::string(st.keys).size() / 4);
            float value = -99.0f;
            const bool ok = ALLWET(s, ival, value, st.kind, st.keys, st.mode);
            const std::string got = describe(s, ok, st.kind, ival, value);
            EXPECT_EQ(st.want, got) << c.label << ", step " << i + 1;
        }
        EXPECT_EQ("", b.out()) << c.label << ": the parser writes nothing";
    }
}

// Each field alone on a card, read as a real (kind 3) or an integer (kind 2).
TEST(Allwet, NumberSyntax) {
    const struct {
        const char* field;
        int16_t kind;
        bool ok;
        float value;
    } cases[] = {
        {"1.5E2", CK_REAL, true, 150.0f},
        {"-.5", CK_REAL, true, -0.5f},
        {"+3.", CK_REAL, true, 3.0f},
        {"2D1", CK_REAL, true, 20.0f},
        {"7", CK_REAL, true, 7.0f},
        {"1.E-2", CK_REAL, true, 0.01f},
        {"0.08", CK_REAL, true, 0.08f},
        {"1,5", CK_REAL, false, 0.0f},
        {"1E", CK_REAL, false, 0.0f},
        {".", CK_REAL, false, 0.0f},
        {"E5", CK_REAL, false, 0.0f},
        {"1.2.3", CK_REAL, false, 0.0f},
        {"--1", CK_REAL, false, 0.0f},
        {"1E+", CK_REAL, false, 0.0f},
        {"1E40", CK_REAL, false, 0.0f},
        {"3.4028234E38", CK_REAL, true, FLT_MAX},
        {"3.4028235E38", CK_REAL, false, 0.0f},
        {"1E-50", CK_REAL, true, 0.0f},
        {"-1E-400", CK_REAL, true, -0.0f},
        {"1E99999999999", CK_REAL, false, 0.0f},
        {"0.1", CK_REAL, true, 0.1f},
        {"16777217", CK_REAL, true, 16777216.0f},
        {"12A", CK_REAL, false, 0.0f},
        {"-32768", CK_INTEGER, true, -32768.0f},
        {"32767", CK_INTEGER, true, 32767.0f},
        {"+12", CK_INTEGER, true, 12.0f},
        {"32768", CK_INTEGER, false, 0.0f},
        {"-32769", CK_INTEGER, false, 0.0f},
        {"7.0", CK_INTEGER, false, 0.0f},
        {"-", CK_INTEGER, false, 0.0f},
        {"1E2", CK_INTEGER, false, 0.0f},
    };
    for (const auto& c : cases) {
        Bench b;
        b.files().files["X.DAT"] = std::string(c.field) + "\n";
        State& s = b.state();
        s.data = s.fs.openRead("X.DAT");
        int16_t ival = 0;
        float value = 0.0f;
        const bool ok = ALLWET(s, ival, value, c.kind, "", CM_NEWCARD);
        EXPECT_EQ(c.ok, ok) << c.field;
        EXPECT_EQ(c.ok ? c.kind : CT_ERROR, s.ITYPE) << c.field;
        if (c.ok) {
            EXPECT_EQ(c.value, c.kind == CK_REAL ? value : ival) << c.field;
        }
        EXPECT_EQ(c.ok ? 0 : 1, s.IPEND) << c.field;
    }
}

// Reals of every form, as a user or STORE may write them, come out as the C
// library's strtod gives them, rounded to single precision, to the last bit;
// those beyond single precision are refused.
TEST(Allwet, RealsAreTheNearestToTheirDecimals) {
    uint64_t x = 12345;
    auto next = [&x](uint64_t n) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        return (x >> 33) % n;
    };
    std::vector<std::string> fields = {"0.1",
                                       "4.35",
                                       "9007199254740993",
                                       "9007199254740992.5",
                                       "123456789012345678901234567890",
                                       ".000000000000000000000001",
                                       "1E22",
                                       "1E23",
                                       "4.9E-324",
                                       "2.4703282292062328E-324"};
    for (int i = 0; i < 4000; ++i) {
        std::string f;
        if (next(3) == 0) f += next(2) ? "-" : "+";
        const int digits = 1 + static_cast<int>(next(i % 4 == 0 ? 24 : 9));
        const int point = static_cast<int>(next(digits + 2)) - 1;  // -1: no point
        for (int d = 0; d < digits; ++d) {
            if (d == point) f += '.';
            f += static_cast<char>('0' + next(10));
        }
        if (point == digits) f += '.';
        if (next(3) == 0) {
            f += "EeDd"[next(4)];
            if (next(2)) f += next(2) ? "-" : "+";
            f += std::to_string(next(i % 2 ? 50 : 400));
        }
        fields.push_back(f);
    }
    std::string file;
    for (const std::string& f : fields) file += f + "\n";
    Bench b;
    b.files().files["X.DAT"] = file;
    State& s = b.state();
    s.data = s.fs.openRead("X.DAT");
    for (const std::string& f : fields) {
        std::string text = f;
        for (char& c : text)
            if (c == 'D' || c == 'd') c = 'E';
        const double want = std::strtod(text.c_str(), nullptr);
        const bool fits = std::isfinite(want) && std::fabs(want) <= FLT_MAX;
        int16_t ival = 0;
        float value = 0.0f;
        ASSERT_EQ(fits, ALLWET(s, ival, value, CK_REAL, "", CM_NEWCARD)) << f;
        if (!fits) continue;
        const float w = static_cast<float>(want);
        // Compared bit for bit, so that -0 and 0 differ.
        uint32_t wantBits = 0, gotBits = 0;
        std::memcpy(&wantBits, &w, sizeof w);
        std::memcpy(&gotBits, &value, sizeof value);
        ASSERT_EQ(wantBits, gotBits) << f << ": " << value << " for " << w;
    }
}

// What one request gave: its outcome, the parser's state after it, and the
// value delivered, with the columns counted from the field's own start.
struct Outcome {
    bool ok;
    int16_t itype, ipend, ilen, begin, next, end, ival;
    uint32_t bits;
    bool operator==(const Outcome& o) const {
        return ok == o.ok && itype == o.itype && ipend == o.ipend && ilen == o.ilen && begin == o.begin &&
               next == o.next && end == o.end && ival == o.ival && bits == o.bits;
    }
};

Outcome request(State& s, int16_t kind, int16_t mode, int shift) {
    int16_t ival = -7;
    float value = -7.0f;
    Outcome o{};
    o.ok = ALLWET(s, ival, value, kind, "", mode);
    o.itype = s.ITYPE;
    o.ipend = s.IPEND;
    o.ilen = s.ILEN;
    o.begin = static_cast<int16_t>(s.IBEG - shift);
    // One past the last column marks a card used up, wherever its fields stand.
    o.next = static_cast<int16_t>(s.INEXT == 121 ? 121 : s.INEXT - shift);
    o.end = static_cast<int16_t>(s.IEND - shift);
    o.ival = ival;
    std::memcpy(&o.bits, &value, sizeof o.bits);
    return o;
}

// A number after the first field of a card is found and converted in one
// pass when it is a plain one (sign, digits, point); every other field goes
// to the full parser. The same field read both ways, first on its card (the
// full parser) and after another field (the short path), gives the same
// outcome, value and columns, and so does the request after it: at each
// edge of the short path (15 and 16 digits, 22 decimals, a sign or a point
// alone, an exponent, a character that ends no number, the 16-bit limits)
// and where the field ends (the card's last character, the last data column
// and the one after it, the card's last column).
TEST(Allwet, PlainNumbersGiveWhatTheFullParserGives) {
    std::vector<std::string> fields = {"123456789012345",
                                       "1234567890123456",
                                       "9007199254740993",
                                       ".0000000000000000000001",
                                       ".00000000000000000000001",
                                       "0.000000000000001",
                                       "-0",
                                       "+.5",
                                       "5.",
                                       ".",
                                       "+",
                                       "-",
                                       "1E2",
                                       "1D-2",
                                       "12A",
                                       "1.2.3",
                                       "--1",
                                       "32767",
                                       "32768",
                                       "-32768",
                                       "-32769",
                                       "000000000000000000000032767",
                                       "4.35",
                                       "0.1",
                                       "\1771",  // a DEL, then a digit
                                       "1\x01"};
    uint64_t x = 99;
    auto next = [&x](uint64_t n) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        return (x >> 33) % n;
    };
    for (int i = 0; i < 500; ++i) {
        std::string f = next(4) == 0 ? (next(2) ? "-" : "+") : "";
        const int digits = 1 + static_cast<int>(next(17));
        const int point = static_cast<int>(next(digits + 2)) - 1;
        for (int d = 0; d < digits; ++d) {
            if (d == point) f += '.';
            f += static_cast<char>('0' + next(10));
        }
        fields.push_back(f);
    }
    for (const std::string& f : fields) {
        // Where the field ends: before another field, on the card's last
        // character, in the last data column, the one after it, the last column.
        const int len = static_cast<int>(f.size());
        const std::vector<std::pair<std::string, int>> places = {
            {" 7", 1}, {"", 1}, {"", 99 - len}, {"", 100 - len}, {"", 120 - len}};
        for (const auto& place : places) {
            for (int16_t kind : {CK_REAL, CK_INTEGER}) {
                // A blank in front at least: a card that begins with a control
                // character is passed over.
                const int lead = std::max(place.second, 1);
                if (lead + len > 120) continue;
                // On its own card, the field is the first and the full parser takes it.
                const std::string alone = pad(lead) + f + place.first;
                // After a field, the short path takes it.
                const std::string after = "X " + pad(std::max(lead - 2, 0)) + f + place.first;
                const int shift = static_cast<int>(after.find(f) - alone.find(f));
                Bench full, plain;
                full.files().files["X.DAT"] = alone + "\n";
                plain.files().files["X.DAT"] = after + "\n";
                State& a = full.state();
                State& b = plain.state();
                a.data = a.fs.openRead("X.DAT");
                b.data = b.fs.openRead("X.DAT");
                int16_t ival = 0;
                float value = 0.0f;
                ALLWET(b, ival, value, CK_SKIP, "", CM_NEWCARD);
                ASSERT_TRUE(request(a, kind, CM_NEWCARD, 0) == request(b, kind, CM_CARD, shift))
                    << "[" << after << "] kind " << kind;
                ASSERT_TRUE(request(a, kind, CM_CARD, 0) == request(b, kind, CM_CARD, shift))
                    << "[" << after << "] kind " << kind << ", the request after it";
            }
        }
    }
}

// A number asked of a card with no field left is not delivered, and the
// card counts as used up: the short path leaves the parser as the full one
// does (a name asked there goes to the full parser), and the next card is
// read after it the same way. Cards whose last field ends before, in and
// after the last data column, and in the last column.
TEST(Allwet, NoNumberLeftOnTheCardAsTheFullParserHasIt) {
    const std::vector<std::string> cards = {
        "X", "X   ", "X 1", "X" + pad(97) + "Y", "X" + pad(98) + "Y", "X" + pad(118) + "Y", pad(5) + "X"};
    for (const std::string& card : cards) {
        for (int16_t kind : {CK_REAL, CK_INTEGER}) {
            Bench full, plain;
            full.files().files["X.DAT"] = card + "\n7\n";
            plain.files().files["X.DAT"] = card + "\n7\n";
            State& a = full.state();
            State& b = plain.state();
            a.data = a.fs.openRead("X.DAT");
            b.data = b.fs.openRead("X.DAT");
            // Every field of the card skipped, then one more asked.
            for (State* st : {&a, &b}) {
                int16_t ival = 0;
                float value = 0.0f;
                ALLWET(*st, ival, value, CK_SKIP, "", CM_NEWCARD);
                for (int n = 0; n < 2; ++n) ALLWET(*st, ival, value, CK_SKIP, "", CM_CARD);
            }
            Outcome viaFull = request(a, CK_NAME, CM_CARD, 0);
            const Outcome viaShort = request(b, kind, CM_CARD, 0);
            viaFull.ival = viaShort.ival;  // neither is written when nothing is delivered
            viaFull.bits = viaShort.bits;
            ASSERT_TRUE(viaFull == viaShort) << "[" << card << "] kind " << kind;
            ASSERT_TRUE(request(a, kind, CM_NEXT, 0) == request(b, kind, CM_NEXT, 0))
                << "[" << card << "] kind " << kind << ", the next card";
        }
    }
}

TEST(Allwet, RefusedNumberLeavesItsOutputsUnchanged) {
    Bench b;
    b.files().files["X.DAT"] = "7.0 X\n";
    State& s = b.state();
    s.data = s.fs.openRead("X.DAT");
    int16_t ival = 42;
    float value = 2.5f;
    EXPECT_FALSE(ALLWET(s, ival, value, CK_INTEGER, "", CM_NEWCARD));
    EXPECT_EQ(42, ival);
    EXPECT_TRUE(ALLWET(s, ival, value, CK_SKIP, "", CM_CARD));
    EXPECT_FALSE(ALLWET(s, ival, value, CK_REAL, "", CM_CARD));
    EXPECT_EQ(2.5f, value);
}

TEST(Allwet, KeywordMatchesOnlyTheWordsCounted) {
    Bench b;
    b.files().files["X.DAT"] = "MANNING\n";
    State& s = b.state();
    s.data = s.fs.openRead("X.DAT");
    int16_t ival = 1;
    float value = 0.0f;
    EXPECT_FALSE(ALLWET(s, ival, value, CK_KEYWORD, "INFIMANN", CM_NEWCARD));
    ival = 2;
    EXPECT_TRUE(ALLWET(s, ival, value, CK_KEYWORD, "INFIMANN", CM_CARD));
    EXPECT_EQ(2, ival);
}

// A keyword is the field's first four characters, blank-padded, compared
// with each word as one piece: fields of one to five characters, the first
// and the last word, a word beyond the count asked for, and a word that
// differs in one character only.
TEST(Allwet, KeywordsAtTheEdgesOfTheirFourCharacters) {
    struct Row {
        const char* label;
        const char* field;
        const char* keys;
        int16_t count;
        bool ok;
        int16_t pos;
    };
    const Row rows[] = {
        {"one character padded", "A", "B   A   ", 2, true, 2},
        {"two characters padded", "NO", "YES NO  ", 2, true, 2},
        {"three characters padded", "NEW", "OLD NEW ", 2, true, 2},
        {"four characters", "CIRC", "CIRCRECT", 2, true, 1},
        {"five characters: the first four count", "RECTA", "CIRCRECT", 2, true, 2},
        {"a padded field is not a longer word", "NO", "NOPE", 1, false, 0},
        {"the last character differs", "CIRD", "CIRC", 1, false, 0},
        {"the first character differs", "DIRC", "CIRC", 1, false, 0},
        {"a word beyond the count", "RECT", "CIRCRECT", 1, false, 0},
        {"the last of many words", "SLOP", "INFIMANNFLPCPEAKTYPECONDREDEFCAPFDEPSUBSSLOP", 11, true, 11},
    };
    for (const Row& r : rows) {
        Bench b;
        b.files().files["X.DAT"] = std::string(r.field) + "\n";
        State& s = b.state();
        s.data = s.fs.openRead("X.DAT");
        int16_t ival = r.count;
        float value = 0.0f;
        EXPECT_EQ(r.ok, ALLWET(s, ival, value, CK_KEYWORD, r.keys, CM_NEWCARD)) << r.label;
        if (r.ok) {
            EXPECT_EQ(r.pos, ival) << r.label;
        }
    }
}

// Each card in its 120 columns: a line shorter than them padded with
// blanks, one of 120 as it is, a longer one cut, and a short card after a
// longer one, whose room the card keeps, padded again; the count of columns
// up to the last that is not blank goes with it.
TEST(Allwet, ACardIsItsLineInItsColumns) {
    struct Row {
        const char* label;
        std::string line;  // a card's line in the file
        std::string card;  // CARD after it is read
        int16_t len;       // CARDLEN
    };
    const std::string x119(119, 'X');
    const Row rows[] = {
        {"one column", "A", "A" + pad(119), 1},
        {"one column short", x119, x119 + pad(1), 119},
        {"all the columns", x119 + "Y", x119 + "Y", 120},
        {"one column more is cut", x119 + "YZ", x119 + "Y", 120},
        {"a short card after a long one", "B", "B" + pad(119), 1},
        {"blanks after the last character", "C  D" + pad(130), "C  D" + pad(116), 4},
        {"a blank last column", x119 + " Z", x119 + " ", 119},
    };
    std::string file;
    for (const Row& r : rows) file += r.line + "\n";
    Bench b;
    b.files().files["X.DAT"] = file;
    State& s = b.state();
    s.data = s.fs.openRead("X.DAT");
    ASSERT_TRUE(s.data);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        int16_t ival = 0;
        float value = 0.0f;
        ASSERT_TRUE(ALLWET(s, ival, value, CK_SKIP, "", CM_NEWCARD));
        EXPECT_EQ(r.card, s.CARD);
        EXPECT_EQ(r.len, s.CARDLEN);
    }
}

}  // namespace
}  // namespace gravo
