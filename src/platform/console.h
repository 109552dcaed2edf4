// The console: typed lines in, records with carriage control out.
// Every dialogue of GRAVO talks through this interface; the program binds it to
// standard input and output, and the tests bind it to strings.
#pragma once

#include <iosfwd>
#include <string>

namespace gravo {

// A record as the device shows it: the carriage control acted upon and
// dropped, " " a new line, "0" an empty line first, "1" a new page (form
// feed), "+" overprint (carriage return); with endLine the line is ended.
// The console and the printer both write records through it.
std::string carriage(const std::string& rec, bool endLine = true);

class Console {
public:
    virtual ~Console() = default;

    // Reads one typed line, its tabs turned into blanks, cut to 127
    // characters. False at end of input.
    bool readLine(std::string& line);

    // Writes one record. Its first character is the carriage control: " " a new
    // line, "0" an empty line first, "1" a new page (form feed), "+" overprint
    // (carriage return). With endLine false the cursor stays after the record,
    // as after the prompt " I>"; the next record then starts a new line unless
    // a typed line was read in between.
    void record(const std::string& rec, bool endLine = true);

    // Whether any write to the device failed, so that the user did not see
    // the whole session.
    bool lost() const { return lost_; }

protected:
    // Raw access to the device.
    virtual bool getLine(std::string& line) = 0;
    virtual void put(const std::string& text) = 0;
    // Whether a line read is written back (input that is not a terminal).
    virtual bool echoes() const = 0;
    // Called by the device when a write to it failed.
    void noteLost() { lost_ = true; }

private:
    bool midLine_ = false;  // the last record left the cursor after itself
    bool lost_ = false;     // a write to the device failed
};

// A console over two streams. With echo set, every line read is written back
// with a newline, so that a piped session reads like a terminal session.
class StreamConsole : public Console {
public:
    StreamConsole(std::istream& in, std::ostream& out, bool echo);
    // Sends out what is still buffered; false when anything written to the
    // stream, now or before, failed to go out.
    bool flush();

protected:
    bool getLine(std::string& line) override;
    void put(const std::string& text) override;
    bool echoes() const override { return echo_; }

private:
    std::istream& in_;
    std::ostream& out_;
    bool echo_;
};

// A console over two open file descriptors, as the program runs on standard
// input and output: lines are read through a buffer of its own and what is
// written is kept until a line is read, the buffer is full or flush() is
// called, as a buffered stream does, without a stream's set-up at start.
// With echo set, every line read is written back with a newline. Once a
// write has failed nothing more is sent, as a failed stream sends nothing.
class DescriptorConsole : public Console {
public:
    DescriptorConsole(int in, int out, bool echo);
    // Sends out what is still kept; false when anything written, now or
    // before, failed to go out.
    bool flush();

protected:
    bool getLine(std::string& line) override;
    void put(const std::string& text) override;
    bool echoes() const override { return echo_; }

private:
    bool fill();

    int in_;
    int out_;
    bool echo_;
    std::string pending_;  // written and not yet sent
    char buf_[4096];       // read and not yet taken, from next_ to end_
    std::size_t next_ = 0;
    std::size_t end_ = 0;
    bool ended_ = false;  // the input is at its end, or a read failed
};

}  // namespace gravo
