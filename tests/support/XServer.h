// Xvfb on the first free display, told back through -displayfd; stopped with the object.
// Servers starting at the same moment (tests run in parallel) can race for one display
// number, and the loser gives up: it is started again.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>

namespace testsupport {

class XServer {
public:
    explicit XServer(std::string screen = "1280x1024x24") : screen_(std::move(screen)) {}
    ~XServer() { stop(); }
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // Whether Xvfb is on the PATH at all.
    static bool installed() {
        const char* path = std::getenv("PATH");
        const std::string dirs = path ? path : "/usr/bin:/bin";
        for (std::size_t from = 0; from <= dirs.size();) {
            const std::size_t to = std::min(dirs.find(':', from), dirs.size());
            if (::access((dirs.substr(from, to - from) + "/Xvfb").c_str(), X_OK) == 0) return true;
            from = to + 1;
        }
        return false;
    }
    // Empty when it runs; else why not.
    std::string start() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            if (launch()) return {};
            stop();
            ::usleep(200000 * (attempt + 1));
        }
        return "Xvfb did not start";
    }
    // ":N", the DISPLAY to give the clients.
    const std::string& display() const { return display_; }

private:
    bool launch() {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        pid_ = ::fork();
        if (pid_ < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            return false;
        }
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // never outlives the tests
            ::close(fds[0]);
            const int quiet = ::open("/dev/null", O_WRONLY);
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen_.c_str(), "-nolisten", "tcp",
                     static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (number.find('\n') == std::string::npos && ::poll(&p, 1, 30000) > 0) {
            char buf[16];
            const ssize_t n = ::read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            number.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        if (number.empty()) return false;
        display_ = ":" + number;
        return true;
    }
    void stop() {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

    std::string screen_;
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace testsupport
