#include "common/instance_lock.h"

#include "common/wide_text_win32.h"

namespace nv {

struct InstanceLock::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
};

// Opened without sharing: a second copy's open fails with a sharing
// violation. The system closes, and so deletes, the file when the copy ends.
InstanceLock::InstanceLock(const std::string& path) : m_handle(std::make_unique<Handle>()) {
    const HANDLE file = CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        m_handle->file = file;
        m_state = LockState::Held;
        return;
    }
    const DWORD error = GetLastError();
    m_state = error == ERROR_SHARING_VIOLATION ? LockState::HeldByOther : LockState::Unavailable;
}

InstanceLock::~InstanceLock() {
    if (m_handle->file != INVALID_HANDLE_VALUE) CloseHandle(m_handle->file);
}

} // namespace nv
