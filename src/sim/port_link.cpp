#include "sim/port_link.h"

#include "common/link_placement.h"
#include "link/serial_devices.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace nv::sim {

namespace fs = std::filesystem;

namespace {

// Whether an existing entry of that name may be replaced; throws when not.
// Only a link that leads nowhere is: a simulator's link whose pseudo-terminal
// has gone with it. One that leads to a pseudo-terminal still there is
// served by a live program (another simulator, the kit's unit), whose
// master side holds it, and one to any other device is the user's.
void checkReplaceable(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || status.type() == fs::file_type::not_found) return;
    if (status.type() != fs::file_type::symlink)
        throw std::runtime_error(path.string() + " exists and is not a link; remove it or choose another port");
    const fs::path target = fs::read_symlink(path, ec);
    if (ec || !fs::exists(path, ec)) return;
    throw std::runtime_error(path.string() + " already leads to " + target.string() +
                             "; remove that link or choose another port");
}

// While a simulator serves a COM name it holds a lock of that name, so a
// second one cannot take over a link that still leads to a live unit. The
// lock file is removed on exit; one that was removed between opening and
// locking is no lock, so it is opened again.
int lockPort(const fs::path& folder, const std::string& portName) {
    const fs::path lockPath = folder / ("." + portName + ".nv820-sim.lock");
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) throw std::runtime_error("cannot lock " + portName + " in " + folder.string() + ": " + std::strerror(errno));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            throw std::runtime_error(portName + " is served by another nv820-sim; stop that one or choose another port");
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && ::lstat(lockPath.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino)
            return fd;
        ::close(fd);
    }
    throw std::runtime_error("cannot lock " + portName + " in " + folder.string());
}

} // namespace

PortLink::PortLink(const std::string& portsFolder, const std::string& portName, const std::string& target)
    : m_target(target) {
    if (portName.empty() || portName.find('/') != std::string::npos || portName == "." || portName == "..")
        throw std::runtime_error("not a port name: '" + portName + "'");
    const fs::path folder(portsFolder);
    const fs::path path = folder / portName;
    if (const std::string problem = makePortsFolder(folder.string()); !problem.empty()) throw std::runtime_error(problem);
    m_lock = lockPort(folder, portName);
    m_lockPath = (folder / ("." + portName + ".nv820-sim.lock")).string();
    try {
        checkReplaceable(path);
        // Made under another name and renamed over the old one, so the tool
        // never finds the entry missing halfway.
        m_placed = placeLink(path, target, true);
        if (m_placed.outcome != LinkPlacement::Placed)
            throw std::runtime_error("cannot create the link " + path.string() + ": " + m_placed.problem);
    } catch (...) {
        unlock();
        throw;
    }
    m_path = path.string();
    m_linked = true;
}

void PortLink::unlock() noexcept {
    if (m_lock < 0) return;
    ::unlink(m_lockPath.c_str());
    ::close(m_lock);
    m_lock = -1;
}

PortLink::~PortLink() { remove(); }

void PortLink::remove() noexcept {
    if (m_linked) {
        m_linked = false;
        // Only the link made here: one put in its place since is someone else's.
        removePlacedLink(m_path, m_placed);
    }
    unlock();
}

} // namespace nv::sim
