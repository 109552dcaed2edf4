// Files as GRAVO needs them: a test for existence, sequential reading of a text
// file, and writing a text file that replaces its target only when complete.
// The real file system is DiskFiles; tests may substitute their own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace gravo {

// What a file read line by line keeps of one line: a card's 120 columns and a
// margin for its carriage return and its tabs. A data file is never read for
// more, and a line without an end cannot fill the memory.
constexpr std::size_t kLineKeep = 128;

// A text file open for sequential reading.
class InFile {
public:
    virtual ~InFile() = default;
    // Reads the next line without its line end, at most its first kLineKeep
    // characters. False at end of file or on a read failure.
    virtual bool readLine(std::string& line) = 0;
};

// A text file being written. Nothing reaches the target until commit(), which
// puts every record there or, when it fails, leaves the old file as it was.
// Destroying an uncommitted file discards what was written.
class OutFile {
public:
    virtual ~OutFile() = default;
    // Writes one line and its line end. False when the write failed.
    virtual bool writeLine(const std::string& line) = 0;
    // Writes TEXT, lines each ended by a line end, as writeLine writes them
    // one by one: up to the first that fails. False when one failed.
    virtual bool writeLines(std::string text);
    // Flushes, closes and puts the file in place. False when any of it failed.
    virtual bool commit() = 0;
};

class FileSystem {
public:
    virtual ~FileSystem() = default;
    virtual bool exists(const std::string& name) = 0;
    // Null when the file cannot be opened or is not a plain file. The file
    // opened is the one judged, so that nothing put under the name meanwhile,
    // a FIFO or a device, can hold the program in the open or the reads.
    virtual std::unique_ptr<InFile> openRead(const std::string& name) = 0;
    // Reads the whole of the file NAME into TEXT, with no limit on a line,
    // for a file read at once (a names file, a criteria file): a plain file
    // of at most LIMIT bytes, as readWholeFile reads it. False with a reason
    // in WHY.
    virtual bool readWhole(const std::string& name, std::size_t limit, std::string& text,
                           std::string& why) = 0;
    // Null when the file cannot be created, or is there and must not be
    // replaced: a directory, or a file whose permissions deny writing; or
    // when the name leads through a link that must not be followed.
    virtual std::unique_ptr<OutFile> openWrite(const std::string& name) = 0;
    // Whether the two names lead to one existing file, by whatever path or
    // link each takes.
    virtual bool sameFile(const std::string& a, const std::string& b) = 0;
    // An existing file that is a stream rather than a file to replace (a
    // character device such as /dev/null or a terminal, a FIFO, or a name
    // under /dev for a program's own output, /dev/stdout), open to be
    // written straight through at commit(). Null for anything else: a plain
    // file, a directory, a block device, or a name that is not there.
    virtual std::unique_ptr<OutFile> openStream(const std::string&) { return nullptr; }
};

// The machine's own file system. Relative names are taken from the given
// directory, or from the working directory when it is empty. A file written
// over an existing one keeps its permissions, owner, group and links, and a
// symbolic link is written through to the file it names, unless it lies in a
// sticky directory that every user may write and neither this user nor the
// directory's owner owns it. A file overwritten in place is locked meanwhile
// (flock), so that two programs writing it at once leave one whole file.
class DiskFiles : public FileSystem {
public:
    explicit DiskFiles(std::string dir = "") : dir_(std::move(dir)) {}
    bool exists(const std::string& name) override;
    std::unique_ptr<InFile> openRead(const std::string& name) override;
    bool readWhole(const std::string& name, std::size_t limit, std::string& text, std::string& why) override;
    std::unique_ptr<OutFile> openWrite(const std::string& name) override;
    bool sameFile(const std::string& a, const std::string& b) override;
    std::unique_ptr<OutFile> openStream(const std::string& name) override;

private:
    std::string path(const std::string& name) const;
    std::string dir_;
};

// Whether the names A and B lead to one file, for a program that must not
// write an output over one of its inputs: the same name, or names that reach
// one existing file by any path or link (sameFile); and two names of files
// not there yet when they stand in one directory under one last part. A
// name that is a link to a file not there yet is found only once that file is.
bool sameTarget(FileSystem& fs, const std::string& a, const std::string& b);

// Reads the whole of the file NAME
// into TEXT, for a program that reads its input at once: the file must be a
// plain file (never a FIFO, a device or a directory, which could hold the
// program or never end) of at most LIMIT bytes. False with a reason in WHY
// ("not a plain file", "larger than ...", the system's reason).
bool readWholeFile(const std::string& name, std::size_t limit, std::string& text, std::string& why);

// Removes trailing blanks: names are held blank-padded in fixed-width fields.
std::string trimRight(const std::string& s);

}  // namespace gravo
