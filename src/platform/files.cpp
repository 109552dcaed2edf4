// The real file system behind FileSystem. A data file that is stored replaces
// its target without changing anything else the target had: its permissions,
// owner and group, its other hard links, the symbolic links that name it.
#include "platform/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <random>
#include <vector>

#include "platform/lines.h"
#include "platform/process.h"

namespace gravo {

namespace {

class DiskIn : public InFile {
public:
    explicit DiskIn(const std::string& name) : in_(name, std::ios::binary) {}
    bool good() const { return static_cast<bool>(in_); }
    bool readLine(std::string& line) override {
        if (!readBoundedLine(in_, line, kLineKeep)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }

private:
    std::ifstream in_;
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
    const int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Removes a temporary file that will not become the target, and forgets it.
void dropTemp(const std::string& temp, int slot) {
    EndingSignalsHeld held;
    ::unlink(temp.c_str());
    forgetTemporary(slot);
}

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
    // Through a new file: FD is the new file TEMP, to become TARGET; SLOT is
    // its entry among the temporaries an ending signal removes.
    DiskOut(int fd, std::string target, std::string temp, int slot)
        : fd_(fd), target_(std::move(target)), temp_(std::move(temp)), slot_(slot) {}
    // In place: FD is the target, open for reading and writing.
    explicit DiskOut(int fd) : fd_(fd) {}
    ~DiskOut() override {
        if (fd_ >= 0) ::close(fd_);
        if (!temp_.empty() && !committed_) dropTemp(temp_, slot_);
    }
    bool writeLine(const std::string& line) override {
        text_ += line;
        text_ += '\n';
        return fd_ >= 0;
    }
    bool commit() override {
        if (fd_ < 0) return false;
        const bool ok = temp_.empty() ? overwrite() : fill();
        const bool closed = ::close(fd_) == 0;
        fd_ = -1;
        if (!ok || !closed) return false;
        if (temp_.empty()) return true;
        {
            // Renamed and forgotten as one step, so that a handler never
            // removes a name that is no longer the temporary's.
            EndingSignalsHeld held;
            if (::rename(temp_.c_str(), target_.c_str()) != 0) return false;
            forgetTemporary(slot_);
            committed_ = true;
        }
        syncDir(dirOf(target_));
        return true;
    }

private:
    // The new file: every record, on disk before it takes the target's name.
    bool fill() { return writeAt(fd_, text_, 0) && ::fsync(fd_) == 0; }

    // The target in place. The old bytes are read at the last moment, so that
    // they are the ones on disk; when any step fails they are written back and
    // the file is cut to its old length, so that it is whole again. A second
    // GRAVO writing the same file waits for the lock from the read of the old
    // bytes to the end of the flush, so that the file ends as one writer's
    // whole content, never a mixture of both.
    bool overwrite() {
        const bool locked = lockFile(fd_);
        const bool ok = overwriteLocked();
        if (locked) ::flock(fd_, LOCK_UN);
        return ok;
    }
    bool overwriteLocked() {
        std::string old;
        if (!readAll(fd_, old)) return false;
        if (writeAt(fd_, text_, 0) && ::ftruncate(fd_, static_cast<off_t>(text_.size())) == 0 &&
            ::fsync(fd_) == 0)
            return true;
        writeAt(fd_, old, 0);
        if (::ftruncate(fd_, static_cast<off_t>(old.size())) == 0) ::fsync(fd_);
        return false;
    }

    int fd_;
    std::string target_;  // through a new file: the name it takes on commit
    std::string temp_;    // through a new file: its own name until then; empty in place
    int slot_ = -1;       // through a new file: its entry among the temporaries
    std::string text_;    // the records written so far
    bool committed_ = false;
};

// Creates a file in DIR that no other file is named like, with O_EXCL so that
// neither a file nor a link that is already there is ever opened: the name
// starts with the target's and ends in six random letters. MODE is before the
// umask. Returns the open file and sets TEMP and SLOT, its entry among the
// temporaries that an ending signal removes, or -1 when the directory takes no
// new file.
int createTemp(const std::string& dir, const std::string& base, mode_t mode, std::string& temp, int& slot) {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::seed_seq seed{static_cast<long long>(::getpid()),
                       static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count()),
                       static_cast<long long>(std::chrono::system_clock::now().time_since_epoch().count())};
    std::mt19937 pick(seed);
    std::uniform_int_distribution<int> letter(0, sizeof letters - 2);
    // A long target name is shortened so that the new file's name still fits.
    const std::string head = dir + base.substr(0, 200) + ".gravo-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = head;
        for (int i = 0; i < 6; ++i) temp += letters[letter(pick)];
        // Made and kept as one step, so that no signal between the two leaves
        // it behind.
        EndingSignalsHeld held;
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0) {
            slot = keepTemporary(temp);
            return fd;
        }
        if (errno != EEXIST) break;
    }
    temp.clear();
    return -1;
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
        const std::string next = done.empty() ? part : done.back() == '/' ? done + part : done + "/" + part;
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
        rest = "/" + target + rest;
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
    if (!exists(name)) return nullptr;
    auto f = std::make_unique<DiskIn>(path(name));
    if (!f->good()) return nullptr;
    return f;
}

std::unique_ptr<OutFile> DiskFiles::openWrite(const std::string& name) {
    // A name that ends in a slash names a directory, never a file to write.
    std::string target;
    if (!usable(name) || name.back() == '/' || !followLinks(path(name), target)) return nullptr;
    const std::string dir = dirOf(target);
    std::string temp;
    int slot = -1;

    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) {
        if (errno != ENOENT) return nullptr;
        const int fd = createTemp(dir, baseOf(target), 0666, temp, slot);
        if (fd < 0) return nullptr;
        return std::make_unique<DiskOut>(fd, target, temp, slot);
    }

    // Only a plain file whose permissions allow writing is replaced.
    if (!S_ISREG(st.st_mode) || !bitsGrantWrite(st)) return nullptr;

    // A new file renamed over the target replaces it as a whole, but only when
    // that changes nothing else: the directory takes a new file, no other name
    // links to the old one, and the new one can have its owner and group.
    if (st.st_nlink == 1) {
        const int fd = createTemp(dir, baseOf(target), 0600, temp, slot);
        if (fd >= 0) {
            if (takeOver(fd, st)) return std::make_unique<DiskOut>(fd, target, temp, slot);
            ::close(fd);
            dropTemp(temp, slot);
        }
    }

    // Otherwise the file is overwritten where it is.
    const int fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<DiskOut>(fd);
}

std::string trimRight(const std::string& s) {
    std::size_t n = s.find_last_not_of(' ');
    return n == std::string::npos ? std::string() : s.substr(0, n + 1);
}

}  // namespace gravo
