#pragma once
// Puts the simulated unit behind one of the tool's COM entries: the link
// <ports folder>/COMn -> the pty slave, which the tool resolves like a user's
// own link to a USB adapter. No root needed; the folder is created if need be.
//
// A simulator holds a lock of its COM name while it runs, so a second one
// for the same name is refused and the first stays reachable. An existing
// link is replaced when it leads nowhere (left behind by a simulator that
// was killed) or to a pseudo-terminal no simulator serves any more; a link
// to any other device is the user's own and is refused, and so is a file or
// a folder of that name. The link is removed again on destruction, but only
// while it is still the link made here.

#include "common/link_placement.h"

#include <string>

namespace nv::sim {

class PortLink {
public:
    // Throws std::runtime_error with a message fit for the user.
    PortLink(const std::string& portsFolder, const std::string& portName, const std::string& target);
    ~PortLink();
    PortLink(const PortLink&) = delete;
    PortLink& operator=(const PortLink&) = delete;

    const std::string& path() const { return m_path; }
    // Removes the link now (idempotent); for exit paths that skip destructors.
    void remove() noexcept;

private:
    void unlock() noexcept;

    std::string m_path;
    std::string m_lockPath;
    int m_lock = -1;
    PlacedLink m_placed;
    std::string m_target;
    bool m_linked = false;
};

} // namespace nv::sim
