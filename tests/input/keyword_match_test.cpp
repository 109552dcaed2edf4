// Questions about the next answer: MATCH answers one and costs no input when
// false, WHICH takes the first matching word and leaves an unmatched answer
// pending, and the ordinal suffix follows the last digit of a number.
#include "input/keyword_match.h"

#include <gtest/gtest.h>

#include "input/token_reader.h"
#include "support/session.h"

namespace gravo {
namespace {

using test::Bench;

// A literal word and a kind code report different things for the same answer: CANCEL matched
// against CANC leaves ival at 0, while LA=? returns the keyword's code, 10. RE=? accepts an
// integer as well, and 12.5 taken as a real also gives its whole part, 12. A false answer gives 0,
// 0.0 and a blank word.
TEST(Match, AnswersOneQuestionAboutTheNextToken) {
    struct Case {
        const char* label;
        const char* typed;
        const char* word;
        bool matched;
        int16_t ival;
        float r;
        const char* w;
    } cases[] = {
        {"integer as a real", "12", "RE=?", true, 12, 12.0f, "    "},
        {"real as a real", "12.5", "RE=?", true, 12, 12.5f, "    "},
        {"real is no integer", "12.5", "FI=?", false, 0, 0.0f, "    "},
        {"negative integer", "-7", "FI=?", true, -7, -7.0f, "    "},
        {"literal word", "YES", "YES ", true, 0, 0.0f, "YES "},
        {"longer answer differs in four characters", "YESSIR", "YES ", false, 0, 0.0f, "    "},
        {"shorter answer", "Y", "YES ", false, 0, 0.0f, "    "},
        {"literal word that is a keyword", "CANCEL", "CANC", true, 0, 0.0f, "CANC"},
        {"any keyword", "CANC", "LA=?", true, 10, 0.0f, "CANC"},
        {"name is no keyword", "ABC", "LA=?", false, 0, 0.0f, "    "},
        {"digit pair", "1000,5000", "PO=?", true, 1000, 1000.0f, "    "},
        {"name", "ABC", "RN=?", true, 0, 0.0f, "ABC "},
        {"manhole name that is a keyword is no name", "ROOT1", "RN=?", false, 0, 0.0f, "    "},
        {"kind code is not a literal", "RE=?", "RE=?", false, 0, 0.0f, "    "},
    };
    for (const auto& c : cases) {
        Bench b(c.typed);
        // Starting from 99 makes the zeros expected of a false answer prove that MATCH cleared its
        // outputs and did not just leave them alone.
        int16_t ival = 99;
        Cell value;
        value.r = 99.0f;
        EXPECT_EQ(c.matched, MATCH(b.state(), c.word, ival, value)) << c.label;
        EXPECT_EQ(c.ival, ival) << c.label;
        EXPECT_EQ(c.r, value.r) << c.label;
        EXPECT_EQ(c.w, value.w) << c.label;
    }
}

// Two questions turn 12.5 down before the third takes it. The single prompt in the transcript
// shows that all three looked at the same typed token.
TEST(Match, FalseAnswerCostsNoInput) {
    Bench b("12.5\n");
    int16_t ival = 0;
    Cell value;
    EXPECT_FALSE(MATCH(b.state(), "FI=?", ival, value));
    EXPECT_FALSE(MATCH(b.state(), "CANC", ival, value));
    EXPECT_TRUE(MATCH(b.state(), "RE=?", ival, value));
    EXPECT_EQ(12.5f, value.r);
    EXPECT_EQ("I>12.5\n", b.out());
}

// The bounds count from 1 and include both ends, and the index is the position in the whole table,
// not the distance from the first bound; 0 means no match. A range of 0 to 10 over three entries
// still finds YES at 3. The answer 5 fits both RE=? and FI=?, so the order of the table decides.
TEST(Which, FindsTheFirstEntryThatMatches) {
    const std::vector<std::string> answers = {"ERRO", "CANC", "YES "};
    const std::vector<std::string> numbers = {"RE=?", "FI=?"};
    struct Case {
        const char* label;
        const std::vector<std::string>& table;
        const char* typed;
        int16_t first, last, index;
    } cases[] = {
        {"second entry", answers, "CANCEL", 1, 3, 2},
        {"no entry", answers, "MAYBE", 1, 3, 0},
        {"earlier entry wins", numbers, "5", 1, 2, 1},
        {"entries before IFIRST are not tried", answers, "ERROR", 2, 3, 0},
        {"entries after ILAST are not tried", answers, "YES", 1, 2, 0},
        {"range beyond the table", answers, "YES", 0, 10, 3},
    };
    for (const auto& c : cases) {
        Bench b(c.typed);
        int16_t index = 99;
        WHICH(b.state(), c.table, c.first, c.last, index);
        EXPECT_EQ(c.index, index) << c.label;
    }
}

// After three failed comparisons IDENTI still gets the word, as a name cut to four characters, and
// no second prompt appears.
TEST(Which, UnmatchedAnswerStaysPending) {
    Bench b("MAYBE\n");
    int16_t index = 99, ival = 0, itype = 0;
    Cell value;
    WHICH(b.state(), {"ERRO", "CANC", "YES "}, 1, 3, index);
    EXPECT_EQ(0, index);
    IDENTI(b.state(), ival, value, TK_ANY, itype);
    EXPECT_EQ(TK_NAME, itype);
    EXPECT_EQ("MAYB", value.w);
    EXPECT_EQ("I>MAYBE\n", b.out());
}

// The last digit alone decides, so 11 gives ST and 112 gives ND, with no exception for the teens.
// Zero and the negative numbers tried here get TH, and the result is padded to four characters.
TEST(Suffix, FollowsTheLastDigit) {
    struct Case {
        int n;
        const char* suffix;
    } cases[] = {
        {1, "ST  "},  {2, "ND  "},  {3, "RD  "},   {4, "TH  "}, {10, "TH  "}, {11, "ST  "}, {12, "ND  "},
        {13, "RD  "}, {21, "ST  "}, {112, "ND  "}, {0, "TH  "}, {-1, "TH  "}, {-3, "TH  "},
    };
    for (const auto& c : cases) EXPECT_EQ(c.suffix, SUFFIX(c.n)) << c.n;
}

}  // namespace
}  // namespace gravo
