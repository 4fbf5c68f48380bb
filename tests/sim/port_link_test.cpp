#include "sim/port_link.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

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
    const std::string leftovers[] = {"/nonexistent/dev/ttyX", "/dev/pts/0"};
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

TEST(PortLink, RefusesNamesThatAreNotOneEntry) {
    nv::test::ScratchFolder dir;
    for (const char* name : {"", "..", "a/COM1"})
        EXPECT_THROW(PortLink(dir.path().string(), name, kPty), std::runtime_error) << name;
}

TEST(PortLink, LeavesALinkThatNoLongerLeadsToItsPty) {
    nv::test::ScratchFolder dir;
    {
        PortLink link(dir.path().string(), "COM1", kPty);
        // Another simulator took COM1 over in the meantime.
        PortLink other(dir.path().string(), "COM1", "/dev/pts/4343");
        other.remove();
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "COM1")));
        fs::create_symlink("/dev/pts/4343", dir / "COM1");
    }
    EXPECT_EQ(linkTarget(dir / "COM1"), fs::path("/dev/pts/4343"));
}

} // namespace
} // namespace nv::sim
