// Lines as GRAVO takes them from the console and from a data file: of bounded
// length, whatever the input holds, and with tabs turned into blanks.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iosfwd>
#include <string>

namespace gravo {

// Reads the next line of IN without its line end, keeping at most its first
// KEEP characters and passing over the rest, so that a line with no end (a
// device of zeros, a binary file) never fills the memory. False when IN is at
// its end before the line's first character.
bool readBoundedLine(std::istream& in, std::string& line, std::size_t keep);

// Takes a line's piece out of a read buffer, [FROM, FROM + LEFT): the
// characters up to the first line end, or all of them when there is none,
// appended to LINE while it holds fewer than KEEP. Returns how many were
// passed over, the line end not counted, and sets ENDED when the line end
// was found, so that a reader moves past it and a line that goes on past the
// buffer is continued from the next fill.
inline std::size_t takeLinePiece(const char* from, std::size_t left, std::string& line, std::size_t keep,
                                 bool& ended) {
    const char* nl = static_cast<const char*>(std::memchr(from, '\n', left));
    const std::size_t n = nl ? static_cast<std::size_t>(nl - from) : left;
    if (line.size() < keep) line.append(from, std::min(n, keep - line.size()));
    ended = nl != nullptr;
    return n;
}

// Replaces each tab by the blanks that reach the next multiple of 8 columns,
// as a terminal shows it, so that a tab-indented card or answer is judged by
// the columns it appears to fill. A line without a tab, as nearly every line
// is, is known to be one by a single search, without a call.
void expandAllTabs(std::string& line);
inline void expandTabs(std::string& line) {
    if (line.find('\t') != std::string::npos) expandAllTabs(line);
}

// Turns every control character (below code 32, and DEL) into a blank. A
// title is shown on the console, where such a character would move the
// cursor or beep, and a carriage return at its end would be read back from a
// stored file as the end of its line.
void blankControls(std::string& text);

}  // namespace gravo
