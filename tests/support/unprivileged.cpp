// Checks run in a child process, as the user running the tests or as an
// unprivileged one; the file tests use them.
#include "support/unprivileged.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace gravo::test {

namespace {

// Exit status of a child that could not become the user.
constexpr int kNoUser = 125;

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

}  // namespace

User unprivilegedUser() {
    if (::geteuid() != 0) return {::geteuid(), ::getegid()};
    if (const passwd* pw = ::getpwnam("nobody")) return {pw->pw_uid, pw->pw_gid};
    return {65534, 65534};  // the usual number of nobody, with or without an entry
}

UserDir::UserDir() {
    struct stat st;
    if (::stat("/tmp", &st) != 0 || !S_ISDIR(st.st_mode) || (st.st_mode & S_IXOTH) == 0) {
        why_ = "/tmp cannot be reached by every user";
        return;
    }
    char tmpl[] = "/tmp/gravo-user-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        why_ = "no directory can be made under /tmp";
        return;
    }
    path_ = tmpl;
    const User u = unprivilegedUser();
    if (::chmod(path_.c_str(), 0755) != 0 || (::geteuid() == 0 && ::chown(path_.c_str(), u.uid, u.gid) != 0))
        why_ = "the directory under /tmp cannot be given to the user";
}

UserDir::~UserDir() {
    if (path_.empty()) return;
    // A test may have made the directory or its files read-only.
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 ec);
    std::filesystem::remove_all(path_, ec);
}

namespace {

// Runs CHECK in a child process, as the unprivileged user when BECOME.
Outcome runChild(const std::function<std::string()>& check, bool become, const std::vector<gid_t>& groups) {
    int pipefd[2];
    if (::pipe(pipefd) != 0) return {false, "no pipe to the child process"};
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        return {false, "no child process"};
    }
    if (pid == 0) {
        ::close(pipefd[0]);
        if (become && ::geteuid() == 0) {
            const User u = unprivilegedUser();
            if (::setgroups(groups.size(), groups.data()) != 0 || ::setgid(u.gid) != 0 ||
                ::setuid(u.uid) != 0 || ::geteuid() == 0) {
                writeAll(pipefd[1], "the superuser cannot become user " + std::to_string(u.uid));
                ::_exit(kNoUser);
            }
        }
        const std::string failure = check();
        writeAll(pipefd[1], failure);
        ::_exit(failure.empty() ? 0 : 1);
    }
    ::close(pipefd[1]);
    std::string said;
    char buf[512];
    for (;;) {
        const ssize_t n = ::read(pipefd[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        said.append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipefd[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == kNoUser) return {false, said};
    if (!WIFEXITED(status)) return {true, "the check ended abnormally"};
    if (WEXITSTATUS(status) != 0 && said.empty()) said = "the check failed";
    return {true, WEXITSTATUS(status) == 0 ? std::string() : said};
}

}  // namespace

Outcome inChild(const std::function<std::string()>& check) {
    return runChild(check, false, {});
}

Outcome asUnprivileged(const std::function<std::string()>& check, const std::vector<gid_t>& groups) {
    return runChild(check, true, groups);
}

}  // namespace gravo::test
