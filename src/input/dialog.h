// The questions every command asks, written once: the next token as a small
// result, a word tested without costing input, the rest of a typed line thrown
// away, a whole console line, and the YES/NO confirmation. HALT, TITLE, STORE,
// RUN, the editing commands, LIST and BATCH all ask through these.
//
// The shape of a dialogue of several questions. RUN, ADD, REVISE, the bulk
// changes and LIST's choice of conduits ask one question after another, and
// ERROR takes back the previous answer. Such a dialogue names its questions
// in an enum class; each question is one routine that asks, reads the answer
// and says what comes next: a step (the following one, the previous one, or
// itself again after discarding the rest of a refused line) or the end, DONE
// or CANCELLED. One switch, without a default, hands each step to its
// routine, and runDialogue runs the one loop:
//
//     enum class Step { TYPE, CRITERIA, PEAKING };
//
//     Next<Step> ask(State& s, Work& w, Step step) {
//         switch (step) {
//             case Step::TYPE: return askType(s, w);          // ERROR: End::CANCELLED
//             case Step::CRITERIA: return askCriteria(s, w);  // ERROR: Step::TYPE
//             case Step::PEAKING: return askPeaking(s, w);    // ERROR: Step::CRITERIA
//         }
//         return End::CANCELLED;  // not reached
//     }
//
//     if (runDialogue(Step::TYPE, [&](Step step) { return ask(s, w, step); }) == End::CANCELLED)
//         ...restore the copy taken at the start...
//
// Every transition of a question is thus in its own routine, a step that the
// switch leaves out is a compiler warning (and so an error) rather than a
// loop that spins for ever, and what CANCEL must undo is undone in one place,
// after the loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/state.h"
#include "input/token_reader.h"

namespace gravo {

// What the token reader delivered for one question.
struct Token {
    int16_t kind = TK_REFUSED;  // ITYPE: the kind found; TK_REFUSED when refused
    int16_t ival = 0;           // integer value (keyword code, truncated number)
    Cell value;                 // the number as a real, or the first four characters

    bool ok() const { return kind != TK_REFUSED; }
    // Whether the token's first four characters are WORD ("YES ", "CANC").
    bool is(const std::string& word) const { return value.w == word; }
    float real() const { return value.r; }
};

// The next token, if it is of the kind asked (TK_ANY takes every token). A
// refused token stays pending for the next question.
Token readToken(State& s, int16_t KIND = TK_ANY);

// MATCH as a result: ok() when the pending or next token is WORD, or of the
// kind that a code such as "RE=?" names. A refused token costs no input.
Token tryToken(State& s, const std::string& WORD);

// Throws away the rest of the typed line, with any token pending in it.
void discardLine(State& s);

// Reads one whole console line, not through the token reader, cut or padded
// with blanks to WIDTH characters. Ends the run when console input is
// exhausted.
std::string readTypedLine(State& s, std::size_t WIDTH);

// A confirmation. Writes the question (ASK), reads one answer, and returns
// true for one of YES, false for one of NO. Any other answer writes RETRY
// (when not empty), discards the rest of the line and asks again, question
// and all.
bool askYesNo(State& s, const std::function<void()>& ASK, const std::vector<std::string>& NO = {"NO  "},
              const std::vector<std::string>& YES = {"YES "}, const std::string& RETRY = "");

// The prompt for the dimensions of a cross-section that has COUNT of them:
// the diameter (1), the rise and span (2), or the rise, span and bottom (3).
// ADD and REVISE's XSEC ask it.
void dimensionPrompt(State& s, int count);

// How a dialogue of several questions ended.
enum class End { DONE, CANCELLED };

// What a step of a dialogue says comes next: another step, or the end. Both
// constructors are implicit, so that a step routine returns a Step or an End
// alike.
template <class Step>
class Next {
public:
    Next(Step step) : step_(step) {}
    Next(End end) : ended_(true), end_(end) {}

    bool ended() const { return ended_; }
    Step step() const { return step_; }
    End end() const { return end_; }

private:
    Step step_{};
    bool ended_ = false;
    End end_ = End::DONE;
};

// Runs a dialogue from step FIRST until a step ends it, and says how it
// ended. ASK(step) asks the question of STEP and returns what comes next.
template <class Step, class Ask>
End runDialogue(Step first, Ask ask) {
    Next<Step> next = first;
    while (!next.ended()) next = ask(next.step());
    return next.end();
}

}  // namespace gravo
