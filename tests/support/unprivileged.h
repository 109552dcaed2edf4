// Runs a check as a user without the superuser's rights, for what files do
// to such a user: the superuser writes into a read-only directory and gives
// files away, so tests that run as root would not see it otherwise.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace gravo::test {

// The user a check runs as: nobody when the tests run as the superuser, else
// the user running them.
struct User {
    uid_t uid;
    gid_t gid;
};
User unprivilegedUser();

// A scratch directory under /tmp that the unprivileged user owns and can
// reach, removed with everything in it when destroyed. ok() is false, and
// why() says why, when none can be made.
class UserDir {
public:
    UserDir();
    ~UserDir();
    bool ok() const { return why_.empty(); }
    const std::string& why() const { return why_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string why_;
};

// The outcome of a check run in a child process.
struct Outcome {
    bool ran = false;     // false: the user could not be taken on; failure says why
    std::string failure;  // empty when the check passed
};

// Runs CHECK in a child process, so that what it changes in the process (its
// user, its limits) ends with it. CHECK returns an empty text when it passes,
// else what went wrong.
Outcome inChild(const std::function<std::string()>& check);

// Runs CHECK in a child process as the unprivileged user, with GROUPS as its
// only supplementary groups when the tests run as the superuser.
Outcome asUnprivileged(const std::function<std::string()>& check, const std::vector<gid_t>& groups = {});

}  // namespace gravo::test
