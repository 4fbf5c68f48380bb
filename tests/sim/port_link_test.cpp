#include "sim/port_link.h"
#include "support/temp_folder.h"

#include <pty.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <thread>

namespace nv::sim {
namespace {

namespace fs = std::filesystem;

const std::string kPty = "/dev/pts/4242";   // only ever a link target here

std::optional<fs::path> linkTarget(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return std::nullopt;
    return fs::read_symlink(path);
}

TEST(PortLink, CreatesTheFolderAndTheLinkAndRemovesTheLink) {
    nv::test::ScratchFolder dir;
    const fs::path folder = dir / "config" / "ports";
    {
        PortLink link(folder.string(), "COM3", kPty);
        EXPECT_EQ(link.path(), (folder / "COM3").string());
        EXPECT_EQ(linkTarget(folder / "COM3"), fs::path(kPty));
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "COM3")));
    EXPECT_TRUE(fs::is_empty(folder));   // no temporary left behind
}

TEST(PortLink, ReplacesWhatAnEarlierSimulatorLeft) {
    const std::string leftovers[] = {"/nonexistent/dev/ttyX", "/dev/pts/4343"};
    for (const std::string& old : leftovers) {
        nv::test::ScratchFolder dir;
        fs::create_symlink(old, dir / "COM1");
        PortLink link(dir.path().string(), "COM1", kPty);
        EXPECT_EQ(linkTarget(dir / "COM1"), fs::path(kPty)) << old;
    }
}

TEST(PortLink, RefusesToTakeOverSomethingElse) {
    nv::test::ScratchFolder dir;
    std::ofstream(dir / "COM1") << "a file";
    fs::create_directory(dir / "COM2");
    fs::create_symlink("/dev/null", dir / "COM3");   // a user's link to a real device
    for (const char* port : {"COM1", "COM2", "COM3"}) EXPECT_THROW(PortLink(dir.path().string(), port, kPty), std::runtime_error) << port;
    EXPECT_TRUE(fs::is_regular_file(dir / "COM1"));
    EXPECT_TRUE(fs::is_directory(dir / "COM2"));
    EXPECT_EQ(linkTarget(dir / "COM3"), fs::path("/dev/null"));
}

// A link to a pseudo-terminal that is still there leads to a unit another
// program serves: it is neither replaced nor removed at exit.
TEST(PortLink, LeavesALiveLinkOfAnotherProgram) {
    nv::test::ScratchFolder dir;
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    fs::create_symlink(name, dir / "COM1");
    EXPECT_THROW(PortLink(dir.path().string(), "COM1", kPty), std::runtime_error);
    EXPECT_EQ(linkTarget(dir / "COM1"), fs::path(name));
    ::close(slave);
    ::close(master);
}

TEST(PortLink, RefusesNamesThatAreNotOneEntry) {
    nv::test::ScratchFolder dir;
    for (const char* name : {"", "..", "a/COM1"})
        EXPECT_THROW(PortLink(dir.path().string(), name, kPty), std::runtime_error) << name;
}

TEST(PortLink, LeavesALinkThatNoLongerLeadsToItsPty) {
    nv::test::ScratchFolder dir;
    {
        PortLink link(dir.path().string(), "COM1", kPty);
        // The user pointed COM1 elsewhere in the meantime.
        fs::remove(dir / "COM1");
        fs::create_symlink("/dev/pts/4343", dir / "COM1");
    }
    EXPECT_EQ(linkTarget(dir / "COM1"), fs::path("/dev/pts/4343"));
}

// A second simulator for the same COM name leaves the first one's live link
// alone, also when it gives up, and the first one stays reachable.
TEST(PortLink, ASecondSimulatorDoesNotTakeOverALiveLink) {
    nv::test::ScratchFolder dir;
    PortLink first(dir.path().string(), "COM1", kPty);
    EXPECT_THROW(PortLink(dir.path().string(), "COM1", "/dev/pts/4343"), std::runtime_error);
    EXPECT_EQ(linkTarget(dir / "COM1"), fs::path(kPty));
    // Even a link that happens to lead to the same pty is not removed by
    // the simulator that did not make it.
    nv::test::ScratchFolder other;
    {
        PortLink second(other.path().string(), "COM2", kPty);
        // Later than the clock's step for file times, as any real change is.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        fs::remove(other / "COM2");
        fs::create_symlink(kPty, other / "COM2");
    }
    EXPECT_EQ(linkTarget(other / "COM2"), fs::path(kPty));
    EXPECT_EQ(linkTarget(dir / "COM1"), fs::path(kPty));
}

} // namespace
} // namespace nv::sim
