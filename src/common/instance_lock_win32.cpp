#include "common/instance_lock.h"

#include "common/wide_text_win32.h"

namespace nv {

namespace {

// The lock lies in the user's own folder beside their tables: hidden as the
// system's own files are, so Explorer leaves it out even where hidden files
// are shown.
constexpr DWORD kLockAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

// A file left by a copy that could not delete it (Windows gives the
// attributes only to a file it creates) is hidden now.
void hide(HANDLE file) {
    FILE_BASIC_INFO info{};
    if (!GetFileInformationByHandleEx(file, FileBasicInfo, &info, sizeof info)) return;
    if ((info.FileAttributes & kLockAttributes) == kLockAttributes) return;
    info.FileAttributes |= kLockAttributes;
    info.FileAttributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
    SetFileInformationByHandle(file, FileBasicInfo, &info, sizeof info);
}

} // namespace

struct InstanceLock::Handle {
    HANDLE file = INVALID_HANDLE_VALUE;
};

// Opened without sharing: a second copy's open fails with a sharing
// violation. The system closes, and so deletes, the file when the copy ends.
InstanceLock::InstanceLock(const std::string& path) : m_handle(std::make_unique<Handle>()) {
    const HANDLE file = CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                    kLockAttributes | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_ALREADY_EXISTS) hide(file);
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
