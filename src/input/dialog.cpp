// The questions every command asks; see dialog.h.
#include "input/dialog.h"

#include <algorithm>

#include "core/finish.h"
#include "core/output.h"
#include "input/keyword_match.h"

namespace gravo {

namespace {
// Words are compared whole with the token's four characters, so each must be padded to four with
// blanks, as "NO  " is; an empty list matches nothing.
bool oneOf(const Token& t, const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return t.is(w); });
}
}  // namespace

Token readToken(State& s, int16_t KIND) {
    Token t;
    IDENTI(s, t.ival, t.value, KIND, t.kind);
    return t;
}

Token tryToken(State& s, const std::string& WORD) {
    Token t;
    // The kind is set on a match alone; otherwise it keeps its initial TK_REFUSED, which is how
    // ok() reports the failure.
    if (MATCH(s, WORD, t.ival, t.value)) t.kind = s.TKIND;
    return t;
}

void discardLine(State& s) {
    Token t;
    IDENTI(s, t.ival, t.value, TK_DISCARD, t.kind);
}

std::string readTypedLine(State& s, std::size_t WIDTH) {
    std::string line;
    if (!s.con.readLine(line)) endOfInput(s);
    line.resize(WIDTH, ' ');
    return line;
}

bool askYesNo(State& s, const std::function<void()>& ASK, const std::vector<std::string>& NO,
              const std::vector<std::string>& YES, const std::string& RETRY) {
    for (;;) {
        ASK();
        const Token t = readToken(s);
        // YES is tested first, so a word in both lists counts as yes.
        if (oneOf(t, YES)) return true;
        if (oneOf(t, NO)) return false;
        if (!RETRY.empty()) say(s, RETRY);
        // Without this, words left on the refused line would answer the repeated question.
        discardLine(s);
    }
}

// Any count other than 1 or 2, even 0, gets the three-dimension prompt.
void dimensionPrompt(State& s, int count) {
    if (count == 1)
        say(s, " INPUT THE DIAMETER FOR THIS CONDUIT.");
    else if (count == 2)
        say(s, " INDICATE THE RISE AND SPAN FOR THIS CONDUIT.");
    else
        say(s, " INDICATE THE RISE, SPAN AND BOTTOM FOR THIS CONDUIT.");
}

}  // namespace gravo
