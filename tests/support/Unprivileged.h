#pragma once
// Runs a piece of a test in a child process as an ordinary user. File permissions do
// not hold for root, and the tests run as root on some machines: there the child drops
// to "nobody", after the given paths have been handed over to that user.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// The child's exit: 0 when `body` returned true, 1 when false, 2 when it could not
// become an ordinary user. Returns that code (or -1 when the child did not exit).
inline int runUnprivileged(const std::function<bool()>& body, const std::vector<std::string>& handOver = {}) {
    uid_t uid = ::getuid();
    gid_t gid = ::getgid();
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        uid = nobody ? nobody->pw_uid : 65534;
        gid = nobody ? nobody->pw_gid : 65534;
        for (const auto& p : handOver)
            if (::chown(p.c_str(), uid, gid) != 0) return 2;
    }
    const pid_t pid = ::fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)) ::_exit(2);
        if (::geteuid() == 0) ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace testsupport
