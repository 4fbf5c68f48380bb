#include "link/port_names.h"
#include "support/temp_folder.h"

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
    EXPECT_EQ(portNameForIndex(11), "COM12");
    EXPECT_EQ(portNameForIndex(15), "COM16");
}

class PortFolderTest : public ::testing::Test {
protected:
    test::ScratchFolder scratch;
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
    for (const Case& c : cases) EXPECT_EQ(resolvePortDevice(c.name, folder.string()), c.device) << c.name;
    EXPECT_EQ(resolvePortDevice("COM3", ""), "/dev/ttyS2");
    EXPECT_EQ(resolvePortDevice("COM3", (folder / "missing").string()), "/dev/ttyS2");
}

// Restores one environment variable when the test ends.
class EnvVar {
public:
    explicit EnvVar(const char* name) : m_name(name) {
        if (const char* v = std::getenv(name)) m_saved = v;
    }
    ~EnvVar() {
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
    EXPECT_EQ(defaultPortsFolder(), "/tmp/cfg/nv820-zeda/ports");
    xdg.set("");
    EXPECT_EQ(defaultPortsFolder(), "/home/op/.config/nv820-zeda/ports");
    xdg.set(nullptr);
    EXPECT_EQ(defaultPortsFolder(), "/home/op/.config/nv820-zeda/ports");
}

} // namespace
} // namespace nv
