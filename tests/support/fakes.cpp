/*
 * Implements the in-memory file system, line sink, console and printer that tests run against.
 * Readers and writers hold a reference to the MemoryFiles that made them, so they must not outlive
 * it; through it they share the file map, the log and the fault counters. A writer gathers text
 * privately and replaces the stored file only on commit, while a reader works from the text as it
 * stood at opening.
 */
#include "support/fakes.h"

#include <algorithm>
#include <fstream>

namespace gravo::test {

class MemoryFiles::In : public InFile {
public:
    // The lookup would create an empty entry for an unknown name, so openRead checks that the file
    // exists first.
    In(MemoryFiles& fs, const std::string& name) : fs_(fs), name_(name), text_(fs.files[name]) {
        fs_.log.push_back("read " + name_);
    }
    ~In() override { fs_.log.push_back("close " + name_); }
    // As DiskFiles reads it: the line end, with a carriage return before it, is dropped.
    bool readLine(std::string& line) override {
        if (!std::getline(text_, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }

private:
    MemoryFiles& fs_;
    std::string name_;
    std::istringstream text_;
};

class MemoryFiles::Out : public OutFile {
public:
    Out(MemoryFiles& fs, const std::string& name) : fs_(fs), name_(name) {
        fs_.log.push_back("write " + name_);
    }
    ~Out() override {
        if (!committed_) fs_.log.push_back("discard " + name_);
    }
    // A failed write is not made good by a later one: the file stays failed.
    bool writeLine(const std::string& line) override {
        // Once failed, the writer returns before counting, so its further writes do not advance
        // the shared counter.
        if (failed_ || fs_.fails(fs_.writes_, fs_.failWriteAt)) return !(failed_ = true);
        text_ += line + "\n";
        return true;
    }
    bool commit() override {
        // A second commit is refused too, and a refused commit leaves the destructor to log the
        // discard.
        if (committed_ || failed_ || fs_.fails(fs_.commits_, fs_.failCommitAt)) return false;
        fs_.files[name_] = text_;
        fs_.log.push_back("commit " + name_);
        committed_ = true;
        return true;
    }

private:
    MemoryFiles& fs_;
    std::string name_;
    std::string text_;
    bool failed_ = false;
    bool committed_ = false;
};

std::unique_ptr<InFile> MemoryFiles::openRead(const std::string& name) {
    // A missing file returns before the fault counter, so it does not count as an open.
    if (!exists(name) || fails(opens_, failOpenAt)) return nullptr;
    return std::make_unique<In>(*this, name);
}

bool MemoryFiles::readWhole(const std::string& name, std::size_t limit, std::string& text, std::string& why) {
    if (!exists(name) || fails(opens_, failOpenAt)) {
        why = exists(name) ? "cannot be opened" : "no such file";
        return false;
    }
    log.push_back("read " + name);
    log.push_back("close " + name);
    // A file of exactly the limit is accepted; on refusal the caller's text is left untouched.
    if (files[name].size() > limit) {
        why = "larger than the " + std::to_string(limit) + " bytes this program reads";
        return false;
    }
    text = files[name];
    return true;
}

std::unique_ptr<OutFile> MemoryFiles::openWrite(const std::string& name) {
    if (fails(opens_, failOpenAt)) return nullptr;
    return std::make_unique<Out>(*this, name);
}

bool LinesOut::writeLine(const std::string& line) {
    // With failAt_ 3, two lines are kept and the third is refused.
    if (failAt_ > 0 && ++writes_ >= failAt_) return false;
    lines.push_back(line);
    return true;
}

std::string LinesOut::text() const {
    std::string t;
    for (const std::string& l : lines) t += l + "\n";
    return t;
}

void RecordingConsole::type(const std::string& lines) {
    std::string rest;
    // After "A" is read from "A\nB\n" the position is 2, so "B\n" is kept. At end of input nothing
    // remains, and tellg could give -1.
    if (in.good()) {
        const auto at = static_cast<std::size_t>(in.tellg());
        rest = in.str().substr(std::min(at, in.str().size()));
    }
    // Without this, an earlier end of input would keep blocking reads of the new lines.
    in.clear();
    in.str(rest + lines);
}

bool RecordingPrinter::print(const std::string& text) {
    if (fail) return false;
    jobs.push_back(text);
    // The temporary stream closes with this statement, so the job is flushed before print returns.
    if (!file.empty()) std::ofstream(file, std::ios::binary | std::ios::app) << text;
    return true;
}

}  // namespace gravo::test
