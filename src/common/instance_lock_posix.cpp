#include "common/instance_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace nv {

struct InstanceLock::Handle {
    int fd = -1;
};

// The file stays when the copy ends: removing it would let a third copy lock
// a new file while a second still holds the removed one.
InstanceLock::InstanceLock(const std::string& path) : m_handle(std::make_unique<Handle>()) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
    if (fd < 0) return;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_handle->fd = fd;
        m_state = LockState::Held;
        return;
    }
    m_state = errno == EWOULDBLOCK ? LockState::HeldByOther : LockState::Unavailable;
    ::close(fd);
}

InstanceLock::~InstanceLock() {
    if (m_handle->fd >= 0) ::close(m_handle->fd);
}

} // namespace nv
