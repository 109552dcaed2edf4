// Carriage control, and line reading for every console implementation.
#include "platform/console.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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

namespace {
// What is kept of the output before it is sent without waiting for a read.
constexpr std::size_t kOutputKeep = 8192;
}  // namespace

DescriptorConsole::DescriptorConsole(int in, int out, bool echo) : in_(in), out_(out), echo_(echo) {}

bool DescriptorConsole::flush() {
    std::size_t done = 0;
    while (!lost() && done < pending_.size()) {
        const ssize_t n = ::write(out_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            noteLost();
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    pending_.clear();
    return !lost();
}

void DescriptorConsole::put(const std::string& text) {
    if (lost()) return;
    pending_ += text;
    if (pending_.size() >= kOutputKeep) flush();
}

bool DescriptorConsole::fill() {
    if (ended_) return false;
    ssize_t n;
    do n = ::read(in_, buf_, sizeof buf_);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
        ended_ = true;
        return false;
    }
    next_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
}

// As readBoundedLine takes a line from a stream: up to its end or the end of
// the input, its first kKeptTypedLine characters kept; false when the input
// ends before the line's first character, and at every read after the input
// has ended, as a stream at its end reads nothing more.
bool DescriptorConsole::getLine(std::string& line) {
    flush();
    line.clear();
    if (ended_ && next_ == end_) return false;
    bool any = false;
    for (;;) {
        if (next_ == end_ && !fill()) return any;
        any = true;
        bool ended = false;
        next_ += takeLinePiece(buf_ + next_, end_ - next_, line, kKeptTypedLine, ended);
        if (ended) {
            ++next_;
            return true;
        }
    }
}

}  // namespace gravo
