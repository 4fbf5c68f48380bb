/*
 * Checks how COM port names become device paths. Numbered names without an entry go to the
 * built-in nodes, while entries in the ports folder take precedence. The folder is found from the
 * user's environment, and one that others may write to is refused both by the resolver and by the
 * opening port.
 */
#include "link/port_names.h"
#include "link/comm_port.h"
#include "link/comm_port_pty.h"
#include "link/serial_devices.h"
#include "support/temp_folder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace nv {
namespace {

namespace fs = std::filesystem;

TEST(PortNames, ListIndexGivesComNameWithoutLeadingZeros) {
    EXPECT_EQ(portNameForIndex(0), "COM1");
    // The list index is zero-based: index 11 gives COM12, one more than the index, with no
    // padding.
    EXPECT_EQ(portNameForIndex(11), "COM12");
    EXPECT_EQ(portNameForIndex(15), "COM16");
}

class PortFolderTest : public ::testing::Test {
protected:
    test::ScratchFolder scratch;
    // Bound to the scratch folder's own path, so scratch must stay declared above it, because
    // members initialise in declaration order.
    const fs::path& folder = scratch.path();
};

TEST_F(PortFolderTest, EntryInThePortsFolderWinsOverTheBuiltInDevice) {
    fs::create_symlink("/dev/ttyUSB0", folder / "COM3");              // dangling links count too
    std::ofstream(folder / "COM4").put('x');                           // so does any other entry
    struct Case {
        std::string name, device;
    };
    const Case cases[] = {
        {"COM3", (folder / "COM3").string()},
        {"COM4", (folder / "COM4").string()},
        {"COM1", "/dev/ttyS0"},
        {"COM12", "/dev/ttyS11"},
        {"COM16", "/dev/ttyS15"},
        {"COM0", "COM0"},                   // no such port: taken as it stands
        {"COM", "COM"},
        {"COMx", "COMx"},
        {"COM-1", "COM-1"},
        {"/dev/ttyACM0", "/dev/ttyACM0"},
    };
    // Without an entry, COMn goes to /dev/ttyS with n minus one, so COM12 gives /dev/ttyS11. COM0
    // and names that are not COM plus a number pass through unchanged.
    for (const Case& c : cases) EXPECT_EQ(resolvePortDevice(c.name, folder.string()).path, c.device) << c.name;
    EXPECT_EQ(resolvePortDevice("COM3", "").path, "/dev/ttyS2");
    // An empty folder name and a folder that does not exist both fall back to the built-in node.
    EXPECT_EQ(resolvePortDevice("COM3", (folder / "missing").string()).path, "/dev/ttyS2");
}

// Restores one environment variable when the test ends.
class EnvVar {
public:
    explicit EnvVar(const char* name) : m_name(name) {
        if (const char* v = std::getenv(name)) m_saved = v;
    }
    ~EnvVar() {
        // Puts back the value saved at construction, or removes the variable if it was unset then.
        // m_name must outlive this object, as the string literals used here do.
        if (m_saved) ::setenv(m_name, m_saved->c_str(), 1);
        else ::unsetenv(m_name);
    }
    void set(const char* value) { value ? ::setenv(m_name, value, 1) : ::unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_saved;
};

TEST(PortNames, PortsFolderFollowsTheUsersConfigHome) {
    EnvVar xdg("XDG_CONFIG_HOME");
    EnvVar home("HOME");
    xdg.set("/tmp/cfg");
    home.set("/home/op");
    // An absolute XDG_CONFIG_HOME is taken as the configuration home; empty or unset falls back to
    // HOME plus .config.
    EXPECT_EQ(defaultPortsFolder(), "/tmp/cfg/nv820-zeda/ports");
    xdg.set("");
    EXPECT_EQ(defaultPortsFolder(), "/home/op/.config/nv820-zeda/ports");
    xdg.set(nullptr);
    EXPECT_EQ(defaultPortsFolder(), "/home/op/.config/nv820-zeda/ports");
    // Relative names are no folder of the user's; and without HOME the home
    // comes from the password database, never /tmp.
    xdg.set("cfg");
    EXPECT_EQ(defaultPortsFolder(), "/home/op/.config/nv820-zeda/ports");
    home.set(nullptr);
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(defaultPortsFolder(), std::string(me->pw_dir) + "/.config/nv820-zeda/ports");
}

// A ports folder others may write to could send COM1 to any device: its
// links are not followed, and the port says why.
TEST(PortsFolder, AFolderOthersMayChangeIsNotUsed) {
    test::ScratchFolder folder;
    test::PtyPair pty;
    fs::create_symlink(pty.slavePath(), folder / "COM5");
    ::chmod(folder.str().c_str(), 01777);
    EXPECT_NE(portsFolderProblem(folder.str()), "");
    const ComPortTarget shown = resolveComPort("COM5", folder.str(), {});
    EXPECT_TRUE(shown.badEntry());
    // rfind at position zero is a prefix test: the summary must begin with the reason.
    EXPECT_EQ(comPortSummary(shown).rfind("COM 5: other users may change the ports folder", 0), 0u) << comPortSummary(shown);
    TCommPort port{folder.str()};
    try {
        port.OpenWith(19200, "COM5", 2);
        ADD_FAILURE() << "opened through a folder anyone may write to";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.Code, commerr::kOpen);
        EXPECT_NE(e.message().find("other users may change the ports folder"), std::string::npos) << e.message();
    }
    ::chmod(folder.str().c_str(), 0700);
    EXPECT_EQ(portsFolderProblem(folder.str()), "");
    // Once only the owner may write to the folder, the same link opens the pseudo-terminal.
    EXPECT_NO_THROW(port.OpenWith(19200, "COM5", 2));
}

} // namespace
} // namespace nv
