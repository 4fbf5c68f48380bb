// On Windows the lock lies in the user's folder beside their tables: hidden
// (as system files are) while it is held, a leftover file hidden too, and
// gone when the copy ends.

#include "common/instance_lock.h"

#include "support/temp_folder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace nv {
namespace {

constexpr DWORD kHiddenSystem = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

TEST(InstanceLockWin32, TheLockFileIsHiddenWhileHeldAndGoneAfter) {
    test::ScratchFolder folder;
    const std::filesystem::path path = folder / ".NV8202485E.ini.lock";
    struct Case {
        const char* what;
        bool leftOver;
    };
    for (const Case c : {Case{"a new lock", false}, Case{"a lock file left visible", true}}) {
        if (c.leftOver) std::ofstream(path) << "left";
        {
            InstanceLock lock(path.string());
            ASSERT_EQ(lock.state(), LockState::Held) << c.what;
            const DWORD attributes = GetFileAttributesW(path.wstring().c_str());
            ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES) << c.what;
            EXPECT_EQ(attributes & kHiddenSystem, kHiddenSystem) << c.what << ": attributes " << attributes;
        }
        EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
    }
}

} // namespace
} // namespace nv
