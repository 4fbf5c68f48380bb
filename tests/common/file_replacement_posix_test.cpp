// What another local user can do to a file being replaced: plant links in a
// folder all may write to, hand over files with setuid bits or of their own.
// The tests run as root where they can, and drop to "nobody" in a child where
// an ordinary user's rights decide.
#include "common/file_replacement.h"
#include "common/path_walk.h"

#include "support/child_process.h"
#include "support/temp_folder.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <random>
#include <string>
#include <thread>
#include <vector>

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

// The attack of a second local user on every component of a path, not only
// the last: a link of theirs in a folder they may change leads root's write
// into a victim's folder. The folders: a sticky one like /tmp, a
// group-writable one without the sticky bit, and one of their own with no
// write bits for others at all (its owner may swap its entries anyway).
TEST_F(FileReplacementPosix, ALinkOfAnotherUserOnTheWayIsNotFollowed) {
    if (!asRoot()) GTEST_SKIP() << "needs root to make links owned by another user";
    const fs::path victim = folder / "victim";
    fs::create_directory(victim);
    test::writeText((victim / "out.csv").string(), "precious");
    const fs::path groupShared = folder / "project";
    fs::create_directory(groupShared);
    ::chmod(groupShared.c_str(), 0775);
    const fs::path theirs = folder / "theirs";
    fs::create_directory(theirs);
    ASSERT_EQ(::chown(theirs.c_str(), test::kNobody, test::kNobody), 0);
    ::chmod(theirs.c_str(), 0755);
    for (const fs::path& shared : {sharedFolder(), groupShared, theirs}) {
        SCOPED_TRACE(shared.string());
        const fs::path link = shared / "LINK";
        fs::create_symlink(victim, link);
        ASSERT_EQ(::lchown(link.c_str(), test::kNobody, test::kNobody), 0);
        const fs::path through = link / "out.csv";

        FileReplacement replacement(through);
        EXPECT_FALSE(replacement.opened());
        EXPECT_NE(replacement.problem().find("link of another user"), std::string::npos) << replacement.problem();
        std::string why;
        EXPECT_FALSE(openForAppending(through, kPrivateFileMode, why).has_value());
        EXPECT_FALSE(openFolderByWalk(link, why).valid());
        bool missing = false;
        EXPECT_FALSE(openPlainFileByWalk(through, why, missing).valid());
        EXPECT_EQ(test::readText((victim / "out.csv").string()), "precious");
        fs::remove(link);
    }
    // The user's own link on the way is followed.
    const fs::path own = sharedFolder() / "MINE";
    fs::create_symlink(victim, own);
    EXPECT_EQ(replaceFileContent(own / "out.csv", bytesOf("new")), ReplaceResult::Replaced);
    EXPECT_EQ(test::readText((victim / "out.csv").string()), "new");
}

// A plain file another user put in a shared folder under the name the tool
// writes (/tmp/trace.txt, 0666) must not receive what the tool writes.
TEST_F(FileReplacementPosix, AFileOfAnotherUserInASharedFolderIsLeftAlone) {
    if (!asRoot()) GTEST_SKIP() << "needs root to own a file of another user";
    const fs::path planted = sharedFolder() / "trace.txt";
    test::writeText(planted.string(), "");
    ASSERT_EQ(::chown(planted.c_str(), test::kNobody, test::kNobody), 0);
    ::chmod(planted.c_str(), 0666);
    std::string why;
    EXPECT_FALSE(openForAppending(planted, kPrivateFileMode, why).has_value());
    EXPECT_NE(why.find("belongs to another user"), std::string::npos) << why;
    FileReplacement replacement(planted);
    EXPECT_FALSE(replacement.opened());
    EXPECT_EQ(test::readText(planted.string()), "");
    // In a folder only its owner changes, another user's file is theirs to share.
    const fs::path privateOne = folder / "given.txt";
    test::writeText(privateOne.string(), "");
    ASSERT_EQ(::chown(privateOne.c_str(), test::kNobody, test::kNobody), 0);
    const std::optional<FileHandle> fd = openForAppending(privateOne, kPrivateFileMode, why);
    EXPECT_TRUE(fd.has_value()) << why;
    if (fd) ::close(*fd);
}

TEST_F(FileReplacementPosix, APathLongerThanTheSystemTakesInOneGoIsWalked) {
    // Made and removed a level at a time: no call here takes the whole path.
    const std::string part(200, 'd');
    std::vector<Descriptor> levels;
    levels.emplace_back(::open(folder.path().c_str(), O_RDONLY | O_DIRECTORY));
    fs::path deep = folder.path();
    while (deep.string().size() < PATH_MAX + 400) {
        ASSERT_EQ(::mkdirat(levels.back().get(), part.c_str(), 0700), 0);
        levels.emplace_back(::openat(levels.back().get(), part.c_str(), O_RDONLY | O_DIRECTORY));
        deep /= part;
    }
    EXPECT_EQ(replaceFileContent(deep / "out.csv", bytesOf("deep")), ReplaceResult::Replaced);
    bool missing = false;
    std::string why;
    {
        const Descriptor read = openPlainFileByWalk(deep / "out.csv", why, missing);
        ASSERT_TRUE(read.valid()) << why;
        char text[8] = {};
        EXPECT_EQ(::read(read.get(), text, sizeof text), 4);
        EXPECT_EQ(std::string(text), "deep");
    }
    ::unlinkat(levels.back().get(), "out.csv", 0);
    for (std::size_t i = levels.size() - 1; i > 0; --i) ::unlinkat(levels[i - 1].get(), part.c_str(), AT_REMOVEDIR);
}

// A writer killed half way leaves its file beside the name; the next write
// of that name clears the user's own that no writer can still be at.
TEST_F(FileReplacementPosix, StaleFilesBesideAreClearedAtTheNextWrite) {
    const fs::path file = folder / "unit.tbl";
    const fs::path stale = folder / ".unit.tbl.abcdefghijkl.part";
    const fs::path recent = folder / ".unit.tbl.mnopqrstuvwx.part";
    const fs::path other = folder / ".other.tbl.abcdefghijkl.part";
    for (const fs::path& p : {stale, recent, other}) test::writeText(p.string(), "half");
    const struct timespec old[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 3600, 0}};
    for (const fs::path& p : {stale, other}) ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), old, 0), 0);
    EXPECT_EQ(replaceFileContent(file, bytesOf("new")), ReplaceResult::Replaced);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(recent));
    EXPECT_TRUE(fs::exists(other));
}

// Devices are judged before they are opened: a read of a serial device must
// not open it (the open alone raises DTR).
TEST_F(FileReplacementPosix, AFileToReadIsJudgedBeforeItIsOpened) {
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    for (const fs::path& path : {folder / "fifo", fs::path("/dev/null"), fs::path("/dev/tty")}) {
        bool missing = true;
        std::string why;
        const auto outcome = test::runInChild([&] { return openPlainFileByWalk(path, why, missing).valid() ? 1 : 0; });
        EXPECT_EQ(outcome, std::optional<int>(0)) << path;
    }
    bool missing = false;
    std::string why;
    EXPECT_FALSE(openPlainFileByWalk(folder / "none", why, missing).valid());
    EXPECT_TRUE(missing);
}

// Where the folder takes no new file, a table is refused rather than written
// in place; a caller that must write in place (a settings file) gets a file
// that is never empty nor shorter than both versions, however it is killed.
class InPlaceWriting : public FileReplacementPosix {
protected:
    void SetUp() override {
        fs::create_directory(readOnly);
        ASSERT_TRUE(test::giveToChild(readOnly));
        test::writeText(file.string(), std::string(5000, 'o'));
        ASSERT_TRUE(test::giveToChild(file));
        ::chmod(readOnly.c_str(), 0555);
    }
    void TearDown() override { ::chmod(readOnly.c_str(), 0755); }
    const fs::path readOnly = folder / "readonly";
    const fs::path file = readOnly / "settings.ini";
};

TEST_F(InPlaceWriting, IsRefusedUnlessAllowed) {
    const auto outcome = test::runInChild(
        [&] {
            FileReplacement replacement(file);
            const bool says = replacement.problem().find("cannot replace " + file.string() + " safely: its folder is read-only") == 0;
            return replacement.opened() ? 1 : says ? 0 : 2;
        },
        test::ChildUser::Unprivileged);
    if (outcome == std::optional<int>(test::kCannotDropRoot)) GTEST_SKIP() << "cannot run a child as an ordinary user here";
    EXPECT_EQ(outcome, std::optional<int>(0));
    EXPECT_EQ(test::readText(file.string()), std::string(5000, 'o'));
}

TEST_F(InPlaceWriting, AKilledWriteNeverLeavesTheFileShort) {
    std::mt19937 random(29);
    for (int round = 0; round < 40; ++round) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(test::kNobody) != 0 || ::setuid(test::kNobody) != 0))
                ::_exit(test::kCannotDropRoot);
            for (int i = 0;; ++i) {
                const std::string text(i % 2 == 0 ? 3000 : 5000, i % 2 == 0 ? 'n' : 'o');
                if (replaceFileContent(file, bytesOf(text), kOrdinaryFileMode, InPlace::Allowed) != ReplaceResult::Replaced)
                    ::_exit(1);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == test::kCannotDropRoot) GTEST_SKIP() << "cannot drop root here";
        ASSERT_FALSE(WIFEXITED(status)) << "the writer stopped by itself: " << WEXITSTATUS(status);
        EXPECT_GE(fs::file_size(file), 3000u) << "round " << round;
    }
}

} // namespace
} // namespace nv
