// What the window says of a COM name on Windows: the system's own name for
// the port behind it, or that nothing is there; and that numbers are given
// in the Device Manager, not by the tool. The port with a unit is the one
// named in NV_TEST_SERIAL_PORT (scripts/windows-test.sh registers it with
// Wine as a plugged-in adapter would be).

#include "link/serial_devices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace nv {
namespace {

TEST(SerialDevicesWin32, APortThereIsNamedAsTheSystemNamesIt) {
    const char* port = std::getenv("NV_TEST_SERIAL_PORT");
    if (port == nullptr) GTEST_SKIP() << "no unit: set NV_TEST_SERIAL_PORT";
    const ComPortTarget target = resolveComPort(port, "", {});
    ASSERT_TRUE(target.device) << comPortSummary(target);
    EXPECT_EQ(target.device->devnode, std::string("\\\\.\\") + port);
    const std::string summary = comPortSummary(target);
    EXPECT_TRUE(summary.starts_with("COM " + std::to_string(comPortNumber(port)) + ": serial port \\Device\\"))
        << summary;

    bool listed = false;
    for (const auto& device : listSerialDevices().devices) listed = listed || device.devnode == target.device->devnode;
    EXPECT_TRUE(listed);
    EXPECT_EQ(comPortsLeadingTo(*target.device, ""), std::vector<std::string>{port});
    // The Serial Ports dialog asks again before it acts on a listed device.
    EXPECT_TRUE(describeNode(target.device->devnode));
    EXPECT_FALSE(describeNode("\\\\.\\COM29"));
}

TEST(SerialDevicesWin32, ANameWithNothingBehindItSaysSo) {
    const ComPortTarget target = resolveComPort("COM29", "", {});
    EXPECT_FALSE(target.device);
    EXPECT_FALSE(target.badEntry());
    EXPECT_EQ(comPortSummary(target), "COM 29: nothing connected");
}

TEST(SerialDevicesWin32, NumbersAreTheDeviceManagersToGive) {
    const AssignResult result = assignComPort("COM5", "\\\\.\\COM12", "", false);
    EXPECT_EQ(result.outcome, AssignOutcome::Failed);
    EXPECT_NE(result.message.find("Device Manager"), std::string::npos) << result.message;
    EXPECT_NE(removeComPortEntry("COM5", ""), "");
    // The window says so too, rather than sending the user to Serial Ports.
    EXPECT_TRUE(systemGivesComNumbers());
    for (const bool devicesPresent : {false, true}) {
        const std::string advice = comNumberAdvice(devicesPresent);
        EXPECT_NE(advice.find("Device Manager"), std::string::npos) << advice;
        EXPECT_EQ(advice.find("Serial Ports"), std::string::npos) << advice;
    }
}

} // namespace
} // namespace nv
