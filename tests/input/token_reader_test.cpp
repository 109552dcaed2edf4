// The token reader: how a typed token is classified and converted, which
// kinds a request accepts, a refused token offered again, several answers on
// one line, the column rules, blank lines, discardLine and end of input.
#include "input/token_reader.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/finish.h"
#include "support/session.h"

namespace gravo {
namespace {

using test::Bench;

// Gathers what IDENTI hands back through its reference arguments, so that a test can check one
// request in a single expression.
struct Got {
    int16_t ival = 0;
    Cell value;
    int16_t itype = 0;
};

// Sends one request to IDENTI. The word matters to the TK_WORD requests in these tests; the others
// pass four blanks. Only the returned values are gathered here, so tests read TNAME, TTOKEN, KEEP
// and the column fields from the State afterwards.
Got ask(State& s, int16_t kind, const std::string& word = "    ") {
    Got g;
    g.ival = 99;  // the reader must overwrite what the caller left here
    g.value.r = 99.0f;
    g.value.w = "JUNK";
    g.itype = 99;
    IDENTI(s, g.ival, g.value, kind, g.itype, word);
    return g;
}

// Counts the prompts in everything written so far. The output also holds the typed lines, so test
// input must not contain the prompt text itself or the count would be too high.
int prompts(const Bench& b) {
    const std::string out = b.out();
    int n = 0;
    for (std::size_t p = out.find("I>"); p != std::string::npos; p = out.find("I>", p + 1)) ++n;
    return n;
}

// What a KIND 6 request delivers for one typed token.
struct Token {
    const char* label;
    std::string typed;
    int16_t kind;
    // For a real this is the value cut toward zero and held to the 16-bit range, so 1E5 gives
    // 32767. For a digit pair it is the first number, for a keyword its code, and for a name 0.
    int16_t ival;
    float r;        // checked for numbers
    const char* w;  // checked for words and names
};

// Text that fails as a number is no error: it comes back as a name with its first four characters.
// That covers 1E39, which is too large for single precision, whereas 1E-50 stays a real and
// becomes 0. An integer outside 16 bits turns into a real, so 32768 arrives as 32768.0 with ival
// at 32767.
TEST(Identi, ClassifiesAndConvertsTokens) {
    // A sign after the digits works as an exponent marker: 12-3 means 12E-3, or 0.012, and 1.5+3
    // means 1500. In a digit pair the comma is the fifth character, counting any sign, and exactly
    // four digits follow, so 1000,5000 and +123,4567 pass but 100,5000 is a name. Keywords are
    // compared on four blank-padded characters, which is why CANCELLED matches CANC but ADDX does
    // not match ADD.
    const Token cases[] = {
        {"integer", "12", TK_INTEGER, 12, 12.0f, "    "},
        {"integer with plus sign", "+5", TK_INTEGER, 5, 5.0f, "    "},
        {"lowest 16-bit integer", "-32768", TK_INTEGER, -32768, -32768.0f, "    "},
        {"highest 16-bit integer", "32767", TK_INTEGER, 32767, 32767.0f, "    "},
        {"integer above 16 bits becomes a real", "32768", TK_REAL, 32767, 32768.0f, "    "},
        {"integer below 16 bits becomes a real", "-32769", TK_REAL, -32768, -32769.0f, "    "},
        {"integer of 30 digits", "100000000000000000000000000000", TK_REAL, 32767, 1e29f, "    "},
        {"integer longer than TTOKEN", "000000000000000000000012", TK_INTEGER, 12, 12.0f, "    "},
        {"real truncates toward zero", "2.7", TK_REAL, 2, 2.7f, "    "},
        {"negative real truncates toward zero", "-2.7", TK_REAL, -2, -2.7f, "    "},
        {"signed point first", "-.5", TK_REAL, 0, -0.5f, "    "},
        {"point first", ".5", TK_REAL, 0, 0.5f, "    "},
        {"point ends a number", "12.", TK_REAL, 12, 12.0f, "    "},
        {"exponent with E", "1.5E-3", TK_REAL, 0, 0.0015f, "    "},
        {"exponent with E and plus", "2E+2", TK_REAL, 200, 200.0f, "    "},
        {"exponent after the point", "12.E1", TK_REAL, 120, 120.0f, "    "},
        {"plus after mantissa is exponent sign", "1.5+3", TK_REAL, 1500, 1500.0f, "    "},
        {"plus after integer is exponent sign", "1+3", TK_REAL, 1000, 1000.0f, "    "},
        {"minus after integer is exponent sign", "12-3", TK_REAL, 0, 0.012f, "    "},
        {"real with integer part above 16 bits", "1E5", TK_REAL, 32767, 100000.0f, "    "},
        {"real with integer part below 16 bits", "-4E4", TK_REAL, -32768, -40000.0f, "    "},
        {"real converted beyond 20 characters", "0.000000000000000000001E22", TK_REAL, 10, 10.0f, "    "},
        {"real too small for single precision", "1E-50", TK_REAL, 0, 0.0f, "    "},
        {"point without digits before an exponent", ".E5", TK_REAL, 0, 0.0f, "    "},
        {"real too large for single precision", "1E39", TK_NAME, 0, 0.0f, "1E39"},
        {"E without digits", "1E", TK_NAME, 0, 0.0f, "1E  "},
        {"E and sign without digits", "2.5E+", TK_NAME, 0, 0.0f, "2.5E"},
        {"exponent sign without digits", "1+", TK_NAME, 0, 0.0f, "1+  "},
        {"two exponent signs", "1E+-3", TK_NAME, 0, 0.0f, "1E+-"},
        {"sign as exponent marker takes no second sign", "1+-3", TK_NAME, 0, 0.0f, "1+-3"},
        {"lone plus", "+", TK_NAME, 0, 0.0f, "+   "},
        {"lone minus", "-", TK_NAME, 0, 0.0f, "-   "},
        {"lone point", ".", TK_NAME, 0, 0.0f, ".   "},
        {"plus and point", "+.", TK_NAME, 0, 0.0f, "+.  "},
        {"minus and point", "-.", TK_NAME, 0, 0.0f, "-.  "},
        {"sign and letter", "+A", TK_NAME, 0, 0.0f, "+A  "},
        {"second sign", "+-1", TK_NAME, 0, 0.0f, "+-1 "},
        {"second point", "1.2.3", TK_NAME, 0, 0.0f, "1.2."},
        {"comma too early", "1,000", TK_NAME, 0, 0.0f, "1,00"},
        {"digits then letters", "12AB", TK_NAME, 0, 0.0f, "12AB"},
        {"number-like name is no keyword", "1ADD", TK_NAME, 0, 0.0f, "1ADD"},
        {"digit pair", "1000,5000", TK_PAIR, 1000, 1000.0f, "    "},
        {"digit pair with sign", "+123,4567", TK_PAIR, 123, 123.0f, "    "},
        {"digit pair with minus", "-123,4567", TK_PAIR, -123, -123.0f, "    "},
        {"comma after three digits", "100,5000", TK_NAME, 0, 0.0f, "100,"},
        {"three digits after the comma", "1234,567", TK_NAME, 0, 0.0f, "1234"},
        {"five digits after the comma", "1234,56789", TK_NAME, 0, 0.0f, "1234"},
        {"letter after the comma", "1234,56A8", TK_NAME, 0, 0.0f, "1234"},
        {"keyword", "CANC", TK_KEYWORD, 10, 0.0f, "CANC"},
        {"keyword by its first four characters", "CANCEL", TK_KEYWORD, 10, 0.0f, "CANC"},
        {"longer keyword", "CANCELLED", TK_KEYWORD, 10, 0.0f, "CANC"},
        {"short word is no keyword", "CAN", TK_NAME, 0, 0.0f, "CAN "},
        {"first row, blank-padded", "ADD", TK_KEYWORD, 1, 0.0f, "ADD "},
        {"padding counts", "ADDX", TK_NAME, 0, 0.0f, "ADDX"},
        {"code differs from row", "MANNING", TK_KEYWORD, 34, 0.0f, "MANN"},
        {"last row", "SLOPE", TK_KEYWORD, 37, 0.0f, "SLOP"},
        {"manhole name that is a keyword", "ROOT1", TK_KEYWORD, 29, 0.0f, "ROOT"},
        {"another", "UPST12", TK_KEYWORD, 51, 0.0f, "UPST"},
        {"YES is a name", "YES", TK_NAME, 0, 0.0f, "YES "},
        {"E starts a word", "E5", TK_NAME, 0, 0.0f, "E5  "},
        {"comma belongs to the token", "ABC,", TK_NAME, 0, 0.0f, "ABC,"},
    };
    for (const Token& c : cases) {
        // A new Bench for every row keeps a pending token or the rest of a line from reaching the
        // next case.
        Bench b(c.typed);
        const Got g = ask(b.state(), TK_ANY);
        EXPECT_EQ(c.kind, g.itype) << c.label;
        EXPECT_EQ(c.ival, g.ival) << c.label;
        // Checked for numbers too: they must replace the JUNK left by ask with four blanks.
        EXPECT_EQ(c.w, g.value.w) << c.label;
        // Relies on the number kinds having codes that run from TK_INTEGER to TK_PAIR; renumbering
        // the kinds could silently skip this check.
        if (c.kind >= TK_INTEGER && c.kind <= TK_PAIR) {
            // The comparison is exact, so the converted value must be the same single precision
            // number as the literal in the table, without any tolerance for rounding.
            EXPECT_EQ(c.r, g.value.r) << c.label;
        }
    }
}

// The same token is kept in two widths: TNAME has eight characters and is filled from the left
// with blanks, TTOKEN has twenty and is filled on the right. Both keep the front of a longer
// token, so MANHOLE12 becomes MANHOLE1 in TNAME but stays whole in TTOKEN.
TEST(Identi, TokenAsNameAndText) {
    struct Case {
        const char* label;
        const char* typed;
        const char* tname;
        const char* ttoken;
    } cases[] = {
        {"short name right-justified", "MH12", "    MH12", "MH12                "},
        {"eight characters fill TNAME", "ABCDEFGH", "ABCDEFGH", "ABCDEFGH            "},
        {"TNAME keeps the first eight", "MANHOLE12", "MANHOLE1", "MANHOLE12           "},
        {"TTOKEN keeps the first twenty", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGH", "ABCDEFGHIJKLMNOPQRST"},
        {"leading blanks are skipped", "   12", "      12", "12                  "},
    };
    for (const Case& c : cases) {
        Bench b(c.typed);
        ask(b.state(), TK_ANY);
        EXPECT_EQ(c.tname, b.state().TNAME) << c.label;
        EXPECT_EQ(c.ttoken, b.state().TTOKEN) << c.label;
    }
}

// Whether a request of one kind accepts a freshly typed token.
TEST(Identi, AcceptsOnlyTheKindAskedFor) {
    struct Case {
        const char* label;
        const char* typed;
        int16_t kind;
        const char* word;
        // The kind returned may differ from the kind asked for. An integer satisfies a TK_REAL
        // request but is still reported as TK_INTEGER, and a fresh CANCEL that meets the word CANC
        // is reported as TK_WORD with ival 0, not as keyword 10.
        int16_t itype;
        int16_t ival;
        float r;
        const char* w;
    } cases[] = {
        {"integer asked as real", "5", TK_REAL, "    ", TK_INTEGER, 5, 5.0f, "    "},
        {"real asked as integer", "5.5", TK_INTEGER, "    ", TK_REFUSED, 0, 0.0f, "    "},
        {"integer above 16 bits asked as integer", "40000", TK_INTEGER, "    ", TK_REFUSED, 0, 0.0f, "    "},
        {"integer above 16 bits asked as real", "40000", TK_REAL, "    ", TK_REAL, 32767, 40000.0f, "    "},
        {"real asked as real", "-2.5", TK_REAL, "    ", TK_REAL, -2, -2.5f, "    "},
        {"keyword asked as keyword", "DONE", TK_KEYWORD, "    ", TK_KEYWORD, 12, 0.0f, "DONE"},
        {"name asked as keyword", "ABC", TK_KEYWORD, "    ", TK_REFUSED, 0, 0.0f, "    "},
        {"name asked as name", "ABC", TK_NAME, "    ", TK_NAME, 0, 0.0f, "ABC "},
        {"keyword asked as name", "ROOT1", TK_NAME, "    ", TK_REFUSED, 0, 0.0f, "    "},
        {"number asked as name", "12", TK_NAME, "    ", TK_REFUSED, 0, 0.0f, "    "},
        {"digit pair asked as pair", "1000,5000", TK_PAIR, "    ", TK_PAIR, 1000, 1000.0f, "    "},
        {"digit pair asked as real", "1000,5000", TK_REAL, "    ", TK_REFUSED, 0, 0.0f, "    "},
        {"the word, also a keyword", "CANC", TK_WORD, "CANC", TK_WORD, 0, 0.0f, "CANC"},
        {"the word by its first four", "CANCEL", TK_WORD, "CANC", TK_WORD, 0, 0.0f, "CANC"},
        {"the word blank-padded", "YES", TK_WORD, "YES ", TK_WORD, 0, 0.0f, "YES "},
        {"longer word differs", "YESSIR", TK_WORD, "YES ", TK_REFUSED, 0, 0.0f, "    "},
        {"shorter word differs", "Y", TK_WORD, "YES ", TK_REFUSED, 0, 0.0f, "    "},
        {"number is no word", "12", TK_WORD, "12  ", TK_REFUSED, 0, 0.0f, "    "},
    };
    for (const auto& c : cases) {
        Bench b(c.typed);
        const Got g = ask(b.state(), c.kind, c.word);
        EXPECT_EQ(c.itype, g.itype) << c.label;
        EXPECT_EQ(c.ival, g.ival) << c.label;
        EXPECT_EQ(c.r, g.value.r) << c.label;
        EXPECT_EQ(c.w, g.value.w) << c.label;
        // KEEP is set exactly when the token was refused; it marks the token as pending, to be
        // judged again by the next request.
        EXPECT_EQ(c.itype == TK_REFUSED, b.state().KEEP) << c.label;
    }
}

// The first refusal hands back zeros, yet the second request still gets 5 and 5.0, so clearing the
// outputs must not harm the pending token.
TEST(Identi, RefusedTokenIsOfferedAgainWithoutPrompt) {
    Bench b("5\n");
    State& s = b.state();
    EXPECT_EQ(TK_REFUSED, ask(s, TK_WORD, "CANC").itype);
    const Got g = ask(s, TK_REAL);
    EXPECT_EQ(TK_INTEGER, g.itype);
    EXPECT_EQ(5, g.ival);
    EXPECT_EQ(5.0f, g.value.r);
    EXPECT_EQ("I>5\n", b.out());
}

// B cannot be reached while A is pending, however many requests refuse A. Once TK_ANY takes A, the
// next call goes on along the same line without a prompt.
TEST(Identi, PendingTokenHoldsBackTheRestOfItsLine) {
    Bench b("A B\n");
    State& s = b.state();
    EXPECT_EQ(TK_REFUSED, ask(s, TK_INTEGER).itype);
    EXPECT_EQ(TK_REFUSED, ask(s, TK_REAL).itype);
    EXPECT_EQ("A   ", ask(s, TK_ANY).value.w);
    EXPECT_EQ("B   ", ask(s, TK_ANY).value.w);
    EXPECT_EQ(1, prompts(b));
}

// A word match on a kept token reports the kind found when it was scanned, not TK_WORD as for a
// fresh one: a kept CANCEL gives TK_KEYWORD with code 10. Code that asks for a word should
// therefore test for TK_REFUSED, since a comparison with TK_WORD would miss these matches.
TEST(Identi, KeptWordIsJudgedWithItsScannedKind) {
    struct Case {
        const char* label;
        const char* typed;
        const char* word;
        int16_t itype;
        int16_t ival;
    } cases[] = {
        {"kept keyword comes back as keyword", "CANCEL", "CANC", TK_KEYWORD, 10},
        {"kept name comes back as name", "MAYBE", "MAYB", TK_NAME, 0},
        {"kept number-like name", "1,000", "1,00", TK_NAME, 0},
    };
    for (const auto& c : cases) {
        Bench b(c.typed);
        State& s = b.state();
        EXPECT_EQ(TK_REFUSED, ask(s, TK_INTEGER).itype) << c.label;
        // A second refusal, this time by a word that differs, shows that a failed comparison does
        // not disturb the kind and code kept with the token.
        EXPECT_EQ(TK_REFUSED, ask(s, TK_WORD, "OTHR").itype) << c.label;
        const Got g = ask(s, TK_WORD, c.word);
        EXPECT_EQ(c.itype, g.itype) << c.label;
        EXPECT_EQ(c.ival, g.ival) << c.label;
        EXPECT_EQ(1, prompts(b)) << c.label;
    }
}

TEST(Identi, SeveralAnswersOnOneLine) {
    Bench b("12 ABC\nX\n");
    State& s = b.state();
    const Got first = ask(s, TK_ANY);
    EXPECT_EQ(TK_INTEGER, first.itype);
    EXPECT_EQ(12, first.ival);
    const Got second = ask(s, TK_ANY);
    EXPECT_EQ(TK_NAME, second.itype);
    EXPECT_EQ("ABC ", second.value.w);
    // The transcript has not grown after the second answer; a new prompt comes only when the line
    // has nothing left.
    EXPECT_EQ("I>12 ABC\n", b.out());
    ask(s, TK_ANY);
    EXPECT_EQ("I>12 ABC\nI>X\n", b.out());
}

// One call keeps prompting until it finds a token. Both the empty line and the line of blanks
// appear in the transcript as they were typed.
TEST(Identi, BlankLinesPromptAgain) {
    Bench b("\n     \nABC\n");
    EXPECT_EQ("ABC ", ask(b.state(), TK_ANY).value.w);
    EXPECT_EQ("I>\nI>     \nI>ABC\n", b.out());
}

TEST(Identi, DiscardThrowsAwayTheLineAndAnyPendingToken) {
    Bench b("X Y\n4\n");
    State& s = b.state();
    EXPECT_EQ(TK_REFUSED, ask(s, TK_INTEGER).itype);
    // This drops X, which is pending, and Y, which has not been scanned yet. The result is
    // TK_REFUSED even though the discard has done its work, so that value is no sign of failure
    // here.
    const Got d = ask(s, TK_DISCARD);
    EXPECT_EQ(TK_REFUSED, d.itype);
    EXPECT_EQ(0, d.ival);
    EXPECT_EQ("I>X Y\n", b.out());  // discarding reads nothing
    // Had Y survived, this request would have refused it instead of prompting for the line with 4.
    const Got g = ask(s, TK_INTEGER);
    EXPECT_EQ(TK_INTEGER, g.itype);
    EXPECT_EQ(4, g.ival);
    EXPECT_EQ("I>X Y\nI>4\n", b.out());
}

// Which tokens come from which typed line, by the columns they occupy.
TEST(Identi, ColumnRules) {
    // Seventy digits placed after fifty columns fill columns 51 to 120 exactly, so the 999 typed
    // behind them falls outside the part of the line that is read.
    const std::string digits70 = std::string(66, '0') + "1234";
    struct Call {
        std::string ttoken;  // trimmed
        int prompts;         // prompts written so far
    };
    // Column 40 decides whether a line stays open. After 38 blanks A ends in column 39 and B is
    // still read; after 39 blanks A ends in column 40, B is dropped and the next call prompts for
    // C. A token that begins beyond column 40 can still be read, up to column 120.
    struct Case {
        const char* label;
        std::string input;
        std::vector<Call> calls;
    } cases[] = {
        {"token ending in column 39 leaves the line open",
         std::string(38, ' ') + "A B\nC\n",
         {{"A", 1}, {"B", 1}, {"C", 2}}},
        {"token ending in column 40 uses the line up",
         std::string(39, ' ') + "A B\nC\n",
         {{"A", 1}, {"C", 2}}},
        {"token ending in column 41 uses the line up",
         std::string(38, ' ') + "AAA B\nC\n",
         {{"AAA", 1}, {"C", 2}}},
        {"token starting in column 41 is read", std::string(39, ' ') + " B\n", {{"B", 1}}},
        {"token may start up to column 120", "A" + std::string(118, ' ') + "B\n", {{"A", 1}, {"B", 1}}},
        {"columns after 120 are not read", "A" + std::string(119, ' ') + "B\nC\n", {{"A", 1}, {"C", 2}}},
        {"token without a blank is cut at column 40",
         std::string(36, '0') + "1234" + std::string(87, '5') + "\nC\n",
         {{std::string(20, '0'), 1}, {"C", 2}}},
        {"token after column 40 without a blank ends at column 120",
         "A" + std::string(49, ' ') + digits70 + "999\nC\n",
         {{"A", 1}, {std::string(20, '0'), 1}, {"C", 2}}},
    };
    for (const Case& c : cases) {
        Bench b(c.input);
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            ask(b.state(), TK_ANY);
            std::string t = b.state().TTOKEN;
            // For a token of blanks only, find_last_not_of gives npos, and adding 1 wraps to 0, so
            // the whole string is erased as it should be.
            t.erase(t.find_last_not_of(' ') + 1);
            EXPECT_EQ(c.calls[i].ttoken, t) << c.label << ", call " << i + 1;
            // The count is a running total, so an unchanged number means that the token came from
            // the line already read.
            EXPECT_EQ(c.calls[i].prompts, prompts(b)) << c.label << ", call " << i + 1;
        }
    }
}

// TTOKEN shows only the first twenty characters, here often just zeros, so the value is what
// proves where a long token was cut. With 36 zeros before 1234 the digits end in column 40 and
// give 1234; one more column would have brought in a 5.
TEST(Identi, LongTokensAreConvertedWhole) {
    struct Case {
        const char* label;
        std::string typed;
        // First and last column of the token, counted from 1. Sevens that start in column 40 are
        // cut in that same column, which leaves the single digit 7.
        int16_t ib, ie, ival;
    } cases[] = {
        {"cut at column 40", std::string(36, '0') + "1234" + std::string(87, '5'), 1, 40, 1234},
        {"starting at column 40", std::string(39, ' ') + std::string(88, '7'), 40, 40, 7},
        {"after column 40, to column 120", std::string(50, ' ') + std::string(66, '0') + "1234" + "999", 51,
         120, 1234},
    };
    for (const auto& c : cases) {
        Bench b(c.typed);
        const Got g = ask(b.state(), TK_ANY);
        EXPECT_EQ(TK_INTEGER, g.itype) << c.label;
        EXPECT_EQ(c.ival, g.ival) << c.label;
        EXPECT_EQ(c.ib, b.state().IB) << c.label;
        EXPECT_EQ(c.ie, b.state().IE) << c.label;
    }
}

// The end of input reaches the caller as a ProgramEnd exception with EXIT_NORMAL. The prompt is
// written before the read is tried, so the transcript holds one last prompt in front of the
// closing message, and two blank lines make three prompts in all.
TEST(Identi, EndOfInputEndsTheRun) {
    struct Case {
        const char* label;
        const char* input;
        int calls;  // calls that get a token first
        const char* out;
    } cases[] = {
        {"nothing typed", "", 0, "I>\nEND OF INPUT.  GRAVO SESSION HAS BEEN ENDED.\n"},
        {"after the last line", "12\n", 1, "I>12\nI>\nEND OF INPUT.  GRAVO SESSION HAS BEEN ENDED.\n"},
        {"after blank lines", "\n\n", 0, "I>\nI>\nI>\nEND OF INPUT.  GRAVO SESSION HAS BEEN ENDED.\n"},
    };
    for (const auto& c : cases) {
        Bench b(c.input);
        for (int i = 0; i < c.calls; ++i) ask(b.state(), TK_ANY);
        try {
            ask(b.state(), TK_ANY);
            // ADD_FAILURE records the error and goes on, so the transcript check and the remaining
            // rows still run; FAIL would leave the test here.
            ADD_FAILURE() << c.label << ": the run did not end";
        } catch (const ProgramEnd& e) {
            EXPECT_EQ(EXIT_NORMAL, e.status) << c.label;
        }
        EXPECT_EQ(c.out, b.out()) << c.label;
    }
}

}  // namespace
}  // namespace gravo
