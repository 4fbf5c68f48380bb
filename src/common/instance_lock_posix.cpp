#include "common/instance_lock.h"

#include "common/home_folder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nv {

namespace {

// A folder of the user's own: made when missing, and then only used when it
// is a real folder the user owns that nobody else may write to.
bool ownFolder(const std::filesystem::path& folder) {
    ::mkdir(folder.c_str(), 0700);
    struct stat found {};
    return ::lstat(folder.c_str(), &found) == 0 && S_ISDIR(found.st_mode) && found.st_uid == ::geteuid() &&
           (found.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

std::string folderLockPath(const std::string& folder, const std::string& name) {
    struct stat identity {};
    if (::stat(folder.c_str(), &identity) != 0 || !S_ISDIR(identity.st_mode)) return {};
    std::filesystem::path base;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/')
        base = runtime;
    else if (const auto home = homeFolder())
        base = *home / ".cache";
    else
        return {};
    const std::filesystem::path locks = base / "nv820-zeda";
    if (!ownFolder(base) || !ownFolder(locks)) return {};
    char id[64];
    std::snprintf(id, sizeof id, ".%llx-%llx.lock", static_cast<unsigned long long>(identity.st_dev),
                  static_cast<unsigned long long>(identity.st_ino));
    return (locks / (name + id)).string();
}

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
