// The shared questions: tokens as results, the confirmation with its cancel
// words and retry text, whole-line reads, and the driver of a dialogue's
// steps.
#include "input/dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/finish.h"
#include "core/output.h"
#include "support/session.h"

namespace gravo {
namespace {

using test::Bench;

TEST(ReadToken, ARefusedTokenStaysForTheNextQuestion) {
    Bench b("MH12 12.5\n");
    State& s = b.state();
    EXPECT_FALSE(readToken(s, TK_REAL).ok());
    const Token name = readToken(s, TK_NAME);
    ASSERT_TRUE(name.ok());
    EXPECT_EQ(s.TNAME, "    MH12");
    const Token real = readToken(s, TK_REAL);
    EXPECT_EQ(real.kind, TK_REAL);
    EXPECT_FLOAT_EQ(real.real(), 12.5f);
    EXPECT_EQ(real.ival, 12);
}

TEST(TryToken, AWordOrAKindCodeCostsNoInputWhenItFails) {
    Bench b("12 CANCEL\n");
    State& s = b.state();
    EXPECT_FALSE(tryToken(s, "CANC").ok());
    const Token n = tryToken(s, "RE=?");
    ASSERT_TRUE(n.ok());
    EXPECT_FLOAT_EQ(n.real(), 12.0f);
    EXPECT_TRUE(tryToken(s, "CANC").ok());
}

TEST(DiscardLine, DropsThePendingTokenWithItsLine) {
    Bench b("MAYBE LATER\nYES\n");
    State& s = b.state();
    EXPECT_FALSE(tryToken(s, "YES ").ok());
    discardLine(s);
    EXPECT_TRUE(tryToken(s, "YES ").ok());
}

TEST(AskYesNo, AnswersAndRetries) {
    struct Case {
        const char* label;
        const char* typed;
        bool want;
        int questions;  // how often the question was written
        int retries;    // how often the retry text was written
    };
    const Case cases[] = {
        {"YES at once", "YES\n", true, 1, 0},
        {"NO at once", "NO\n", false, 1, 0},
        {"a cancel word counts as NO", "CANCEL\n", false, 1, 0},
        {"a second yes word", "Y\n", true, 1, 0},
        {"other answers ask again, the rest of their line thrown away", "MAYBE YES\nYESSIR\nNO\n", false, 3,
         2},
    };
    for (const Case& c : cases) {
        Bench b(c.typed);
        State& s = b.state();
        int questions = 0;
        const bool got = askYesNo(
            s,
            [&] {
                ++questions;
                say(s, " Q?");
            },
            {"NO  ", "CANC"}, {"YES ", "Y   "}, " AGAIN!");
        EXPECT_EQ(got, c.want) << c.label;
        EXPECT_EQ(questions, c.questions) << c.label;
        int retries = 0;
        for (std::size_t p = b.out().find("AGAIN!"); p != std::string::npos;
             p = b.out().find("AGAIN!", p + 1))
            ++retries;
        EXPECT_EQ(retries, c.retries) << c.label;
    }
}

TEST(ReadTypedLine, ReadsAWholeLinePastPendingTokens) {
    Bench b("TITLE NEW PLANT\n  A LONG TITLE, WITH COMMAS\n");
    State& s = b.state();
    ASSERT_TRUE(tryToken(s, "TITL").ok());
    EXPECT_EQ(readTypedLine(s, 30), "  A LONG TITLE, WITH COMMAS   ");
    // The words typed after TITLE are still there for the token reader.
    EXPECT_TRUE(tryToken(s, "NEW ").ok());
}

TEST(ReadTypedLine, EndOfInputEndsTheRunNormally) {
    Bench b("");
    State& s = b.state();
    try {
        readTypedLine(s, 20);
        FAIL() << "the run went on";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, EXIT_NORMAL);
    }
    EXPECT_NE(b.out().find("END OF INPUT.  GRAVO SESSION HAS BEEN ENDED."), std::string::npos);
}

// A dialogue of three questions whose answers are given up front: each step
// takes the next answer and goes on, goes back, asks again or ends.
enum class Q { FIRST, SECOND, THIRD };

TEST(RunDialogue, FollowsEachStepToTheEnd) {
    struct Case {
        const char* label;
        std::string answers;  // one a step: n next, b back, a again, d done, c cancelled
        std::vector<Q> asked;
        End end;
    };
    const Case cases[] = {
        {"straight through", "nnd", {Q::FIRST, Q::SECOND, Q::THIRD}, End::DONE},
        {"back and again",
         "nbnanc",
         {Q::FIRST, Q::SECOND, Q::FIRST, Q::SECOND, Q::SECOND, Q::THIRD},
         End::CANCELLED},
        {"ended by the first step", "c", {Q::FIRST}, End::CANCELLED},
    };
    for (const Case& c : cases) {
        std::vector<Q> asked;
        std::size_t i = 0;
        const End end = runDialogue(Q::FIRST, [&](Q step) -> Next<Q> {
            asked.push_back(step);
            const int n = static_cast<int>(step);
            switch (c.answers.at(i++)) {
                case 'n':
                    return static_cast<Q>(n + 1);
                case 'b':
                    return static_cast<Q>(n - 1);
                case 'a':
                    return step;
                case 'd':
                    return End::DONE;
                default:
                    return End::CANCELLED;
            }
        });
        EXPECT_EQ(end, c.end) << c.label;
        EXPECT_EQ(asked, c.asked) << c.label;
        EXPECT_EQ(i, c.answers.size()) << c.label << ": every answer taken, none after the end";
    }
}

}  // namespace
}  // namespace gravo
