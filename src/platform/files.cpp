// The real file system behind FileSystem. A data file that is stored replaces
// its target without changing anything else the target had: its permissions,
// owner and group, its other hard links, the symbolic links that name it.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/lines.h"
#include "platform/process.h"

namespace gravo {

namespace {

// An open file descriptor that closes itself. It has one owner at a time, so
// that no path, an error's included, can leave it open or close it twice.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() { close(); }
    Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            close();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes the file now and tells whether the close succeeded, as a file
    // just written must: its close may be the first to report a lost write.
    bool close() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_ = -1;
};

// A file read line by line through its descriptor and a buffer of its own.
// Each line is found in the buffer with one search for its end and taken out
// in one piece, not a character at a time.
class DiskIn : public InFile {
public:
    explicit DiskIn(Descriptor fd) : fd_(std::move(fd)) {}
    bool readLine(std::string& line) override {
        // The usual line: its end lies in the buffer and it is no longer
        // than what is kept of a line. It is taken in one piece, its
        // carriage return dropped first; the loop below, which appends the
        // line's pieces across refills and cuts a long one, gives the same.
        if (next_ < end_) {
            const char* from = buf_ + next_;
            const char* nl = static_cast<const char*>(std::memchr(from, '\n', end_ - next_));
            const std::size_t n = nl ? static_cast<std::size_t>(nl - from) : kLineKeep + 1;
            if (n <= kLineKeep) {
                line.clear();
                line.append(from, n != 0 && from[n - 1] == '\r' ? n - 1 : n);
                next_ += n + 1;
                return true;
            }
        }
        line.clear();
        bool any = false;  // a character or a line end was read
        for (;;) {
            if (next_ == end_ && !fill()) {
                if (!any) return false;
                break;  // a last line without its end
            }
            any = true;
            bool ended = false;
            next_ += takeLinePiece(buf_ + next_, end_ - next_, line, kLineKeep, ended);
            if (ended) {
                ++next_;
                break;
            }
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }

private:
    // Refills the buffer; false at the end of the file. A read that fails
    // ends the file as its end does, and nothing is read after either.
    bool fill() {
        if (ended_) return false;
        ssize_t n;
        do n = ::read(fd_.get(), buf_, sizeof buf_);
        while (n < 0 && errno == EINTR);
        if (n <= 0) {
            ended_ = true;
            return false;
        }
        next_ = 0;
        end_ = static_cast<std::size_t>(n);
        return true;
    }

    Descriptor fd_;
    char buf_[8192];
    std::size_t next_ = 0, end_ = 0;
    bool ended_ = false;
};

// Writes all of TEXT at OFFSET; false on any failure, a short write included.
bool writeAt(int fd, const std::string& text, off_t offset) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n =
            ::pwrite(fd, text.data() + done, text.size() - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The whole content of the open file.
bool readAll(int fd, std::string& text) {
    text.clear();
    char buf[65536];
    for (off_t offset = 0;;) {
        const ssize_t n = ::pread(fd, buf, sizeof buf, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buf, static_cast<std::size_t>(n));
        offset += n;
    }
}

// The directory part of a path with its final slash ("" for a bare name), and
// the name after it.
std::string dirOf(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}
std::string baseOf(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// Makes sure a rename in the directory is on disk. A directory that cannot be
// opened or flushed this way loses nothing the rename did not already do.
void syncDir(const std::string& dir) {
    const Descriptor fd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd) ::fsync(fd.get());
}

// The name of a temporary file beside the target, kept among the temporaries
// that an ending signal removes. Unless it has become the target, the file is
// removed and forgotten when its owner goes, whichever way that is.
class TempName {
public:
    TempName() = default;
    // Call with the ending signals held, just after the file was made.
    explicit TempName(std::string name) : name_(std::move(name)), slot_(keepTemporary(name_)) {}
    ~TempName() {
        if (name_.empty()) return;
        EndingSignalsHeld held;
        ::unlink(name_.c_str());
        forgetTemporary(slot_);
    }
    TempName(TempName&& other) noexcept
        : name_(std::exchange(other.name_, std::string())), slot_(std::exchange(other.slot_, -1)) {}
    TempName& operator=(TempName&&) = delete;
    TempName(const TempName&) = delete;
    TempName& operator=(const TempName&) = delete;

    bool empty() const { return name_.empty(); }
    // Gives the file the name TARGET. Renamed and forgotten as one step, so
    // that a handler never removes a name that is no longer the temporary's.
    bool becomes(const std::string& target) {
        EndingSignalsHeld held;
        if (::rename(name_.c_str(), target.c_str()) != 0) return false;
        forgetTemporary(slot_);
        name_.clear();
        return true;
    }

private:
    std::string name_;
    int slot_ = -1;
};

// A temporary file just made: the open file and its name.
struct NewFile {
    TempName name;
    Descriptor fd;  // not open when no file could be made; closed before the name is removed
};

// Takes an exclusive lock on the whole open file, waiting while another
// process (a second GRAVO) holds one. False when the file system offers no
// such lock: the caller goes on without it.
bool lockFile(int fd) {
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR) return false;
    return true;
}

// A file being written. The records are held in memory and reach the disk in
// commit(), in one of two ways chosen when the file is opened:
// - through a new file: the records go into a file created beside the target,
//   which is flushed to disk and renamed over the target (or becomes it);
// - in place: the target itself, held open, is overwritten, and its old bytes,
//   read just before, are put back when the overwrite fails.
class DiskOut : public OutFile {
public:
    // Through a new file: FILE is to become TARGET.
    DiskOut(NewFile file, std::string target)
        : temp_(std::move(file.name)), fd_(std::move(file.fd)), target_(std::move(target)) {}
    // In place: FD is the target, open for reading and writing.
    explicit DiskOut(Descriptor fd) : fd_(std::move(fd)) {}
    bool writeLine(const std::string& line) override {
        const std::size_t need = text_.size() + line.size() + 1;
        if (need > text_.capacity()) {
            // Through a new file the records go to it a part at a time, as
            // they come, and the same room takes the next part: a report
            // touches no more memory than a part. In place, the room grows
            // from a megabyte on, so that the records are seldom copied to
            // new room on the way.
            const std::size_t least = temp_.empty() ? std::size_t{1} << 20 : kPart + kPart / 4;
            text_.reserve(std::max(need, std::max<std::size_t>(2 * text_.capacity(), least)));
        }
        text_ += line;
        text_ += '\n';
        if (!temp_.empty() && text_.size() >= kPart) sendPart();
        return static_cast<bool>(fd_);
    }
    bool writeLines(std::string text) override {
        // The text becomes the file's own when nothing was written before it.
        if (text_.empty() && sent_ == 0)
            text_ = std::move(text);
        else
            text_ += text;
        return static_cast<bool>(fd_);
    }
    bool commit() override {
        if (!fd_) return false;
        const bool inPlace = temp_.empty();
        const bool ok = inPlace ? overwrite() : fill();
        const bool closed = fd_.close();
        if (!ok || !closed) return false;
        if (inPlace) return true;
        if (!temp_.becomes(target_)) return false;
        syncDir(dirOf(target_));
        return true;
    }

private:
    // The new file: every record, on disk before it takes the target's name.
    // The new file's parts go one after the other, each where the last
    // ended, so that the file holds every record in order, as one write of
    // them all would leave it; a part that fails fails the commit.
    bool fill() { return sentOk_ && writeAt(fd_.get(), text_, sent_) && ::fsync(fd_.get()) == 0; }
    void sendPart() {
        if (sentOk_ && fd_) sentOk_ = writeAt(fd_.get(), text_, sent_);
        sent_ += static_cast<off_t>(text_.size());
        text_.clear();
    }

    // What a part of a new file's records comes to before it is written.
    static constexpr std::size_t kPart = std::size_t{64} << 10;

    // The target in place. The old bytes are read at the last moment, so that
    // they are the ones on disk; when any step fails they are written back and
    // the file is cut to its old length, so that it is whole again. A second
    // GRAVO writing the same file waits for the lock from the read of the old
    // bytes to the end of the flush, so that the file ends as one writer's
    // whole content, never a mixture of both. The ending signals wait from
    // the first write to the last flush (and are taken after), so that a
    // signal never leaves the new bytes followed by the old file's tail.
    bool overwrite() {
        const bool locked = lockFile(fd_.get());
        bool ok;
        {
            EndingSignalsHeld held;
            ok = overwriteLocked(fd_.get());
        }
        if (locked) ::flock(fd_.get(), LOCK_UN);
        return ok;
    }
    bool overwriteLocked(int fd) {
        std::string old;
        if (!readAll(fd, old)) return false;
        if (writeAt(fd, text_, 0) && ::ftruncate(fd, static_cast<off_t>(text_.size())) == 0 &&
            ::fsync(fd) == 0)
            return true;
        writeAt(fd, old, 0);
        if (::ftruncate(fd, static_cast<off_t>(old.size())) == 0) ::fsync(fd);
        return false;
    }

    TempName temp_;       // through a new file: its own name until it takes the target's; empty in place
    Descriptor fd_;       // declared after temp_, so that the file is closed before it is removed
    std::string target_;  // through a new file: the name it takes on commit
    std::string text_;    // the records written so far and not yet sent to the file
    off_t sent_ = 0;      // a new file: the bytes of the records sent to it
    bool sentOk_ = true;  // and whether they all went
};

// Creates a file in DIR that no other file is named like, with O_EXCL so that
// neither a file nor a link that is already there is ever opened: the name
// starts with the target's and ends in six random letters. MODE is before the
// umask. The descriptor is not open when the directory takes no new file.
NewFile createTemp(const std::string& dir, const std::string& base, mode_t mode) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The letters come from the process and the clocks, well mixed (the
    // SplitMix64 steps); a name already taken is only tried again, so they
    // need not be unpredictable, only unlikely to meet another's.
    uint64_t state =
        static_cast<uint64_t>(::getpid()) * 0x9E3779B97F4A7C15ull ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()) << 1);
    auto pick = [&state] {
        uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    };
    // A long target name is shortened so that the new file's name still fits.
    const std::string head = dir + base.substr(0, 200) + ".gravo-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = head;
        for (int i = 0; i < 6; ++i) temp += letters[pick() % (sizeof letters - 1)];
        // Made and kept as one step, so that no signal between the two leaves
        // it behind.
        EndingSignalsHeld held;
        Descriptor fd(::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
        if (fd) return NewFile{TempName(std::move(temp)), std::move(fd)};
        if (errno != EEXIST) break;
    }
    return NewFile{};
}

// Whether the link that ST describes, in directory DIR ("" the working one),
// may be followed. A link in a sticky directory that every user may write
// (such as /tmp) is followed only when its owner is this user or the
// directory's owner: anyone may put a link there, and another user's link
// would let that user choose which file is written, with this user's rights.
// The system applies the same rule to the links it follows when configured
// to; the writer follows links itself, so it applies the rule whatever the
// system's setting.
bool mayFollow(const struct stat& st, const std::string& dir) {
    struct stat d;
    if (::stat(dir.empty() ? "." : dir.c_str(), &d) != 0) return false;
    if ((d.st_mode & (S_ISVTX | S_IWOTH)) != (S_ISVTX | S_IWOTH)) return true;
    return st.st_uid == ::geteuid() || st.st_uid == d.st_uid;
}

// Follows the symbolic links of PATH, in every part of it, to the name they
// end at, which need not exist yet: a link to a file not yet written is
// written through too. The name found has no link in it, so nothing but this
// walk decides which links are followed. False when the links go round in a
// loop, cannot be read, or one may not be followed.
bool followLinks(const std::string& path, std::string& out) {
    std::string done = path[0] == '/' ? "/" : "";  // the part walked, free of links
    std::string rest = path;                       // the part still to walk
    for (int hop = 0;;) {
        const std::size_t from = rest.find_first_not_of('/');
        if (from == std::string::npos) break;
        const std::size_t to = rest.find('/', from);
        const std::string part = rest.substr(from, to == std::string::npos ? std::string::npos : to - from);
        rest = to == std::string::npos ? std::string() : rest.substr(to);
        std::string next = done;
        if (!next.empty() && next.back() != '/') next += '/';
        next += part;
        const bool dots = part == "." || part == "..";
        struct stat st;
        if (!dots && ::lstat(next.c_str(), &st) != 0) {
            // A name that is not there ends the walk: it is the file to be
            // made, or the open that follows fails as it should.
            out = next + rest;
            return true;
        }
        if (dots || !S_ISLNK(st.st_mode)) {
            done = next;
            continue;
        }
        if (++hop > 40 || !mayFollow(st, done)) return false;
        std::vector<char> buf(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
        const ssize_t n = ::readlink(next.c_str(), buf.data(), buf.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return false;
        const std::string target(buf.data(), static_cast<std::size_t>(n));
        // A link to "NAME/" names a directory, never a file to write.
        if (target.back() == '/' && rest.empty()) return false;
        if (target[0] == '/') done = "/";
        rest.insert(0, target);
        rest.insert(0, 1, '/');
    }
    out = done;
    return true;
}

bool inGroup(gid_t gid) {
    if (::getegid() == gid) return true;
    const int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(n));
    const int got = ::getgroups(n, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<std::size_t>(i)] == gid) return true;
    return false;
}

// Whether the file's permission bits let this user write it. The superuser
// may write any file, but a file whose bits grant nobody a write is taken as
// meant to stay as it is, whoever runs the program.
bool bitsGrantWrite(const struct stat& st) {
    const uid_t uid = ::geteuid();
    if (uid == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    if (uid == st.st_uid) return (st.st_mode & S_IWUSR) != 0;
    if (inGroup(st.st_gid)) return (st.st_mode & S_IWGRP) != 0;
    return (st.st_mode & S_IWOTH) != 0;
}

// Gives the new file FD the owner, group and permissions of the file ST
// describes; false when any of them cannot be given.
bool takeOver(int fd, const struct stat& st) {
    struct stat now;
    if (::fstat(fd, &now) != 0) return false;
    if ((now.st_uid != st.st_uid || now.st_gid != st.st_gid) && ::fchown(fd, st.st_uid, st.st_gid) != 0)
        return false;
    // After the owner: a change of owner clears the set-user and set-group bits.
    return ::fchmod(fd, st.st_mode & 07777) == 0;
}

}  // namespace

std::string DiskFiles::path(const std::string& name) const {
    if (dir_.empty() || name.empty() || name[0] == '/') return name;
    return dir_ + "/" + name;
}

namespace {
// A name that holds a NUL byte names no file: the system would see only the
// part before it, and GRAVO would read or replace a file it did not name.
bool usable(const std::string& name) {
    return !name.empty() && name.find('\0') == std::string::npos;
}
}  // namespace

bool DiskFiles::exists(const std::string& name) {
    struct stat st;
    return usable(name) && ::stat(path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DiskFiles::sameFile(const std::string& a, const std::string& b) {
    struct stat sa, sb;
    return usable(a) && usable(b) && ::stat(path(a).c_str(), &sa) == 0 && ::stat(path(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::unique_ptr<InFile> DiskFiles::openRead(const std::string& name) {
    if (!usable(name)) return nullptr;
    // The file is opened first and then checked as the open file it is: a
    // check by name before an open by name would let a FIFO or a device put
    // under the name between the two hold the program in the open or in its
    // first read. Opened without waiting, as a FIFO with no writer would
    // make it wait; a plain file reads as usual once that is cleared again.
    Descriptor fd(::open(path(name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return nullptr;
    struct stat st;
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return nullptr;
    return std::make_unique<DiskIn>(std::move(fd));
}

bool DiskFiles::readWhole(const std::string& name, std::size_t limit, std::string& text, std::string& why) {
    return readWholeFile(usable(name) ? path(name) : name, limit, text, why);
}

std::unique_ptr<OutFile> DiskFiles::openWrite(const std::string& name) {
    // A name that ends in a slash names a directory, never a file to write.
    std::string target;
    if (!usable(name) || name.back() == '/' || !followLinks(path(name), target)) return nullptr;
    const std::string dir = dirOf(target);

    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) return nullptr;
        NewFile file = createTemp(dir, baseOf(target), 0666);
        if (!file.fd) return nullptr;
        return std::make_unique<DiskOut>(std::move(file), target);
    }

    // Only a plain file whose permissions allow writing is replaced.
    if (!S_ISREG(st.st_mode) || !bitsGrantWrite(st)) return nullptr;

    // A new file renamed over the target replaces it as a whole, but only when
    // that changes nothing else: the directory takes a new file, no other name
    // links to the old one, and the new one can have its owner and group. A
    // new file that cannot have them is closed and removed as it goes.
    if (st.st_nlink == 1) {
        NewFile file = createTemp(dir, baseOf(target), 0600);
        if (file.fd && takeOver(file.fd.get(), st)) return std::make_unique<DiskOut>(std::move(file), target);
    }

    // Otherwise the file is overwritten where it is.
    Descriptor fd(::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) return nullptr;
    struct stat opened;
    if (::fstat(fd.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) return nullptr;
    return std::make_unique<DiskOut>(std::move(fd));
}

namespace {

// A stream open for writing: the records are kept until commit(), which
// writes them all in order and says whether every byte went out.
class StreamOut : public OutFile {
public:
    explicit StreamOut(Descriptor fd) : fd_(std::move(fd)) {}
    bool writeLine(const std::string& line) override {
        text_ += line;
        text_ += '\n';
        return true;
    }
    bool commit() override {
        if (!fd_) return false;
        std::size_t done = 0;
        while (done < text_.size()) {
            const ssize_t n = ::write(fd_.get(), text_.data() + done, text_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<std::size_t>(n);
        }
        const bool closed = fd_.close();
        return done == text_.size() && closed;
    }

private:
    Descriptor fd_;
    std::string text_;
};

}  // namespace

std::unique_ptr<OutFile> DiskFiles::openStream(const std::string& name) {
    if (!usable(name)) return nullptr;
    const std::string full = path(name);
    struct stat st;
    if (::stat(full.c_str(), &st) != 0) return nullptr;
    // A name under /dev that leads to a plain file is a program's own output
    // sent to a file (/dev/stdout of "> FILE"): added to, never replaced, so
    // that what went there before stays.
    const bool own = full.compare(0, 5, "/dev/") == 0 && S_ISREG(st.st_mode);
    if (!S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode) && !own) return nullptr;
    // A FIFO waits for its reader here, as any program that writes one does.
    Descriptor fd(::open(full.c_str(), O_WRONLY | O_CLOEXEC | (own ? O_APPEND : 0)));
    if (!fd) return nullptr;
    struct stat opened;
    if (::fstat(fd.get(), &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
        return nullptr;
    return std::make_unique<StreamOut>(std::move(fd));
}

// TEXT is taken by value so that a file that keeps its text whole can take
// it over without a copy; this one only reads it.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
bool OutFile::writeLines(std::string text) {
    std::string line;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find('\n', from);
        const std::size_t to = end == std::string::npos ? text.size() : end;
        line.assign(text, from, to - from);
        if (!writeLine(line)) return false;
        from = to + 1;
    }
    return true;
}

namespace {
// The directory part of NAME, "." for a bare name, and the part after it.
std::string dirPart(const std::string& name) {
    const std::size_t slash = name.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : name.substr(0, slash);
}
std::string lastPart(const std::string& name) {
    return name.substr(name.find_last_of('/') + 1);
}
}  // namespace

bool sameTarget(FileSystem& fs, const std::string& a, const std::string& b) {
    if (a == b || fs.sameFile(a, b)) return true;
    const bool there = fs.sameFile(a, a) || fs.sameFile(b, b);
    return !there && !lastPart(a).empty() && lastPart(a) == lastPart(b) &&
           fs.sameFile(dirPart(a), dirPart(b));
}

bool readWholeFile(const std::string& name, std::size_t limit, std::string& text, std::string& why) {
    text.clear();
    if (!usable(name)) {
        why = "no such file";
        return false;
    }
    // Opened without waiting and judged as the file opened, as openRead
    // does: a FIFO with no writer would hold the open, a device the reads.
    Descriptor fd(::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::fstat(fd.get(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? "a directory, not a file"
                                  : "not a plain file (a device, a FIFO or a socket)";
        return false;
    }
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        why = std::strerror(errno);
        return false;
    }
    // The size is read, not trusted: a file that grows meanwhile stops at
    // the limit all the same.
    char buf[65536];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            why = std::strerror(errno);
            return false;
        }
        if (got == 0) return true;
        if (text.size() + static_cast<std::size_t>(got) > limit) {
            text.clear();
            why = "larger than the " + std::to_string(limit) + " bytes this program reads";
            return false;
        }
        text.append(buf, static_cast<std::size_t>(got));
    }
}

std::string trimRight(const std::string& s) {
    std::size_t n = s.find_last_not_of(' ');
    return n == std::string::npos ? std::string() : s.substr(0, n + 1);
}

}  // namespace gravo
