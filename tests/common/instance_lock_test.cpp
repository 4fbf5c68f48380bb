// One copy per folder: a second lock on the same file is refused while the
// first is held, and free again once it is given up.

#include "common/instance_lock.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace nv {
namespace {

TEST(InstanceLock, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    test::ScratchFolder folder;
    const std::string path = folder.file(".NV8202485E.ini.lock");
    {
        InstanceLock first(path);
        ASSERT_EQ(first.state(), LockState::Held);
        InstanceLock second(path);
        EXPECT_EQ(second.state(), LockState::HeldByOther);
    }
    InstanceLock third(path);
    EXPECT_EQ(third.state(), LockState::Held);
}

TEST(InstanceLock, NoLockWhereNoFileCanBeMade) {
    test::ScratchFolder folder;
    InstanceLock lock(folder.file("missing-folder/lock"));
    EXPECT_EQ(lock.state(), LockState::Unavailable);
}

} // namespace
} // namespace nv
