// The questions every command asks, written once: the next token as a small
// result, a word tested without costing input, the rest of a typed line thrown
// away, a whole console line, and the YES/NO confirmation. HALT, TITLE, STORE,
// RUN, the editing commands, LIST and BATCH all ask through these.
//
// The shape of a dialogue of several questions. RUN, ADD and REVISE ask one
// question after another, and ERROR takes back the previous answer. Such a
// dialogue names its questions in an enum class and runs one loop over them;
// each question is one routine that asks, reads the answer, and says which
// question comes next:
//
//     enum class Step { TYPE, CRITERIA, PEAKING, DONE, CANCELLED };
//
//     Step step = Step::TYPE;
//     while (step != Step::DONE && step != Step::CANCELLED) {
//         switch (step) {
//         case Step::TYPE:     step = askType(s, work); break;     // ERROR: CANCELLED
//         case Step::CRITERIA: step = askCriteria(s, work); break; // ERROR: TYPE
//         case Step::PEAKING:  step = askPeaking(s, work); break;  // ERROR: CRITERIA
//         default: break;
//         }
//     }
//     if (step == Step::CANCELLED) { ...restore the copy taken at the start... }
//
// A step goes on (returns the next step), goes back one on ERROR (returns the
// previous step), asks again (returns itself, after discarding the rest of the
// line when the answer was refused), or ends the dialogue (DONE or
// CANCELLED). Every transition of a question is thus in its own routine, and
// what CANCEL must undo is undone in one place, after the loop.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/state.h"
#include "input/identi.h"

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
Token GETTOK(State& s, int16_t KIND = TK_ANY);

// MATCH as a result: ok() when the pending or next token is WORD, or of the
// kind that a code such as "RE=?" names. A refused token costs no input.
Token TRYTOK(State& s, const std::string& WORD);

// Throws away the rest of the typed line, with any token pending in it.
void DISCRD(State& s);

// Reads one whole console line, not through the token reader, cut or padded
// with blanks to WIDTH characters. Ends the run when console input is
// exhausted.
std::string RDLINE(State& s, std::size_t WIDTH);

// A confirmation. Writes the question (ASK), reads one answer, and returns
// true for one of YES, false for one of NO. Any other answer writes RETRY
// (when not empty), discards the rest of the line and asks again, question
// and all.
bool CONFRM(State& s, const std::function<void()>& ASK, const std::vector<std::string>& NO = {"NO  "},
            const std::vector<std::string>& YES = {"YES "}, const std::string& RETRY = "");

}  // namespace gravo
