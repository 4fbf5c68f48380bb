#pragma once
// One copy of the program per folder: the register settings file of a folder
// is read at start-up and written at close, so two copies started there would
// each write their own settings, and the last to close would win. The lock is
// a small file beside the settings file, held while the copy runs and given
// up by the system if the program dies.

#include <memory>
#include <string>

namespace nv {

enum class LockState {
    Held,        // this copy holds it
    HeldByOther, // another copy (or nv820) holds it
    Unavailable, // no lock could be made (a read-only folder): nothing to guard
};

class InstanceLock {
public:
    // Takes the lock on path at once, creating the file when missing.
    explicit InstanceLock(const std::string& path);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    LockState state() const { return m_state; }

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    LockState m_state = LockState::Unavailable;
};

} // namespace nv
