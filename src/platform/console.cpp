// Carriage control, and line reading for every console implementation.
#include "platform/console.h"

#include <istream>
#include <ostream>

#include "platform/lines.h"

namespace gravo {

namespace {
constexpr std::size_t kMaxTypedLine = 127;
// What is kept of a longer line before it is cut: room for the line end's
// carriage return and for the tabs that widen when they become blanks.
constexpr std::size_t kKeptTypedLine = kMaxTypedLine + 8;
}  // namespace

bool Console::readLine(std::string& line) {
    line.clear();
    if (!getLine(line)) {
        // End the prompt's line so that whatever follows starts afresh.
        if (midLine_) put("\n");
        midLine_ = false;
        return false;
    }
    if (line.size() > kKeptTypedLine) line.resize(kKeptTypedLine);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    expandTabs(line);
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
    // A record starts its own line even when the prompt before it is still
    // open, as when the answer was typed ahead and no line was read between;
    // only an overprint goes back over the open line.
    if (midLine_ && (rec.empty() || rec[0] != '+')) put("\n");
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
    return readBoundedLine(in_, line, kKeptTypedLine);
}

void StreamConsole::put(const std::string& text) {
    out_ << text;
    if (!out_) noteLost();
}

}  // namespace gravo
