// The real file system behind FileSystem.
#include "platform/files.h"

#include <cstdio>
#include <fstream>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace gravo {

namespace {

class DiskIn : public InFile {
public:
    explicit DiskIn(const std::string& name) : in_(name, std::ios::binary) {}
    bool good() const { return static_cast<bool>(in_); }
    bool readLine(std::string& line) override {
        if (!std::getline(in_, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }

private:
    std::ifstream in_;
};

class DiskOut : public OutFile {
public:
    DiskOut(std::string target, std::string temp)
        : target_(std::move(target)), temp_(std::move(temp)), file_(std::fopen(temp_.c_str(), "wb")) {}
    ~DiskOut() override {
        if (file_) std::fclose(file_);
        if (!committed_) std::remove(temp_.c_str());
    }
    bool good() const { return file_ != nullptr; }
    void keepMode(mode_t mode) {
        if (::fchmod(::fileno(file_), mode) != 0) failed_ = true;
    }
    bool writeLine(const std::string& line) override {
        if (!file_ || failed_) return false;
        if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fputc('\n', file_) == EOF)
            failed_ = true;
        return !failed_;
    }
    bool commit() override {
        if (!file_ || failed_) return false;
        bool ok = std::fflush(file_) == 0;
        ok = std::fclose(file_) == 0 && ok;
        file_ = nullptr;
        if (!ok) return false;
        if (std::rename(temp_.c_str(), target_.c_str()) != 0) return false;
        committed_ = true;
        return true;
    }

private:
    std::string target_;
    std::string temp_;
    std::FILE* file_;
    bool failed_ = false;
    bool committed_ = false;
};

}  // namespace

std::string DiskFiles::path(const std::string& name) const {
    if (dir_.empty() || name.empty() || name[0] == '/') return name;
    return dir_ + "/" + name;
}

namespace {
// A name that holds a NUL byte names no file: the system would see only the
// part before it, and GRAVO would read or replace a file it did not name.
bool usable(const std::string& name) { return !name.empty() && name.find('\0') == std::string::npos; }
}  // namespace

bool DiskFiles::exists(const std::string& name) {
    struct stat st;
    return usable(name) && ::stat(path(name).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::unique_ptr<InFile> DiskFiles::openRead(const std::string& name) {
    if (!exists(name)) return nullptr;
    auto f = std::make_unique<DiskIn>(path(name));
    if (!f->good()) return nullptr;
    return f;
}

std::unique_ptr<OutFile> DiskFiles::openWrite(const std::string& name) {
    if (!usable(name)) return nullptr;
    std::string target = path(name);
    struct stat st;
    const bool replacing = ::stat(target.c_str(), &st) == 0;
    if (replacing) {
        // Only a file that could be opened for writing is replaced, and it
        // keeps its permissions; a link keeps pointing at the file it names.
        if (!S_ISREG(st.st_mode) || ::access(target.c_str(), W_OK) != 0) return nullptr;
        if (char* real = ::realpath(target.c_str(), nullptr)) {
            target = real;
            std::free(real);
        }
    }
    auto f = std::make_unique<DiskOut>(target, target + ".gravo-new");
    if (!f->good()) return nullptr;
    if (replacing) f->keepMode(st.st_mode & 07777);
    return f;
}

std::string trimRight(const std::string& s) {
    std::size_t n = s.find_last_not_of(' ');
    return n == std::string::npos ? std::string() : s.substr(0, n + 1);
}

}  // namespace gravo
