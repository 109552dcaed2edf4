// What the data-file reader takes from a card, in one place for the reader
// and for the editing commands: a manhole name or a Manning coefficient that
// the commands accept must be read back from a stored file as itself.
#pragma once

#include <cstdint>
#include <string>

namespace gravo {

// The eleven section keywords, four characters each, in the order of the
// codes below. The first field of a card that begins with one of them makes
// the card a section card.
inline const std::string SECTION_KEYS = "INFIMANNFLPCPEAKTYPECONDREDEFCAPFDEPSUBSSLOP";
enum : int16_t { S_INFI = 1, S_MANN, S_FLPC, S_PEAK, S_TYPE, S_COND, S_REDE, S_FCAP, S_FDEP, S_SUBS, S_SLOP };

// The card of populations that follows a table PEAK card, known by the same
// four characters.
inline const std::string POPU_KEY = "POPU";

// Whether a field whose first four characters (blank-padded) are WORD would
// be read as a card keyword. A manhole named so could not be stored: its
// conduit's first card would be read back as that section card.
inline bool beginsLikeCard(const std::string& word) {
    const std::string w = (word + "    ").substr(0, 4);
    if (w == POPU_KEY) return true;
    for (std::size_t k = 0; k < SECTION_KEYS.size(); k += 4)
        if (SECTION_KEYS.compare(k, 4, w) == 0) return true;
    return false;
}

// Whether V is read from a conduit card as a Manning coefficient: above 0
// and at most 0.08. Any other number there is a length or is refused.
inline bool manningReadsBack(float v) {
    return v > 0.0f && v <= 0.08f;
}

}  // namespace gravo
