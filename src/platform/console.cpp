// Carriage control, and line reading for every console implementation.
#include "platform/console.h"

#include <istream>
#include <ostream>

namespace gravo {

namespace {
constexpr std::size_t kMaxTypedLine = 127;
}

bool Console::readLine(std::string& line) {
    line.clear();
    if (!getLine(line)) {
        // End the prompt's line so that whatever follows starts afresh.
        if (midLine_) put("\n");
        midLine_ = false;
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kMaxTypedLine) line.resize(kMaxTypedLine);
    if (echoes()) put(line + "\n");
    midLine_ = false;
    return true;
}

std::string carriage(const std::string& rec, bool endLine) {
    std::string text;
    char control = rec.empty() ? ' ' : rec[0];
    switch (control) {
        case '0':
            text = "\n";
            break;
        case '1':
            text = "\f";
            break;
        case '+':
            text = "\r";
            break;
        default:
            break;
    }
    if (!rec.empty()) text.append(rec, 1, std::string::npos);
    if (endLine) text += "\n";
    return text;
}

void Console::record(const std::string& rec, bool endLine) {
    put(carriage(rec, endLine));
    midLine_ = !endLine;
}

StreamConsole::StreamConsole(std::istream& in, std::ostream& out, bool echo)
    : in_(in), out_(out), echo_(echo) {}

bool StreamConsole::flush() {
    // A buffered write fails only when the buffer goes out.
    out_.flush();
    if (!out_) noteLost();
    return !lost();
}

bool StreamConsole::getLine(std::string& line) {
    flush();
    return static_cast<bool>(std::getline(in_, line));
}

void StreamConsole::put(const std::string& text) {
    out_ << text;
    if (!out_) noteLost();
}

}  // namespace gravo
