#pragma once
// One copy of the program per folder: the register settings file of a folder
// is read at start-up and written at close, so two copies started there would
// each write their own settings, and the last to close would win. The lock is
// a small file held while the copy runs and given up by the system if the
// program dies. It lies in a folder only the user can create files in, named
// by the start folder's identity, so nobody else can block it and it stays
// out of the user's folders.

#include <memory>
#include <string>

namespace nv {

enum class LockState {
    Held,        // this copy holds it
    HeldByOther, // another copy (or nv820) holds it
    Unavailable, // no lock could be made (a read-only folder): nothing to guard
};

// The lock file for folder: name and the folder's identity (its device and
// file number, so every spelling of one folder gives one lock) in the user's
// runtime folder ($XDG_RUNTIME_DIR, else ~/.cache) under nv820-zeda, or on
// Windows under %LOCALAPPDATA%\nv820-zeda\locks. "" when the folder or a
// lock folder of the user's own cannot be had: no lock is taken then.
std::string folderLockPath(const std::string& folder, const std::string& name);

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
