// Where a start folder's one-copy lock lies: in a folder only the user can
// create files in, named by the start folder's identity, never in the start
// folder itself, where anyone who can write there could plant it and so keep
// every copy from saving its settings.

#include "common/instance_lock.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace nv {
namespace {

namespace fs = std::filesystem;

// XDG_RUNTIME_DIR set for the test's length, and put back after it.
class RuntimeFolder {
public:
    explicit RuntimeFolder(const fs::path& folder) {
        if (const char* was = std::getenv("XDG_RUNTIME_DIR")) m_was = was;
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    ~RuntimeFolder() {
        if (m_was) ::setenv("XDG_RUNTIME_DIR", m_was->c_str(), 1);
        else ::unsetenv("XDG_RUNTIME_DIR");
    }
    RuntimeFolder(const RuntimeFolder&) = delete;
    RuntimeFolder& operator=(const RuntimeFolder&) = delete;

private:
    std::optional<std::string> m_was;
};

TEST(FolderLockPath, OneLockPerFolderInTheUsersOwnFolderWhateverTheSpelling) {
    test::ScratchFolder runtime;
    test::ScratchFolder start;
    fs::create_directory(start / "other");
    fs::create_directory_symlink(start.path(), start / "again");
    const RuntimeFolder setting(runtime.path());

    const std::string lock = folderLockPath(start.str(), "NV8202485E.ini");
    ASSERT_FALSE(lock.empty());
    EXPECT_EQ(fs::path(lock).parent_path(), runtime / "nv820-zeda");
    EXPECT_TRUE(fs::path(lock).filename().string().starts_with("NV8202485E.ini."));
    EXPECT_EQ(folderLockPath(start.str() + "/.", "NV8202485E.ini"), lock);
    EXPECT_EQ(folderLockPath((start / "again").string(), "NV8202485E.ini"), lock);
    EXPECT_NE(folderLockPath((start / "other").string(), "NV8202485E.ini"), lock);
    EXPECT_EQ(fs::status(runtime / "nv820-zeda").permissions() & fs::perms::all, fs::perms::owner_all);

    // The lock works there, and the start folder gets no file from it.
    InstanceLock first(lock);
    EXPECT_EQ(first.state(), LockState::Held);
    EXPECT_EQ(InstanceLock(folderLockPath((start / "again").string(), "NV8202485E.ini")).state(),
              LockState::HeldByOther);
    EXPECT_FALSE(fs::exists(start / ".NV8202485E.ini.lock"));
}

TEST(FolderLockPath, NoLockWhereTheLockFolderIsNotTheUsersAlone) {
    test::ScratchFolder runtime;
    test::ScratchFolder start;
    const RuntimeFolder setting(runtime.path());
    // A lock folder others may write to, or one planted as a link elsewhere,
    // could hold a lock someone else made.
    fs::create_directory(runtime / "nv820-zeda");
    fs::permissions(runtime / "nv820-zeda", fs::perms::group_write | fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(folderLockPath(start.str(), "NV8202485E.ini"), "");
    fs::remove(runtime / "nv820-zeda");
    fs::create_directory_symlink(start.path(), runtime / "nv820-zeda");
    EXPECT_EQ(folderLockPath(start.str(), "NV8202485E.ini"), "");
    // A start folder that is not there has no identity.
    EXPECT_EQ(folderLockPath((start / "missing").string(), "NV8202485E.ini"), "");
    EXPECT_EQ(InstanceLock("").state(), LockState::Unavailable);
}

} // namespace
} // namespace nv
