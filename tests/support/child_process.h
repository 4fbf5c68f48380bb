#pragma once
// Runs part of a test in a child process: to see whether a call ends within a
// time (one that opens a pipe may wait forever), or to run it as an ordinary
// user. Tests often run as root, for whom no permission bit holds, so a test
// of what happens with a file the user may not write drops to "nobody" here.

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <grp.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

namespace nv::test {

inline constexpr uid_t kNobody = 65534;
// The exit code of a child that could not become an ordinary user.
inline constexpr int kCannotDropRoot = 125;

enum class ChildUser { Same, Unprivileged };

// The child's exit code (body's return value), or nothing when it had not
// ended within the limit (it is killed then) or ended by a signal.
inline std::optional<int> runInChild(const std::function<int()>& body, ChildUser user = ChildUser::Same,
                                     std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        if (user == ChildUser::Unprivileged && ::geteuid() == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
                ::_exit(kCannotDropRoot);
        }
        ::_exit(body());
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

// Hands a file or folder made by the test to the user an unprivileged child
// runs as (nothing to do when the tests do not run as root).
inline bool giveToChild(const std::filesystem::path& path) {
    return ::geteuid() != 0 || ::chown(path.c_str(), kNobody, kNobody) == 0;
}

} // namespace nv::test
