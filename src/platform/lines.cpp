// Bounded line reading and tab expansion, shared by the console and the files.
#include "platform/lines.h"

#include <istream>
#include <streambuf>

namespace gravo {

bool readBoundedLine(std::istream& in, std::string& line, std::size_t keep) {
    line.clear();
    std::streambuf* buf = in.rdbuf();
    if (!in.good() || buf == nullptr) {
        in.setstate(std::ios::failbit);
        return false;
    }
    using Traits = std::streambuf::traits_type;
    // Reading from the buffer leaves the stream's own state alone, so this function sets the end
    // and fail bits itself.
    Traits::int_type c = buf->sbumpc();
    if (Traits::eq_int_type(c, Traits::eof())) {
        in.setstate(std::ios::eofbit | std::ios::failbit);
        return false;
    }
    // Characters past KEEP are still consumed, so the next call starts on the next line.
    while (!Traits::eq_int_type(c, Traits::eof()) && Traits::to_char_type(c) != '\n') {
        if (line.size() < keep) line.push_back(Traits::to_char_type(c));
        c = buf->sbumpc();
    }
    // A last line without a line end still counts as read; the next call then fails at the good()
    // test.
    if (Traits::eq_int_type(c, Traits::eof())) in.setstate(std::ios::eofbit);
    return true;
}

void expandAllTabs(std::string& line) {
    std::string out;
    out.reserve(line.size() + 8);
    for (char c : line) {
        // The size of OUT is the current column: after "ab" a tab adds 8 - 2 = 6 blanks, at column
        // 8 a full 8.
        if (c == '\t')
            out.append(8 - out.size() % 8, ' ');
        else
            out.push_back(c);
    }
    line.swap(out);
}

void blankControls(std::string& text) {
    for (char& c : text) {
        // Where char is signed, bytes from 128 up would otherwise compare below 32 and be blanked.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127) c = ' ';
    }
}

}  // namespace gravo
