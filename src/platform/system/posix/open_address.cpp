#include "platform/system/open_address.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

extern char** environ;

namespace {

constexpr const char OpenerName[] = "xdg-open";

// The opener's full path, from the first folder on the PATH that has it; empty
// if there is none to run. Only absolute folders count: an empty or relative
// entry would run whatever file of that name lies in the current folder.
std::string FindOnPath(const char* name) {
    const char* path = std::getenv("PATH");
    const std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) {
            end = dirs.size();
        }
        const std::string dir = dirs.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir.front() != '/') {
            continue;
        }
        const std::string candidate = dir + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return std::string();
}

// Makes `fd` refer to /dev/null (`devNull`), open across the exec. Safe in a
// forked child.
void PointAt(int devNull, int fd) {
    if (devNull == fd) {
        // dup2 onto itself would keep the close-on-exec flag.
        ::fcntl(fd, F_SETFD, 0);
    } else {
        // The copy does not inherit close-on-exec.
        ::dup2(devNull, fd);
    }
}

// A fork for the child, where only async-signal-safe calls may run: glibc's
// _Fork is one; fork, which runs the handlers registered for forking, is not.
pid_t ForkInChild() {
#if defined(__GLIBC__) && defined(__GLIBC_PREREQ)
#if __GLIBC_PREREQ(2, 34)
    return ::_Fork();
#else
    return ::fork();
#endif
#else
    return ::fork();
#endif
}

} // namespace

bool OpenAddress(const char* address) {
    if (!address) {
        return false;
    }
    // Everything the children need is made here, before forking: the program
    // has other threads (the toolkit's), so between fork and exec only
    // async-signal-safe calls may run.
    const std::string opener = FindOnPath(OpenerName);
    if (opener.empty()) {
        return false;
    }
    const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (devNull < 0) {
        return false;
    }
    char* const argv[] = {const_cast<char*>(OpenerName), const_cast<char*>(address), nullptr};
    sigset_t nothingBlocked;
    sigemptyset(&nothingBlocked);

    // Two forks: the child starts the opener and ends at once, so the opener
    // belongs to init (or the session's reaper) and the program reaps only the
    // short-lived child, right here.
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(devNull);
        return false;
    }
    if (child == 0) {
        const pid_t openerPid = ForkInChild();
        if (openerPid == 0) {
            PointAt(devNull, STDIN_FILENO);
            PointAt(devNull, STDOUT_FILENO);
            PointAt(devNull, STDERR_FILENO);
            ::setsid(); // not in the program's process group: a Ctrl+C there is not its
            ::sigprocmask(SIG_SETMASK, &nothingBlocked, nullptr);
            ::execve(opener.c_str(), argv, environ);
            ::_exit(127);
        }
        ::_exit(openerPid < 0 ? 1 : 0);
    }
    ::close(devNull);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
