#pragma once
// Tells whether anything opened a file while it was watched: opening a
// serial device can reset the board behind it, so the tests of what may
// not open a device watch the node through inotify.

#include <sys/inotify.h>
#include <unistd.h>

#include <string>

namespace nv::test {

class OpenWatch {
public:
    explicit OpenWatch(const std::string& path) {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0 && ::inotify_add_watch(m_fd, path.c_str(), IN_OPEN) < 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~OpenWatch() {
        if (m_fd >= 0) ::close(m_fd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool watching() const { return m_fd >= 0; }
    // Whether the file was opened since the watch began (or since the last call).
    bool opened() {
        alignas(inotify_event) char events[4096];
        return ::read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd = -1;
};

} // namespace nv::test
