// What another local user can do to a file being replaced: plant links in a
// folder all may write to, hand over files with setuid bits or of their own.
// The tests run as root where they can, and drop to "nobody" in a child where
// an ordinary user's rights decide.
#include "common/file_replacement.h"

#include "support/child_process.h"
#include "support/temp_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

namespace nv {
namespace {

namespace fs = std::filesystem;

std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct stat statOf(const fs::path& path) {
    struct stat s {};
    ::lstat(path.c_str(), &s);
    return s;
}

class FileReplacementPosix : public ::testing::Test {
protected:
    test::ScratchFolder folder;
    // A folder like /tmp: anyone may add names, only their owner removes them.
    fs::path sharedFolder() const {
        const fs::path shared = folder / "shared";
        fs::create_directory(shared);
        ::chmod(shared.c_str(), 01777);
        return shared;
    }
    static bool asRoot() { return ::geteuid() == 0; }
};

TEST_F(FileReplacementPosix, ALinkOfAnotherUserInASharedFolderIsNotFollowed) {
    if (!asRoot()) GTEST_SKIP() << "needs root to make a link owned by another user";
    const fs::path victim = folder / "victim";
    test::writeText(victim.string(), "precious");
    const fs::path link = sharedFolder() / "keys.csv";
    fs::create_symlink(victim, link);
    ASSERT_EQ(::lchown(link.c_str(), test::kNobody, test::kNobody), 0);

    FileReplacement replacement(link);
    EXPECT_FALSE(replacement.opened());
    EXPECT_NE(replacement.problem().find("link of another user"), std::string::npos) << replacement.problem();
    EXPECT_EQ(replacement.commit(bytesOf("attack")), ReplaceResult::NotOpened);
    EXPECT_EQ(test::readText(victim.string()), "precious");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));

    // A log appended to (--trace, --log) is held to the same rule.
    std::string why;
    EXPECT_FALSE(openForAppending(link, kPrivateFileMode, why).has_value());
    EXPECT_NE(why.find("link of another user"), std::string::npos) << why;
    EXPECT_EQ(test::readText(victim.string()), "precious");

    // The user's own link there is followed, and appended through.
    const fs::path own = sharedFolder() / "own.log";
    fs::create_symlink(victim, own);
    const std::optional<FileHandle> fd = openForAppending(own, kPrivateFileMode, why);
    ASSERT_TRUE(fd.has_value()) << why;
    EXPECT_TRUE(writeAllTo(*fd, bytesOf(" kept")));
    ::close(*fd);
    EXPECT_EQ(test::readText(victim.string()), "precious kept");
}

TEST_F(FileReplacementPosix, TheUsersOwnLinkIsFollowedAndStays) {
    const fs::path real = folder / "real.tbl";
    test::writeText(real.string(), "old");
    const fs::path link = sharedFolder() / "mine.tbl";
    fs::create_symlink(real, link);
    EXPECT_EQ(replaceFileContent(link, bytesOf("new")), ReplaceResult::Replaced);
    EXPECT_EQ(test::readText(real.string()), "new");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
}

// Only the permission bits pass to the new content, and the new file is the
// user's alone until it takes the old one's place.
TEST_F(FileReplacementPosix, OnlyThePermissionBitsAreKept) {
    const fs::path file = folder / "tool.csv";
    test::writeText(file.string(), "old");
    ASSERT_EQ(::chmod(file.c_str(), 06777), 0);
    mode_t whileWriting = 0;
    const FileWriter look = [&](FileHandle fd, std::span<const std::uint8_t> bytes) {
        struct stat s {};
        ::fstat(fd, &s);
        whileWriting = s.st_mode & 07777;
        return writeAllTo(fd, bytes);
    };
    FileReplacement replacement(file);
    ASSERT_EQ(replacement.commit(bytesOf("new"), look), ReplaceResult::Replaced);
    EXPECT_EQ(whileWriting, 0600u);
    EXPECT_EQ(statOf(file).st_mode & 07777, 0777u);
}

TEST_F(FileReplacementPosix, ANewFileGetsTheModeAskedFor) {
    const mode_t before = ::umask(022);
    EXPECT_EQ(replaceFileContent(folder / "backup.tbl", bytesOf("x"), kPrivateFileMode), ReplaceResult::Replaced);
    EXPECT_EQ(replaceFileContent(folder / "table.tbl", bytesOf("x")), ReplaceResult::Replaced);
    ::umask(before);
    EXPECT_EQ(statOf(folder / "backup.tbl").st_mode & 07777, 0600u);
    EXPECT_EQ(statOf(folder / "table.tbl").st_mode & 07777, 0644u);
}

TEST_F(FileReplacementPosix, RootKeepsTheOwnerOfAReplacedFile) {
    if (!asRoot()) GTEST_SKIP() << "needs root to own a file of another user";
    const fs::path file = folder / "theirs.tbl";
    test::writeText(file.string(), "old");
    ASSERT_EQ(::chown(file.c_str(), test::kNobody, test::kNobody), 0);
    EXPECT_EQ(replaceFileContent(file, bytesOf("new")), ReplaceResult::Replaced);
    EXPECT_EQ(test::readText(file.string()), "new");
    EXPECT_EQ(statOf(file).st_uid, test::kNobody);
    EXPECT_EQ(statOf(file).st_gid, test::kNobody);
}

// An ordinary user may write another user's file but cannot give a new file
// that owner: the file is kept rather than handed over.
TEST_F(FileReplacementPosix, AFileOfAnotherOwnerThatCannotBeKeptIsRefused) {
    if (!asRoot()) GTEST_SKIP() << "needs root to set up files of two users";
    const fs::path shared = folder / "project";
    fs::create_directory(shared);
    ASSERT_TRUE(test::giveToChild(shared));
    const fs::path file = shared / "unit.tbl";
    test::writeText(file.string(), "root's");
    ::chmod(file.c_str(), 0666);
    const auto outcome = test::runInChild(
        [&] {
            FileReplacement replacement(file);
            return static_cast<int>(replacement.commit(bytesOf("nobody's")));
        },
        test::ChildUser::Unprivileged);
    ASSERT_TRUE(outcome);
    if (*outcome == test::kCannotDropRoot) GTEST_SKIP() << "cannot run a child as an ordinary user here";
    EXPECT_EQ(*outcome, static_cast<int>(ReplaceResult::NotOpened));
    EXPECT_EQ(test::readText(file.string()), "root's");
    EXPECT_EQ(statOf(file).st_uid, 0u);
}

// A link planted at the name between the check and the commit: the new file
// is not put through it, and the file it names is untouched.
TEST_F(FileReplacementPosix, ALinkPlantedMeanwhileIsNotFollowed) {
    const fs::path victim = folder / "victim";
    test::writeText(victim.string(), "precious");
    const fs::path target = folder / "out.csv";
    FileReplacement replacement(target);
    ASSERT_TRUE(replacement.opened());
    fs::create_symlink(victim, target);
    EXPECT_EQ(replacement.commit(bytesOf("ours")), ReplaceResult::WriteFailed);
    EXPECT_EQ(test::readText(victim.string()), "precious");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(target)));
}

TEST_F(FileReplacementPosix, PipesAndDevicesAreNoFilesToReplace) {
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    for (const fs::path& target : {folder / "fifo", fs::path("/dev/null")}) {
        FileReplacement replacement(target);
        EXPECT_FALSE(replacement.opened()) << target;
    }
    EXPECT_TRUE(fs::is_fifo(folder / "fifo"));
}

} // namespace
} // namespace nv
