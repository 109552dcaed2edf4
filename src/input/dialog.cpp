// The questions every command asks; see dialog.h.
#include "input/dialog.h"

#include <algorithm>

#include "core/finish.h"
#include "core/output.h"
#include "input/sufwhich.h"

namespace gravo {

namespace {
bool oneOf(const Token& t, const std::vector<std::string>& words) {
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return t.is(w); });
}
}  // namespace

Token GETTOK(State& s, int16_t KIND) {
    Token t;
    IDENTI(s, t.ival, t.value, KIND, t.kind);
    return t;
}

Token TRYTOK(State& s, const std::string& WORD) {
    Token t;
    if (MATCH(s, WORD, t.ival, t.value)) t.kind = s.TKIND;
    return t;
}

void DISCRD(State& s) {
    Token t;
    IDENTI(s, t.ival, t.value, TK_DISCARD, t.kind);
}

std::string RDLINE(State& s, std::size_t WIDTH) {
    std::string line;
    if (!s.con.readLine(line)) ENDINP(s);
    line.resize(WIDTH, ' ');
    return line;
}

bool CONFRM(State& s, const std::function<void()>& ASK, const std::vector<std::string>& NO,
            const std::vector<std::string>& YES, const std::string& RETRY) {
    for (;;) {
        ASK();
        const Token t = GETTOK(s);
        if (oneOf(t, YES)) return true;
        if (oneOf(t, NO)) return false;
        if (!RETRY.empty()) SAY(s, RETRY);
        DISCRD(s);
    }
}

void dimensionPrompt(State& s, int count) {
    if (count == 1)
        SAY(s, " INPUT THE DIAMETER FOR THIS CONDUIT.");
    else if (count == 2)
        SAY(s, " INDICATE THE RISE AND SPAN FOR THIS CONDUIT.");
    else
        SAY(s, " INDICATE THE RISE, SPAN AND BOTTOM FOR THIS CONDUIT.");
}

}  // namespace gravo
